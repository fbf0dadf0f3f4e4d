#!/usr/bin/env python3
"""Reads one tool's duplicate groups and writes them in one canonical form, so that
the groups of two tools compare with cmp: one group per line (its paths sorted, as a
JSON list), the lines sorted. Empty files are left out (the tools differ on them), and
so are groups that keep fewer than two files.

Usage: groups.py FORMAT OUTPUT_FILE
  FORMAT  ours (twinsifter-cli --json, content groups), ours-image and ours-music (its
          groups of the image or the music method), blocks (blocks of absolute
          paths separated by blank lines or "#" header lines: jdupes, fdupes,
          rmlint -o fdupes, duff -f '#'),
          rdfind (rdfind's results.txt)
"""

import json
import os
import sys


def ours(path, method=1):
    with open(path) as f:
        data = json.load(f)
    for group in data.get("groups", []):
        if group.get("method", 1) == method:
            yield [file["path"] for file in group["files"]]


def blocks(path):
    group = []
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                group.append(line)
            elif group:
                yield group
                group = []
    if group:
        yield group


def rdfind(path):
    groups = {}
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            # duptype id depth size device inode priority name (the name may hold blanks)
            fields = line.rstrip("\n").split(" ", 7)
            if len(fields) == 8:
                groups.setdefault(abs(int(fields[1])), []).append(fields[7])
    return groups.values()


def main():
    readers = {"ours": ours, "ours-image": lambda path: ours(path, 2), "ours-music": lambda path: ours(path, 3),
               "blocks": blocks, "rdfind": rdfind}
    if len(sys.argv) != 3 or sys.argv[1] not in readers:
        sys.exit(__doc__)
    reader = readers[sys.argv[1]]
    canonical = []
    for group in reader(sys.argv[2]):
        kept = sorted(os.path.abspath(p) for p in group if os.path.isfile(p) and os.path.getsize(p) > 0)
        if len(kept) >= 2:
            canonical.append(json.dumps(kept, ensure_ascii=False))
    for line in sorted(canonical):
        print(line)


if __name__ == "__main__":
    main()
