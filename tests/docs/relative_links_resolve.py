#!/usr/bin/env python3
"""Every relative link of the given Markdown files names a file or folder
that exists, and a link's "#fragment" one of its target page's headings, as
GitHub names them. Fenced blocks and code spans are not links and are left
alone; links with a scheme (https:, mailto:) are not followed.

  relative_links_resolve.py README.md docs/*.md
"""

import os
import re
import sys

# The forms a link takes in these pages, each with the group that holds its target.
LINK_FORMS = [
    ("Markdown link or image", re.compile(r"\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")),
    ("HTML src or href", re.compile(r"\b(?:src|href)=\"([^\"]*)\"")),
]
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")
CODE_SPAN = re.compile(r"(`+).+?\1")


def prose_lines(path):
    """(line number, text) of each line outside fenced blocks, code spans removed."""
    inside = False
    with open(path, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            if line.lstrip().startswith("```"):
                inside = not inside
                continue
            if not inside:
                yield number, CODE_SPAN.sub("", line)


def heading_anchor(heading):
    """The anchor GitHub gives a heading: lower case, punctuation dropped, spaces as hyphens."""
    words = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return words.replace(" ", "-")


def anchors(path):
    found = set()
    inside = False
    with open(path, encoding="utf-8") as text:
        for line in text:
            if line.lstrip().startswith("```"):
                inside = not inside
            elif not inside and re.match(r"#{1,6} ", line):
                found.add(heading_anchor(line.lstrip("#")))
    return found


def broken_links(path):
    """Yields a description of each link of path that does not resolve; counts every link."""
    for number, line in prose_lines(path):
        for form, pattern in LINK_FORMS:
            for match in pattern.finditer(line):
                target = match.group(1)
                broken_links.count += 1
                if SCHEME.match(target):
                    continue
                name, _, fragment = target.partition("#")
                resolved = os.path.normpath(os.path.join(os.path.dirname(path), name)) if name else path
                where = "%s:%d: %s %r" % (path, number, form, target)
                if not os.path.exists(resolved):
                    yield where + ": no such file"
                elif fragment and (not resolved.endswith(".md") or fragment not in anchors(resolved)):
                    yield where + ": no heading %r there" % fragment


broken_links.count = 0


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    broken = [problem for path in sys.argv[1:] for problem in broken_links(path)]
    for problem in broken:
        print(problem)
    print("%d links, %d broken" % (broken_links.count, len(broken)))
    return 0 if broken_links.count > 0 and not broken else 1


if __name__ == "__main__":
    sys.exit(main())
