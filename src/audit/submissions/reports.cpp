/*
 * Renders each audited submission as a terminal line, a CSV row or one line of JSON, and provides
 * the shared summaries: the first finding in words, the flag list and a running tally. Each of the
 * three writers sits behind ReportWriter and writes through its ReportStream as results arrive.
 * The JSON goes through JsonWriter, which streams members and array items and tracks the commas
 * for every open list. Texts from a file are turned into UTF-8; where that is not exact, the JSON
 * keeps the original bytes in hex beside them.
 */
#include "audit/submissions/reports.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "audit/analysis/readable_text.h"
#include "audit/analysis/text_encoding.h"
#include "audit/output/counted_words.h"
#include "audit/output/csv_field.h"
#include "platform/path_text.h"

using Json = nlohmann::ordered_json;

namespace {

// A text as a JSON value under key, with its bytes beside it under
// key + "_bytes" where the UTF-8 is not exact.
void putText(Json* object, const char* key, const std::string& utf8, bool exact,
             std::string_view bytes) {
    (*object)[key] = utf8;
    // An exact text gets no _bytes member, so a _bytes key appears only beside a text that was not
    // decoded exactly.
    if (!exact) (*object)[std::string(key) + "_bytes"] = hexBytes(bytes);
}

void putLine(Json* object, std::string_view bytes, bool utf8File) {
    bool exact = true;
    // exact starts true and is left to readableLine to clear; putText adds text_bytes only when it
    // was cleared.
    std::string text = readableLine(bytes, utf8File, &exact);
    putText(object, "text", text, exact, bytes);
}

Json lineNumber(int line) {
    // A line number of 0 or less is written as null rather than as a number.
    return line > 0 ? Json(line) : Json(nullptr);
}

// Writes a JSON text piece by piece, so that a submission of millions of
// lines never stands in memory as one document: each item of its lists
// is made and written on its own.
class JsonWriter {
public:
    explicit JsonWriter(const std::function<void(std::string_view)>& out) : out_(out) {}

    // Each open pushes a fresh nothing-written-yet mark for the new list and each close drops it,
    // so every open must be paired with a close.
    void open(char bracket) {
        out_(std::string_view(&bracket, 1));
        first_.push_back(true);
    }
    void close(char bracket) {
        out_(std::string_view(&bracket, 1));
        first_.pop_back();
    }
    // The key of the next member of the object open.
    void key(const char* name) {
        // separate also sets afterKey_, so the value that follows writes no comma of its own.
        separate();
        out_("\"");
        out_(name);
        out_("\":");
    }
    // A value: a member's after key(), or the next item of the array open.
    void value(const Json& json) {
        // An array item has no key, so it separates itself. Example: for member b holding [2,3],
        // key writes ,"b": and the first item finds its list empty and writes no comma; the second
        // item writes one.
        if (!afterKey_) separate();
        // Every text in it is valid UTF-8 by now; replace guards the rule.
        out_(json.dump(-1, ' ', false, Json::error_handler_t::replace));
        afterKey_ = false;
    }
    void member(const char* name, const Json& json) {
        key(name);
        value(json);
    }
    // Opens the array or object that is a member's value or the next item.
    void openValue(char bracket) {
        // afterKey_ must be cleared before the list opens: if it stayed set, the new array's first
        // item would skip separate, and its second item would then write no comma.
        if (!afterKey_) separate();
        afterKey_ = false;
        open(bracket);
    }

private:
    void separate() {
        // Only the innermost open list decides, so a key or a value needs an object or array open.
        if (!first_.back()) out_(",");
        first_.back() = false;
        afterKey_ = true;
    }

