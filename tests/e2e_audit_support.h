// What the end-to-end tests of answer-audit share: running it, reading its
// JSON Lines back, and an exam's source, its distributable template and
// submissions made from the source.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "test_support.h"
#include "tool_process.h"

using Json = nlohmann::json;

// The source a teacher writes (UTF-8 wording, reference code in every
// place), and its distributable form; both are made GBK by gbk().
extern const std::string kSourceUtf8;
extern const std::string kTemplateUtf8;

// Runs answer-audit with arguments in directory.
ToolResult runAudit(const std::vector<std::string>& arguments, const std::string& directory,
                    ToolOptions options = ToolOptions());

// Paths as the tool prints them: a Windows build joins with backslashes.
std::string slashed(std::string path);

// Each line of text parsed as JSON.
std::vector<Json> jsonLines(const std::string& text);

// A submission in GBK: the source with `from` replaced by `to`.
std::string submission(const std::string& from, const std::string& to);
