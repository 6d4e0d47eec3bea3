// The template a run audits against: read, checked, its problems shown.
#pragma once

#include <cstdint>
#include <string>

struct TemplateCheck;

// Reads the template and checks it; prints why not and returns false when
// it cannot be read or is too large.
bool readAndCheckTemplate(const std::string& path, uint64_t budget, TemplateCheck* check);

// Says on standard error what is wrong with a template that is not sound.
void reportTemplateProblems(const std::string& path, const TemplateCheck& check);
