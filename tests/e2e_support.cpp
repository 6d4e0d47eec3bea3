#include "e2e_support.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>

namespace {
const std::string kRule = std::string(52, '-') + "\n";
}  // namespace

std::string platformLines(const std::string& text) {
    const char* crlf = getenv("ANSWER_CHECK_CRLF");
    if (crlf == nullptr || *crlf == '\0') return text;
    std::string converted;
    for (char c : text) {
        if (c == '\n') converted += '\r';
        converted += c;
    }
    return converted;
}

bool windowsTool() {
    const char* tool = getenv("ANSWER_CHECK_TOOL");
    if (tool == nullptr) return false;
    std::string name = tool;
    if (name.size() < 4) return false;
    std::string extension = name.substr(name.size() - 4);
    for (char& c : extension) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return extension == ".exe";
}

void prepareToolDirectory(const std::string& directory) {
    if (!windowsTool() || directory.empty()) return;
    // Each argument in brackets: a path whose quotation marks did not hold
    // would show in pieces.
    writeFile(directory + "/FC.bat",
              "@echo off\r\n"
              "echo FC stand-in: [%1] [%2] [%3] [%4] [%5]\r\n");
}

std::string comparisonReport(const std::string& templatePath, const std::string& maskedPath,
                             const std::string& fcBody) {
    if (windowsTool())
        return "FC stand-in: [/N] [/W] [\"" + templatePath + "\"] [\"" + maskedPath + "\"] []\n";
    return comparingLine(templatePath, maskedPath) + fcBody;
}

std::string templatePrompt() {
    return gbk("请输入考试系统提供的原始文件的完整路径及名称(建议重新下载最新的)：\n    ");
}
std::string answerPrompt() { return gbk("请输入考生已更改过的文件的完整路径及名称：\n    "); }
std::string limitHeading() {
    return gbk("\n考生添加代码部分之行数超限和行长超限检查结果：\n") + kRule;
}
std::string closingPrompt() {
    return gbk("\n\n按回车键退出或按R并回车后(请先修改相应文件)重新比较...\n");
}
std::string verdict() { return gbk("    均未超限。\n\n禁止考生修改内容检查结果：\n") + kRule; }
std::string templateFailure(const std::string& path) {
    return gbk("原始文件“") + path + gbk("”无法打开，请检查！(按回车键退出)\n");
}
std::string answerFailure(const std::string& path) {
    return gbk("考生已改文件“") + path + gbk("”无法打开，请检查！(按回车键退出)\n");
}
std::string maskedFailure(const std::string& path) {
    return gbk("临时文件“ ") + path + gbk("”无法创建，请检查！(按回车键退出)\n");
}
std::string comparingLine(const std::string& first, const std::string& second) {
    return gbk("正在比较文件 ") + first + gbk(" 和 ") + second + "\n";
}
std::string noDifferences() { return gbk("FC: 找不到差异\n\n"); }

// What a directory holds: each name with its kind, and a plain file's bytes.
std::map<std::string, std::string> snapshot(const std::string& directory) {
    std::map<std::string, std::string> entries;
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr) return entries;
    while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::string path = directory + "/" + name;
        struct stat status;
        if (lstat(path.c_str(), &status) != 0) continue;
        std::string kind = std::to_string(status.st_mode & S_IFMT) + ":" +
                           std::to_string(status.st_ino) + ":";
        if (S_ISREG(status.st_mode)) kind += readFile(path);
        if (S_ISDIR(status.st_mode))
            for (const auto& inner : snapshot(path)) kind += inner.first + "=" + inner.second + ";";
        entries[name] = kind;
    }
    closedir(listing);
    return entries;
}

// A whole-output comparison that shows where two long texts part, rather
// than printing megabytes.
testing::AssertionResult sameText(const std::string& actual, const std::string& expected) {
    if (actual == expected) return testing::AssertionSuccess();
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    size_t from = at < 60 ? 0 : at - 60;
    return testing::AssertionFailure()
           << "outputs part at byte " << at << " of " << actual.size() << " (expected "
           << expected.size() << ")\n  actual:   ..." << testing::PrintToString(actual.substr(from, 120))
           << "\n  expected: ..." << testing::PrintToString(expected.substr(from, 120));
}
