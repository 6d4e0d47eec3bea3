/*
 * Compares a template's markers with a submission's and records findings. Both marker lists are
 * lined up by kind through the line differ. Paired markers have their limit clauses compared, and
 * unpaired ones become missing or added findings. Each finding's bytes are taken from the given
 * charge first. addCodeEffects adds code effects to the same list, and templatePlaces reuses the
 * alignment to map the submission's place-opening markers to template place numbers.
 */
#include "audit/analysis/structure_comparison.h"

#include <cassert>

#include "compare/line_diff.h"

namespace {

// A limit as the marker writes it.
std::string regionLimits(const MarkedLine& marker) {
    // Example: limits {30, 80} give "lines<=30, lineLen<=80"; limits[0] is the line count and
    // limits[1] the line length.
    return "lines<=" + std::to_string(marker.limits[0]) + ", lineLen<=" +
           std::to_string(marker.limits[1]);
}

const char* markerName(MarkerKind kind) {
    switch (kind) {
    case kRegionBeginLine: return "region Begin";
    case kRegionEndLine: return "region End";
    case kLineSlotMarker: return "line slot marker";
    case kInlineSlotLine: return "inline slot marker";
    case kEndMarkerLine: return "end marker";
    }
    return "marker";
}

// Lines up the template's markers (expected) with the submission's
// (found) by kind, as the comparer lines up lines, calling paired(i, j)
// for markers that line up, missing(i) for the template's that have no
// counterpart and added(j) for the submission's, all in order.
template <typename Paired, typename Missing, typename Added>
void alignMarkers(const std::vector<MarkedLine>& expected, const std::vector<MarkedLine>& found,
                  Paired paired, Missing missing, Added added) {
    // Only kinds reach the differ, so markers line up whenever their kinds match in order,
    // whatever their limits or lines.
    std::vector<int> expectedKinds, foundKinds;
    for (const MarkedLine& marker : expected) expectedKinds.push_back(marker.kind);
    for (const MarkedLine& marker : found) foundKinds.push_back(marker.kind);
    std::vector<LineChange> changes = diffLineIds(expectedKinds, foundKinds);
    // i walks expected and j walks found. Before each change both step together as pairs; then the
    // change's expected range is reported missing and its found range added. Example: kinds Begin
    // End Slot against Begin Slot, with one change removing expected [1,2), pair 0 with 0, report
    // 1 missing, then pair 2 with 1 after the loop.
    int i = 0, j = 0;
    for (const LineChange& change : changes) {
        while (i < change.first.begin) paired(i++, j++);
        for (; i < change.first.end; ++i) missing(i);
        for (; j < change.second.end; ++j) added(j);
    }
    while (i < static_cast<int>(expected.size())) paired(i++, j++);
    // Once the tails have paired one to one, every found marker must have been visited.
    assert(j == static_cast<int>(found.size()));
}

// Whether a marker opens a marked place (a region, a slot).
bool opensPlace(const MarkedLine& marker) {
    return marker.kind == kRegionBeginLine || marker.kind == kLineSlotMarker ||
           marker.kind == kInlineSlotLine;
}

// Holds references to both marker lists, the charge and the findings for one run, so it must not
// outlive them.
class StructureComparison {
public:
    StructureComparison(const std::vector<MarkedLine>& expected,
                        const std::vector<int>& formLineOfPassLine,
                        const std::vector<MarkedLine>& found, MemoryCharge* kept,
                        std::vector<StructureFinding>* findings)
        : expected_(expected), formLineOfPassLine_(formLineOfPassLine), found_(found),
          kept_(*kept), findings_(*findings) {}

    void run() {
        alignMarkers(
            expected_, found_, [&](int i, int j) { pair(i, j); },
            [&](int i) { missing(expected_[static_cast<size_t>(i)]); },
            [&](int j) { added(found_[static_cast<size_t>(j)]); });
    }

private:
    // The template's marker i and the submission's marker j, lined up:
    // both exist and are of one kind.
    void pair(int i, int j) {
        assert(i < static_cast<int>(expected_.size()) && j < static_cast<int>(found_.size()));
        assert(expected_[i].kind == found_[j].kind);
        compareLimits(expected_[i], found_[j]);
    }

