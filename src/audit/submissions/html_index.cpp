/*
 * Builds index.html as one string: a head linking the shared style sheet, the template and its
 * problems, a list of counts that link to filters, the legend, the hidden filter form, then a
 * table with one row per IndexRow in the order given, and the index script inlined at the end. The
 * filters in the count links (status=look, status=<name>, flag=any, blank=any) use the same words
 * as the form's option values.
 */
#include "audit/submissions/html_index.h"

#include "audit/output/counted_words.h"
#include "audit/output/html_text.h"
#include "audit/output/html_assets.h"

namespace {

// A count as a link to the filter (the part of the address after #) that
// shows its rows; label is HTML.
std::string countLink(const std::string& filter, const std::string& label, size_t count,
                      const char* itemClass) {
    // Without itemClass the item gets no class attribute. filter and label go in unescaped, so
    // callers pass fixed text or status names.
    std::string html = "<li";
    if (itemClass != nullptr) html += std::string(" class=\"") + itemClass + "\"";
    return html + "><a href=\"#" + filter + "\" title=\"show these\">" + label + " " +
           std::to_string(count) + "</a></li>\n";
}

// The counts, each a link to the filter that shows those rows.
std::string counts(const std::vector<IndexRow>& rows) {
    // Indexed by a status's integer value, so every row's status must lie below kStatusCount.
    size_t byStatus[kStatusCount] = {};
    size_t flagged = 0, toLookAt = 0, withBlankPlaces = 0, blankPlaces = 0;
    for (const IndexRow& row : rows) {
        ++byStatus[static_cast<int>(row.status)];
        if (row.flagged) ++flagged;
        if (row.blankPlaces > 0) ++withBlankPlaces;
        // withBlankPlaces counts rows and blankPlaces sums their places: rows with 2, 0 and 3
        // places give 2 and 5.
        blankPlaces += static_cast<size_t>(row.blankPlaces);
        // A row needs a look unless it is clean and unflagged: rows that are clean, clean and
        // flagged, and of another status give 2.
        if (row.status != Status::kClean || row.flagged) ++toLookAt;
    }
    // The href # empties the filter in the address, so every row shows.
    std::string html = "<ul class=\"counts\">\n<li><a href=\"#\" title=\"show all\">" +
                       counted(rows.size(), "submission", "submissions") + "</a></li>\n";
    html += countLink("status=look", "<strong>to look at</strong>", toLookAt, nullptr);
    for (int status = 0; status < kStatusCount; ++status) {
        std::string name = statusName(static_cast<Status>(status));
        // Statuses with no rows are left out, except clean, which is shown even at 0.
        if (byStatus[status] == 0 && static_cast<Status>(status) != Status::kClean) continue;
        // The temporary string behind c_str lives to the end of the full expression, so it lasts
        // through the countLink call.
        html += countLink("status=" + name, "<span class=\"status\">" + name + "</span>", byStatus[status],
                          ("status-" + name).c_str());
    }
    return html + countLink("flag=any", "with flags", flagged, nullptr) +
           countLink("blank=any", "with blank places", withBlankPlaces, nullptr) + "<li>" +
           counted(blankPlaces, "blank place", "blank places") + " in all</li>\n</ul>\n";
}

// What each status and each flag means, in the words of their one home
// (statusMeaning, flagMeaning).
std::string legend() {
    std::string html = "<details class=\"legends\" open><summary>What the statuses and flags mean"
                       "</summary>\n<div class=\"columns\">\n<dl class=\"legend\" id=\"status-legend\">\n";
    for (int status = 0; status < kStatusCount; ++status) {
        std::string name = statusName(static_cast<Status>(status));
        html += "<dt class=\"status-" + name + "\"><span class=\"status\">" + name + "</span></dt><dd>" +
                escapeHtml(statusMeaning(static_cast<Status>(status))) + "</dd>\n";
    }
    // Gives a clean, flagged row its own legend entry, with the same classes the table gives such
    // a row.
    html += "<dt class=\"status-clean flagged\"><span class=\"status\">clean</span></dt><dd>Clean, "
            "but with flags (\u2691): look at them; only a green row has nothing to look at.</dd>\n"
            "</dl>\n<dl class=\"legend\" id=\"flag-legend\">\n";
    for (FlagKind kind : kEveryFlag)
        html += std::string("<dt>") + flagName(kind) + "</dt><dd>" + escapeHtml(flagMeaning(kind)) + "</dd>\n";
    return html + "<dt>nul:3</dt><dd>In the Flags column, each flag with the first line where it "
                  "occurs.</dd>\n<dt>blank places</dt><dd>Marked places left as distributed: a slot "
                  "that holds the placeholder or nothing, a region of empty lines. They change no "
                  "status.</dd>\n</dl>\n</div>\n</details>\n";
}

// The filters' form, hidden until the script shows it: without the
// script it could do nothing.
std::string filters() {
    // The empty option shows every row; look matches the count link status=look.
    std::string html = "<form class=\"filters\" id=\"filters\" hidden><label>Status <select "
                       "id=\"status-filter\"><option value=\"\">all</option><option value=\"look\">"
                       "needs a look</option>";
    // An option without a value attribute takes its text, here the status name, as its value,
    // matching the status=<name> links.
    for (int status = 0; status < kStatusCount; ++status)
        html += std::string("<option>") + statusName(static_cast<Status>(status)) + "</option>";
    html += "</select></label><label>Flags <select id=\"flag-filter\"><option value=\"\">with or "
            "without</option><option value=\"any\">any flag</option><option value=\"none\">no flag"
            "</option>";
    for (FlagKind kind : kEveryFlag) html += std::string("<option>") + flagName(kind) + "</option>";
    return html + "</select></label><label>Blank places <select id=\"blank-filter\"><option value=\"\">"
                  "with or without</option><option value=\"any\">any</option><option value=\"none\">"
                  "none</option></select></label><label>Path contains <input id=\"path-filter\" type=\"search\">"
                  "</label><span id=\"shown\"></span></form>\n";
}

}  // namespace

