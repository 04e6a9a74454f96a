#!/usr/bin/env python3
"""The fit's promise, checked against the real encoders: for each case,
quorvel-cli prints two ffmpeg commands for a target; we run exactly those,
through sh -c, and the file written must be at most the target and at least
the target less the margin less 2 %.

  fit_end_to_end.py --profiles build/native/fit/container-profiles.json
      --cli build/native/cli/quorvel-cli [--results FILE.md] [--only PROFILE]
  fit_end_to_end.py --profiles FILE --check-cases

The profiles are the build's table; every profile in it has a case here, or
the test fails before it encodes anything (--check-cases checks only that).

The sources: moving pictures under heavy temporal noise and stereo pink noise,
so that the encoders spend their rates, with an exact frame count; each frame
size keeps the planned video rate at a fifth or less of the raw rate
(width * height * 12 bits * fps), which noise never compresses to. Beside the
promise it encodes the dialog's own plan (the video rate that --disk gives and
the dialog's audio rate, in the same commands) for one minute of each profile:
the plain plan's overshoot, which is why the fit exists. Those files are
reported, not checked. It prints each case's wall and CPU time.
"""

import argparse
import concurrent.futures
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                                "scripts"))
import generated_sources  # noqa: E402  (scripts/: the clips' recipes)
import quorvel_media  # noqa: E402  (scripts/: running ffmpeg, the profile table)
from quorvel_media import fraction, run  # noqa: E402

MIB = 1048576
SAMPLE_RATE = 48000
TOLERANCE_BELOW = 0.02   # the promise: at least target - margin - 2 %

# (profile, seconds, frames per second, audio kbit/s, target MB, frame size).
# Each profile sees each length and both rates; the audio runs from 64 to
# 192 kbit/s and the targets from 5 to 100 MB. The encoders' time grows with
# the pixels they code and, for VP9, with the bits they write, so the long
# clips have small frames and modest targets, and the 100 MB target is the
# fastest encoder's. Two-pass x264 falls short of a 10 s clip's rate, the
# more so the more bits each pixel gets (measured on these pictures: 2.8 %
# at a fifth of the raw rate, 1.3 % at a ninth), so its short clips have
# larger frames. AVI at 120 kbit/s: LAME writes 128 kbit/s there.
CASES = [
    ("mp4", 10, "25", 96, 5, "512x288"),
    ("mp4", 60, "30000/1001", 192, 20, "256x144"),
    ("mp4", 600, "25", 128, 30, "96x54"),
    ("mkv", 10, "30000/1001", 64, 5, "512x288"),
    ("mkv", 60, "25", 160, 10, "192x112"),
    ("mkv", 600, "30000/1001", 96, 30, "96x54"),
    ("webm", 10, "25", 128, 5, "352x192"),
    ("webm", 60, "30000/1001", 64, 5, "128x72"),
    ("webm", 600, "25", 192, 20, "64x36"),
    ("avi", 10, "30000/1001", 192, 5, "320x180"),
    ("avi", 60, "25", 128, 100, "640x360"),
    ("avi", 60, "30000/1001", 120, 8, "160x90"),
    ("avi", 600, "30000/1001", 64, 50, "128x72"),
]
# The dialog's plain plan, in the same commands, for one minute of each
# profile; AVI's at 120 kbit/s, where LAME's rounding adds to the overshoot.
PLAIN_PLAN_CASES = [case for case in CASES if case[1] == 60 and (case[0] != "avi" or case[3] == 120)]


def estimated_cost(case):
    """Rough CPU seconds of a case: VP9's time follows the bits it writes, the others' the pixels."""
    name, seconds, rate, kbit, target, size = case
    width, height = (int(side) for side in size.split("x"))
    pixels = frame_count(seconds, rate) * (width * height + 2000)   # and a cost of each frame
    video_mib = target - kbit * 1024 * seconds / 8 / MIB
    return video_mib * 10 if name == "webm" else pixels * (0.06e-6 if name == "avi" else 0.24e-6)


def frame_count(seconds, rate):
    return round(seconds * fraction(rate))


def decimal_rate(rate):
    """The frame rate as a decimal text with enough digits for the frame count."""
    return repr(fraction(rate))


