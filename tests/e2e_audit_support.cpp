/*
 * Helpers for the answer-audit end-to-end tests. They run the tool in audit mode, parse its JSON
 * Lines output, and build GBK submissions by editing one piece of the teacher's source.
 * kTemplateUtf8 is kSourceUtf8 in its distributable form: the region gets three empty lines and
 * each slot line holds kHolder.
 */
#include "e2e_audit_support.h"

#include <algorithm>
#include <stdexcept>

#include "test_support.h"

ToolResult runAudit(const std::vector<std::string>& arguments, const std::string& directory,
                    ToolOptions options) {
    // The options are taken by value, so setting audit here leaves the caller's copy unchanged. An
    // empty string is passed as standard input.
    options.audit = true;
    return runTool(arguments, "", directory, options);
}

std::string slashed(std::string path) {
    // Windows paths are turned into forward slashes, so expected paths can be written once for
    // both builds.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::vector<Json> jsonLines(const std::string& text) {
    std::vector<Json> objects;
    // Each pass parses the text up to the next newline and moves past that newline. An empty text
    // gives an empty vector.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        objects.push_back(Json::parse(text.substr(start, end - start)));
        start = end + 1;
    }
    return objects;
}

const std::string kSourceUtf8 =
    "/* 考试题目：计算 1 到 10 的和 */\n"                      // 1
    "#include <stdio.h>\n"                                     // 2
    "int main(void)\n"                                         // 3
    "{\n"                                                      // 4
    "    int i, sum = 0;\n"                                    // 5
    "/* User Code Begin(Limit: lines<=3, lineLen<=40) */\n"    // 6
    "    for (i = 1; i <= 10; i++)\n"                          // 7
    "        sum += i;\n"                                      // 8
    "/* User Code End */\n"                                    // 9
    "    /* userCode(<32字符) */\n"                            // 10
    "    sum = sum * 1;\n"                                     // 11
    "    printf(\"%d\\n\", sum);  /* userCode(<32字符) */\n"   // 12
    "    return 0;\n"                                          // 13
    "}\n"                                                      // 14
    "/* Program End */\n";                                     // 15

const std::string kTemplateUtf8 =
    "/* 考试题目：计算 1 到 10 的和 */\n#include <stdio.h>\nint main(void)\n{\n"
    "    int i, sum = 0;\n/* User Code Begin(Limit: lines<=3, lineLen<=40) */\n\n\n\n"
    "/* User Code End */\n    /* userCode(<32字符) */\n    " + kHolder + "\n    " + kHolder +
    "  /* userCode(<32字符) */\n    return 0;\n}\n/* Program End */\n";

std::string submission(const std::string& from, const std::string& to) {
    std::string text = kSourceUtf8;
    // Only the first occurrence of `from` is replaced. A missing piece throws, so a mistyped case
    // fails instead of leaving the source unchanged.
    size_t at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("no " + from);
    text.replace(at, from.size(), to);
    // The edit is made in UTF-8 and only the result is made GBK, so `from` and `to` can be written
    // as plain literals.
    return gbk(text);
}

