#!/usr/bin/env python3
"""quorvel-cli --encode with --from and --to: parts at the start, the middle
and the end of a clip whose every frame's number is its brightness. Each
file must hold the part's frames (its length within one frame of the
part's), start on the part's first frame, carry sound as long as its
picture, and be at most its target; the passes --ffmpeg prints must write
the same frames.

  part_end_to_end.py --cli build/native/cli/quorvel-cli
"""

import argparse
import json
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "scripts"))
import quorvel_media  # noqa: E402  (scripts/: running ffmpeg)
from quorvel_media import run  # noqa: E402

RATE = 25
SECONDS = 4
TARGET = 60 * 1000
# (from, to) as typed; None: the option left out.
PARTS = (("0", "1"), ("1.5", "2.7"), ("3", None))


def numbered_clip(path):
    """4 s at 25 fps, frame N flat at luma 16 + 2N, losslessly coded with a key frame every 48 frames (so that
    a cut must decode past key frames), and a sine's sound."""
    quorvel_media.ffmpeg("-f", "lavfi", "-i", "color=black:size=64x48:rate=%d:duration=%d,format=yuv420p,"
                         "geq=lum='16+2*N':cb=128:cr=128" % (RATE, SECONDS), "-f", "lavfi", "-i",
                         "sine=frequency=440:sample_rate=48000:duration=%d" % SECONDS, "-c:v", "libx264", "-qp",
                         "0", "-g", "48", "-c:a", "aac", "-shortest", path)


def first_frame_number(path):
    luma = run(["ffprobe", "-v", "error", "-f", "lavfi", "-i", "movie=%s,signalstats" % path, "-read_intervals",
                "%+#1", "-show_entries", "frame_tags=lavfi.signalstats.YAVG", "-of", "csv=p=0"]).split()[0]
    return (float(luma) - 16) / 2


def stream_facts(path, kind):
    """The stream's decoded frame count and its duration in seconds."""
    answer = json.loads(run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", kind, "-show_entries",
                             "stream=nb_read_frames,duration", "-of", "json", path]))["streams"]
    if not answer:
        return 0, 0.0
    return int(answer[0].get("nb_read_frames", 0)), float(answer[0].get("duration", 0))


def check_file(problems, name, path, start, end):
    first = int(math.ceil(start * RATE - 1e-6))
    frames = int(math.ceil(end * RATE - 1e-6)) - first
    size = os.path.getsize(path)
    if size > TARGET:
        problems.append("%s: %d bytes, over the target %d" % (name, size, TARGET))
    written, seconds = stream_facts(path, "v:0")
    if abs(written - frames) > 1 or abs(seconds - (end - start)) > 1.0 / RATE + 1e-3:
        problems.append("%s: %d frames, %.3f s; the part is %d frames, %.3f s"
                        % (name, written, seconds, frames, end - start))
    number = first_frame_number(path)
    if abs(number - first) > 0.5:
        problems.append("%s: starts on frame %.1f, the part on %d" % (name, number, first))
    _, sound = stream_facts(path, "a:0")
    # An AAC encoder's priming and last frame add a few tens of milliseconds.
    if abs(sound - (end - start)) > 0.1:
        problems.append("%s: %.3f s of sound for a part of %.3f s" % (name, sound, end - start))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cli", required=True)
    options = parser.parse_args()
    quorvel_media.require_ffmpeg()
    cli = os.path.abspath(options.cli)
    problems = []
    with tempfile.TemporaryDirectory(prefix="quorvel-part-e2e-") as work:
        source = os.path.join(work, "numbered.mp4")
        numbered_clip(source)
        for start_text, end_text in PARTS:
            start, end = float(start_text), float(end_text) if end_text else float(SECONDS)
            name = "the part from %s to %s" % (start_text, end_text or "the end")
            part = ["--from", start_text] + (["--to", end_text] if end_text else [])
            output = os.path.join(work, "part-%s.mp4" % start_text)
            completed = subprocess.run([cli, "--json", "--quiet", "--target", "%dB" % TARGET, *part, "--encode",
                                        source, output], stdin=subprocess.DEVNULL, capture_output=True, text=True)
            if completed.returncode != 0 or not os.path.exists(output):
                problems.append("%s: exit %d: %s" % (name, completed.returncode, completed.stderr))
                continue
            check_file(problems, name, output, start, end)
        # The printed passes cut the same frames.
        folder = os.path.join(work, "printed")
        os.mkdir(folder)
        printed = json.loads(run([cli, "--json", "--probe", source, "--target", "%dB" % TARGET, "--from", "1.5",
                                  "--to", "2.7", "--ffmpeg", source, "out.mp4"]))
        try:
            quorvel_media.run_shell_commands(printed["fit"]["ffmpeg"], folder)
            check_file(problems, "the printed passes' part", os.path.join(folder, "out.mp4"), 1.5, 2.7)
        except RuntimeError as failure:
            problems.append("the printed passes: %s" % failure)
    for problem in problems:
        print("FAILED: %s" % problem)
    print("%d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
