// The template against its distributable form: where they differ, and
// what the examinee's tool shows for the form as examinees get it.
#pragma once

#include <cstdint>

#include "audit/analysis/template_check.h"

// Whether the file compares clean with its distributable form
// (check->distributable), and where not (check->formDifferences): a region
// whose reference code or empty lines differ, a slot that holds code.
void compareWithForm(TemplateCheck* check);

// The form as examinees get it, checked by the examinee's tool as it
// stands: a warning for each violation an examinee who leaves a place as it
// is will be shown, but at endMarkerSlotLine (a slot line that holds the end
// marker, a problem already; 0 for none). False where the form's analysis
// does not fit budget.
bool checkUntouchedForm(uint64_t budget, int endMarkerSlotLine, TemplateCheck* check);