    // out_ is held by reference, so the function passed in must outlive the writer; writeJsonLine
    // keeps both on its own stack.
    const std::function<void(std::string_view)>& out_;
    std::vector<bool> first_;  ///< for each list open: nothing in it yet
    bool afterKey_ = false;
};

void writeViolations(JsonWriter* json, const char* name,
                     const std::vector<ReportedViolation>& violations, bool utf8File,
                     const char* prefix = "") {
    json->key(name);
    json->openValue('[');
    for (const ReportedViolation& violation : violations) {
        Json item;
        item["line"] = violation.line;
        item["source_line"] = lineNumber(violation.sourceLine);
        // Messages are converted from GBK; prefix marks the hidden violations, and it is empty for
        // the ordinary ones.
        item["message"] = prefix + gbkToUtf8(violation.message);
        putLine(&item, violation.lineText, utf8File);
        json->value(item);
    }
    json->close(']');
}

void writeBlockSide(JsonWriter* json, const char* name, int start,
                    const std::vector<ReportedLine>& lines, bool submission, bool utf8File) {
    json->key(name);
    json->openValue('{');
    json->member("start", start);
    json->member("count", lines.size());
    json->key("lines");
    json->openValue('[');
    for (const ReportedLine& line : lines) {
        Json item;
        // Submission lines carry sourceLine and maskedLine, null when not positive, plus formLine;
        // template lines carry only formLine, under line.
        if (submission) {
            item["line"] = lineNumber(line.sourceLine);
            item["masked_line"] = lineNumber(line.maskedLine);
            item["form_line"] = line.formLine;
        } else {
            item["line"] = line.formLine;
        }
        putLine(&item, line.text, utf8File);
        json->value(item);
    }
    json->close(']');
    json->close('}');
}

void writeDifferences(JsonWriter* json, const SubmissionResult& result) {
    json->key("differences");
    json->openValue('[');
    for (const ReportedBlock& block : result.differences) {
        // A block is an item with no key, so openValue puts the comma between it and the block
        // before.
        json->openValue('{');
        // The template is GBK: its check says so where it is not.
        writeBlockSide(json, "template", block.templateStart, block.templateLines, false, false);
        writeBlockSide(json, "submission", block.submissionStart, block.submissionLines, true,
                       result.utf8);
        json->member("encoding_only", block.encodingOnly);
        json->close('}');
    }
    json->close(']');
}

void writeStructure(JsonWriter* json, const SubmissionResult& result) {
    json->key("structure");
    json->openValue('[');
    for (const StructureFinding& finding : result.structure) {
        Json item;
        item["kind"] = structureFindingName(finding);
        item["line"] = lineNumber(finding.line);
        item["template_line"] = lineNumber(finding.templateLine);
        item["message"] = finding.message;
        json->value(item);
    }
    json->close(']');
}

void writeFlags(JsonWriter* json, const SubmissionResult& result) {
    json->key("flags");
    json->openValue('[');
    for (const Flag& flag : result.flags) {
        Json item;
        item["flag"] = flagName(flag.kind);
        item["line"] = lineNumber(flag.line);
        json->value(item);
    }
    json->close(']');
}

void writeHidden(JsonWriter* json, const SubmissionResult& result) {
    json->key("hidden");
    json->openValue('[');
    for (const HiddenLine& hidden : result.hidden) {
        Json item;
        item["line"] = hidden.line;
        item["by"] = flagName(hidden.by);
        putLine(&item, hidden.bytes, result.utf8);
        json->value(item);
    }
    json->close(']');
}

class JsonReport : public ReportWriter {
public:
    explicit JsonReport(ReportStream* out) : out_(out) {}
    void add(const SubmissionResult& result) override {
        // writeJsonLine emits no line break and dump is compact, so each submission takes exactly
        // one line of output.
        writeJsonLine(result, [this](std::string_view text) { out_->write(text); });
        out_->write("\n");
    }

private:
    ReportStream* out_;
};

class CsvReport : public ReportWriter {
public:
    explicit CsvReport(ReportStream* out) : out_(out) {
        // The byte-order mark tells a spreadsheet the file is UTF-8.
        out_->write("\xEF\xBB\xBFpath,status,reason,violations,changed_blocks,structure_findings,"
                    "flags,encoding_only_blocks,first_finding,blank_places\r\n");
    }
    void add(const SubmissionResult& result) override {
        std::string flags = flagList(result.flags);
        // Texts go through csvField, while counts are bare numbers; flagList's "-" for no flags
        // becomes an empty field here.
        std::string row = csvField(readablePath(result.path)) + "," + statusName(result.status) +
                          "," + csvField(utf8OrReplaced(result.reason)) + "," +
                          std::to_string(result.violations.size()) + "," +
                          std::to_string(result.differences.size()) + "," +
                          std::to_string(result.structure.size()) + "," +
                          csvField(flags == "-" ? "" : flags) + "," +
                          std::to_string(result.encodingOnlyBlocks()) + "," +
                          csvField(firstFinding(result)) + "," + std::to_string(result.blankPlaces) + "\r\n";
        out_->write(row);
    }

private:
    ReportStream* out_;
};

// At most this many hidden lines are shown under a submission's line.
constexpr size_t kHiddenLinesShown = 5;
constexpr size_t kHiddenTextShown = 120;  ///< bytes of each

// Whatever standard output is (a terminal, or a pipe into tee that shows
// it live, or a file that less shows later), nothing from a submission in
// these lines may steer a terminal: every text from a file is made safe.
class TerminalReport : public ReportWriter {
public:
    explicit TerminalReport(ReportStream* out) : out_(out) {}
    void add(const SubmissionResult& result) override {
        if (result.status == Status::kSkipped) return;  // named on standard error
        std::string line;
        if (result.status == Status::kUnreadable) {
            // The label is padded to 20 characters, the width of the 19-wide status plus its
            // space, so the reason starts where other lines' counts do.
            line = std::string("unreadable          ") + terminalSafe(utf8OrReplaced(result.reason));
        } else {
            char counts[128];
            // "violation " keeps the columns of "violations".
            snprintf(counts, sizeof counts, "%-19s %4zu %-10s %4zu changed %3zu structure %3d blank",
                     statusName(result.status), result.violations.size(),
                     nounFor(result.violations.size(), "violation", "violations"),
                     result.differences.size(), result.structure.size(), result.blankPlaces);
            line = counts;
            size_t encodingOnly = result.encodingOnlyBlocks();
            // A submission whose every change is encoding only says so once; otherwise the count
            // of such blocks is shown, and nothing is shown when it is zero.
            if (result.onlyEncodingDiffers())
                line += "  (encoding only)";
            else if (encodingOnly > 0)
                line += "  (" + std::to_string(encodingOnly) + " encoding only)";
        }
        line += "  " + flagList(result.flags) + "  " + terminalSafe(decodedPath(result.path)) + "\n";
        // Example: 8 hidden lines show the first 5, each cut at 120 bytes, followed by a line
        // saying 3 more hidden lines.
        for (size_t i = 0; i < result.hidden.size() && i < kHiddenLinesShown; ++i)
            line += "    " + terminalSafe(hiddenLineInWords(result.hidden[i], result.utf8, kHiddenTextShown)) +
                    "\n";
        if (result.hidden.size() > kHiddenLinesShown) {
            size_t more = result.hidden.size() - kHiddenLinesShown;
            line += "    … " + std::to_string(more) + " more " + nounFor(more, "hidden line", "hidden lines") +
                    " (the JSON and HTML reports show them all)\n";
        }
        // Each hidden violation is printed whole, behind the same prefix its JSON message gets.
        for (const ReportedViolation& violation : result.hiddenViolations)
            line += "    " + terminalSafe(kWithHiddenBytes + gbkToUtf8(violation.message)) + "\n";
        out_->write(line);
    }

private:
    ReportStream* out_;
};

// The lines of a block that changed, without its context.
std::pair<size_t, size_t> changedLines(const ReportedBlock& block, size_t count) {
    // A block may carry one context line at each end; the changed lines are the half-open range
    // between them.
    size_t before = block.contextBefore ? 1 : 0, after = block.contextAfter ? 1 : 0;
    // Example: 4 lines with context on both sides give [1, 3). 2 lines with context on both sides,
    // or 1 line with context before only, give the empty range [before, before).
    return {before, count > before + after ? count - after : before};
}

std::string quoted(std::string_view bytes, bool utf8File) {
    return "\"" + readableLine(bytes, utf8File) + "\"";
}

// The first change of a block in words.
std::string blockInWords(const ReportedBlock& block, bool utf8File) {
    auto [templateFirst, templateEnd] = changedLines(block, block.templateLines.size());
    auto [submissionFirst, submissionEnd] = changedLines(block, block.submissionLines.size());
    std::string words;
    // Both sides changed reads as a replacement, only the submission as an addition and only the
    // template as a removal; with neither, words stays empty.
    if (submissionFirst < submissionEnd && templateFirst < templateEnd) {
        const ReportedLine& line = block.submissionLines[submissionFirst];
        // The template's text is always read as not UTF-8, whatever the submission's encoding.
        words = "line " + std::to_string(line.sourceLine) + ": " + quoted(line.text, utf8File) +
                " where the template's line " +
                std::to_string(block.templateLines[templateFirst].formLine) + " is " +
                quoted(block.templateLines[templateFirst].text, false);
    } else if (submissionFirst < submissionEnd) {
        const ReportedLine& line = block.submissionLines[submissionFirst];
        words = "line " + std::to_string(line.sourceLine) + ": " + quoted(line.text, utf8File) +
                " added";
    } else if (templateFirst < templateEnd) {
        const ReportedLine& line = block.templateLines[templateFirst];
        words = "the template's line " + std::to_string(line.formLine) + " " +
                quoted(line.text, false) + " removed";
    }
    if (block.encodingOnly) words += " (encoding only: the same text in UTF-8)";
    return words;
}

}  // namespace