std::string indexPage(const std::vector<IndexRow>& rows, const HtmlRunInfo& info) {
    std::string html = std::string("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                                   "<meta name=\"viewport\" content=\"width=device-width\">\n"
                                   "<title>answer-audit report</title>\n<link rel=\"stylesheet\" href=\"") +
                       kStyleSheetName + "\">\n</head>\n<body>\n";
    html += "<h1>Submissions audited against <code>" + pathAsHtml(info.templatePath) +
            "</code></h1>\n<p>Written " + escapeHtml(info.date) + " by answer-audit " +
            escapeHtml(info.version) + ".</p>\n";
    // The section appears only when the template had problems.
    if (!info.templateProblems.empty()) {
        html += "<h2>The template's problems</h2>\n<ul>\n";
        for (const TemplateFinding& problem : info.templateProblems)
            html += "<li>" + findingPlace(problem.line) +
                    ": " + escapeHtml(problem.message) + "</li>\n";
        html += "</ul>\n";
    }
    html += counts(rows) + legend() + filters();
    // data-sort tells the script whether a column compares as text or as numbers.
    html += "<table id=\"submissions\">\n<thead><tr><th data-sort=\"text\">Status</th>"
            "<th data-sort=\"number\">Violations</th><th data-sort=\"number\">Changed blocks</th>"
            "<th data-sort=\"number\">Structure</th><th data-sort=\"number\">Blank places</th>"
            "<th data-sort=\"text\">Flags</th>"
            "<th data-sort=\"text\">Path</th><th data-sort=\"text\">First finding</th></tr></thead>\n"
            "<tbody>\n";
    for (const IndexRow& row : rows) {
        std::string status = statusName(row.status);
        // The classes status-<name> and flagged colour the row the way the legend shows.
        html += "<tr class=\"status-" + status + (row.flagged ? " flagged" : "") +
                "\"><td><span class=\"status\">" + status + "</span></td><td>" +
                std::to_string(row.violations) + "</td><td>" + std::to_string(row.blocks) + "</td><td>" +
                std::to_string(row.structure) + "</td><td>" + std::to_string(row.blankPlaces) + "</td><td>" +
                escapeHtml(row.flags) + "</td><td>";
        // A row with no page shows its path without a link; row.page goes into the href unescaped.
        if (row.page.empty())
            html += pathAsHtml(row.path);
        else
            html += "<a href=\"" + row.page + "\">" + pathAsHtml(row.path) + "</a>";
        // The note appears only when it is set.
        if (!row.note.empty()) {
            html += " <small class=\"note\">";
            appendVisible(&html, row.note);
            html += "</small>";
        }
        html += "</td><td class=\"finding\">";
        appendVisible(&html, row.firstFinding);
        html += "</td></tr>\n";
    }
    // The index script is inlined into the page, while submission pages load page.js from the
    // report folder.
    return html + "</tbody>\n</table>\n<script>\n" + std::string(indexScript()) + "</script>\n</body>\n</html>\n";
}
