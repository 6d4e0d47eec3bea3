// The template's bytes as examinees' tools will read them: its encoding,
// and the bytes the check cannot see past.
#pragma once

#include "audit/analysis/template_check.h"

// Adds the problems of the template's encoding and bytes to check: a UTF-8
// file (which -o can write in GBK where every character has a GBK form:
// check->convertsToGbk), bytes that are no GBK, a byte-order mark, NUL and
// Ctrl-Z bytes, lines the check reads in pieces.
void checkEncoding(TemplateCheck* check);
