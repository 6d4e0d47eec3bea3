/*
 * Replays the check pass on a submission's bytes, using the tool only for its clause scanner. Each
 * line from passLines is split into indentation and text, then classified in order as end marker,
 * line-slot marker, inline slot, region Begin, region End, region body or fixed text. Fixed and
 * marker lines go into the masked text, slot code becomes 30 underscores and regions become blank
 * lines, while over-long or surplus lines are reported with the shared messages. Model carries the
 * state across lines, and the held-back end line is appended after the loop.
 */
#include "reference_pass.h"

#include <vector>

#include "check/clause_scanner.h"
#include "text_mode_reference.h"
#include "violation_messages.h"

std::string gbk(const std::string& utf8);

namespace {

const std::string kSlot = "/* userCode";
// The masked text holds these 30 underscores wherever a slot's code was.
const std::string kPlaceholderText(30, '_');

bool beginsWith(const std::string& text, const std::string& literal) {
    return text.compare(0, literal.size(), literal) == 0;
}

// The limit clauses are read by the tool's scanner, which has tests and a
// fuzz target of its own against sscanf; the model is about the lines.
int readClause(const std::string& text, const std::string& pattern, int32_t* values, int count) {
    return scanClause(text.c_str(), pattern.c_str(), values, count);
}

const std::string& slotClausePattern() {
    static const std::string pattern = gbk("/* userCode(<%d字符");
    return pattern;
}

const std::string kRegionClausePattern = "/* User Code Begin(Limit: lines<=%d, lineLen<=%d";

// Goes through uint32_t so values past the int32 range wrap; for example, 2147483648 becomes
// -2147483648.
int32_t wrapped(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

struct Model {
    ReferencePass result{};
    bool afterEnd = false;
    // The end marker line is held back and written only after everything else.
    std::string savedEndLine;
    bool inRegion = false;
    int32_t regionLineLimit = 0;
    int32_t regionLineCount = 0;
    int32_t lengthLimit = 0;

    void report(const std::string& message) {
        result.output += message;
        result.errorCount = wrapped(int64_t{result.errorCount} + 1);
    }
};

}  // namespace

ReferencePass referencePass(const std::string& bytes) {
    std::vector<PassLine> lines = passLines(bytes);
    Model model;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& buffer = lines[i].buffer;
        const std::string indentation = buffer.substr(0, lines[i].textStart);
        const std::string text = buffer.substr(lines[i].textStart);
        // Line numbers are 1-based and wrap like the error count.
        int32_t lineNumber = wrapped(static_cast<int64_t>(i) + 1);
        // Tracks the last line reached, which includes a slot line consumed below.
        model.result.lineNumber = lineNumber;
        if (model.afterEnd) {
            // After the end marker, any text other than a lone newline after the indentation is
            // reported.
            if (text != "\n") model.report(afterEndMessage(lineNumber));
            continue;
        }
        // The order matters: a marker at the start of the text makes a line slot, while a marker
        // later in the line makes an inline slot.
        if (beginsWith(text, "/* Program End")) {
            model.savedEndLine = buffer;
            model.afterEnd = true;
        } else if (beginsWith(text, kSlot)) {
            model.result.masked += buffer;
            int32_t limit;
            // If the clause does not read, the following slot line is masked without a length
            // check.
            bool limited = readClause(text, slotClausePattern(), &limit, 1) == 1;
            if (limited) model.lengthLimit = limit;
            if (i + 1 == lines.size()) break;  // no slot line: the pass ends
            ++i;
            model.result.lineNumber = wrapped(static_cast<int64_t>(i) + 1);
            const PassLine& slot = lines[i];
            // The length runs from the slot line's indentation to its end, newline included, so a
            // limit of 31 allows 30 bytes of code.
            size_t length = slot.buffer.size() - slot.textStart;
            // An over-long slot line is reported and left out of the masked text.
            if (limited && static_cast<int64_t>(length) > model.lengthLimit)
                model.report(tooLongMessage(model.result.lineNumber, model.lengthLimit, static_cast<int>(length)));
            else
                model.result.masked += slot.buffer.substr(0, slot.textStart) + kPlaceholderText + "\n";
        } else if (text.find(kSlot) != std::string::npos) {
            size_t marker = text.find(kSlot);
            int32_t limit;
            if (readClause(text.substr(marker), slotClausePattern(), &limit, 1) == 1) {
                model.lengthLimit = limit;
                size_t codeEnd = marker;
                while (codeEnd > 0 && (text[codeEnd - 1] == ' ' || text[codeEnd - 1] == '\t'))
                    --codeEnd;
                if (static_cast<int64_t>(codeEnd) > model.lengthLimit) {
                    model.report(tooLongMessage(lineNumber, model.lengthLimit, static_cast<int>(codeEnd)));
                    // An over-long inline line is reported and dropped from the masked text.
                    continue;
                }
            }
            // Keeps the answer's indentation and the marker with all that follows it.
            model.result.masked += indentation + kPlaceholderText + "  " + text.substr(marker);
        } else if (beginsWith(text, "/* User Code Begin")) {
            model.result.masked += buffer;
            model.inRegion = true;
            model.regionLineCount = 0;
            int32_t limits[2];
            if (readClause(text, kRegionClausePattern, limits, 2) == 2) {
                model.regionLineLimit = limits[0];
                model.lengthLimit = limits[1];
                // The masked region holds exactly N blank lines for lines<=N, and none for 0 or
                // less; a Begin without both numbers gets three, and its lines go unchecked.
                if (limits[0] > 0) model.result.masked += std::string(limits[0], '\n');
            } else {
                model.regionLineLimit = 0;
                model.lengthLimit = 0;
                model.result.masked += "\n\n\n";
            }
        } else if (beginsWith(text, "/* User Code End")) {
            model.inRegion = false;
            model.result.masked += buffer;
        } else if (model.inRegion) {
            // Empty lines and lone braces after indentation are neither counted nor measured, and
            // with a line limit of 0 or less no line is.
            if (model.regionLineLimit <= 0 || text == "\n" || text == "}\n" || text == "{\n")
                continue;
            model.regionLineCount = wrapped(int64_t{model.regionLineCount} + 1);
            // Each surplus line is reported; for example, limit 3 with five counted lines reports
            // the fourth and fifth.
            if (model.regionLineCount > model.regionLineLimit)
                model.report(tooManyMessage(lineNumber, model.regionLineLimit,
                                                 model.regionLineCount));
            // The length includes the newline, so lineLen<=40 allows 39 bytes of code after the
            // indentation.
            if (static_cast<int64_t>(text.size()) > model.lengthLimit)
                model.report(tooLongMessage(lineNumber, model.lengthLimit, static_cast<int>(text.size())));
        } else {
            model.result.masked += buffer;
        }
    }
    // The end line closes the masked text, even when lines after it were reported.
    if (model.afterEnd) model.result.masked += model.savedEndLine;
    return model.result;
}
