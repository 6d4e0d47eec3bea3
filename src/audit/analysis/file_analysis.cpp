#include "audit/analysis/file_analysis.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "audit/analysis/character_diff.h"
#include "audit/analysis/pass_in_memory.h"
#include "audit/analysis/text_encoding.h"
#include "platform/text_bytes.h"
#include "platform/text_file.h"
#include "texts/texts.h"

namespace {

// The line, counting from 1, in which offset lies, given the offsets where
// lines begin.
int lineOfOffset(const std::vector<uint32_t>& lineStarts, uint64_t offset) {
    auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset);
    return static_cast<int>(after - lineStarts.begin());
}

std::vector<uint32_t> lineStartsOf(std::string_view text) {
    std::vector<uint32_t> starts;
    if (text.empty()) return starts;
    starts.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    starts.push_back(0);
    const char* base = text.data();
    const char* last = base + text.size() - 1;  // a newline there starts no line
    for (const char* p = base; p < last;) {
        p = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(last - p)));
        if (p == nullptr) break;
        starts.push_back(static_cast<uint32_t>(++p - base));
    }
    return starts;
}

// Keeps the form in memory, its growth taken from the charge: the old
// memory and the new both, while it moves.
struct FormSink {
    std::string* form;
    MemoryCharge* charge;
};

