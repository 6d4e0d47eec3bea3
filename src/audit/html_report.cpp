/*
 * Builds the HTML report: a style sheet, one page for each submission that needs a look, and an
 * index.html written last with a row per submission and an inline filter and sort script. The
 * constructor writes the style sheet first. Each add() turns a SubmissionResult into a Row and,
 * where needed, writes its page at once. finish() builds the index from the Rows. Every file goes
 * through HtmlReport::write, which keeps only the first failure, so finish() can report it after
 * everything else has been tried. All text from files passes through appendVisible or
 * appendBadByte, which show controls, steering characters and undecodable bytes instead of letting
 * the browser hide or act on them.
 */
#include "audit/html_report.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "audit/readable_text.h"
#include "audit/report_file.h"
#include "audit/report_folder.h"
#include "audit/text_encoding.h"
#include "platform/control_pictures.h"

namespace fs = std::filesystem;

namespace {

// The subfolder that holds the submission pages; each page links back to the index and the style
// sheet through "../".
constexpr char kPagesFolder[] = "pages";
// The tab stop expandTabs uses.
constexpr int kTabWidth = 8;

// The status-… rules apply to any element whose class is "status-" followed by a status name, as
// the index rows, the counts and the page headers write it; a status with no rule here gets no
// colour.
const char kStyle[] = R"(body { font: 15px/1.45 system-ui, sans-serif; margin: 1.5em; color: #1d1d1f; }
h1 { font-size: 1.4em; } h2 { font-size: 1.15em; margin-top: 1.6em; }
code, .text, .line { font-family: ui-monospace, "Noto Sans Mono CJK SC", monospace; }
table { border-collapse: collapse; }
th, td { border: 1px solid #ccc; padding: 2px 6px; vertical-align: top; text-align: left; }
th[data-sort] { cursor: pointer; }
.status { font-weight: 600; padding: 0 4px; border-radius: 3px; }
.status-clean .status { background: #d8f0d8; color: #135913; }
.status-limits .status { background: #fde9c8; color: #7a4a00; }
.status-changed .status { background: #fbd5d5; color: #8a1111; }
.status-limits-and-changed .status { background: #f3c4f0; color: #6d0f68; }
.status-hidden .status { background: #2b2b2b; color: #fff; }
.status-unreadable .status { background: #ddd; color: #333; }
.status-skipped .status { background: #eee; color: #555; border: 1px dashed #999; }
.hidden-text { background: #2b2b2b; color: #ffd75e; white-space: pre-wrap; overflow-wrap: anywhere; }
.encoding-only td { background: #eef4ff; color: #234; font-style: italic; }
.counts li { display: inline-block; margin-right: 1.2em; }
#submissions { table-layout: fixed; width: 100%; }
#submissions th:nth-child(1) { width: 11em; } #submissions th:nth-child(2),
#submissions th:nth-child(3), #submissions th:nth-child(4) { width: 6.5em; }
#submissions th:nth-child(5) { width: 14em; }
#submissions td { overflow-wrap: anywhere; }
.filters { margin: 1em 0; } .filters label { margin-right: 1.5em; }
.diff { table-layout: fixed; width: 100%; }
.diff col.number { width: 4.5em; } .diff col.text { width: calc(50% - 4.5em); }
.diff th { background: #f2f2f2; overflow-wrap: anywhere; }
.diff td.text, .violations .line { white-space: pre-wrap; overflow-wrap: anywhere; }
.diff td.number { text-align: right; color: #666; white-space: nowrap; }
.diff td.number small { display: block; color: #999; }
.diff td.changed { background: #fff0b3; }
.diff tbody + tbody { border-top: 3px solid #888; }
.bad { color: #b00; background: #fee; border: 1px dotted #b00; }
.control { color: #06c; }
.legend { color: #555; font-size: 0.9em; }
)";

// The index's filters and sorting. Nothing runs per row when the page
// loads: a filter looks at the rows when it is used, and the first sort
// numbers them once for stable ties.
const char kIndexScript[] = R"((function () {
  var form = document.getElementById('filters');
  var table = document.getElementById('submissions');
  var body = table.tBodies[0];
  var status = document.getElementById('status-filter');
  var path = document.getElementById('path-filter');
  var shown = document.getElementById('shown');
  var pathColumn = 5;
  form.hidden = false;
  function apply() {
    var wanted = status.value, part = path.value.toLowerCase(), count = 0;
    for (var i = 0; i < body.rows.length; i++) {
      var row = body.rows[i];
      var keep = (!wanted || row.className === 'status-' + wanted) &&
                 (!part || row.cells[pathColumn].textContent.toLowerCase().indexOf(part) >= 0);
      row.hidden = !keep;
      if (keep) count++;
    }
    shown.textContent = count + ' of ' + body.rows.length + ' shown';
  }
  status.addEventListener('change', apply);
  path.addEventListener('input', apply);
  var heads = table.tHead.rows[0].cells, order = {}, numbered = false;
  for (var h = 0; h < heads.length; h++) {
    heads[h].addEventListener('click', function (event) {
      var cell = event.currentTarget, numeric = cell.getAttribute('data-sort') === 'number';
      var column = cell.cellIndex;
      var rows = Array.prototype.slice.call(body.rows);
      if (!numbered) {
        for (var n = 0; n < rows.length; n++) rows[n].order = n;
        numbered = true;
      }
      order[column] = !order[column];
      rows.sort(function (a, b) {
        var x = a.cells[column].textContent, y = b.cells[column].textContent;
        var c = numeric ? x - y : (x < y ? -1 : x > y ? 1 : 0);
        if (c === 0) c = a.order - b.order;
        return order[column] ? c : -c;
      });
      for (var r = 0; r < rows.length; r++) body.appendChild(rows[r]);
    });
  }
})();
)";


// Escapes both quote kinds as well as &, < and >, so the same output serves as element content and
// as a quoted attribute value; other bytes, multibyte ones included, pass through unchanged.
void appendEscaped(std::string* html, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '&': *html += "&amp;"; break;
        case '<': *html += "&lt;"; break;
        case '>': *html += "&gt;"; break;
        case '"': *html += "&quot;"; break;
        case '\'': *html += "&#39;"; break;
        default: *html += c;
        }
    }
}

// The length of the character at text[i] when it steers how text is
// shown (a C1 control, a bidirectional mark or override), else 0.
size_t steeringLength(std::string_view text, size_t i, unsigned long* codePoint) {
    // Only bytes from 0x80 up reach this, because appendVisible checks first.
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Only lead bytes of two- and three-byte UTF-8 sequences qualify; a four-byte lead or a stray
    // continuation byte gives 0, so those are never treated as steering.
    size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : 0;
    // A sequence cut off by the end of the text, or an invalid one, is not steering; it stays in
    // the run for the decoder to report.
    if (length == 0 || i + length > text.size() || !isValidUtf8(text.substr(i, length))) return 0;
    // Keeps the payload bits of the lead byte: 5 for a two-byte sequence, 4 for a three-byte one.
    unsigned long value = c & (length == 2 ? 0x1F : 0x0F);
    // Example: E2 80 AE gives 0x2, then (0x2<<6)|0x00 = 0x80, then (0x80<<6)|0x2E = 0x202E;
    // likewise C2 85 gives 0x85.
    for (size_t k = 1; k < length; ++k) value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    *codePoint = value;
    // The code point is written out even when the answer is 0, but callers only use it when the
    // length is non-zero.
    return isSteeringCodePoint(value) ? length : 0;
}

// Escaped text with control bytes as their pictures, and characters that
// steer how text is shown as \u202e: an HTML page shows none of them, a
// NUL it would drop, and a right-to-left override would reorder the line.
void appendVisible(std::string* html, std::string_view utf8) {
    // start marks the first byte not yet copied, so plain runs are escaped in one piece rather
    // than byte by byte.
    size_t start = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        unsigned long codePoint = 0;
        size_t steering = c >= 0x80 ? steeringLength(utf8, i, &codePoint) : 0;
        // Tab and newline are checked here because isControlByte is not relied on to cover them;
        // both are drawn as pictures.
        if (steering == 0 && !isControlByte(c) && c != '\t' && c != '\n') continue;
        // Flushes the run before the special character, then wraps that character in its own span.
        appendEscaped(html, utf8.substr(start, i - start));
        *html += "<span class=\"control\">";
        if (steering > 0) {
            char escaped[16];
            snprintf(escaped, sizeof escaped, "\\u%04lx", codePoint);
            *html += escaped;
            // Skips the continuation bytes; together with the loop's ++i, i lands on the byte
            // after the sequence.
            i += steering - 1;
        } else {
            char picture[3];
            controlPicture(c, picture);
            // All three bytes the picture fills are appended, with no terminator expected.
            html->append(picture, sizeof picture);
        }
        *html += "</span>";
        // Only needed between matches; the final run is flushed after the loop.
        start = i + 1;
    }
    // Flushes whatever follows the last special character, or the whole text when it held none.
    appendEscaped(html, utf8.substr(start));
}

void appendBadByte(std::string* html, unsigned char byte) {
    // Example: byte 0xA3 is written as \xa3, high nibble first.
    static const char kDigits[] = "0123456789abcdef";
    *html += "<span class=\"bad\" title=\"not a character of the file's encoding\">\\x";
    *html += kDigits[byte >> 4];
    *html += kDigits[byte & 15];
    *html += "</span>";
}

// Tabs as spaces to the next column of eight, a column being a byte, as
// the examinee's tool shows them.
std::string expandTabs(std::string_view bytes) {
    // The column is the length of the output so far, counted in bytes. A two-byte GBK character
    // therefore counts as two columns. Example: "ab\tc" becomes "ab", six spaces and "c"; a
    // leading tab becomes eight spaces.
    std::string expanded;
    for (char c : bytes) {
        if (c == '\t')
            expanded.append(kTabWidth - expanded.size() % kTabWidth, ' ');
        else
            expanded += c;
    }
    return expanded;
}


// A path as the plain text a title holds: no markup, every byte that is no
// character as U+FFFD, control bytes as their pictures.
std::string pathAsPlainText(const std::string& path) {
    // The plain-text counterpart of pathAsHtml, for the <title>, where spans would show as literal
    // text.
    std::string text;
    std::string readable = readablePath(path);
    for (char c : readable) {
        unsigned char byte = static_cast<unsigned char>(c);
        // Tab and newline become pictures too, so a title stays on one line.
        if (isControlByte(byte) || c == '\t' || c == '\n') {
            char picture[3];
            controlPicture(byte, picture);
            text.append(picture, sizeof picture);
        } else {
            text += c;
        }
    }
    // Escaped last, after the pictures are in place, so the result can be dropped straight into
    // head().
    return escapeHtml(text);
}

// Zero-padded to five digits so that pages sort by name in row order: row 7 gives 00007.html. From
// 100000 on the name simply grows wider.
std::string pageName(size_t number) {
    char name[32];
    // %zu matches size_t.
    snprintf(name, sizeof name, "%05zu.html", number);
    return name;
}

// title and styleLink are inserted as given, so callers pass an already escaped title and a link
// without markup characters.
std::string head(const std::string& title, const std::string& styleLink) {
    return "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width\">\n<title>" + title +
           "</title>\n<link rel=\"stylesheet\" href=\"" + styleLink + "\">\n</head>\n<body>\n";
}

// Each kind is given a sentence for the flags list; a value outside the switch falls through to
// the empty string.
std::string flagExplanation(FlagKind kind) {
    switch (kind) {
    case FlagKind::kNul: return "a NUL byte: the rest of its line is invisible to the check";
    case FlagKind::kControlZ: return "a Ctrl-Z followed by more data: the rest is invisible to the check";
    case FlagKind::kLongLine: return "a line over 998 bytes: the check reads it in pieces";
    case FlagKind::kInvalidGbk: return "bytes that are not GBK";
    case FlagKind::kUtf8: return "the file reads as UTF-8: an editor re-saved it";
    case FlagKind::kByteOrderMark: return "a UTF-8 byte-order mark";
    case FlagKind::kMixedLineEnds: return "CR LF and LF line ends mixed";
    case FlagKind::kEmpty: return "the file is empty";
    }
    return "";
}


// The cells of one line of a block, number and text.
std::string lineCells(const ReportedLine* line, bool submission, bool changed, bool utf8File) {
    // A missing line gives two empty cells; blockRows passes null for the shorter side of a
    // changed stretch.
    if (line == nullptr) return "<td class=\"number\"></td><td class=\"text\"></td>";
    std::string cells = "<td class=\"number\"";
    // Template lines show only their form line number.
    if (!submission) {
        cells += ">" + std::to_string(line->formLine);
    } else if (line->sourceLine == 0) {
        cells += " title=\"an empty line its region's Begin line adds\">+";
    } else {
        // maskedLine 0 means the masked copy leaves the line out, and is shown as a dash.
        std::string masked = line->maskedLine > 0 ? std::to_string(line->maskedLine) : "–";
        cells += " title=\"line " + std::to_string(line->sourceLine) + " of the submission; line " +
                 masked + " of its masked copy\">" + std::to_string(line->sourceLine) +
                 "<small>" + masked + "</small>";
    }
    // The text cell is marked "changed" when the whole row belongs to the changed stretch.
    cells += "</td><td class=\"text";
    cells += changed ? " changed\">" : "\">";
    // Template text is always decoded as GBK; the submission's side follows the file's own
    // encoding.
    cells += lineAsHtml(line->text, utf8File) + "</td>";
    return cells;
}

// The rows of a block: the common line before, the changed lines lined up
// from the top, the common line after.
std::string blockRows(const ReportedBlock& block, bool utf8File) {
    // Each side is expected to hold at least its context lines, that is before + after lines,
    // since the changed counts below are unsigned differences.
    const std::vector<ReportedLine>& left = block.templateLines;
    const std::vector<ReportedLine>& right = block.submissionLines;
    const size_t before = block.contextBefore ? 1 : 0;
    const size_t after = block.contextAfter ? 1 : 0;
    // Example: both contexts present, 4 template lines and 5 submission lines give 2 and 3 changed
    // lines, so 3 changed rows, the last with empty template cells.
    const size_t leftChanged = left.size() - before - after;
    const size_t rightChanged = right.size() - before - after;
    auto row = [&](const ReportedLine* templateLine, const ReportedLine* submissionLine,
                   bool changed) {
        return "<tr>" + lineCells(templateLine, false, changed, false) +
               lineCells(submissionLine, true, changed, utf8File) + "</tr>\n";
    };
    // One tbody per block, so the style sheet's tbody + tbody rule draws a heavy rule between
    // blocks.
    std::string html = "<tbody>\n";
    if (block.encodingOnly)
        html += "<tr class=\"encoding-only\"><td colspan=\"4\">encoding only: the submission's lines "
                "are the template's, saved in UTF-8</td></tr>\n";
    // The context rows pair the first lines of both sides, and then the last lines, and are not
    // marked as changed.
    if (before) html += row(&left.front(), &right.front(), false);
    for (size_t i = 0; i < std::max(leftChanged, rightChanged); ++i)
        html += row(i < leftChanged ? &left[before + i] : nullptr,
                    i < rightChanged ? &right[before + i] : nullptr, true);
    if (after) html += row(&left.back(), &right.back(), false);
    return html + "</tbody>\n";
}

std::string differencesSection(const SubmissionResult& result, const HtmlRunInfo& info) {
    // The heading shows the count with a singular or plural noun.
    std::string html = "<h2>Changed fixed text (" + std::to_string(result.differences.size()) +
                       (result.differences.size() == 1 ? " block" : " blocks") + ")</h2>\n";
    if (result.differences.empty()) return html + "<p>None.</p>\n";
    html += "<p class=\"legend\">The template on the left, the submission on the right; changed "
            "lines are marked. A submission line shows its own number and, in small print, its "
            "number in the masked copy (– where the masked copy leaves it out); + marks an empty "
            "line that its region's Begin line adds.</p>\n";
    // The four columns are number and text for the template, then number and text for the
    // submission; the colgroup fixes their widths for the fixed table layout.
    html += "<table class=\"diff\">\n<colgroup><col class=\"number\"><col class=\"text\">"
            "<col class=\"number\"><col class=\"text\"></colgroup>\n<thead><tr><th colspan=\"2\">"
            "template: " + pathAsHtml(info.templatePath) + "</th><th colspan=\"2\">submission: " +
            pathAsHtml(result.path) + "</th></tr></thead>\n";
    // The submission's utf8 flag decides how every block's submission lines are decoded.
    for (const ReportedBlock& block : result.differences) html += blockRows(block, result.utf8);
    return html + "</table>\n";
}

// The message is converted from GBK before escaping; the quoted line follows the file's encoding.
std::string violationsSection(const SubmissionResult& result) {
    std::string html = "<h2>Violations (" + std::to_string(result.violations.size()) + ")</h2>\n";
    if (result.violations.empty()) return html + "<p>None.</p>\n";
    html += "<table class=\"violations\">\n<tr><th>Line</th><th>Message</th><th>The line</th></tr>\n";
    for (const ReportedViolation& violation : result.violations) {
        html += "<tr><td>" + std::to_string(violation.line) + "</td><td>";
        appendEscaped(&html, gbkToUtf8(violation.message));
        html += "</td><td class=\"line\">" + lineAsHtml(violation.lineText, result.utf8) + "</td></tr>\n";
    }
    return html + "</table>\n";
}

// Writes the flags list and then the structure list, each headed by its count and saying so when
// empty.
std::string findingsSection(const SubmissionResult& result) {
    std::string html;
    html += "<h2>Flags (" + std::to_string(result.flags.size()) + ")</h2>\n";
    // The <ul> is opened only when there are flags, and closed under the same test below, so an
    // empty list leaves no stray tags.
    if (result.flags.empty()) html += "<p>None.</p>\n";
    else html += "<ul>\n";
    for (const Flag& flag : result.flags) {
        // flagName gives the bold name; flagExplanation gives the sentence after it.
        html += "<li><b>" + std::string(flagName(flag.kind)) + "</b>";
        if (flag.line > 0) html += ", line " + std::to_string(flag.line);
        html += ": " + flagExplanation(flag.kind) + "</li>\n";
    }
    if (!result.flags.empty()) html += "</ul>\n";
    html += "<h2>Structure (" + std::to_string(result.structure.size()) + ")</h2>\n";
    // Returns early with its own sentence, so no empty list is written.
    if (result.structure.empty()) return html + "<p>Every marker as in the template.</p>\n";
    html += "<ul>\n";
    for (const StructureFinding& finding : result.structure) {
        html += "<li>";
        appendEscaped(&html, finding.message);
        html += "</li>\n";
    }
    return html + "</ul>\n";
}

std::string hiddenSection(const SubmissionResult& result) {
    // Unlike the other sections, an empty one is left out entirely rather than saying "None.".
    if (result.hidden.empty()) return "";
    std::string html = "<h2>Hidden text (" + std::to_string(result.hidden.size()) +
                       (result.hidden.size() == 1 ? " line" : " lines") + ")</h2>\n"
                       "<p class=\"legend\">Bytes the examinee's tool never sees: what follows a NUL "
                       "byte on its line, and everything after a Ctrl-Z.</p>\n"
                       "<table class=\"hidden\">\n<tr><th>Line</th><th>Hidden by</th><th>Text</th></tr>\n";
    for (const HiddenLine& hidden : result.hidden) {
        html += "<tr><td>" + std::to_string(hidden.line) + "</td><td>" +
                (hidden.by == FlagKind::kNul ? "a NUL before it" : "a Ctrl-Z before it") +
                "</td><td class=\"line hidden-text\">" + lineAsHtml(hidden.bytes, result.utf8) +
                "</td></tr>\n";
    }
    html += "</table>\n";
    // Lists only the messages, without line numbers.
    if (!result.hiddenViolations.empty()) {
        html += "<p>With the hidden bytes counted, the check would also report:</p>\n<ul>\n";
        for (const ReportedViolation& violation : result.hiddenViolations) {
            html += "<li>";
            appendEscaped(&html, gbkToUtf8(violation.message));
            html += "</li>\n";
        }
        html += "</ul>\n";
    }
    return html;
}

// Sections appear in a fixed order: the hidden text first, then violations, flags with structure,
// and the differences.
std::string submissionPage(const SubmissionResult& result, const HtmlRunInfo& info) {
    std::string status = statusName(result.status);
    // The title uses the plain-text path; the heading below uses the HTML one with spans.
    std::string html = head(pathAsPlainText(result.path) + " – answer-audit", "../report.css");
    html += "<p><a href=\"../index.html\">All submissions</a></p>\n<h1><code>" +
            pathAsHtml(result.path) + "</code></h1>\n<p class=\"status-" + status +
            "\">Status: <span class=\"status\">" + status + "</span>";
    if (!result.reason.empty()) {
        html += " (";
        // The reason may hold bytes that are not UTF-8; utf8OrReplaced is applied before escaping.
        appendEscaped(&html, utf8OrReplaced(result.reason));
        html += ")";
    }
    if (result.onlyEncodingDiffers())
        html += ". Every difference is of encoding only: the submission is the template's text "
                "saved in UTF-8.";
    // Each sentence starts with ". ", which closes the previous one, so they can be appended in
    // any combination.
    if (result.utf8) html += ". Its lines are shown as UTF-8, the encoding it reads in.";
    html += "</p>\n" + hiddenSection(result) + violationsSection(result) + findingsSection(result) +
            differencesSection(result, info);
    return html + "</body>\n</html>\n";
}

}  // namespace

// Holds what the index needs from one result, so finish() can build the table after every add()
// without keeping the results themselves.
struct HtmlReport::Row {
    Status status;
    size_t violations;
    size_t blocks;
    size_t structure;
    std::string flags;
    std::string path;
    std::string page;  ///< relative to the folder; empty where it has none
    std::string note;  ///< why it is skipped or unreadable, or that only the encoding differs
};

// The file is opened in binary mode so line ends in the content are written unchanged.
bool writeReportFile(const fs::path& path, const std::string& shownName, const std::string& content,
               std::string* failure) {
    FILE* file = fopen(path.string().c_str(), "wb");
    bool written = file != nullptr && fwrite(content.data(), 1, content.size(), file) == content.size();
    // errno is read straight after open or write, before fclose can overwrite it. When nothing
    // failed, cause goes unused.
    int cause = errno;
    if (file != nullptr && fclose(file) != 0) {
        // A failed close only supplies the cause when the write itself had succeeded, so the
        // earlier error is the one named.
        if (written) cause = errno;
        written = false;
    }
    // Only the first failure is kept; later ones still return false but leave the message alone.
    if (!written && failure->empty())
        *failure = "cannot write " + shownName + ": " + errorText(cause);
    return written;
}

// decodeUtf8 splits the decoded path into decodable runs, shown through appendVisible, and single
// bad bytes, shown as \xNN.
std::string pathAsHtml(const std::string& path) {
    std::string html;
    decodeUtf8(
        decodedPath(path), [&](std::string_view text) { appendVisible(&html, text); },
        [&](unsigned char byte) { appendBadByte(&html, byte); });
    return html;
}

std::string escapeHtml(std::string_view utf8) {
    std::string html;
    appendEscaped(&html, utf8);
    return html;
}

// Tabs are expanded on the raw bytes before decoding, so columns count bytes. No tab reaches
// appendVisible, so no tab picture ever appears in a line.
std::string lineAsHtml(std::string_view bytes, bool utf8File) {
    std::string expanded = expandTabs(bytes);
    std::string html;
    auto text = [&](std::string_view piece) { appendVisible(&html, piece); };
    auto bad = [&](unsigned char byte) { appendBadByte(&html, byte); };
    // Only files flagged as UTF-8 are decoded as UTF-8; every other file is read as GBK.
    if (utf8File)
        decodeUtf8(expanded, text, bad);
    else
        decodeGbk(expanded, text, bad);
    return html;
}

HtmlReport::HtmlReport(ReportFolder* folder, HtmlRunInfo info)
    : folder_(folder), info_(std::move(info)) {
    // The style sheet is written first, so every page written by add() can already link to it. A
    // failure here only shows in finish().
    write("report.css", kStyle);
}

bool HtmlReport::write(const std::string& name, const std::string& content) {
    // The name is recorded with the folder before the write is attempted, so a partly written file
    // is recorded too.
    folder_->wrote(name);
    // The file goes to the folder's work path, but the message names it under the destination,
    // where the user will look.
    return writeReportFile(fs::path(folder_->workPath()) / name,
                     (fs::path(folder_->destination()) / name).string(), content, &failure_);
}

HtmlReport::~HtmlReport() = default;

void HtmlReport::add(const SubmissionResult& result) {
    // The note is "encoding only" when that is the only difference; otherwise it is the reason,
    // with bytes that are not UTF-8 replaced, and an empty reason leaves no note.
    Row row{result.status, result.violations.size(), result.differences.size(),
            result.structure.size(), flagList(result.flags), result.path, "",
            result.onlyEncodingDiffers() ? "encoding only" : utf8OrReplaced(result.reason)};
    if (result.needsALook()) {
        // Pages are numbered by the row's position counted from 1, not by how many pages exist: if
        // only the third submission needs a look, its page is pages/00003.html.
        row.page = std::string(kPagesFolder) + "/" + pageName(rows_.size() + 1);
        // The page is written now, while the full result is at hand; the Row keeps only its link.
        write(row.page, submissionPage(result, info_));
    }
    rows_.push_back(std::move(row));
}

bool HtmlReport::finish(std::string* error) {
    // Indexed by the status's integer value, so each status is expected to lie below kStatusCount.
    size_t counts[kStatusCount] = {};
    size_t flagged = 0;
    for (const Row& row : rows_) {
        ++counts[static_cast<int>(row.status)];
        // A row counts as flagged when its flag list is anything other than "-".
        if (row.flags != "-") ++flagged;
    }
    std::string html = head("answer-audit report", "report.css");
    html += "<h1>Submissions audited against <code>" + pathAsHtml(info_.templatePath) +
            "</code></h1>\n<p>Written " + escapeHtml(info_.date) + " by answer-audit " +
            escapeHtml(info_.version) + ".</p>\n";
    if (!info_.templateProblems.empty()) {
        html += "<h2>The template's problems</h2>\n<ul>\n";
        for (const TemplateFinding& problem : info_.templateProblems)
            html += "<li>" + (problem.line > 0 ? "line " + std::to_string(problem.line) : std::string("file")) +
                    ": " + escapeHtml(problem.message) + "</li>\n";
        html += "</ul>\n";
    }
    html += "<ul class=\"counts\">\n<li>" + std::to_string(rows_.size()) + " submissions</li>\n";
    // Every status gets a count, zeros included, styled like its rows.
    for (int status = 0; status < kStatusCount; ++status)
        html += "<li class=\"status-" + std::string(statusName(static_cast<Status>(status))) +
                "\"><span class=\"status\">" + statusName(static_cast<Status>(status)) +
                "</span> " + std::to_string(counts[status]) + "</li>\n";
    html += "<li>with flags " + std::to_string(flagged) + "</li>\n</ul>\n";
    // The form starts hidden and the script unhides it, so a browser that runs no script shows no
    // filters that cannot work.
    html += "<form class=\"filters\" id=\"filters\" hidden><label>Status <select id=\"status-filter\">"
            "<option value=\"\">all</option>";
    // The options carry no value attribute, so each one's value is its text; the script compares
    // "status-" plus that value with the row's class.
    for (int status = 0; status < kStatusCount; ++status)
        html += std::string("<option>") + statusName(static_cast<Status>(status)) + "</option>";
    html += "</select></label><label>Path contains <input id=\"path-filter\" type=\"search\"></label>"
            "<span id=\"shown\"></span></form>\n";
    // data-sort tells the script to compare these columns as numbers or as text. The Path column
    // is the sixth, the script's zero-based column 5.
    html += "<table id=\"submissions\">\n<thead><tr><th data-sort=\"text\">Status</th>"
            "<th data-sort=\"number\">Violations</th><th data-sort=\"number\">Changed blocks</th>"
            "<th data-sort=\"number\">Structure</th><th data-sort=\"text\">Flags</th>"
            "<th data-sort=\"text\">Path</th></tr></thead>\n<tbody>\n";
    for (const Row& row : rows_) {
        std::string status = statusName(row.status);
        html += "<tr class=\"status-" + status + "\"><td><span class=\"status\">" + status +
                "</span></td><td>" + std::to_string(row.violations) + "</td><td>" +
                std::to_string(row.blocks) + "</td><td>" + std::to_string(row.structure) +
                "</td><td>" + escapeHtml(row.flags) + "</td><td>";
        // Rows without a page show the path unlinked.
        if (row.page.empty())
            html += pathAsHtml(row.path);
        else
            html += "<a href=\"" + row.page + "\">" + pathAsHtml(row.path) + "</a>";
        if (!row.note.empty()) html += " <small class=\"note\">" + escapeHtml(row.note) + "</small>";
        html += "</td></tr>\n";
    }
    // The script is inlined after the table, so the elements it looks up already exist when it
    // runs.
    html += "</tbody>\n</table>\n<script>\n" + std::string(kIndexScript) + "</script>\n</body>\n</html>\n";
    write("index.html", html);
    // failure_ holds the first write that failed across the style sheet, every page and the index,
    // not only the index.
    if (!failure_.empty()) {
        *error = failure_;
        return false;
    }
    return true;
}
