// The pass's branches for the places where the examinee writes code: line
// slots, inline slots and code regions.
#pragma once

#include "check/pass_state.h"

// A line whose text begins with the slot marker: copies it, then takes the
// next line as the slot line. Returns false when there is no next line.
bool handleLineSlot(const Line* line, TextInput* answer, Line* slotLine,
                    TextOutput* masked, PassState* state);

// A line that holds the slot marker behind its code; markerPosition points
// at the marker inside line->text.
void handleInlineSlot(const Line* line, const char* markerPosition,
                      TextOutput* masked, PassState* state);

void beginRegion(const Line* line, TextOutput* masked, PassState* state);
void endRegion(const Line* line, TextOutput* masked, PassState* state);

// A line between a region's Begin and End lines.
void checkRegionLine(const Line* line, PassState* state);

// The same for a line given as its text up to its last character that is
// not a blank (newline excluded) and whether a newline ended it.
void checkRegionText(const char* text, size_t contentLength, bool hasNewline,
                     PassState* state);
