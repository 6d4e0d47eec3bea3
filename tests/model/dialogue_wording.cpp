/*
 * Holds the UTF-8 wording of the tool's prompts, failure messages and check headings, which tests
 * pass to gbk() to build the bytes they expect.
 */
#include "dialogue_wording.h"

namespace {
// A rule of 52 hyphens and a newline closes both headings.
const std::string kRule = std::string(52, '-') + "\n";
}  // namespace

const char kTemplatePromptWording[] =
    "请输入考试系统提供的原始文件的完整路径及名称(建议重新下载最新的)：\n    ";
const char kAnswerPromptWording[] = "请输入考生已更改过的文件的完整路径及名称：\n    ";
const char kTemplateFailureWording[] = "原始文件“%s”无法打开，请检查！(按回车键退出)\n";
const char kAnswerFailureWording[] = "考生已改文件“%s”无法打开，请检查！(按回车键退出)\n";
const char kMaskedFailureWording[] = "临时文件“ %s”无法创建，请检查！(按回车键退出)\n";
const char kClosingPromptWording[] = "\n\n按回车键退出或按R并回车后(请先修改相应文件)重新比较...\n";
const char kComparingWording[] = "正在比较文件 %s 和 %s\n";
const char kNoDifferencesWording[] = "FC: 找不到差异\n\n";
const char kCannotOpenWording[] = "FC: 无法打开 %s\n";

std::string limitHeadingWording() {
    return "\n考生添加代码部分之行数超限和行长超限检查结果：\n" + kRule;
}

// The verdict runs straight into the comparison's heading, closed by the same rule.
std::string verdictWording() {
    return "    均未超限。\n\n禁止考生修改内容检查结果：\n" + kRule;
}
