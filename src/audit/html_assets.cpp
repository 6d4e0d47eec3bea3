/*
 * Holds the HTML report's style sheet and its two scripts as raw string literals and hands them
 * out as string views. The style colours each status, marks flagged rows, lays the index table out
 * as flexible rows of fixed columns, and draws diffs with markers over spaces and tabs. The index
 * script filters and sorts the table with id submissions and keeps its filters in the address; the
 * page script moves between submissions by key. The views point at arrays of static storage, so
 * they stay valid for the whole run.
 */
#include "audit/html_assets.h"

namespace {

// A raw string literal ends at the first closing parenthesis followed by a quote, so the CSS must
// never contain that pair; its backslashes reach the browser untouched, as CSS escapes. Each
// status rule sits on the row's class and colours the .status badge inside it, so a badge takes
// its colour from its row; .status-clean.flagged has the more specific selector, so a clean but
// flagged badge gets its own colour over the clean one.
const char kStyle[] = R"(body { font: 15px/1.45 system-ui, sans-serif; margin: 1.5em; color: #1d1d1f; }
h1 { font-size: 1.4em; } h2 { font-size: 1.15em; margin-top: 1.6em; }
h1 .status { font-size: 0.8em; vertical-align: 0.1em; }
code, .text, .line { font-family: ui-monospace, "Noto Sans Mono CJK SC", "WenQuanYi Micro Hei Mono", monospace; }
table { border-collapse: collapse; }
th, td { border: 1px solid #ccc; padding: 2px 6px; vertical-align: top; text-align: left; }
th[data-sort] { cursor: pointer; }
.status { font-weight: 600; padding: 0 4px; border-radius: 3px; white-space: nowrap; }
.status-clean .status { background: #d8f0d8; color: #135913; }
.status-limits .status { background: #fde9c8; color: #7a4a00; }
.status-changed .status { background: #fbd5d5; color: #8a1111; }
.status-limits-and-changed .status { background: #f3c4f0; color: #6d0f68; }
.status-hidden .status { background: #2b2b2b; color: #fff; }
.status-unreadable .status { background: #ddd; color: #333; }
.status-skipped .status { background: #eee; color: #555; border: 1px dashed #999; }
.flagged .status::after { content: " \2691"; }
.status-clean.flagged .status { background: #fff3c4; color: #6b5200; }
#submissions tr.flagged td:nth-child(5) { background: #fff3c4; }
.hidden-text { background: #2b2b2b; color: #ffd75e; white-space: pre-wrap; overflow-wrap: anywhere; }
.hider { background: #ffd75e; color: #2b2b2b; font: 600 0.75em system-ui, sans-serif; padding: 0 3px;
  margin: 0 3px; border-radius: 3px; vertical-align: 0.1em; white-space: nowrap; }
.encoding-only td { background: #eef4ff; color: #234; font-style: italic; }
.counts { padding: 0; } .counts li { display: inline-block; margin: 0 1.2em 0.3em 0; }
.counts a { color: inherit; text-decoration: none; border-bottom: 1px dotted #888; }
.counts a:hover { border-bottom-style: solid; }
/* The index's table is laid out as rows of fixed columns, each row a box of
   its own that the browser lays out only when it comes into view: 10,000
   rows load and filter as fast as a few hundred. */
#submissions { display: block; width: 100%; border: 1px solid #ccc; border-width: 1px 1px 0 0; }
#submissions thead, #submissions tbody { display: block; }
#submissions thead { position: sticky; top: 0; z-index: 1; background: #fff; }
#submissions tr { display: flex; }
#submissions tbody tr { content-visibility: auto; contain-intrinsic-size: auto 1.8em; }
#submissions th, #submissions td { display: block; flex: 0 0 6.5em; box-sizing: border-box; border: 0;
  border-left: 1px solid #ccc; border-bottom: 1px solid #ccc; overflow-wrap: anywhere; }
#submissions th:nth-child(1), #submissions td:nth-child(1) { flex-basis: 11em; }
#submissions th:nth-child(5), #submissions td:nth-child(5) { flex-basis: 14em; }
#submissions th:nth-child(6), #submissions td:nth-child(6) { flex: 1 1 auto; min-width: 0; }
.filters { margin: 1em 0; } .filters label { margin-right: 1.5em; }
.legend { color: #444; font-size: 0.9em; }
dl.legend { display: grid; grid-template-columns: max-content 1fr; gap: 0.1em 0.8em; margin: 0.4em 0 0.6em;
  font-size: 0.85em; line-height: 1.3; }
dl.legend dt { font-weight: 600; } dl.legend dd { margin: 0; }
details.legends { margin: 0.8em 0; } details.legends summary { cursor: pointer; color: #444; }
.legends .columns { display: grid; grid-template-columns: repeat(auto-fit, minmax(26em, 1fr)); gap: 0 2em; }
nav.steps { display: flex; flex-wrap: wrap; gap: 0.4em 1.5em; align-items: baseline; padding: 0.4em 0.6em;
  background: #f4f4f6; border-radius: 4px; }
nav.steps .keys { color: #666; font-size: 0.85em; margin-left: auto; }
nav.steps .end { color: #888; }
kbd { border: 1px solid #bbb; border-radius: 3px; padding: 0 3px; font-size: 0.9em; background: #fff; }
.diff { table-layout: fixed; width: 100%; }
.diff col.number { width: 4.5em; } .diff col.text { width: calc(50% - 4.5em); }
.diff th { background: #f2f2f2; overflow-wrap: anywhere; }
.diff td.text, .violations .line, .hidden .line { white-space: pre-wrap; overflow-wrap: anywhere; }
.diff td.number { text-align: right; color: #666; white-space: nowrap; }
.diff td.number small { display: block; color: #999; }
.diff td.changed { background: #fff6cc; }
.diff tbody + tbody { border-top: 3px solid #888; }
del, ins { text-decoration: none; border-radius: 2px; }
del { background: #ffb4b4; color: #6a0000; }
ins { background: #a9e6a9; color: #063f06; }
.sp, .tab { position: relative; white-space: pre; }
.sp::before, .tab::before { position: absolute; left: 0; color: #b00; font-weight: 700; }
.sp::before { content: "\00b7"; right: 0; text-align: center; }
.tab::before { content: "\2192"; }
.bad { color: #b00; background: #fee; border: 1px dotted #b00; }
.control { color: #06c; }
)";

// The index's filters and sorting. Nothing runs per row when the page
// loads. A filter puts the rows it keeps, in their order, into a new body
// that takes the place of the old one: the browser lays out only those.
// Sorting orders every row, kept or not, the first sort numbering them
// once for stable ties. The filters are kept in the address
// (#status=look&flag=nul), so that the counts at the top are links to
// them, and going back returns to the filter before.
const char kIndexScript[] = R"((function () {
  var form = document.getElementById('filters');
  var table = document.getElementById('submissions');
  var body = table.tBodies[0];
  var all = Array.prototype.slice.call(body.rows);
  var status = document.getElementById('status-filter');
  var flag = document.getElementById('flag-filter');
  var path = document.getElementById('path-filter');
  var shown = document.getElementById('shown');
  var flagColumn = 4, pathColumn = 5;
  form.hidden = false;
  // A row's class: "status-NAME", and " flagged" where it has flags.
  function keeps(row, wanted, flagWanted, part) {
    var name = row.className, flagged = name.indexOf(' flagged') > 0;
    var state = name.substring(7, flagged ? name.length - 8 : name.length);
    if (wanted === 'look') { if (state === 'clean' && !flagged) return false; }
    else if (wanted && state !== wanted) return false;
    if (flagWanted === 'any') { if (!flagged) return false; }
    else if (flagWanted === 'none') { if (flagged) return false; }
    else if (flagWanted &&
             (',' + row.cells[flagColumn].textContent).indexOf(',' + flagWanted + ':') < 0) return false;
    return !part || row.cells[pathColumn].textContent.toLowerCase().indexOf(part) >= 0;
  }
  function apply() {
    var wanted = status.value, flagWanted = flag.value, part = path.value.toLowerCase();
    var fresh = body.cloneNode(false), count = 0;
    for (var i = 0; i < all.length; i++) {
      if (keeps(all[i], wanted, flagWanted, part)) {
        fresh.appendChild(all[i]);
        count++;
      }
    }
    table.replaceChild(fresh, body);
    body = fresh;
    shown.textContent = count + ' of ' + all.length + ' shown';
  }
  function choose(select, value) {
    for (var i = 0; i < select.options.length; i++)
      if (select.options[i].value === value) { select.value = value; return; }
    select.value = '';
  }
  function fromAddress() {
    var values = {};
    location.hash.replace(/^#/, '').split('&').forEach(function (pair) {
      var at = pair.indexOf('=');
      if (at > 0) {
        try { values[pair.substring(0, at)] = decodeURIComponent(pair.substring(at + 1)); } catch (ignored) {}
      }
    });
    choose(status, values.status || '');
    choose(flag, values.flag || '');
    path.value = values.path || '';
    apply();
  }
  function toAddress() {
    var parts = [];
    if (status.value) parts.push('status=' + encodeURIComponent(status.value));
    if (flag.value) parts.push('flag=' + encodeURIComponent(flag.value));
    if (path.value) parts.push('path=' + encodeURIComponent(path.value));
    try {
      history.replaceState(null, '', parts.length ? '#' + parts.join('&') : location.pathname);
    } catch (ignored) {}
    apply();
  }
  status.addEventListener('change', toAddress);
  flag.addEventListener('change', toAddress);
  path.addEventListener('input', toAddress);
  window.addEventListener('hashchange', fromAddress);
  if (location.hash.length > 1) fromAddress();
  var heads = table.tHead.rows[0].cells, order = {}, numbered = false;
  for (var h = 0; h < heads.length; h++) {
    heads[h].addEventListener('click', function (event) {
      var cell = event.currentTarget, numeric = cell.getAttribute('data-sort') === 'number';
      var column = cell.cellIndex;
      if (!numbered) {
        for (var n = 0; n < all.length; n++) all[n].order = n;
        numbered = true;
      }
      order[column] = !order[column];
      all.sort(function (a, b) {
        var x = a.cells[column].textContent, y = b.cells[column].textContent;
        var c = numeric ? x - y : (x < y ? -1 : x > y ? 1 : 0);
        if (c === 0) c = a.order - b.order;
        return order[column] ? c : -c;
      });
      apply();
    });
  }
})();
)";

// Keys on a submission's page: j or n to the next submission to look at,
// k or p to the previous one, i to the index; not while typing, nor with
// a modifier (the browser's own keys).
const char kPageScript[] = R"((function () {
  document.addEventListener('keydown', function (event) {
    if (event.ctrlKey || event.metaKey || event.altKey || event.defaultPrevented) return;
    var typing = event.target.closest && event.target.closest('input, textarea, select, [contenteditable]');
    if (typing) return;
    var selector = { j: 'a[rel="next"]', n: 'a[rel="next"]', k: 'a[rel="prev"]', p: 'a[rel="prev"]',
                     i: 'a.to-index' }[event.key];
    var link = selector && document.querySelector(selector);
    if (link) {
      event.preventDefault();
      location.href = link.href;
    }
  });
})();
)";

}  // namespace

// The report's HTML must use these class names exactly: each index row's class is "status-" plus
// its status, then " flagged" when it has flags, and nothing else, since the index script slices
// that string by position. The flags column is the fifth (nth-child counts from 1) and the path
// column the sixth, which takes the remaining width; the script counts the same columns from 0 as
// 4 and 5, so moving a column means changing both. A space or tab wrapped in .sp or .tab keeps its
// own width with its marker drawn over it.
std::string_view reportStyleSheet() { return kStyle; }
// The index script needs elements with the ids filters, submissions, status-filter, flag-filter,
// path-filter and shown, and clears the form's hidden attribute itself. It reads a row's status by
// cutting the 7 letters of "status-" and, when flagged, the 8 of " flagged": "status-changed
// flagged" gives "changed". A flag filter looks for ",name:" in a comma followed by the fifth
// cell's text, so a name matches only whole. Headers marked data-sort="number" compare by
// subtraction, the others as strings; the first click on a column sorts ascending, the next
// descending.
std::string_view indexScript() { return kIndexScript; }
// The page script acts only on a link the page holds, rel="next", rel="prev" or class to-index; on
// a page without such a link the key does nothing. It cancels the key's default and follows the
// link's href, and leaves alone any key that something else has already handled
// (defaultPrevented).
std::string_view pageScript() { return kPageScript; }
