// Expected dialogue texts for the end-to-end tests, made from their UTF-8
// wording, and the line ends of the platform under test.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "model/dialogue_wording.h"
#include "model/line_ends.h"
#include "model/violation_messages.h"
#include "test_support.h"

// A template with no place for code, nothing but the end marker.
inline const std::string kBareTemplate = "int main(void)\n{\n    return 0;\n}\n/* Program End */\n";

// Files the tool writes, and its console output, carry the platform's line
// end: CR LF when ANSWER_CHECK_CRLF is set (a Windows build), else LF.
std::string platformLines(const std::string& text);

// Whether the tool under test is a Windows build: ANSWER_CHECK_TOOL names
// an .exe (run under Wine, see scripts/test-windows.sh).
bool windowsTool();

// Gets a directory ready for the tool to run in: for a Windows build it
// places there the stand-in FC.bat (the command interpreter looks in the
// current directory first), since Wine's own FC reports nothing useful.
void prepareToolDirectory(const std::string& directory);

// What the comparison prints after the verdict and its heading, for the
// template and masked paths as typed: natively the built-in comparer's FC
// report, the "comparing" line followed by fcBody; for a Windows build the
// output of the stand-in FC.bat, which shows the arguments it was given.
std::string comparisonReport(const std::string& templatePath, const std::string& maskedPath,
                             const std::string& fcBody);

std::string templatePrompt();
std::string answerPrompt();
std::string limitHeading();
std::string closingPrompt();
std::string verdict();
std::string templateFailure(const std::string& path);
std::string answerFailure(const std::string& path);
std::string maskedFailure(const std::string& path);
std::string comparingLine(const std::string& first, const std::string& second);
std::string noDifferences();

// What a directory holds, recursively: each name with its kind and inode,
// and a plain file's bytes.
std::map<std::string, std::string> snapshot(const std::string& directory);

// A whole-output comparison that shows where two long texts part, rather
// than printing megabytes.
testing::AssertionResult sameText(const std::string& actual, const std::string& expected);
