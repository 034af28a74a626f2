#!/usr/bin/env python3
"""Checks that the code the guide shows is the examples' compiled code: every
fenced block that follows a line "<!-- quoted: <file> -->" in docs/*.md must
appear, as it stands, in that file (relative to the project's root)."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
marker = re.compile(r"<!-- quoted: (\S+)(?: \[[^]]+\])? -->\n+```[a-z]*\n(.*?)\n```", re.S)
failures, quotes = [], 0
for page in sorted((root / "docs").glob("*.md")):
    for source, code in marker.findall(page.read_text()):
        quotes += 1
        path = root / source
        if not path.is_file():
            failures.append(f"{page.name}: quotes {source}, which does not exist")
        elif code not in path.read_text():
            failures.append(f"{page.name}: a block is not in {source} as shown:\n{code}\n")
for failure in failures:
    print(failure)
if quotes == 0:
    print("no quoted block found")
sys.exit(1 if failures or quotes == 0 else 0)
