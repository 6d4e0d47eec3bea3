// The report of answer-audit similar as a folder of web pages that open
// from disk in any browser, offline: index.html lists the pairs and the
// groups, and a page for each pair shows both answers side by side, place
// by place, with the shared fragments marked and why each counts.
#pragma once

#include <string>

#include "audit/similar/similar_reports.h"

class ReportFolder;

// Writes every page into the folder's work path, noting each file;
// false with *error set where one could not be written whole.
bool writeSimilarHtml(const SimilarRun& run, ReportFolder* folder, std::string* error);