    // Maps the marker's pass line to its template line; 0 where the table has no entry that far.
    int templateLine(const MarkedLine& marker) const {
        return marker.line < static_cast<int32_t>(formLineOfPassLine_.size())
                   ? formLineOfPassLine_[marker.line]
                   : 0;
    }

    void finding(StructureKind kind, int line, int templateLine, std::string message) {
        // The vector slot and the message are taken from the charge first. Where that fails the
        // finding is dropped without a word, and the failed charge then refuses every later take.
        if (!kept_.take(vectorBytes<StructureFinding>(1) + stringBytes(message.size()))) return;
        findings_.push_back({kind, line, templateLine, std::move(message)});
    }

    // A missing marker has no submission line, so line is 0 and only the template line is given.
    void missing(const MarkedLine& marker) {
        finding(StructureKind::kMissing, 0, templateLine(marker),
                "template line " + std::to_string(templateLine(marker)) + ": " +
                    markerName(marker.kind) + " missing");
    }

    // An added marker has no template counterpart, so its template line is 0.
    void added(const MarkedLine& marker) {
        finding(StructureKind::kAdded, marker.sourceLine, 0,
                "line " + std::to_string(marker.sourceLine) + ": " + markerName(marker.kind) +
                    " added");
    }

    // Region Ends and end markers are not compared; only region Begins and slots have limits
    // checked.
    void compareLimits(const MarkedLine& expected, const MarkedLine& found) {
        if (expected.kind == kRegionBeginLine) {
            compareRegion(expected, found);
        } else if (expected.kind == kLineSlotMarker || expected.kind == kInlineSlotLine) {
            compareSlot(expected, found);
        }
    }

    void changed(const MarkedLine& expected, const MarkedLine& found, const char* what,
                 const std::string& was, const std::string& is, int32_t from, int32_t to) {
        StructureKind kind = to > from ? StructureKind::kLimitRaised : StructureKind::kLimitLowered;
        finding(kind, found.sourceLine, templateLine(expected),
                "line " + std::to_string(found.sourceLine) + ": " + what + " " +
                    (to > from ? "raised" : "lowered") + " from " + was + " to " + is);
    }

    void compareRegion(const MarkedLine& expected, const MarkedLine& found) {
        // A region's clause counts as present only with both values; any other count is treated as
        // no limits.
        bool expectedLimits = expected.clauseValues == 2;
        bool foundLimits = found.clauseValues == 2;
        std::string line = "line " + std::to_string(found.sourceLine) + ": ";
        if (expectedLimits && !foundLimits) {
            finding(StructureKind::kLimitsRemoved, found.sourceLine, templateLine(expected),
                    line + "region limits removed (the template has " + regionLimits(expected) + ")");
        } else if (!expectedLimits && foundLimits) {
            finding(StructureKind::kLimitsAdded, found.sourceLine, templateLine(expected),
                    line + "region limits added (" + regionLimits(found) + ")");
        } else if (expectedLimits) {
            // With limits on both sides, each of the two values is compared on its own and may
            // give its own finding.
            if (expected.limits[0] != found.limits[0])
                changed(expected, found, "region limit",
                        "lines<=" + std::to_string(expected.limits[0]),
                        "lines<=" + std::to_string(found.limits[0]), expected.limits[0],
                        found.limits[0]);
            if (expected.limits[1] != found.limits[1])
                changed(expected, found, "region line length limit",
                        "lineLen<=" + std::to_string(expected.limits[1]),
                        "lineLen<=" + std::to_string(found.limits[1]), expected.limits[1],
                        found.limits[1]);
        }
    }

