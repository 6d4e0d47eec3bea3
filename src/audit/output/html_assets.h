// The files the HTML reports hold besides their pages: the style sheet
// the submissions' index and pages share, the index's script (filters,
// sorting), the pages' script (keys to the previous and next page), and
// the scripts of the similar report's pairs' table and pair pages.
#pragma once

#include <string_view>

constexpr char kStyleSheetName[] = "report.css";
constexpr char kPageScriptName[] = "page.js";
constexpr char kMarksScriptName[] = "marks.js";

// The files are src/audit/output/assets/report.css, index.js, page.js, pairs.js and marks.js (the
// indexes' scripts each after address.js), made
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

// Keys on a page of a report (page.js): j or n to the next page (the link
// rel="next"), k or p to the previous one, i to the index (a.to-index);
// not while typing, nor with a modifier (the browser's own keys).
std::string_view pageScript();

// The similar report's pairs' table (pairs.js): filters by least score,
// group, folder (part of a path) and decision, kept in the address, and
// sorting by a click on, or Enter at, a column's head.
std::string_view pairsScript();

// A pair's page of the similar report (marks.js): pointing at or focusing
// a shared line lights its fragment's lines on both sides.
std::string_view marksScript();