const char kWithHiddenBytes[] = "with the hidden bytes counted: ";

std::string hiddenLineInWords(const HiddenLine& hidden, bool utf8File, size_t most) {
    bool cut = hidden.bytes.size() > most;
    // cut is judged on the full length, so the trailing … appears whenever the line had more than
    // most bytes.
    std::string_view bytes = cutAtCharacter(hidden.bytes, most, utf8File);
    // Any kind other than kNul is worded as a Ctrl-Z.
    return "line " + std::to_string(hidden.line) + ", hidden " +
           (hidden.by == FlagKind::kNul ? "after a NUL" : "after a Ctrl-Z") + ": " +
           readableLine(bytes, utf8File) + (cut ? " …" : "");
}

std::string firstFinding(const SubmissionResult& result) {
    // The order decides what a row shows: the reason, then hidden text, violations, differences
    // and structure. A submission with none of these gives "".
    if (result.status == Status::kSkipped || result.status == Status::kUnreadable)
        return utf8OrReplaced(result.reason);
    // Hidden text here is cut at 200 bytes, more than the terminal's 120.
    if (!result.hidden.empty()) return hiddenLineInWords(result.hidden.front(), result.utf8, 200);
    if (!result.violations.empty()) return gbkToUtf8(result.violations.front().message);
    if (!result.differences.empty()) return blockInWords(result.differences.front(), result.utf8);
    if (!result.structure.empty()) return result.structure.front().message;
    return "";
}

