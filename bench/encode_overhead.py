#!/usr/bin/env python3
"""quorvel-cli --encode against the same two ffmpeg passes run by hand:
the overhead of quorvel-cli's own work (the probe, the reading of ffmpeg's
progress, the measuring of each file, the temporary files), and the
attempts it needs. Prints figures; passes or fails nothing.

  bench/encode_overhead.py [--cli build/native/cli/quorvel-cli] [--runs 3]

For each case, the passes that `--probe SOURCE --ffmpeg SOURCE OUTPUT`
prints are run through sh as a user would, then `--encode SOURCE OUTPUT`
with the same plan; each is timed by wall clock and by the CPU of the whole
process tree, the median of the runs. --encode's overhead is its time less
its attempts' share of the passes by hand (each attempt runs both passes
again), over that share.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import generated_sources  # noqa: E402

# (profile, picture, frame rate, sound, seconds, target KiB, margin %, size):
# encodes of seconds, as a user's take minutes, and one of a minute, where
# quorvel-cli's fixed cost (ffprobe's runs) is about as small as it would be.
CASES = [
    ("mp4", "noisy", "constant", True, 20, 2048, 1.0, "320x180"),
    ("mkv", "clean", "constant", True, 20, 1024, 1.0, "320x180"),
    ("webm", "noisy", "constant", True, 10, 1024, 1.0, "320x180"),
    ("avi", "noisy", "constant", True, 20, 2048, 1.0, "320x180"),
    ("mp4", "clean", "variable", False, 20, 1024, 0.0, "320x180"),
    ("mp4", "noisy", "constant", True, 60, 10240, 1.0, "640x360"),
]


def children_cpu():
    """The CPU seconds of every child reaped so far, and of all they reaped."""
    usage = os.times()
    return usage.children_user + usage.children_system


def run_timed(args, cwd):
    """The standard output and error, the wall seconds and the CPU seconds of the whole process tree."""
    before_cpu = children_cpu()
    started = time.monotonic()
    completed = subprocess.run(args, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
    wall = time.monotonic() - started
    if completed.returncode != 0:
        raise RuntimeError("failed (exit %d): %s\n%s" % (completed.returncode, args, completed.stderr[-2000:]))
    return completed.stdout, completed.stderr, wall, children_cpu() - before_cpu


def label(case):
    profile, picture, rate, sound, seconds, target, margin, size = case
    return "%s, %s, %s rate, %s, %d s, %s, %d KiB, margin %g %%" % (
        profile, picture, rate, "sound" if sound else "no sound", seconds, size, target, margin)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cli", default=os.path.join(ROOT, "build", "native", "cli", "quorvel-cli"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--case", type=int, action="append",
                        help="only this case, counted from 1 (again for more); default all %d" % len(CASES))
    options = parser.parse_args()
    cases = [CASES[number - 1] for number in options.case] if options.case else CASES
    cli = os.path.abspath(options.cli)
    if not os.access(cli, os.X_OK):
        sys.exit("encode_overhead.py: %s is not built (cmake --build --preset native --target quorvel-cli)" % cli)

    rows = []
    with tempfile.TemporaryDirectory(prefix="quorvel-encode-bench-") as folder:
        sources = {}
        for case in cases:
            profile, picture, rate, sound, seconds, target, margin, size = case
            if size not in sources:
                os.mkdir(os.path.join(folder, size))
                sources[size] = generated_sources.Sources(os.path.join(folder, size), size,
                                                          max(case[4] for case in cases))
            source = sources[size].source(picture, rate, sound, seconds)
            output = os.path.join(folder, "out." + profile)
            plan = [cli, "--json", "--probe", source, "--target", "%dKiB" % target, "--margin", repr(margin)]
            passes = json.loads(run_timed(plan + ["--ffmpeg", source, output], folder)[0])["fit"]["ffmpeg"]
            by_hand, encoded, attempts = [], [], 0
            for _ in range(options.runs):
                wall_cpu = [0.0, 0.0]
                for command in passes:
                    _, _, wall, cpu = run_timed(["sh", "-c", command], folder)
                    wall_cpu[0] += wall
                    wall_cpu[1] += cpu
                by_hand.append(wall_cpu)
                for name in os.listdir(folder):
                    if name.startswith("out."):
                        os.remove(os.path.join(folder, name))
                out, _, wall, cpu = run_timed(plan + ["--quiet", "--encode", source, output], folder)
                attempts = len(json.loads(out)["encode"]["attempts"])
                encoded.append([wall, cpu])
                os.remove(output)
            hand_wall = statistics.median(run[0] for run in by_hand)
            hand_cpu = statistics.median(run[1] for run in by_hand)
            encode_wall = statistics.median(run[0] for run in encoded)
            encode_cpu = statistics.median(run[1] for run in encoded)
            rows.append((label(case), hand_wall, hand_cpu, encode_wall, encode_cpu, attempts))

    print("| case | passes by hand | --encode | attempts | overhead (wall) | overhead (CPU) |")
    print("|---|---|---|---|---|---|")
    for name, hand_wall, hand_cpu, encode_wall, encode_cpu, attempts in rows:
        print("| %s | %.2f s, %.2f s CPU | %.2f s, %.2f s CPU | %d | %+.2f %% | %+.2f s, %+.2f %% |" % (
            name, hand_wall, hand_cpu, encode_wall, encode_cpu, attempts,
            100 * (encode_wall / (attempts * hand_wall) - 1), encode_cpu - attempts * hand_cpu,
            100 * (encode_cpu / (attempts * hand_cpu) - 1)))
    counts = [row[5] for row in rows]
    print("\nattempts over the cases: %s (median of %d runs each)" % (
        ", ".join("%d: %d" % (n, counts.count(n)) for n in sorted(set(counts))), options.runs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
