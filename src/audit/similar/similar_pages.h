// The pages of the similar report, each written by a file of its own,
// and the parts they share: their links to one another, their head and
// foot. Every examinee's byte and file name leaves them escaped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "audit/similar/similar_reports.h"

namespace similar_pages {

// The warning every page gives that a score is no proof.
extern const char kCaution[];

// What the staff wrote (UTF-8): escaped, its control characters shown as
// pictures.
std::string staffText(const std::string& utf8);

// " (earlier year: past/2023)" after an earlier year's submission's path;
// "" for a current one.
std::string pastHtml(const SimilarRun& run, uint32_t submission);

// Each page's file name, from another page of pages/: the pair at index
// (its rank less one), the whole submission (by its index in the cohort),
// the group number (from 1).
std::string pageLink(size_t index);
std::string fileViewLink(uint32_t submission);
std::string groupLink(size_t number);

// A page's beginning: its title (escaped already) and style sheet.
std::string head(const std::string& title, const std::string& styleLink);
// A page's foot (see printFooter in similar_html_parts.cpp).
std::string printFooter(const SimilarRun& run);
// A line number's cell; "+" for a line the template has not.
std::string numberCell(int line);
// A submission's status and flags from this run's audit, in a line.
std::string statusHtml(const AuditFindings& audit);
// A violation: where (linked to lineLink), the examinee's tool's message, the line.
std::string violationHtml(const ReportedViolation& violation, bool utf8, const std::string& lineLink);

// The reported pairs by their two submissions (the smaller first): each its index.
using PairIndexes = std::map<std::pair<uint32_t, uint32_t>, size_t>;
PairIndexes pairIndexes(const Similarity& similarity);

// The pages. order: the reported pairs' indexes in the index's order.
// A pair's page, at: its position in order; indexes: of every reported pair.
std::string pairPage(const SimilarRun& run, const std::vector<size_t>& order, size_t at,
                     const PairIndexes& indexes);
// A whole submission as written, its marked places outlined, its findings;
// pairsOf: the indexes of its reported pairs.
std::string fileViewPage(const SimilarRun& run, uint32_t submission, const std::vector<size_t>& pairsOf);
// A group's page, number counting from 1.
std::string groupPage(const SimilarRun& run, size_t number, const std::vector<size_t>& order);
// The index: histogram, pairs, groups, decisions.
std::string indexPage(const SimilarRun& run);

}  // namespace similar_pages
