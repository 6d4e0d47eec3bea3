// What the examinee's tool never sees of a file, read as it reads it (a
// NUL ends what it sees of a line, the first Ctrl-Z ends the file), and
// the limits measured as if it saw those bytes too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "audit/analysis/file_analysis.h"

// A line's bytes that the check does not see.
struct HiddenLine {
    FlagKind by;        ///< what hid them: kNul or kControlZ
    int line;           ///< the line in the file, as an editor counts it
    std::string bytes;  ///< the hidden bytes, without the line's end
    /// The bytes of the line before the one that hid them, which the check
    /// sees: where a NUL hid them, or on the Ctrl-Z's own line; empty on
    /// the later lines a Ctrl-Z hides (hiderOnLine false).
    std::string before;
    bool hiderOnLine = false;  ///< the NUL or Ctrl-Z stands on this line, after before
};

// The hidden stretches of a file whose bytes hold more than blanks, line
// ends and NUL or Ctrl-Z bytes, in the file's order: after a NUL, the rest
// of the piece of line the check reads at once; after the first Ctrl-Z,
// each line to the end. raw is the file, analysis its analysis. What the
// lines hold is taken from charge; returns false where it does not fit.
bool findHiddenLines(std::string_view raw, const FileAnalysis& analysis, MemoryCharge* charge,
                     std::vector<HiddenLine>* hidden);

// Analyses the file into *revealed as if the check saw the hidden bytes
// (each NUL taken for a blank, each Ctrl-Z dropped), and returns the
// violations it would then report that it does not report as the file
// stands (analysis), worded as the examinee's tool words them and numbered
// as in *revealed. Runs the pass in buffers and takes what it holds from
// charge; returns false where that does not fit. May throw std::bad_alloc.
bool violationsWithHiddenBytes(std::string_view raw, const FileAnalysis& analysis,
                               MemoryCharge* charge, PassBuffers* buffers, FileAnalysis* revealed,
                               std::vector<CheckViolation>* more);
