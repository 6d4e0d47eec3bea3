// The check-and-mask pass over arbitrary answer bytes. Each input is run
// twice: as it stands, and rewritten so that every line carries a unique
// tag, which shows where each answer line went in the masked copy.
//
// Each run must match the plain model of the pass byte for byte: messages,
// masked copy, error and line counts. Checked besides on both runs, which
// holds the model to the rules too: every printed line is a violation
// message of the common form, their number is the error count, the pass
// counts the lines a plain model of the reader finds, plain lines before
// any marker are copied as that model reads them, code after the end
// marker is reported line by line, and the end marker's line closes the
// masked copy. On the tagged run also: no line inside a region reaches the
// masked copy, and the copied lines keep their order.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "check/pass.h"
#include "check/clause_scanner.h"
#include "gbk_text.h"
#include "output_capture.h"
#include "pass_on_bytes.h"
#include "platform/text_file.h"
#include "reference_pass.h"
#include "violation_messages.h"
#include "text_mode_reference.h"
#include "texts/texts.h"

namespace {

bool beginsWith(const std::string& text, size_t at, const std::string& literal) {
    return text.compare(at, literal.size(), literal) == 0;
}

bool endsWith(const std::string& text, const std::string& literal) {
    return text.size() >= literal.size() &&
           text.compare(text.size() - literal.size(), literal.size(), literal) == 0;
}

enum LineKind { kPlain, kEndMarker, kAfterEnd, kSlotMarker, kSlotLine, kInlineSlot,
                kRegionBegin, kRegionEnd, kRegionLine };

// What each line is to the pass, by the order of its tests: end marker,
// line slot, inline slot, region begin and end, region line.
std::vector<LineKind> classify(const std::vector<PassLine>& lines) {
    std::vector<LineKind> kinds;
    bool afterEnd = false, slotPending = false, inRegion = false;
    for (const PassLine& line : lines) {
        const std::string& b = line.buffer;
        size_t t = line.textStart;
        LineKind kind;
        if (afterEnd) {
            kind = kAfterEnd;
        } else if (slotPending) {
            kind = kSlotLine;
            slotPending = false;
        } else if (beginsWith(b, t, "/* Program End")) {
            kind = kEndMarker;
            afterEnd = true;
        } else if (beginsWith(b, t, "/* userCode")) {
            kind = kSlotMarker;
            slotPending = true;
        } else if (b.find("/* userCode", t) != std::string::npos) {
            kind = kInlineSlot;
        } else if (beginsWith(b, t, "/* User Code Begin")) {
            kind = kRegionBegin;
            inRegion = true;
        } else if (beginsWith(b, t, "/* User Code End")) {
            kind = kRegionEnd;
            inRegion = false;
        } else {
            kind = inRegion ? kRegionLine : kPlain;
        }
        kinds.push_back(kind);
    }
    return kinds;
}

void fail(const char* what, const std::string& detail = "") {
    fprintf(stderr, "pass invariant broken: %s\n%s\n", what, detail.c_str());
    abort();
}

// The number of a violation line of the common form, or -1.
long violationLineNumber(const std::string& message) {
    static const std::string head = gbk("第 ");
    static const std::string middle = gbk(" 行出错，");
    static const std::string tail = gbk("，请检查！\n");
    if (!beginsWith(message, 0, head) || !endsWith(message, tail)) return -1;
    size_t at = head.size();
    size_t digits = at;
    while (digits < message.size() && message[digits] >= '0' && message[digits] <= '9') ++digits;
    if (digits == at || digits - at > 9 || !beginsWith(message, digits, middle)) return -1;
    if (digits + middle.size() + tail.size() > message.size()) return -1;
    return std::stol(message.substr(at, digits - at));
}

// The checks both runs share; returns the model's line kinds.
std::vector<LineKind> checkRun(const std::string& bytes, const PassRun& run,
                               const std::vector<PassLine>& lines) {
    std::vector<LineKind> kinds = classify(lines);
    if (run.lineNumber != static_cast<int32_t>(lines.size()))
        fail("line count differs from the model",
             std::to_string(run.lineNumber) + " vs " + std::to_string(lines.size()));

    if (!run.output.empty() && run.output.back() != '\n') fail("output ends inside a line");
    std::vector<std::string> messages = splitAfterNewlines(run.output);
    if (static_cast<int32_t>(messages.size()) != run.errorCount)
        fail("error count differs from the messages printed", run.output);
    long previous = 0;
    for (const std::string& message : messages) {
        long number = violationLineNumber(message);
        if (number < 1 || number > run.lineNumber) fail("malformed violation line", message);
        if (number < previous) fail("violations out of line order", run.output);
        previous = number;
    }

    // Plain lines before the first marker are copied as the reader gives
    // them; with no marker at all, that is the whole masked copy.
    std::string plainStart;
    size_t firstMarker = 0;
    while (firstMarker < lines.size() && kinds[firstMarker] == kPlain)
        plainStart += lines[firstMarker++].buffer;
    if (run.masked.compare(0, plainStart.size(), plainStart) != 0 ||
        (firstMarker == lines.size() && run.masked != plainStart))
        fail("plain lines not copied as they were read", bytes);

    // After the end marker: one message for each line that is not empty,
    // and nothing else.
    size_t endLine = lines.size();
    std::string expectedAfterEnd;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (kinds[i] == kEndMarker) endLine = i;
        if (kinds[i] == kAfterEnd && lines[i].buffer != "\n")
            expectedAfterEnd += afterEndMessage(static_cast<int>(i + 1));
    }
    if (!endsWith(run.output, expectedAfterEnd)) fail("messages after the end marker", bytes);
    if (endLine < lines.size()) {
        size_t before = run.output.size() - expectedAfterEnd.size();
        long last = before == 0 ? 0 : violationLineNumber(
                                          splitAfterNewlines(run.output.substr(0, before)).back());
        if (last > static_cast<long>(endLine)) fail("a violation at or after the end marker");
        if (!endsWith(run.masked, lines[endLine].buffer))
            fail("the end marker's line does not close the masked copy", run.masked);
    } else if (!expectedAfterEnd.empty()) {
        fail("model error");
    }
    return kinds;
}

