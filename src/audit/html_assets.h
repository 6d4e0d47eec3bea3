// The files every HTML report holds besides its pages: the style sheet
// the index and the pages share, the index's script (filters, sorting)
// and the pages' script (keys to the previous and next submission).
#pragma once

#include <string_view>

constexpr char kStyleSheetName[] = "report.css";
constexpr char kPageScriptName[] = "page.js";

std::string_view reportStyleSheet();
// Inlined at the end of index.html.
std::string_view indexScript();
std::string_view pageScript();