std::string flagList(const std::vector<Flag>& flags) {
    // "-" stands for no flags, so the column is never blank; the CSV turns it back into an empty
    // field.
    if (flags.empty()) return "-";
    std::string list;
    for (const Flag& flag : flags) {
        if (!list.empty()) list += ",";
        list += flagName(flag.kind);
        if (flag.line > 0) list += ":" + std::to_string(flag.line);
    }
    return list;
}

void writeJsonLine(const SubmissionResult& result,
                   const std::function<void(std::string_view)>& out) {
    JsonWriter json(out);
    json.open('{');
    // ordered_json keeps insertion order, so the head comes out as path (and path_bytes), status,
    // reason, encoding and blank_places, followed by the lists.
    Json head;
    bool exact = true;
    std::string path = readablePath(result.path, &exact);
    putText(&head, "path", path, exact, nativePathToUtf8(result.path));
    head["status"] = statusName(result.status);
    if (result.reason.empty()) {
        // An empty reason is written as null, not as "".
        head["reason"] = nullptr;
    } else {
        bool reasonExact = true;
        std::string reason = utf8OrReplaced(result.reason, &reasonExact);
        putText(&head, "reason", reason, reasonExact, result.reason);
    }
    head["encoding"] = result.utf8 ? "utf-8" : "gbk";
    head["blank_places"] = result.blankPlaces;
    // The scalar members are built as one small object, then sent member by member so that they
    // share the writer's comma tracking with the lists that follow.
    for (const auto& [name, value] : head.items()) json.member(name.c_str(), value);
    writeViolations(&json, "violations", result.violations, result.utf8);
    writeDifferences(&json, result);
    writeStructure(&json, result);
    writeFlags(&json, result);
    writeHidden(&json, result);
    writeViolations(&json, "hidden_violations", result.hiddenViolations, result.utf8,
                    kWithHiddenBytes);
    json.close('}');
}

