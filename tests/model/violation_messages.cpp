/*
 * Builds each message from its line number and, where given, the limit and the count or length,
 * all in decimal and ending in a newline, then converts the UTF-8 text with gbk().
 */
#include "violation_messages.h"

#include "gbk_text.h"

namespace {

std::string number(int value) { return std::to_string(value); }

}  // namespace

std::string afterEndMessage(int line) {
    return gbk("第 " + number(line) + " 行出错，程序到此应已结束，但在此却添加了代码，请检查！\n");
}

std::string tooManyMessage(int line, int limit, int count) {
    return gbk("第 " + number(line) + " 行出错，行数超限(此部分最多添加" + number(limit) +
               "行，但目前已达" + number(count) + "行)，请检查！\n");
}

std::string tooLongMessage(int line, int limit, int length) {
    return gbk("第 " + number(line) + " 行出错，行长超限(最长" + number(limit) +
               "个字符，但当前行却为" + number(length) + "个字符)，请检查！\n");
}
