/*
 * Renders each SubmissionResult in one of three formats: an aligned terminal line, a CSV row or a
 * one-line JSON object. Tally counts results for the closing summary. Each writer is made by a
 * factory, holds the output stream and writes one record per add call, with no buffering of its
 * own. Submission bytes reach the reports as UTF-8 through readableLine and readablePath. In JSON,
 * any text whose conversion was not exact keeps its original bytes in hex beside it.
 */
#include "audit/reports.h"

#include <nlohmann/json.hpp>

#include "audit/readable_text.h"
#include "audit/text_encoding.h"

using Json = nlohmann::ordered_json;

namespace {

// A text as a JSON value under key, with its bytes beside it under
// key + "_bytes" where the UTF-8 is not exact.
void putText(Json* object, const char* key, const std::string& utf8, bool exact,
             std::string_view bytes) {
    (*object)[key] = utf8;
    // For example, key "text" gains "text_bytes", so a reader can recover bytes that were replaced
    // during conversion.
    if (!exact) (*object)[std::string(key) + "_bytes"] = hexBytes(bytes);
}

void putLine(Json* object, std::string_view bytes, bool utf8File) {
    bool exact = true;
    std::string text = readableLine(bytes, utf8File, &exact);
    putText(object, "text", text, exact, bytes);
}

Json lineNumber(int line) {
    // A line number of zero or below means there is no such line, and it becomes JSON null rather
    // than a number.
    return line > 0 ? Json(line) : Json(nullptr);
}

Json violationsOf(const SubmissionResult& result) {
    Json violations = Json::array();
    for (const ReportedViolation& violation : result.violations) {
        Json item;
        item["line"] = violation.line;
        item["source_line"] = lineNumber(violation.sourceLine);
        // Violation messages are converted from GBK, whatever the submission's own encoding.
        item["message"] = gbkToUtf8(violation.message);
        putLine(&item, violation.lineText, result.utf8);
        violations.push_back(std::move(item));
    }
    return violations;
}

Json blockSide(int start, const std::vector<ReportedLine>& lines, bool submission, bool utf8File) {
    Json side;
    side["start"] = start;
    // count is the number of lines shown, which is also how many entries follow under "lines".
    side["count"] = lines.size();
    Json shown = Json::array();
    for (const ReportedLine& line : lines) {
        Json item;
        if (submission) {
            // A submission line carries three numbers: its source line, its masked line (either
            // may be null) and the template form line it matches.
            item["line"] = lineNumber(line.sourceLine);
            item["masked_line"] = lineNumber(line.maskedLine);
            item["form_line"] = line.formLine;
        } else {
            item["line"] = line.formLine;
        }
        putLine(&item, line.text, utf8File);
        shown.push_back(std::move(item));
    }
    side["lines"] = std::move(shown);
    return side;
}

Json differencesOf(const SubmissionResult& result) {
    Json blocks = Json::array();
    for (const ReportedBlock& block : result.differences) {
        Json item;
        // The template is GBK: its check says so where it is not.
        item["template"] = blockSide(block.templateStart, block.templateLines, false, false);
        item["submission"] =
            blockSide(block.submissionStart, block.submissionLines, true, result.utf8);
        blocks.push_back(std::move(item));
    }
    return blocks;
}

Json structureOf(const SubmissionResult& result) {
    Json findings = Json::array();
    for (const StructureFinding& finding : result.structure) {
        Json item;
        item["kind"] = finding.kind;
        item["line"] = lineNumber(finding.line);
        item["template_line"] = lineNumber(finding.templateLine);
        // Structure messages are copied as they are, with no conversion.
        item["message"] = finding.message;
        findings.push_back(std::move(item));
    }
    return findings;
}

Json flagsOf(const SubmissionResult& result) {
    Json flags = Json::array();
    for (const Flag& flag : result.flags) {
        Json item;
        item["flag"] = flagName(flag.kind);
        item["line"] = lineNumber(flag.line);
        flags.push_back(std::move(item));
    }
    return flags;
}

void write(FILE* out, const std::string& text) {
    // The fwrite result is ignored here. A short write leaves the stream's error indicator set,
    // and it is found when the file is closed.
    fwrite(text.data(), 1, text.size(), out);
}

class JsonReport : public ReportWriter {
public:
    explicit JsonReport(FILE* out) : out_(out) {}
    // The object is dumped on one line, so each submission becomes exactly one newline-ended line
    // of output.
    void add(const SubmissionResult& result) override { write(out_, jsonLine(result) + "\n"); }

private:
    FILE* out_;
};

// A field as RFC 4180 wants it: quoted where it holds a comma, a quotation
// mark or a line end, quotation marks doubled.
std::string csvField(const std::string& field) {
    // Example: say "hi" becomes "say ""hi""" in quotes, and a,b becomes "a,b". A field with none
    // of these characters is passed through unchanged.
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

class CsvReport : public ReportWriter {
public:
    explicit CsvReport(FILE* out) : out_(out) {
        // The header is written on construction, so even a run with no submissions yields a valid
        // CSV file. Rows end in CRLF, as RFC 4180 asks.
        write(out_, "path,status,reason,violations,changed_blocks,structure_findings,flags\r\n");
    }
    void add(const SubmissionResult& result) override {
        std::string flags = flagList(result.flags);
        std::string row = csvField(readablePath(result.path)) + "," + statusName(result.status) +
                          "," + csvField(result.reason) + "," +
                          std::to_string(result.violations.size()) + "," +
                          std::to_string(result.differences.size()) + "," +
                          std::to_string(result.structure.size()) + "," +
                          csvField(flags == "-" ? "" : flags) + "\r\n";
        write(out_, row);
    }

private:
    FILE* out_;
};

class TerminalReport : public ReportWriter {
public:
    TerminalReport(FILE* out, bool atTerminal) : out_(out), atTerminal_(atTerminal) {}
    void add(const SubmissionResult& result) override {
        char counts[96];
        std::string line;
        if (result.status == Status::kUnreadable) {
            // The prefix is 20 characters wide, matching "%-19s " below, so the flags column lines
            // up with counted rows.
            line = std::string("unreadable          ") + result.reason;
        } else {
            // snprintf truncates at the buffer size, so an unusually long status name cannot
            // overrun counts.
            snprintf(counts, sizeof counts, "%-19s %4zu violations %4zu changed %3zu structure",
                     statusName(result.status), result.violations.size(),
                     result.differences.size(), result.structure.size());
            line = counts;
        }
        line += "  " + flagList(result.flags) + "  ";
        // Into a pipe the path's bytes go as they are; at a terminal
        // nothing in them may steer it.
        std::string path = nativePathToUtf8(result.path);
        line += atTerminal_ ? terminalSafe(path) : path;
        write(out_, line + "\n");
    }

private:
    FILE* out_;
    bool atTerminal_;
};

}  // namespace

std::string flagList(const std::vector<Flag>& flags) {
    // "-" keeps the terminal column from being empty.
    if (flags.empty()) return "-";
    std::string list;
    for (const Flag& flag : flags) {
        if (!list.empty()) list += ",";
        list += flagName(flag.kind);
        if (flag.line > 0) list += ":" + std::to_string(flag.line);
    }
    return list;
}

std::string jsonLine(const SubmissionResult& result) {
    Json object;
    bool exact = true;
    std::string path = readablePath(result.path, &exact);
    putText(&object, "path", path, exact, nativePathToUtf8(result.path));
    object["status"] = statusName(result.status);
    // An empty reason becomes null, so readers need not tell "" apart from absent.
    object["reason"] = result.reason.empty() ? Json(nullptr) : Json(result.reason);
    object["encoding"] = result.utf8 ? "utf-8" : "gbk";
    object["violations"] = violationsOf(result);
    object["differences"] = differencesOf(result);
    object["structure"] = structureOf(result);
    object["flags"] = flagsOf(result);
    // Every text in it is valid UTF-8 by now; replace guards the rule.
    return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::unique_ptr<ReportWriter> terminalReport(FILE* out, bool atTerminal) {
    return std::make_unique<TerminalReport>(out, atTerminal);
}

std::unique_ptr<ReportWriter> csvReport(FILE* out) {
    return std::make_unique<CsvReport>(out);
}

std::unique_ptr<ReportWriter> jsonReport(FILE* out) {
    return std::make_unique<JsonReport>(out);
}

void Tally::add(const SubmissionResult& result) {
    ++byStatus[result.status];
    ++total;
    // A result counts once as flagged, however many flags it has.
    if (!result.flags.empty()) ++flagged;
    if (result.needsALook()) ++needingALook;
}

std::string Tally::describe() const {
    std::string text = std::to_string(total) + (total == 1 ? " submission" : " submissions");
    // The fixed order makes the summary stable whatever the map's order. A status absent from
    // byStatus is left out, but every result still counts in total.
    const Status order[] = {Status::kClean, Status::kLimits, Status::kChanged,
                            Status::kLimitsAndChanged, Status::kUnreadable};
    std::string counts;
    for (Status status : order) {
        auto found = byStatus.find(status);
        if (found == byStatus.end()) continue;
        // Example: 2 clean and 1 unreadable out of 3 give "3 submissions: 2 <clean name>, 1
        // <unreadable name>" followed by the flag and look counts.
        counts += (counts.empty() ? ": " : ", ") + std::to_string(found->second) + " " +
                  statusName(status);
    }
    text += counts + "; " + std::to_string(flagged) + " with flags; " +
            std::to_string(needingALook) + " to look at";
    return text;
}