// The bytes with every line made unique: no NUL, CR, Ctrl-Z or '#' in the
// text, no line near the reader's piece size, and "#<n>#" at each line's
// end, n being the line's number.
std::string tagLines(const std::string& bytes) {
    std::string tagged;
    int number = 0;
    for (std::string line : splitAfterNewlines(bytes)) {
        bool newline = line.back() == '\n';
        if (newline) line.pop_back();
        std::string text;
        for (char c : line) {
            if (c == '\0' || c == '\r' || c == '\x1a') continue;
            text += c == '#' ? '+' : c;
        }
        if (text.size() > 900) text.resize(900);
        tagged += text + "#" + std::to_string(++number) + "#";
        if (newline) tagged += '\n';
    }
    return tagged;
}

// The tag a masked line carries, or 0.
long tagOf(const std::string& text, size_t start, size_t end) {
    size_t close = text.rfind('#', end - 1);
    if (close == std::string::npos || close <= start) return 0;
    size_t open = text.rfind('#', close - 1);
    if (open == std::string::npos || open < start || close - open < 2 || close - open > 8)
        return 0;
    return std::stol(text.substr(open + 1, close - open - 1));
}

void checkAgainstModel(const std::string& bytes, const PassRun& run) {
    ReferencePass model = referencePass(bytes);
    if (run.output != model.output) fail("messages differ from the model's", bytes);
    if (run.masked != model.masked) fail("masked copy differs from the model's", bytes);
    if (run.errorCount != model.errorCount || run.lineNumber != model.lineNumber)
        fail("counts differ from the model's", bytes);
}

void checkTaggedRun(const std::string& tagged) {
    PassRun run = runPassOn(tagged);
    checkAgainstModel(tagged, run);
    std::vector<PassLine> lines = passLines(tagged);
    std::vector<LineKind> kinds = checkRun(tagged, run, lines);

    long previousTag = 0;
    const std::string& masked = run.masked;
    for (size_t start = 0, end; start < masked.size(); start = end) {
        end = masked.find('\n', start);
        end = end == std::string::npos ? masked.size() : end + 1;
        long tag = tagOf(masked, start, end);
        if (tag == 0) continue;  // a line the pass made: blank, placeholder
        std::string line = masked.substr(start, end - start);
        if (tag <= previousTag) fail("masked copy out of order or repeated", masked);
        previousTag = tag;
        if (tag > static_cast<long>(lines.size())) fail("unknown tag", line);
        LineKind kind = kinds[tag - 1];
        if (kind == kRegionLine) fail("a region line reached the masked copy", line);
        if (kind == kAfterEnd || kind == kSlotLine) fail("a replaced line was copied", line);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (kinds[i] != kEndMarker) continue;
        const std::string& last = lines[i].buffer;
        if (!(run.masked.size() == last.size() ||
              run.masked[run.masked.size() - last.size() - 1] == '\n'))
            fail("the end marker's line is not a whole line of the masked copy", run.masked);
    }
}

// Whether the regions' line limits ask for so many blank lines in the
// masked copy that one input would take seconds and gigabytes: the limit is
// the examinee's to choose, and the pass writes what it says.
bool asksForHugeRegions(const std::string& bytes) {
    long long total = 0;
    for (const PassLine& line : passLines(bytes)) {
        if (!beginsWith(line.buffer, line.textStart, "/* User Code Begin")) continue;
        int32_t limits[2];
        if (scanClause(line.buffer.c_str() + line.textStart, kRegionClausePattern, limits, 2) == 2)
            total += limits[0] > 0 ? limits[0] : 0;
    }
    return total > 100000;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startOutputCapture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string tagged = tagLines(bytes);
    // Skipped, and kept out of the corpus.
    if (asksForHugeRegions(bytes) || asksForHugeRegions(tagged)) return -1;
    PassRun run = runPassOn(bytes);
    checkAgainstModel(bytes, run);
    checkRun(bytes, run, passLines(bytes));
    checkTaggedRun(tagged);
    return 0;
}
