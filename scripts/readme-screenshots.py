"""Makes the README's pictures of the HTML report from a real run: a small
exam of eight submissions audited by answer-audit, the index (filtered to
what needs a look) and one submission's page taken by headless Chromium
into docs/.

Usage: python3 scripts/readme-screenshots.py ANSWER_AUDIT
"""
import os
import shutil
import subprocess
import sys
import tempfile

HOLDER = "_" * 30
SOURCE = ("/* 考试题目：计算 1 到 10 的和 */\n#include <stdio.h>\nint main(void)\n{\n    int i, sum = 0;\n"
          "/* User Code Begin(Limit: lines<=3, lineLen<=40) */\n    for (i = 1; i <= 10; i++)\n        sum += i;\n"
          "/* User Code End */\n    /* userCode(<32字符) */\n    sum = sum * 1;\n"
          "    printf(\"%d\\n\", sum);  /* userCode(<32字符) */\n    return 0;\n}\n/* Program End */\n")
TEMPLATE = ("/* 考试题目：计算 1 到 10 的和 */\n#include <stdio.h>\nint main(void)\n{\n    int i, sum = 0;\n"
            "/* User Code Begin(Limit: lines<=3, lineLen<=40) */\n\n\n\n/* User Code End */\n"
            "    /* userCode(<32字符) */\n    " + HOLDER + "\n    " + HOLDER + "  /* userCode(<32字符) */\n"
            "    return 0;\n}\n/* Program End */\n")


def answer(*changes, encoding="gbk"):
    text = SOURCE
    for old, new in changes:
        assert old in text, old
        text = text.replace(old, new, 1)
    return text.encode(encoding)


SUBMISSIONS = {
    "room-01/li-si.c": answer(("        sum += i;", "        sum += i;  /* add each number to the sum */")),
    "room-01/zhang-san.c": answer(),
    "room-01/zhou-jiu.c": answer(("int main(void)\n", "int main(void)\r\n")),
    "room-02/chen-qi.c": answer(encoding="utf-8"),
    "room-02/sun-ba.c": answer() + b"\x1aint helper(void)\n{\n    return 55;\n}\n",
    "room-02/wang-wu.c": answer(("    return 0;", "    return sum;")),
    "room-02/王芳.c": answer(("考试题目：", "考试题目: "), ("    return 0;", "    return 0 ;")),
    "room-02/zhao-liu.c": answer(("lines<=3, lineLen<=40", "lines<=9, lineLen<=40"),
                                 ("#include <stdio.h>", "#include <stdlib.h>")),
}


def main():
    tool = os.path.abspath(sys.argv[1])
    docs = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs")
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    with tempfile.TemporaryDirectory() as directory:
        os.chdir(directory)
        os.makedirs("exam")
        with open("exam/template.c", "wb") as out:
            out.write(TEMPLATE.encode("gbk"))
        for name, content in SUBMISSIONS.items():
            path = os.path.join(b"submissions", name.encode("gbk"))  # as a zip from Chinese Windows names it
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as out:
                out.write(content)
        subprocess.run([tool, "submissions", "exam/template.c", "submissions", "--html", "report"],
                       check=False, stdout=subprocess.DEVNULL)
        pages = sorted(name for name in os.listdir("report/pages") if not name.endswith("-file.html"))

        def shoot(page, target, size, fragment=""):
            subprocess.run([chromium, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                            "--user-data-dir=" + os.path.join(directory, "profile"), "--window-size=" + size,
                            "--screenshot=" + os.path.join(docs, target), "file://" + os.path.abspath(page) + fragment],
                           check=True, capture_output=True)
        shoot("report/index.html", "html-report.png", "1100,860", "#status=look")  # needs a look
        page = next(os.path.join("report/pages", name) for name in pages
                    if "王芳".encode() in open(os.path.join("report/pages", name), "rb").read().split(b"<h1>")[1][:200])
        shoot(page, "html-report-page.png", "1100,700")


main()
