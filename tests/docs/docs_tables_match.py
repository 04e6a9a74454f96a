#!/usr/bin/env python3
"""The three tables of docs/fit.md against their sources:

- "The profiles and their overheads" has exactly one row per ffmpeg profile
  of the build's table, in its order, with its encoders and its overhead
  terms as the table has them (rounded as the page shows them), and "The
  browser's profiles" one per browser row alike;
- "End to end" lists exactly the cases of tests/ffmpeg/fit_end_to_end.py, in
  its order, with their targets. The bytes written are a run's results,
  which vary from run to run: they stay a copy and are not compared.

  docs_tables_match.py --profiles build/native/fit/container-profiles.json --page docs/fit.md

On a mismatch it prints the rows that the page should hold.
"""

import argparse
import importlib.util
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def end_to_end_script():
    path = os.path.join(ROOT, "tests", "ffmpeg", "fit_end_to_end.py")
    spec = importlib.util.spec_from_file_location("fit_end_to_end", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def table_rows(page, heading):
    """The body rows of the first table under heading, each a list of its cells."""
    lines = page.splitlines()
    if heading not in lines:
        sys.exit("the page has no heading %r" % heading)
    rows = []
    for line in lines[lines.index(heading) + 1:]:
        if line.startswith("#"):
            break
        if line.startswith("|"):
            rows.append([cell.strip() for cell in line.strip("|").split("|")])
        elif rows:
            break
    return rows[2:]  # after the header and its rule


def profile_row(profile):
    overhead = profile["overhead"]
    return [profile["key"], profile["label"], "%.0f B" % overhead["fixedBytes"],
            "%.2f B" % overhead["bytesPerVideoFrame"], "%.2f B" % overhead["bytesPerAudioPacket"],
            "%.2f B" % overhead["bytesPerSecond"], "%+.2f %%" % overhead["audioExcessPercent"]]


def compare(what, expected, found):
    if expected == found:
        print("%s: %d rows match" % (what, len(found)))
        return True
    print("%s: the page's rows differ from their source; it should hold:" % what)
    for row in expected:
        print("| " + " | ".join(row) + " |")
    print("it holds:")
    for row in found:
        print("| " + " | ".join(row) + " |")
    return False


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--profiles", required=True)
    parser.add_argument("--page", required=True)
    options = parser.parse_args()
    with open(options.profiles) as text:
        profiles = json.load(text)["profiles"]
    with open(options.page) as text:
        page = text.read()

    held = compare("profiles", [profile_row(profile) for profile in profiles if profile["maker"] == "ffmpeg"],
                   table_rows(page, "## The profiles and their overheads"))
    held = compare("browser's profiles",
                   [profile_row(profile) for profile in profiles if profile["maker"] == "browser"],
                   table_rows(page, "## The browser's profiles")) and held
    script = end_to_end_script()
    expected = [[script.label(case), "%s B" % format(case[4] * script.MIB, ",")] for case in script.CASES]
    found = [row[:2] for row in table_rows(page, "## End to end")]
    held = compare("end-to-end cases", expected, found) and held
    return 0 if held else 1


if __name__ == "__main__":
    sys.exit(main())