std::string jsonLine(const SubmissionResult& result) {
    std::string line;
    // Collects the same streamed pieces into one string, for callers that need the whole line at
    // once.
    writeJsonLine(result, [&](std::string_view text) { line += text; });
    return line;
}

std::unique_ptr<ReportWriter> terminalReport(ReportStream* out) {
    return std::make_unique<TerminalReport>(out);
}

std::unique_ptr<ReportWriter> csvReport(ReportStream* out) {
    return std::make_unique<CsvReport>(out);
}

std::unique_ptr<ReportWriter> jsonReport(ReportStream* out) {
    return std::make_unique<JsonReport>(out);
}

void Tally::add(const SubmissionResult& result) {
    // Skipped files count only in skipped; they are left out of total, byStatus and every other
    // count.
    if (result.status == Status::kSkipped) {
        ++skipped;
        return;
    }
    ++byStatus[result.status];
    ++total;
    if (!result.flags.empty()) ++flagged;
    if (result.needsALook()) ++needingALook;
    blankPlaces += result.blankPlaces;
    // blankPlaces sums the places over all submissions; withBlankPlaces counts the submissions
    // that have at least one.
    if (result.blankPlaces > 0) ++withBlankPlaces;
}

std::string Tally::describe() const {
    std::string text = counted(static_cast<size_t>(total), "submission", "submissions");
    // Statuses are listed in this fixed order, and a status with no submissions is left out rather
    // than shown as 0.
    const Status order[] = {Status::kClean,   Status::kLimits, Status::kChanged,
                            Status::kLimitsAndChanged, Status::kHidden, Status::kUnreadable};
    std::string counts;
    for (Status status : order) {
        auto found = byStatus.find(status);
        if (found == byStatus.end()) continue;
        counts += (counts.empty() ? ": " : ", ") + std::to_string(found->second) + " " +
                  statusName(status);
    }
    // The flag, look and blank counts are always shown, even at zero. The number of submissions
    // with blank places appears only when there are some, and skipped files only when any were
    // skipped.
    text += counts + "; " + std::to_string(flagged) + " with flags; " +
            std::to_string(needingALook) + " to look at; " +
            counted(static_cast<size_t>(blankPlaces), "blank place", "blank places");
    if (blankPlaces > 0)
        text += " in " + counted(static_cast<size_t>(withBlankPlaces), "submission", "submissions");
    if (skipped > 0)
        text += "; " + counted(static_cast<size_t>(skipped), "file", "files") + " skipped";
    return text;
}
