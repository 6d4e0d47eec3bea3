"""Small exam cohorts for the tests of answer-audit similar: a template
with a region and two slots, honest examinees who wrote the textbook
answer or a popular variant in their own names and spacing, and answers
of their own to copy."""
import os
import subprocess

HOLDER = "_" * 30
TITLE = "/* 考试题目：求和 */"


def source(region, slot="    sum = sum * 2;", inline="printf(\"%d\\n\", sum);", before_return=""):
    """A submission (or, with the reference code, the teacher's source) in GBK."""
    return (TITLE + "\n#include <stdio.h>\nint main(void)\n{\n    int i, n, sum = 0;\n"
            "    scanf(\"%d\", &n);\n"
            "/* User Code Begin(Limit: lines<=12, lineLen<=70) */\n" + region +
            "/* User Code End */\n    /* userCode(<40字符) */\n" + slot + "\n    " + inline +
            "  /* userCode(<40字符) */\n" + before_return + "    return 0;\n}\n/* Program End */\n").encode("gbk")


# The line of the region's first line of code in every submission.
REGION_FIRST_LINE = 8

TEMPLATE_SOURCE = source("    for (i = 1; i <= n; i++)\n        sum += i;\n")

NAMES = ["i", "j", "k", "t", "m", "idx"]


def honest():
    """file name -> bytes: the textbook answer and popular variants."""
    cohort = {}
    for number, v in enumerate(NAMES, 1):
        cohort["textbook-%d.c" % number] = source(
            "    for (%s = 1; %s <= n; %s++)\n        sum += %s;\n" % (v, v, v, v))
        cohort["while-%d.c" % number] = source(
            "    %s = 1;\n    while (%s <= n) {\n        sum = sum + %s;\n        %s++;\n    }\n" % (v, v, v, v),
            slot="    sum *= 2;")
        cohort["formula-%d.c" % number] = source("    sum = n * (n + 1) / 2;\n")
    return cohort


ORIGINAL = ("    int k = 7;\n    int acc = 3;\n    while (k < n * 3) {\n        acc = acc * k % 1009;\n"
            "        k = k + 2;\n    }\n    if (acc > 500) acc -= n;\n    sum = acc - k;\n")
RENAMED = ("    int p = 7;\n    int total = 3;\n    while (p < n * 3) {\n        total = total * p % 1009;\n"
           "        p += 2;\n    }\n    if (500 < total) total -= n;\n    sum = total - p;\n")
ORIGINAL_SLOT = "    sum = sum * 2 + n % 7;"


def write(directory, files):
    os.makedirs(directory, exist_ok=True)
    for name, content in files.items():
        with open(os.path.join(directory, name), "wb") as out:
            out.write(content)


def make_template(tool, folder):
    """Writes source.c and its distributable form template.c into folder."""
    with open(os.path.join(folder, "source.c"), "wb") as out:
        out.write(TEMPLATE_SOURCE)
    subprocess.run([tool, "template", "source.c", "-o", "template.c"], cwd=folder, check=True,
                   capture_output=True)
