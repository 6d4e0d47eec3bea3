// Expected dialogue texts for the end-to-end tests, made from their UTF-8
// wording, and the line ends of the platform under test.
#pragma once

#include <string>

#include "test_support.h"

// Files the tool writes, and its console output, carry the platform's line
// end: CR LF when ANSWER_CHECK_CRLF is set (a Windows build), else LF.
std::string platformLines(const std::string& text);

std::string templatePrompt();
std::string answerPrompt();
std::string limitHeading();
std::string closingPrompt();
std::string verdict();
std::string templateFailure(const std::string& path);
std::string answerFailure(const std::string& path);
std::string maskedFailure(const std::string& path);
std::string afterEndMessage(int line);
std::string tooManyMessage(int line, int limit, int count);
std::string tooLongMessage(int line, int limit, int length);
std::string comparingLine(const std::string& first, const std::string& second);
std::string noDifferences();
