// The report of answer-audit similar as a folder of web pages that open
// from disk in any browser, offline, and print to A4: index.html (the
// scores' histogram, the pairs, the groups), and in pages/ a page for each
// pair (both answers as written, matched line to line, shared fragments
// coloured by rarity with who else holds them, each side's audit), for
// each group (its members by places) and for each submission of a pair
// (its whole file). The pages themselves: similar_pages.h.
#pragma once

#include <string>

#include "audit/similar/similar_reports.h"

class ReportFolder;

// Writes every page into the folder's work path, noting each file;
// false with *error set where one could not be written whole.
bool writeSimilarHtml(const SimilarRun& run, ReportFolder* folder, std::string* error);