bool appendToForm(void* context, const char* bytes, size_t length) {
    FormSink* sink = static_cast<FormSink*>(context);
    std::string& form = *sink->form;
    try {
        if (form.size() + length > form.capacity()) {
            uint64_t capacity = std::max<uint64_t>(form.size() + length, 2 * form.capacity());
            if (!sink->charge->take(capacity + 1)) return false;
            form.reserve(static_cast<size_t>(capacity));
        }
        form.append(bytes, length);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

// A line read, as the pass told of it.
struct LineRead {
    int32_t line;
    uint32_t textOffset;  ///< UINT32_MAX for the end marker's last write
    uint64_t formOffset;
};

// What the observer collects during the pass; what it keeps is taken from
// charge, and where that fails it keeps nothing more.
struct Collected {
    FileAnalysis* analysis;
    MemoryCharge* charge;
    PassBuffers* buffers;
    std::vector<LineRead> reads;  ///< reserved for every line beforehand
    std::vector<int32_t> leftOut;  ///< lines the examinee's masked copy leaves out
    bool markerKept = false;       ///< the last marker told of is in analysis->markers
    bool withCode = false;         ///< keep the examinee's code, place by place
    int32_t places = 0;           ///< marked places met so far
    int32_t regionPlace = -1;     ///< the place of the region open, if any
    int32_t slotPlace = -1;       ///< the place of the last slot marker
    size_t codeBytes = 0;         ///< of code kept so far
    CodeWatch watch = {};         ///< what the code does to the fixed text
};

void collectViolation(void* context, int32_t line, const char* message, size_t length) {
    Collected* collected = static_cast<Collected*>(context);
    // Without its newline: reports place messages themselves.
    if (length > 0 && message[length - 1] == '\n') --length;
    if (!collected->charge->take(vectorBytes<CheckViolation>(1) + stringBytes(length))) return;
    collected->analysis->violations.push_back({line, std::string(message, length)});
}

void collectLineRead(void* context, int32_t line, uint64_t answerOffset, uint64_t maskedOffset) {
    std::vector<LineRead>& reads = static_cast<Collected*>(context)->reads;
    assert(reads.size() < reads.capacity());
    uint32_t offset = answerOffset == kEndLineWrittenLast ? UINT32_MAX : static_cast<uint32_t>(answerOffset);
    reads.push_back({line, offset, maskedOffset});
}

void collectMarker(void* context, const MarkerEvent* event) {
    Collected* collected = static_cast<Collected*>(context);
    collected->markerKept = collected->charge->take(vectorBytes<MarkedLine>(1));
    if (!collected->markerKept) return;
    collected->analysis->markers.push_back({event->kind, event->lineNumber, 0, event->clauseValues,
                                            {event->limits[0], event->limits[1]},
                                            event->emptyLinesWritten, event->column, 0, false});
    switch (event->kind) {
    case kRegionBeginLine: collected->regionPlace = collected->places++; break;
    case kLineSlotMarker:
    case kInlineSlotLine: collected->slotPlace = collected->places++; break;
    case kRegionEndLine: collected->regionPlace = -1; break;
    case kEndMarkerLine: break;
    }
}

// A slot's code, told after its marker: which line it was read from and
// whether it is the placeholder.
void noteSlotCode(Collected* collected, const CodeEvent* event) {
    if (event->kind == kRegionCode || !collected->markerKept) return;
    MarkedLine& marker = collected->analysis->markers.back();
    if (event->kind == kLineSlotCode) marker.slotLine = event->lineNumber;
    marker.holdsPlaceholder =
        std::string_view(event->text, event->length) == std::string_view(kPlaceholder);
}

// Watches the code for what it does to the fixed text; each finding is
// taken from the charge (where that fails, the analysis fails).
void watchCodeEffects(Collected* collected, const CodeEvent* event) {
    int32_t place = event->kind == kRegionCode ? collected->regionPlace : collected->slotPlace;
    size_t before = collected->watch.findings.size();
    watchCode(&collected->watch, place, *event);
    collected->charge->take(vectorBytes<CodeEffectFinding>(collected->watch.findings.size() - before));
}

// Keeps the examinee's code with its place; a line the pass reads in
// pieces arrives as several events of one line number, joined here.
void keepCode(Collected* collected, const CodeEvent* event) {
    FileAnalysis* analysis = collected->analysis;
    int32_t place = event->kind == kRegionCode ? collected->regionPlace : collected->slotPlace;
    assert(place >= 0);
    size_t length = event->length;
    while (length > 0 && isBlank(event->text[length - 1])) --length;
    if (collected->codeBytes + length > kMostCodeKept) {
        analysis->codeCut = true;
        return;
    }
    bool joined = !analysis->code.empty() && analysis->code.back().passLine == event->lineNumber &&
                  analysis->code.back().place == place;
    if (!collected->charge->take((joined ? 0 : vectorBytes<CodeLine>(1)) + stringBytes(length) + length))
        return;
    collected->codeBytes += length;
    if (joined)
        analysis->code.back().text.append(event->text, length);
    else
        analysis->code.push_back(
            {place, event->kind, event->lineNumber, 0, std::string(event->text, length)});
}

void collectCode(void* context, const CodeEvent* event) {
    Collected* collected = static_cast<Collected*>(context);
    std::vector<int32_t>& counted = collected->analysis->countedLines;
    if (event->kind == kRegionCode && event->counted && (counted.empty() || counted.back() != event->lineNumber) &&
        collected->charge->take(vectorBytes<int32_t>(1)))
        counted.push_back(event->lineNumber);
    noteSlotCode(collected, event);
    watchCodeEffects(collected, event);
    if (collected->withCode) keepCode(collected, event);
}

void collectLeftOut(void* context, int32_t line) {
    Collected* collected = static_cast<Collected*>(context);
    if (!collected->charge->take(vectorBytes<int32_t>(1))) return;
    collected->leftOut.push_back(line);
}

// Runs the pass over analysis->text, with fixed forms everywhere.
bool runObservedPass(Collected* collected) {
    FileAnalysis* analysis = collected->analysis;
    PassObserver observer = {collected,     collectViolation, collectLineRead,
                             collectMarker, collectCode,      collectLeftOut};
    FormSink sink = {&analysis->form, collected->charge};
    const PassOptions options = {&observer, true};
    PassOutcome outcome = {0, 0};
    bool formWhole = runPassInMemory(collected->buffers, analysis->text, options, appendToForm, &sink, &outcome);
    analysis->passLines = outcome.lineCount;
    return formWhole && !collected->charge->failed();
}

// Traces each line of the form back to the pass line that wrote it: the
// last line read before the form reached the form line's start.
void traceFormLines(const Collected& collected, FileAnalysis* analysis) {
    const std::vector<LineRead>& reads = collected.reads;
    std::vector<bool> regionBegin(static_cast<size_t>(analysis->passLines) + 2, false);
    for (const MarkedLine& marker : analysis->markers)
        if (marker.kind == kRegionBeginLine) regionBegin[marker.line] = true;
    std::vector<bool> leftOut(regionBegin.size(), false);
    for (int32_t line : collected.leftOut)
        if (line > 0 && static_cast<size_t>(line) < leftOut.size()) leftOut[static_cast<size_t>(line)] = true;
    const std::string& form = analysis->form;
    size_t next = 0;  // into reads
    int32_t previousLine = 0;
    int maskedLine = 0;
    for (size_t start = 0; start < form.size();) {
        while (next < reads.size() && reads[next].formOffset <= start) ++next;
        int32_t line = next > 0 ? reads[next - 1].line : 0;
        FormLine formLine = {line, 0, 0};
        bool added = line > 0 && regionBegin[line] && line == previousLine;
        if (line > 0 && !added) formLine.sourceLine = analysis->sourceLineOfPassLine(line);
        if (!(line > 0 && !added && leftOut[line])) formLine.maskedLine = ++maskedLine;
        analysis->formLines.push_back(formLine);
        previousLine = line;
        size_t newline = form.find('\n', start);
        start = newline == std::string::npos ? form.size() : newline + 1;
    }
}

// Notes each piece of a long line that begins within a character, walking
// each long line's characters once; each note taken from charge. Returns
// false where that does not fit.
bool findContinuedPieces(MemoryCharge* charge, FileAnalysis* analysis) {
    const std::string_view text = analysis->text;
    size_t walked = 0;  // a character begins here, in the line at hand
    for (size_t i = 0; i < analysis->passLineStarts.size(); ++i) {
        const size_t start = analysis->passLineStarts[i];
        if (start == 0 || text[start - 1] == '\n') {
            walked = start;
            continue;
        }
        // No character reaches over a newline: the walk stays in the line.
        while (walked < start) walked += characterLength(text, walked, analysis->utf8);
        if (walked == start) continue;
        assert(walked - start < 4);  // a character is four bytes at most
        if (!charge->take(vectorBytes<ContinuedPiece>(1))) return false;
        analysis->continuedPieces.push_back({static_cast<int32_t>(i + 1), static_cast<uint32_t>(walked)});
    }
    return true;
}

// Whether a line holds nothing but blanks and its line end.
bool blankLine(std::string_view line) {
    for (char c : line)
        if (!isBlank(c) && c != '\n' && c != '\r') return false;
    return true;
}

}  // namespace

int FileAnalysis::blankPlaces() const {
    int blank = 0;
    for (size_t i = 0; i < markers.size(); ++i) {
        const MarkedLine& marker = markers[i];
        if (marker.kind == kLineSlotMarker) {
            if (marker.slotLine > 0 && (marker.holdsPlaceholder || blankLine(passLineText(marker.slotLine))))
                ++blank;
        } else if (marker.kind == kInlineSlotLine) {
            std::string_view line = passLineText(marker.line);
            if (marker.holdsPlaceholder || blankLine(line.substr(0, line.find(kSlotMarker)))) ++blank;
        } else if (marker.kind == kRegionBeginLine) {
            bool empty = true;
            int32_t line = marker.line + 1;
            for (size_t next = i + 1; empty; ++next) {
                const bool last = next >= markers.size();
                const int32_t stop = last ? passLines + 1 : markers[next].line;
                for (; line < stop && empty; ++line) empty = blankLine(passLineText(line));
                if (last || (markers[next].kind != kLineSlotMarker && markers[next].kind != kInlineSlotLine))
                    break;
                line = std::max(markers[next].line, markers[next].slotLine) + 1;
            }
            if (empty) ++blank;
        }
    }
    return blank;
}

FileAnalysis::PlaceSpans FileAnalysis::placeSpans() const {
    PlaceSpans spans;
    for (size_t i = 0; i < markers.size(); ++i) {
        const MarkedLine& marker = markers[i];
        if (marker.kind == kLineSlotMarker) spans.slots.push_back({marker.line, std::max(marker.line, marker.slotLine)});
        if (marker.kind == kInlineSlotLine) spans.slots.push_back({marker.line, marker.line});
        if (marker.kind != kRegionBeginLine) continue;
        int32_t last = passLines;
        for (size_t next = i + 1; next < markers.size(); ++next) {
            MarkerKind kind = markers[next].kind;
            if (kind == kRegionEndLine) last = markers[next].line;
            if (kind == kRegionBeginLine || kind == kEndMarkerLine) last = markers[next].line - 1;
            if (kind != kLineSlotMarker && kind != kInlineSlotLine) break;
        }
        spans.regions.push_back({marker.line, last});
    }
    return spans;
}

bool FileAnalysis::hasFlag(FlagKind kind) const {
    for (const Flag& flag : flags)
        if (flag.kind == kind) return true;
    return false;
}

int FileAnalysis::sourceLineOfPassLine(int32_t line) const {
    if (line < 1 || line > static_cast<int32_t>(passLineStarts.size())) return 0;
    return lineOfOffset(textLineStarts, passLineStarts[line - 1]);
}

std::string_view FileAnalysis::passLineText(int32_t line) const {
    if (line < 1 || line > static_cast<int32_t>(passLineStarts.size())) return {};
    size_t start = passLineStarts[line - 1];
    size_t end = line < static_cast<int32_t>(passLineStarts.size()) ? passLineStarts[line]
                                                                     : text.size();
    return std::string_view(text).substr(start, end - start);
}

std::string_view FileAnalysis::pieceText(int32_t line) const {
    const int32_t lines = static_cast<int32_t>(passLineStarts.size());
    if (line < 1 || line > lines) return {};
    auto shownStart = [this](int32_t of) -> size_t {
        auto piece = std::lower_bound(continuedPieces.begin(), continuedPieces.end(), of,
                                      [](const ContinuedPiece& p, int32_t l) { return p.passLine < l; });
        return piece != continuedPieces.end() && piece->passLine == of ? piece->shownStart
                                                                        : passLineStarts[of - 1];
    };
    const size_t start = shownStart(line);
    const size_t end = line < lines ? shownStart(line + 1) : text.size();
    assert(start <= end && end - start <= static_cast<size_t>(kLineReadLimit) + 3);
    std::string_view shown = std::string_view(text).substr(start, end - start);
    if (!shown.empty() && shown.back() == '\n') shown.remove_suffix(1);
    return shown;
}

std::string_view FileAnalysis::sourceLineText(int line) const {
    if (line < 1 || line > static_cast<int>(textLineStarts.size())) return {};
    size_t start = textLineStarts[line - 1];
    size_t end = line < static_cast<int>(textLineStarts.size()) ? textLineStarts[line] : text.size();
    std::string_view shown = std::string_view(text).substr(start, end - start);
    if (!shown.empty() && shown.back() == '\n') shown.remove_suffix(1);
    return shown;
}

AnalysisOutcome analyseFile(std::string_view raw, MemoryCharge* charge, PassBuffers* buffers,
                            FileAnalysis* analysis, bool withCode) {
    *analysis = FileAnalysis();
    // Offsets of 32 bits for every line.
    if (raw.size() >= UINT32_MAX) return AnalysisOutcome::kTooLarge;
    const uint64_t newlines = static_cast<uint64_t>(std::count(raw.begin(), raw.end(), '\n'));
    // The reads of the pass: a line each, and more for a line read in pieces.
    const uint64_t mostReads = newlines + 2 + raw.size() / kLineReadLimit;
    if (!charge->take(raw.size() + 1) ||                          // the text
        !charge->take(sizeof(uint32_t) * (newlines + 1)) ||       // its line starts
        !charge->take(sizeof(LineRead) * mostReads) ||            // the reads
        !charge->take(sizeof(uint32_t) * mostReads))              // where each begins
        return AnalysisOutcome::kTooLarge;
    analysis->flags = findFlags(raw);
    analysis->utf8 = analysis->hasFlag(FlagKind::kUtf8);
    analysis->text.assign(raw.data(), raw.size());
    analysis->text.resize(applyTextMode(&analysis->text[0], analysis->text.size(), false).length);
    analysis->textLineStarts = lineStartsOf(analysis->text);
    Collected collected = {analysis, charge, buffers, {}, {}, false, withCode};
    collected.reads.reserve(static_cast<size_t>(mostReads));
    if (!runObservedPass(&collected)) return AnalysisOutcome::kTooLarge;
    analysis->passLineStarts.reserve(collected.reads.size());
    for (const LineRead& read : collected.reads)
        if (read.textOffset != UINT32_MAX) analysis->passLineStarts.push_back(read.textOffset);
    if (!findContinuedPieces(charge, analysis)) return AnalysisOutcome::kTooLarge;
    for (MarkedLine& marker : analysis->markers)
        marker.sourceLine = analysis->sourceLineOfPassLine(marker.line);
    for (CodeLine& line : analysis->code) line.sourceLine = analysis->sourceLineOfPassLine(line.passLine);
    finishCodeWatch(&collected.watch);
    if (!charge->take(vectorBytes<CodeEffectFinding>(collected.watch.findings.size()) +
                      vectorBytes<int>(collected.watch.findings.size())))
        return AnalysisOutcome::kTooLarge;
    analysis->codeEffects = std::move(collected.watch.findings);
    std::stable_sort(analysis->codeEffects.begin(), analysis->codeEffects.end(),
                     [](const CodeEffectFinding& a, const CodeEffectFinding& b) { return a.passLine < b.passLine; });
    for (const CodeEffectFinding& finding : analysis->codeEffects)
        analysis->codeEffectLines.push_back(analysis->sourceLineOfPassLine(finding.passLine));
    const uint64_t formLines =
        static_cast<uint64_t>(std::count(analysis->form.begin(), analysis->form.end(), '\n')) + 1;
    if (!charge->take(sizeof(FormLine) * formLines + vectorBytes<bool>(analysis->passLines + 2) * 2))
        return AnalysisOutcome::kTooLarge;
    analysis->formLines.reserve(static_cast<size_t>(formLines));
    traceFormLines(collected, analysis);
    return AnalysisOutcome::kAnalysed;
}

AnalysisOutcome analyseFile(std::string_view raw, uint64_t budget,
                            FileAnalysis* analysis) {
    MemoryAccount account(budget);
    MemoryCharge charge(&account);
    std::unique_ptr<PassBuffers> buffers(new PassBuffers);
    return analyseFile(raw, &charge, buffers.get(), analysis);
}
