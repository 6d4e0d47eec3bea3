/*
 * Writes the similarity report's folder: a stylesheet, two scripts, a page per reported pair, a
 * page per group, a page per submission in a shown pair or group, and the index last. Every file
 * is recorded with the folder and then written through writeReportFile, which shares one failure
 * string. The writes go on after a failure, and the function reports an error only once all have
 * been tried. Pair order comes from pairsInReportOrder and is passed to the pair and group pages,
 * so their links and listings agree.
 */
#include "audit/similar/similar_html.h"

#include <filesystem>
#include <map>

#include "audit/output/html_assets.h"
#include "audit/output/report_folder.h"
#include "audit/output/report_folder_file.h"
#include "audit/similar/similar_pages.h"

namespace fs = std::filesystem;

namespace {

// The one stylesheet all pages link as "../similar.css" (and the index directly). The class names
// here are those the page builders put on rows and cells, such as in-place, violation-line and the
// grid's own/none/popular. Print styles hide navigation, filters and key hints and keep table rows
// unbroken.
const char kStyle[] = R"(body { font: 15px/1.45 system-ui, sans-serif; margin: 1.5em; color: #1d1d1f; }
h1 { font-size: 1.4em; } h2 { font-size: 1.15em; margin-top: 1.6em; }
code, .text { font-family: ui-monospace, "Noto Sans Mono CJK SC", monospace; }
table { border-collapse: collapse; }
th, td { border: 1px solid #ccc; padding: 2px 6px; vertical-align: top; text-align: left; }
#pairs { table-layout: fixed; width: 100%; }
#pairs th:nth-child(1), #pairs th:nth-child(2), #pairs th:nth-child(3), #pairs th:nth-child(4) { width: 5em; }
#pairs td { overflow-wrap: anywhere; }
.answers { table-layout: fixed; width: 100%; }
.answers col.number { width: 3.5em; } .answers col.text { width: calc(50% - 3.5em); }
.answers th { background: #f2f2f2; overflow-wrap: anywhere; }
.answers td.text, .whole td.text { white-space: pre-wrap; overflow-wrap: anywhere; tab-size: 8; }
.answers td.gap { background: repeating-linear-gradient(135deg, #fafafa 0 6px, #eee 6px 8px); }
.whole { border-collapse: collapse; } .whole td { border: none; padding: 0 6px; }
.whole td.number { text-align: right; color: #666; }
.whole tr.in-place td.text, span.in-place { outline: 1px solid #36c; outline-offset: -1px; background: #f3f7ff; }
.tab { position: relative; white-space: pre; }
.status { font-weight: bold; padding: 0 0.3em; border-radius: 3px; background: #eee; }
.status-clean { background: #dff3df; } .status-limits, .status-changed, .status-hidden { background: #fde2e2; }
.flag { background: #fff0c2; padding: 0 0.3em; border-radius: 3px; }
.shared-violations { background: #fde2e2; border-left: 4px solid #b00; padding: 0.2em 1em; }
.grid td.answer { text-align: center; } .grid td.popular { background: #e6e6e6; }
.grid td.own, .grid td.none { color: #888; }
.whole tr.violation-line td.number { background: #fbb; color: #000; }
.tab::before { content: "\2192"; position: absolute; left: 0; color: #b00; }
.answers td.number { text-align: right; color: #666; }
.shared.rare { background: #f6a46b; } .shared.uncommon { background: #ffe08a; }
.shared.popular { background: #e6e6e6; color: #444; }
.answers td.shared { cursor: default; }
.answers td.shared::before { content: attr(data-mark); float: right; font: 0.75em system-ui, sans-serif;
  color: #555; margin-left: 0.5em; }
.lit { outline: 3px solid #1b4fd8; outline-offset: -3px; }
.fragments li.lit { outline-offset: 1px; }
.swatch { display: inline-block; min-width: 1.4em; text-align: center; border-radius: 3px; margin-right: 0.3em;
  font-size: 0.85em; }
.legend .shared { padding: 0 0.4em; border-radius: 3px; }
.fragments li { margin: 0.3em 0; }
.identical { background: #fde2e2; color: #800; font-weight: bold; padding: 0 0.3em; }
.caution { background: #eef4ff; border-left: 4px solid #36c; padding: 0.5em 1em; }
.bad { color: #b00; background: #fee; border: 1px dotted #b00; }
.control { color: #06c; }
nav.steps { display: flex; flex-wrap: wrap; gap: 0.4em 1.2em; align-items: baseline; }
nav.steps .end { color: #888; }
.keys { color: #666; font-size: 0.9em; }
kbd { border: 1px solid #bbb; border-radius: 3px; padding: 0 0.3em; background: #f7f7f7; }
.notice { background: #fff4d6; border-left: 4px solid #c80; padding: 0.5em 1em; }
form.filters { display: flex; flex-wrap: wrap; gap: 0.5em 1.2em; margin: 0.6em 0; }
form.filters input[type=number] { width: 5em; }
#pairs th[data-sort] { cursor: pointer; }
#pairs th[aria-sort=ascending]::after { content: " ▲"; } #pairs th[aria-sort=descending]::after { content: " ▼"; }
.histogram { max-width: 44em; } .histogram text { font: 11px system-ui, sans-serif; fill: #333; }
.histogram .bar { fill: #7a9cc6; } .histogram .reported { fill: #c0504d; }
.histogram .chance { stroke: #000; stroke-dasharray: 4 3; }
.print-footer { margin-top: 2.5em; padding-top: 0.4em; border-top: 1px solid #ccc; color: #666; font-size: 0.85em; }
@media print {
  @page { size: A4; margin: 12mm 10mm 20mm 10mm; }
  body { margin: 0; font-size: 9.5pt; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  nav.steps, form.filters, a.whole-file, .keys { display: none; }
  a { color: inherit; text-decoration: none; }
  .answers { font-size: 8pt; } .answers tr, .grid tr, .fragments li, .whole tr { break-inside: avoid; }
  h1, h2, h3 { break-after: avoid; }
  .answers td.text, .whole td.text { white-space: pre-wrap; overflow-wrap: anywhere; }
  .lit { outline: none; }
  .print-footer { display: none; }
}
)";

}  // namespace

bool writeSimilarHtml(const SimilarRun& run, ReportFolder* folder, std::string* error) {
    using namespace similar_pages;
    std::string failure;
    // Each file goes under the folder's work path, and its destination path is passed along too.
    // wrote() is called first, so the name is recorded even when writing it fails.
    auto write = [&](const std::string& name, const std::string& content) {
        folder->wrote(name);
        writeReportFile(fs::path(folder->workPath()) / name,
                        (fs::path(folder->destination()) / name).string(), content, &failure);
    };
    write("similar.css", kStyle);
    write(kPageScriptName, std::string(pageScript()));
    write(kMarksScriptName, std::string(marksScript()));
    // The folder's pages/ holds a page per pair, named by its rank.
    const std::vector<size_t> order = pairsInReportOrder(run);
    const PairIndexes indexes = pairIndexes(*run.similarity);
    for (size_t at = 0; at < order.size(); ++at)
        write("pages/" + pageLink(order[at]), pairPage(run, order, at, indexes));
    // A page for each submission of a reported pair, with its pairs.
    std::map<uint32_t, std::vector<size_t>> pairsOf;
    for (size_t index : order)
        for (uint32_t side : {run.similarity->pairs[index].a, run.similarity->pairs[index].b})
            pairsOf[side].push_back(index);
    for (size_t g = 1; g <= run.similarity->groups.size(); ++g) {
        write("pages/" + groupLink(g), groupPage(run, g, order));
        // A member of a crowd past --top may be in no pair shown: its page too.
        for (uint32_t member : run.similarity->groups[g - 1].members) pairsOf[member];
    }
    for (const auto& entry : pairsOf)
        write("pages/" + fileViewLink(entry.first), fileViewPage(run, entry.first, entry.second));
    write("index.html", indexPage(run));
    // Whatever writeReportFile left in failure becomes the caller's error. An empty string means
    // every write succeeded.
    if (!failure.empty()) {
        *error = failure;
        return false;
    }
    return true;
}
