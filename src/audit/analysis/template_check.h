// The check of a template (or of the teacher's source it is made from):
// the places it marks, what would make it fail examinees, its reference
// code against its own limits, and its distributable form.
#pragma once

#include <string>
#include <vector>

#include "audit/analysis/file_analysis.h"

// A marked place, or the end marker.
struct TemplatePlace {
    MarkerKind kind;    ///< kRegionBeginLine (a region), kLineSlotMarker, kInlineSlotLine, kEndMarkerLine
    int line;           ///< the marker's line
    int clauseValues;
    int32_t limits[2];
    int closingLine;    ///< a region's End line, a line slot's slot line; 0 where there is none
};

// Something found at a line (0: the whole file); the message is UTF-8.
struct TemplateFinding {
    int line;
    std::string message;
    bool curedByGbk = false;  ///< a problem only while the file stays UTF-8
};

// Where a finding is, as every report names it: "line 12", or "file".
std::string findingPlace(int line);

struct TemplateCheck {
    FileAnalysis analysis;
    std::vector<TemplatePlace> places;
    std::vector<TemplateFinding> problems;         ///< what would make it fail examinees
    std::vector<TemplateFinding> warnings;         ///< what may trouble them; no problem
    std::vector<CheckViolation> referenceViolations;  ///< its code against its own limits
    bool distributable = false;                    ///< it compares clean with its form
    std::vector<TemplateFinding> formDifferences;  ///< where it differs from its form
    bool convertsToGbk = true;  ///< a UTF-8 file: every character has a GBK form
    uint64_t crlfLineEnds = 0;  ///< CR LF line ends in its bytes
    uint64_t lfLineEnds = 0;    ///< LF line ends without a CR before them

    bool sound() const { return problems.empty() && referenceViolations.empty(); }
};

// Checks the template whose raw bytes are given; its analysis must fit
// budget (see analyseFile). Returns false when it does not.
bool checkTemplate(std::string_view raw, uint64_t budget,
                   TemplateCheck* check);

// "region, lines<=3, lineLen<=40", "line slot, length<31", ... in words.
std::string describePlace(const TemplatePlace& place);
