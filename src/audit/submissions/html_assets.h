// The files every HTML report holds besides its pages: the style sheet
// the index and the pages share, the index's script (filters, sorting)
// and the pages' script (keys to the previous and next submission).
#pragma once

#include <string_view>

constexpr char kStyleSheetName[] = "report.css";
constexpr char kPageScriptName[] = "page.js";

// The files are src/audit/submissions/assets/report.css, index.js and page.js, made
// into these strings by the build (html_assets.cpp.in), byte for byte.

// The style sheet the index and every page share (report.css).
std::string_view reportStyleSheet();

// The index's filters and sorting, inlined at the end of index.html
// (index.js). Nothing runs per row when the page loads. A filter puts the
// rows it keeps, in their order, into a new body that takes the place of
// the old one: the browser lays out only those. Sorting orders every row,
// kept or not, the first sort numbering them once for stable ties. The
// filters are kept in the address (#status=look&flag=nul), so that the
// counts at the top are links to them, and going back returns to the
// filter before.
std::string_view indexScript();

// Keys on a submission's page (page.js): j or n to the next submission to
// look at, k or p to the previous one, i to the index; not while typing,
// nor with a modifier (the browser's own keys).
std::string_view pageScript();
