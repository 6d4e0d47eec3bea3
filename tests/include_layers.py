#!/usr/bin/env python3
"""The architecture of src/, and a check that every #include keeps to it.

Each folder of src/ is a layer (the audit's folders are its rooms). A file
may include the files of its own folder and of the folders below it, as the
table says, and nothing else: an arrow upward, or from one of the audit's
commands to another, is an error. The libraries in CMakeLists.txt follow
the same table.

    include_layers.py SRC       checks the tree at SRC; exit 1 on a breach
    include_layers.py --self-test
                                shows on small made-up trees that a breach
                                is found and a sound tree passes
"""

import os
import re
import sys
import tempfile

# Who may include whom, directly; what those may include, a folder may too.
# A folder's own files are always allowed.
ARROWS = {
    "texts": [],
    "platform": [],
    # The staff's tool's own operating-system code, in platform/ too
    # (AUDIT_PLATFORM): no layer of the examinee's tool may include it.
    "platform (audit)": ["platform"],
    "check": ["platform", "texts"],
    "compare": ["platform", "texts"],
    "driver": ["check", "compare"],
    # The staff's tool, on the same pass and comparer.
    "audit/analysis": ["check", "compare", "platform (audit)"],
    "audit/output": ["audit/analysis"],
    "audit/run": ["audit/output"],
    "audit/template": ["audit/run"],
    "audit/submissions": ["audit/run"],
    "audit/similar": ["audit/run"],
    # main.cpp and its own helpers.
    "audit": ["audit/template", "audit/submissions", "audit/similar"],
}

# The files of platform/ that only the staff's tool builds (its library
# answer_audit_platform), by name without the _posix or _windows ending.
AUDIT_PLATFORM = {"error_text", "gbk_conversion", "interruption", "large_blocks", "path_text"}

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
SOURCE_SUFFIXES = (".h", ".cpp", ".in")


def reachable(arrows):
    """The folders each folder may include: itself and all below it."""
    closed = {}

    def below(folder, seen):
        if folder in closed:
            return closed[folder]
        if folder in seen:
            raise ValueError("the table goes round in a circle through " + folder)
        found = {folder}
        for lower in arrows[folder]:
            found |= below(lower, seen | {folder})
        closed[folder] = found
        return found

    for folder in arrows:
        below(folder, set())
    return closed


def folder_of(path):
    """The layer a path within src/ belongs to: its folder, but for the
    staff's tool's files in platform/."""
    folder = os.path.dirname(path).replace(os.sep, "/")
    stem = re.sub(r"_(posix|windows)$", "", os.path.splitext(os.path.basename(path))[0])
    if folder == "platform" and stem in AUDIT_PLATFORM:
        return "platform (audit)"
    return folder


def breaches(src, arrows):
    """Every include in the tree at src that the table does not allow, as
    messages; also files in a folder the table does not know, and includes
    of the project's files that name no file."""
    allowed = reachable(arrows)
    found = []
    for root, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(root, name)
            relative = os.path.relpath(path, src).replace(os.sep, "/")
            folder = folder_of(relative)
            if folder not in arrows:
                found.append(f"{relative}: its folder {folder or '.'} has no place in the table")
                continue
            with open(path, encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = match.group(1)
                    target_folder = folder_of(target)
                    if target_folder not in arrows:
                        if "/" in target and target.split("/")[0] in {f.split("/")[0] for f in arrows}:
                            found.append(f"{relative}:{number}: includes {target}, in no folder of the table")
                        continue  # a system or library header
                    if not os.path.isfile(os.path.join(src, target)):
                        found.append(f"{relative}:{number}: includes {target}, which does not exist")
                    elif target_folder not in allowed[folder]:
                        found.append(f"{relative}:{number}: {folder} may not include {target}")
    return found


def self_test():
    """Made-up trees: a sound one passes; each breach is found, by name."""
    cases = [
        ("sound", {"audit/run/a.h": "", "audit/run/a.cpp": '#include "audit/run/a.h"\n#include "check/p.h"\n',
                   "check/p.h": "#include <vector>\n"}, []),
        ("upward", {"audit/output/o.cpp": '#include "audit/run/r.h"\n', "audit/run/r.h": ""},
         ["audit/output/o.cpp:1: audit/output may not include audit/run/r.h"]),
        ("command to command", {"audit/similar/s.cpp": '#include "audit/submissions/x.h"\n',
                                "audit/submissions/x.h": ""},
         ["audit/similar/s.cpp:1: audit/similar may not include audit/submissions/x.h"]),
        ("examinee on staff", {"driver/d.cpp": '  #  include "audit/analysis/t.h"\n', "audit/analysis/t.h": ""},
         ["driver/d.cpp:1: driver may not include audit/analysis/t.h"]),
        ("examinee on the staff's platform code",
         {"compare/c.cpp": '#include "platform/interruption.h"\n', "platform/interruption.h": "",
          "platform/interruption_posix.cpp": '#include "platform/interruption.h"\n#include "platform/p.h"\n',
          "platform/p.h": ""},
         ["compare/c.cpp:1: compare may not include platform/interruption.h"]),
        ("missing file", {"check/c.cpp": '#include "platform/gone.h"\n'},
         ["check/c.cpp:1: includes platform/gone.h, which does not exist"]),
        ("unknown folder", {"audit/extra/e.cpp": "", "check/c.cpp": '#include "audit/extra/e.h"\n'},
         ["audit/extra/e.cpp: its folder audit/extra has no place in the table",
          "check/c.cpp:1: includes audit/extra/e.h, in no folder of the table"]),
    ]
    failures = 0
    for title, files, expected in cases:
        with tempfile.TemporaryDirectory() as src:
            for name, content in files.items():
                os.makedirs(os.path.join(src, os.path.dirname(name)), exist_ok=True)
                with open(os.path.join(src, name), "w", encoding="utf-8") as out:
                    out.write(content)
            got = sorted(breaches(src, ARROWS))
            if got != sorted(expected):
                failures += 1
                print(f"FAIL {title}: expected {expected}, got {got}")
    try:
        reachable({"a": ["b"], "b": ["a"]})
        failures += 1
        print("FAIL circle: a table that goes round was taken")
    except ValueError:
        pass
    print("self-test: " + ("failed" if failures else "passed"))
    return 1 if failures else 0


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        return self_test()
    if len(argv) != 2 or not os.path.isdir(argv[1]):
        print(__doc__, file=sys.stderr)
        return 2
    found = breaches(argv[1], ARROWS)
    for message in found:
        print(message)
    print(f"{len(found)} include(s) against the layers" if found else "every include keeps to the layers")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