    void compareSlot(const MarkedLine& expected, const MarkedLine& found) {
        // Slot limits hold one value, in limits[0]; the wording names which kind of slot it is.
        const char* what = expected.kind == kLineSlotMarker ? "line slot limit" : "inline slot limit";
        std::string line = "line " + std::to_string(found.sourceLine) + ": ";
        // Example: a template length<=40 against a slot without a clause gives "line N: line slot
        // limit removed (the template has length<=40)".
        if (expected.clauseValues == 1 && found.clauseValues == 0) {
            finding(StructureKind::kLimitsRemoved, found.sourceLine, templateLine(expected),
                    line + what + " removed (the template has length<=" +
                        std::to_string(expected.limits[0]) + ")");
        } else if (expected.clauseValues == 0 && found.clauseValues == 1) {
            finding(StructureKind::kLimitsAdded, found.sourceLine, templateLine(expected),
                    line + what + " added (length<=" + std::to_string(found.limits[0]) + ")");
        } else if (expected.clauseValues == 1 && expected.limits[0] != found.limits[0]) {
            changed(expected, found, what, "length<=" + std::to_string(expected.limits[0]),
                    "length<=" + std::to_string(found.limits[0]), expected.limits[0],
                    found.limits[0]);
        }
    }

    const std::vector<MarkedLine>& expected_;
    const std::vector<int>& formLineOfPassLine_;
    const std::vector<MarkedLine>& found_;
    MemoryCharge& kept_;
    std::vector<StructureFinding>& findings_;
};

}  // namespace

const char* structureKindName(StructureKind kind) {
    switch (kind) {
    case StructureKind::kMissing: return "missing";
    case StructureKind::kAdded: return "added";
    case StructureKind::kLimitRaised: return "limit-raised";
    case StructureKind::kLimitLowered: return "limit-lowered";
    case StructureKind::kLimitsRemoved: return "limits-removed";
    case StructureKind::kLimitsAdded: return "limits-added";
    case StructureKind::kCodeEffect: return "code-effect";
    }
    return "?";
}

const char* structureFindingName(const StructureFinding& finding) {
    // Code-effect findings are named by their effect, all others by their kind.
    return finding.kind == StructureKind::kCodeEffect ? codeEffectName(finding.effect)
                                                      : structureKindName(finding.kind);
}

void addCodeEffects(const FileAnalysis& analysis, MemoryCharge* kept,
                    std::vector<StructureFinding>* findings) {
    // codeEffectLines must have an entry for each code effect, since both are read at index i.
    for (size_t i = 0; i < analysis.codeEffects.size(); ++i) {
        const CodeEffect effect = analysis.codeEffects[i].effect;
        const int line = analysis.codeEffectLines[i];
        std::string message = "line " + std::to_string(line) + ": " + codeEffectMeaning(effect);
        if (!kept->take(vectorBytes<StructureFinding>(1) + stringBytes(message.size()))) return;
        findings->push_back({StructureKind::kCodeEffect, line, 0, std::move(message), effect});
    }
}

void compareStructure(const std::vector<MarkedLine>& expected,
                      const std::vector<int>& formLineOfPassLine,
                      const std::vector<MarkedLine>& found, MemoryCharge* kept,
                      std::vector<StructureFinding>* findings) {
    StructureComparison(expected, formLineOfPassLine, found, kept, findings).run();
}

std::vector<int32_t> templatePlaces(const std::vector<MarkedLine>& expected,
                                    const std::vector<MarkedLine>& found) {
    // The template's place of each of its markers that opens one.
    std::vector<int32_t> expectedPlace(expected.size(), -1);
    // Example: template markers Begin, End, Slot get places 0, -1, 1, since only markers that open
    // a place are numbered, in order.
    int32_t places = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        if (opensPlace(expected[i])) expectedPlace[i] = places++;
    // One entry per place-opening marker of the submission, in its order: the template place it
    // lines up with, or -1 where it lines up with none.
    std::vector<int32_t> placeOf;
    std::vector<int32_t> foundMarkerPlace(found.size(), -1);
    // Only paired markers carry a place over; the missing and added callbacks do nothing.
    alignMarkers(
        expected, found, [&](int i, int j) { foundMarkerPlace[static_cast<size_t>(j)] = expectedPlace[static_cast<size_t>(i)]; },
        [](int) {}, [](int) {});
    for (size_t j = 0; j < found.size(); ++j)
        if (opensPlace(found[j])) placeOf.push_back(foundMarkerPlace[j]);
    return placeOf;
}
