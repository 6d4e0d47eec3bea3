// Submissions as examinees and cheats write them, made at random from a
// template's lines: code in the marked places (too much of it at times),
// edited fixed text and markers, and the bytes a text-mode reader sees
// otherwise than an editor (CR LF, NUL, Ctrl-Z, lines over a read's
// length, trailing blanks, bytes that are not GBK).
#pragma once

#include <cstdint>
#include <string>

// A submission made from templateText (the distributable template, any
// encoding) by the random choices that seed starts.
std::string randomSubmission(const std::string& templateText, uint32_t seed);