class Sources:
    """Each source made once: one pink noise for all, one picture source per rate, length and size."""

    def __init__(self, folder):
        self.folder = folder
        self.made = {}
        self.sound = os.path.join(folder, "pink.wav")
        longest = max(case[1] for case in CASES) + 1
        run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
             generated_sources.pink_noise(SAMPLE_RATE), "-t", str(longest), "-c:a", "pcm_s16le", self.sound])

    def source(self, seconds, rate, size):
        key = (seconds, rate, size)
        if key not in self.made:
            path = os.path.join(self.folder, "source-%d-%s-%s.nut" % (seconds, rate.replace("/", "_"), size))
            frames = frame_count(seconds, rate)
            run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                 generated_sources.moving_picture(size, rate, noise=60), "-i", self.sound,
                 "-frames:v", str(frames), "-t", repr(frames / fraction(rate)),
                 "-map", "0:v", "-map", "1:a", "-c:v", "rawvideo", "-c:a", "pcm_s16le", path])
            self.made[key] = path
        return self.made[key]


def read_profiles(path):
    """The build's profile table's ffmpeg rows, {key: profile} in its order (the browser's rows have no commands)."""
    return quorvel_media.read_profiles(path, "ffmpeg")


def untested(profiles):
    """The profiles of the table that no case encodes, and the cases' profiles that the table lacks."""
    named = {case[0] for case in CASES}
    return [key for key in profiles if key not in named], sorted(named - profiles.keys())


def plan(cli, case, source, output, extra=()):
    name, seconds, rate, kbit, target, _ = case
    printed = run([cli, "--json", "--fps", decimal_rate(rate), "--frames", str(frame_count(seconds, rate)),
                   "--audio-kbit", str(kbit), *extra, "--target", str(target), "--container", name,
                   "--ffmpeg", source, output])
    return json.loads(printed)


# Runs the two commands as printed; returns the CPU seconds they took.
encode = quorvel_media.run_shell_commands


