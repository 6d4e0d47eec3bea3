// The pass's quick road: the lines that lie whole in the read block, taken
// where they lie.
#pragma once

#include "check/pass_state.h"

// Takes the lines ahead that lie whole in the read block, as the pass
// would take them one by one, as long as no marker test matches them:
// outside a region each is written to the masked copy trimmed, inside one
// it is counted and measured. Returns true when it stops at a whole line
// that the pass must handle itself, one with a marker or any line once the
// end marker was seen: that line is consumed and stands in *line as
// readLine would leave it, not yet counted. Returns false when the next
// line is one that only readLine can take: it does not end inside the
// block, it is longer than a read stores, or the block may hold a NUL byte.
bool passPlainLines(TextInput* answer, TextOutput* masked, PassState* state, Line* line);
