// Whether two submissions wrote the same code: the same tokens in the
// same order in every marked place, whatever their spacing, line breaks
// and comments. Stricter than sharing every whole answer (which sets the
// order of statements, loop kinds and increments aside): a for loop and
// the while loop it reads as are not the same code.
#pragma once

#include <string>

#include "audit/similar/similar_evidence.h"

// The code's tokens, place by place, each with its length before it: equal
// for two submissions exactly where they wrote the same code.
std::string codeTokens(const SubmissionEvidence& evidence);

// codeTokens(a) == codeTokens(b), without keeping either.
bool sameCode(const SubmissionEvidence& a, const SubmissionEvidence& b);
