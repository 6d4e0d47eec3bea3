// The markers of a submission against the template's: each missing, added,
// or with other limits, lined up by kind as the comparer lines up lines;
// and the code in its places that changes the fixed text as a compiler
// reads it (see code_effects.h).
#pragma once

#include <string>
#include <vector>

#include "audit/analysis/code_effects.h"
#include "audit/analysis/file_analysis.h"
#include "audit/analysis/memory_account.h"

enum class StructureKind {
    kMissing,        ///< a marker of the template's that the submission lacks
    kAdded,          ///< a marker the template does not have
    kLimitRaised,    ///< a limit larger than the template's
    kLimitLowered,   ///< a limit smaller than the template's
    kLimitsRemoved,  ///< a marker without the limit clause the template's has
    kLimitsAdded,    ///< a limit clause where the template's marker has none
    kCodeEffect,     ///< code in a place that changes the fixed text for a compiler
};

// The name reports use: "missing", "added", "limit-raised",
// "limit-lowered", "limits-removed", "limits-added".
const char* structureKindName(StructureKind kind);

// A marker missing, added, or with other limits than the template's.
struct StructureFinding {
    StructureKind kind;
    int line;           ///< the submission's line; 0 for a missing marker
    int templateLine;   ///< the template's line (in its distributable form); 0 for an added one
    std::string message;
    CodeEffect effect = CodeEffect::kSplice;  ///< what the code does, for kCodeEffect
};

// The name reports use for a finding: its kind's, and for kCodeEffect its
// effect's (codeEffectName).
const char* structureFindingName(const StructureFinding& finding);

// Adds a kCodeEffect finding for each of the analysis's code effects,
// "line 5: " and its meaning, each taken from kept (a finding that does
// not fit is left out).
void addCodeEffects(const FileAnalysis& analysis, MemoryCharge* kept,
                    std::vector<StructureFinding>* findings);

// Compares the submission's markers (found) with the template's
// (expected), whose pass lines map to lines of the distributable form by
// formLineOfPassLine; appends a finding for each difference, each taken
// from kept (a finding that does not fit is left out).
void compareStructure(const std::vector<MarkedLine>& expected,
                      const std::vector<int>& formLineOfPassLine,
                      const std::vector<MarkedLine>& found, MemoryCharge* kept,
                      std::vector<StructureFinding>* findings);

// For each of the submission's marked places (found's markers that open a
// region or a slot, in order), the template's place it is (numbered from
// 0 as the template's markers open them), or -1 for a place the template
// does not have: the markers lined up as compareStructure lines them up.
// Places are the template's: a marker a submission adds is a change to its
// fixed text, however many it adds.
std::vector<int32_t> templatePlaces(const std::vector<MarkedLine>& expected,
                                    const std::vector<MarkedLine>& found);