def label(case):
    name, seconds, rate, kbit, _, size = case
    length = "%d min" % (seconds // 60) if seconds >= 60 else "%d s" % seconds
    return "%s, %s, %s fps, %d kbit/s, %s" % (name, length, "29.97" if "/" in rate else rate, kbit, size)


def output_name(folder, kind, case, profiles):
    """The output's name, with the profile's usual extension, which the commands' pass 2 names as its muxer too."""
    name, seconds, rate, kbit, _, _ = case
    return os.path.join(folder, "%s-%s-%d-%s-%d.%s" % (kind, name, seconds, rate.replace("/", "_"), kbit,
                                                        profiles[name]["extensions"][0]))


def promise(cli, profiles, sources, folder, case):
    name, seconds, rate, kbit, target, size = case
    source = sources.source(seconds, rate, size)
    output = output_name(folder, "fit", case, profiles)
    answer = plan(cli, case, source, output)
    fit = answer["fit"]
    started = time.monotonic()
    cpu = encode(fit["ffmpeg"], folder)
    written = os.path.getsize(output)
    os.remove(output)
    target_bytes = target * MIB
    lowest = target_bytes * (1 - fit["margin"] / 100 - TOLERANCE_BELOW)
    return {"key": case, "case": label(case), "target": target_bytes, "written": written, "margin": fit["margin"],
            "video_bps": fit["video_bps"], "seconds": time.monotonic() - started, "cpu": cpu,
            "ok": lowest <= written <= target_bytes, "lowest": lowest}


def plain_plan(cli, profiles, sources, folder, case):
    """The dialog's plan: --disk gives the video kbit/s; the same commands with that rate."""
    name, seconds, rate, kbit, target, size = case
    source = sources.source(seconds, rate, size)
    output = output_name(folder, "plain", case, profiles)
    answer = plan(cli, case, source, output, extra=("--disk", str(target)))
    dialog_bps = int(answer["video"]) * 1024
    commands = [re.sub(r"-b:a \d+", "-b:a %d" % (kbit * 1024), re.sub(r"-b:v \d+", "-b:v %d" % dialog_bps, command))
                for command in answer["fit"]["ffmpeg"]]
    started = time.monotonic()
    cpu = encode(commands, folder)
    written = os.path.getsize(output)
    os.remove(output)
    return {"seconds": time.monotonic() - started, "cpu": cpu, "case": label(case), "target": target * MIB, "written": written, "dialog_kbit": int(answer["video"]),
            "fit_kbit": answer["fit"]["video_bps"] / 1024}


def table(promised, plain):
    lines = ["| case | target | file written | share of target |", "|---|---|---|---|"]
    for row in promised:
        lines.append("| %s | %s B | %s B | %.2f %%%s |" % (row["case"], format(row["target"], ","),
                                                           format(row["written"], ","),
                                                           100 * row["written"] / row["target"],
                                                           "" if row["ok"] else " **FAILED**"))
    shares = sorted(row["written"] / row["target"] for row in promised)
    lines.append("")
    lines.append("Median share %.2f %%, lowest %.2f %%, highest %.2f %%; margin %s %%." % (
        100 * shares[len(shares) // 2] if len(shares) % 2 else 50 * (shares[len(shares) // 2 - 1] +
                                                                      shares[len(shares) // 2]),
        100 * shares[0], 100 * shares[-1], promised[0]["margin"]))
    if plain:
        lines += ["", "The dialog's own plan in the same commands:", "",
                  "| case | target | dialog's video | fit's video | file written | over the target |",
                  "|---|---|---|---|---|---|"]
        for row in plain:
            lines.append("| %s | %s B | %d kbit/s | %.0f kbit/s | %s B | %+.2f %% |" % (
                row["case"], format(row["target"], ","), row["dialog_kbit"], row["fit_kbit"],
                format(row["written"], ","), 100 * (row["written"] - row["target"]) / row["target"]))
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--profiles", required=True, help="the build's profile table (JSON)")
    parser.add_argument("--check-cases", action="store_true",
                        help="only check that every profile of the table has a case, and nothing else")
    parser.add_argument("--cli")
    parser.add_argument("--results", help="write the results table (Markdown) here")
    parser.add_argument("--only", help="only this profile's cases")
    parser.add_argument("--no-plain-plan", action="store_true", help="skip the dialog's plain plan")
    parser.add_argument("--jobs", type=int, default=2)
    options = parser.parse_args()
    profiles = read_profiles(options.profiles)
    without_case, not_profiles = untested(profiles)
    if without_case or not_profiles:
        sys.exit("the cases must cover the profile table: no case for %s; cases of no profile: %s"
                 % (", ".join(without_case) or "none", ", ".join(not_profiles) or "none"))
    if options.check_cases:
        print("every profile has a case: %s" % ", ".join(profiles))
        return 0
    if not options.cli:
        parser.error("--cli is required to encode")
    if options.only and options.only not in profiles:
        parser.error("--only %s: the table has %s" % (options.only, ", ".join(profiles)))
    for tool in ("ffmpeg", "ffprobe"):
        if not shutil.which(tool):
            sys.exit("%s is missing: apt-get install ffmpeg" % tool)
    cases = [case for case in CASES if not options.only or case[0] == options.only]
    plain_cases = [] if options.no_plain_plan else [c for c in PLAIN_PLAN_CASES if c in cases]

    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="quorvel-fit-") as folder:
        sources = Sources(folder)
        made = time.monotonic()
        # Longest first, so that the workers finish together.
        work = sorted([(promise, case) for case in cases] + [(plain_plan, case) for case in plain_cases],
                      key=lambda job: -estimated_cost(job[1]))
        with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
            # Every source before the encodes, so that no two jobs make one.
            keys = sorted({(case[1], case[2], case[5]) for case in cases})
            list(pool.map(lambda key: sources.source(*key), keys))
            made = time.monotonic() - made
            results = list(pool.map(lambda job: (job[0], job[0](os.path.abspath(options.cli), profiles, sources,
                                                                  folder, job[1])), work))
    promised = [r for kind, r in results if kind is promise]
    promised.sort(key=lambda r: cases.index(r["key"]))
    plain = [r for kind, r in results if kind is plain_plan]
    text = table(promised, plain)
    sys.stdout.write(text)
    if options.results:
        with open(options.results, "w") as out:
            out.write(text)
    failed = [row for row in promised if not row["ok"]]
    for row in failed:
        print("FAILED: %s: %d B written, allowed %.0f to %d B" % (row["case"], row["written"], row["lowest"],
                                                                  row["target"]))
    for row in promised + plain:
        print("time: %-45s %6.1f s wall, %6.1f s CPU" % (row["case"] + ("" if "key" in row else " (plain plan)"),
                                                         row["seconds"], row["cpu"]))
    print("%d cases, %d failed; %.0f s in all, %.0f s of it making the sources; encodes %.0f s CPU"
          % (len(promised), len(failed), time.monotonic() - started, made,
             sum(row["cpu"] for row in promised + plain)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
