#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Gives every file that git tracks the licence and copyright lines of the REUSE rules, in the
# comment syntax of its kind, at its top (after a "#!" line, an XML declaration or a doctype),
# adding only the lines a file lacks: running it twice changes nothing. Files that can carry no
# comment (data, test inputs, the demo pages, Markdown) take theirs from .reuse/dep5 and are
# left alone, as are the licence texts.
#
# Usage: add-spdx-headers.sh [--check]
#   --check  change nothing; list the files that lack a line and exit 1 if there are any.
# Afterwards `reuse lint` (Debian package reuse) checks the whole tree.
set -euo pipefail

cd "$(git rev-parse --show-toplevel)"
mode=${1:-write}
case $mode in write | --check) ;; *)
    echo "usage: $0 [--check]" >&2
    exit 2
    ;;
esac

program=$(cat <<'PYTHON'
import fnmatch
import os
import re
import sys

check_only = sys.argv[1] == "--check"
YEAR_AND_HOLDER = "2026 Quillon Software"
LICENCE = "GPL-3.0-or-later"
# Written in two halves, so that REUSE tools do not take this script's text for tags.
COPYRIGHT_TAG = "SPDX-File" + "CopyrightText:"
LICENCE_TAG = "SPDX-License" + "-Identifier:"

HASH = ("# ", "")
SLASHES = ("// ", "")
MARKUP = ("<!-- ", " -->")
ROFF = ('.\\" ', "")

BY_NAME = {
    "CMakeLists.txt": HASH, "Makefile": HASH, ".gitignore": HASH, ".clang-format": HASH,
    "rules": HASH, "control": HASH,
}
BY_ENDING = [
    (".h.in", SLASHES), (".cpp", SLASHES), (".h", SLASHES),
    (".cmake", HASH), (".sh", HASH), (".py", HASH), (".supp", HASH), (".desktop", HASH),
    (".lintian-overrides", HASH), (".yml", HASH), (".yaml", HASH),
    (".xml.in", MARKUP), (".xml", MARKUP), (".svg", MARKUP), (".htm", MARKUP), (".html", MARKUP),
    (".1.in", ROFF), (".1", ROFF),
]


def dep5_patterns():
    """The Files: patterns of .reuse/dep5: those files carry no header."""
    patterns = []
    try:
        with open(".reuse/dep5", encoding="utf-8") as dep5:
            in_files = False
            for line in dep5:
                if line.startswith("Files:"):
                    in_files = True
                    patterns += line[len("Files:"):].split()
                elif in_files and line[:1] in (" ", "\t") and line.strip():
                    patterns += line.split()
                else:
                    in_files = False
    except FileNotFoundError:
        pass
    return [p for p in patterns if p != "*"]


def ignored(path):
    name = os.path.basename(path)
    return (path.startswith("LICENSES/") or path.startswith(".reuse/")
            or re.match(r"^(LICENSE|COPYING)(\..*)?$", name) is not None
            or name.endswith(".license"))


def comment_style(path, first_line):
    name = os.path.basename(path)
    if first_line.startswith("#!"):
        return HASH
    if name in BY_NAME:
        return BY_NAME[name]
    for ending, style in BY_ENDING:
        if name.endswith(ending):
            return style
    return None


def header_position(lines, style):
    """The index of the line the header goes before."""
    if lines and lines[0].startswith("#!"):
        return 1
    if style == MARKUP and lines and re.match(r"\s*<(\?xml|!doctype)", lines[0], re.I):
        return 1
    return 0


def missing_lines(text):
    wanted = []
    if COPYRIGHT_TAG not in text:
        wanted.append(COPYRIGHT_TAG + " " + YEAR_AND_HOLDER)
    if LICENCE_TAG not in text:
        wanted.append(LICENCE_TAG + " " + LICENCE)
    return wanted


def main():
    paths = [p for p in sys.stdin.read().split("\0") if p]
    skipped = dep5_patterns()
    lacking, unknown, changed = [], [], []
    for path in paths:
        if ignored(path) or not os.path.isfile(path) or os.path.islink(path):
            continue
        if any(fnmatch.fnmatchcase(path, pattern) for pattern in skipped):
            continue
        with open(path, "rb") as f:
            data = f.read()
        try:
            text = data.decode("utf-8")
        except UnicodeDecodeError:
            unknown.append(path + " (not UTF-8 text: cover it in .reuse/dep5)")
            continue
        wanted = missing_lines(text)
        if not wanted:
            continue
        lines = text.splitlines(keepends=True)
        style = comment_style(path, lines[0] if lines else "")
        if style is None:
            unknown.append(path + " (no known comment syntax: cover it in .reuse/dep5)")
            continue
        lacking.append(path)
        if check_only:
            continue
        at = header_position(lines, style)
        if at > 0 and not lines[at - 1].endswith("\n"):
            lines[at - 1] += "\n"
        header = [style[0] + line + style[1] + "\n" for line in wanted]
        lines[at:at] = header
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write("".join(lines))
        changed.append(path)
    for path in unknown:
        print("add-spdx-headers: " + path, file=sys.stderr)
    if check_only:
        for path in lacking:
            print("add-spdx-headers: no licence or copyright line: " + path, file=sys.stderr)
        return 1 if lacking or unknown else 0
    print("add-spdx-headers: %d files given lines" % len(changed))
    return 1 if unknown else 0


sys.exit(main())
PYTHON
)
git ls-files -z | python3 -c "$program" "$mode"
