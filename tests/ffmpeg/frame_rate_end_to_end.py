#!/usr/bin/env python3
"""A variable frame rate found from the packets' stamps: a variable-rate
clip remuxed into Matroska, whose headers then agree with each other, is
reported variable by quorvel-cli --probe --json; constant clips stay
constant, Matroska's millisecond stamps of 29.97 fps among them, and
those stamps carried on into MP4.

  frame_rate_end_to_end.py --cli build/native/cli/quorvel-cli
"""

import argparse
import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                                "scripts"))
import generated_sources  # noqa: E402  (scripts/: the clips' recipes)
from quorvel_media import run  # noqa: E402

SIZE = "128x72"
SECONDS = "2"

# (name, picture, ffmpeg's words for the rate, the containers remuxed into, frame rate reported)
CASES = [
    ("variable, in MP4", generated_sources.frames_dropped_at_random(SIZE), ["-fps_mode", "vfr"], [],
     "variable"),
    ("variable, remuxed into Matroska", generated_sources.frames_dropped_at_random(SIZE), ["-fps_mode", "vfr"],
     ["mkv"], "variable"),
    ("25 fps, in MP4", generated_sources.moving_picture(SIZE, 25), [], [], "constant"),
    ("29.97 fps, remuxed into Matroska", generated_sources.moving_picture(SIZE, "30000/1001"), [], ["mkv"],
     "constant"),
    ("29.97 fps, through Matroska into MP4", generated_sources.moving_picture(SIZE, "30000/1001"), [],
     ["mkv", "mp4"], "constant"),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True)
    args = parser.parse_args()
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for index, (name, picture, rate, remuxes, expected) in enumerate(CASES):
            source = os.path.join(folder, "%d.mp4" % index)
            run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", picture, "-t", SECONDS,
                 "-c:v", "libx264", "-preset", "ultrafast", *rate, source])
            for step, container in enumerate(remuxes):
                remuxed = os.path.join(folder, "%d-%d.%s" % (index, step, container))
                run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", source, "-c", "copy", remuxed])
                source = remuxed
            probed = json.loads(run([args.cli, "--json", "--probe", source]))
            found = probed.get("fit", {}).get("source", {}).get("frame_rate")
            print("%-38s %s" % (name, found))
            if found != expected:
                failures.append("%s: frame rate %r, expected %r" % (name, found, expected))
    for failure in failures:
        print("FAIL " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
