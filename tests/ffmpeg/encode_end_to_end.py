#!/usr/bin/env python3
"""quorvel-cli --encode against the real encoders: for each case it makes
the file itself, and the file must be at most the target (and, where the
encoder can spend the rate, at least the target less the margin less 3 %),
decodable without an error, alone in its folder, with progress on stderr.

  encode_end_to_end.py --profiles build/native/fit/container-profiles.json
      --cli build/native/cli/quorvel-cli [--results FILE.md] [--only PROFILE]

The sources are generated: moving pictures under heavy temporal noise (which
the encoders spend any rate on) or the same test picture clean (flat colours
and moving shapes, as a screen recording), at a constant 25 fps or at a
variable rate (frames dropped at random from 60 fps), with stereo pink noise
or without sound, 160x90. Beside the fits: a retry forced (clean pictures at
a variable rate with margin 0 come out over on the first attempt here), an
existing OUTPUT kept, an interrupt that leaves nothing, and sources that
ffmpeg cannot read (truncated, not a video): exit 1, nothing written.
"""

import argparse
import concurrent.futures
import importlib.util
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def load_fit_end_to_end():
    """The fit's end-to-end test, for its helpers (run, read_profiles, MIB)."""
    spec = importlib.util.spec_from_file_location("fit_end_to_end", os.path.join(HERE, "fit_end_to_end.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


FIT = load_fit_end_to_end()
run = FIT.run
KIB = 1024
TOLERANCE_BELOW = 0.03   # at least target - margin - 3 %, where the encoder can spend the rate
SIZE = "160x90"

# (profile, picture, frame rate, sound, seconds, target KiB, margin %). Every
# profile sees both pictures at both rates with sound; the noisy ones must land
# within the margin + 3 %; the clean ones the encoder may leave short.
# mpeg4's two passes steer poorly over 100 frames (4 s at 160x90, measured
# here: 85 % to 95 % of the target, and a raise 3 % to 9 % over), but hold
# their rate over 10 s, so AVI's clips are longer.
CLIP_OF_PROFILE = {"mp4": (4, 300), "mkv": (4, 300), "webm": (4, 300), "avi": (10, 600)}
FIT_CASES = [(profile, picture, rate, True, *CLIP_OF_PROFILE[profile], 1.0)
             for profile in ("mp4", "mkv", "webm", "avi")
             for picture in ("noisy", "clean")
             for rate in ("constant", "variable")]
# Without sound: the commands map none and the fit budgets none.
SILENT_CASES = [(profile, "noisy", "constant", False, CLIP_OF_PROFILE[profile][0],
                  CLIP_OF_PROFILE[profile][1] * 5 // 6, 1.0) for profile in ("mp4", "mkv", "webm", "avi")]
# Clean pictures at a variable rate with margin 0: x264 and the container go
# over on the first attempt (measured here: 101.65 % of the target, then
# 99.91 %); at least one of them must need a retry, and each lands under.
RETRY_CASES = [("mp4", "clean", "variable", False, 10, 300, 0.0),
               ("mkv", "clean", "variable", False, 10, 300, 0.0)]


class Sources:
    """Each source made once, in its own folder."""

    def __init__(self, folder):
        self.folder = folder
        self.made = {}
        self.sound = os.path.join(folder, "pink.wav")
        run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
             "anoisesrc=color=pink:sample_rate=48000:seed=1:amplitude=0.5[l];"
             "anoisesrc=color=pink:sample_rate=48000:seed=2:amplitude=0.5[r];[l][r]amerge=inputs=2",
             "-t", "11", "-c:a", "pcm_s16le", self.sound])

    def source(self, picture, rate, sound, seconds):
        key = (picture, rate, sound, seconds)
        if key in self.made:
            return self.made[key]
        noise = ",noise=alls=60:allf=t+u" if picture == "noisy" else ""
        inputs = ["-f", "lavfi", "-i"]
        if rate == "constant":
            # Raw frames in NUT: exact, and the count in the file.
            inputs.append("testsrc2=size=%s:rate=25%s,format=yuv420p" % (SIZE, noise))
            name = "%s-%s-%s-%d.nut" % (picture, rate, "sound" if sound else "silent", seconds)
            codecs = ["-c:v", "rawvideo", "-c:a", "pcm_s16le"]
        else:
            # Lossless x264 in MP4, which keeps each frame's own time and the average rate.
            inputs.append("testsrc2=size=%s:rate=60%s,select='gt(random(0),0.5)',format=yuv420p" % (SIZE, noise))
            name = "%s-%s-%s-%d.mp4" % (picture, rate, "sound" if sound else "silent", seconds)
            codecs = ["-fps_mode", "passthrough", "-c:v", "libx264", "-qp", "0", "-preset", "ultrafast",
                      "-c:a", "aac", "-b:a", "192k"]
        path = os.path.join(self.folder, name)
        args = ["ffmpeg", "-nostdin", "-v", "error", "-y", *inputs]
        if sound:
            args += ["-i", self.sound, "-map", "0:v", "-map", "1:a"]
        args += ["-t", str(seconds), *codecs, path]
        run(args)
        self.made[key] = path
        return path


def label(case):
    profile, picture, rate, sound, seconds, target, margin = case
    return "%s, %s, %s rate, %s, %d s, margin %g %%" % (profile, picture, rate, "sound" if sound else "no sound",
                                                         seconds, margin)


def encode(cli, source, output, target, margin, extra=(), env=None):
    started = time.monotonic()
    completed = subprocess.run([cli, "--json", "--probe", source, "--target", "%dKiB" % target,
                                "--margin", repr(margin), *extra, "--encode", source, output],
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                               env=env)
    return completed, time.monotonic() - started


def decodes_cleanly(path):
    """ffmpeg's own check: a full decode that prints nothing at level error."""
    completed = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "null", "-"],
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    return completed.returncode == 0 and completed.stdout == "" and completed.stderr == "", completed.stderr


def fit_case(cli, profiles, sources, work, environment, case):
    profile, picture, rate, sound, seconds, target, margin = case
    source = sources.source(picture, rate, sound, seconds)
    folder = tempfile.mkdtemp(prefix="case-", dir=work)
    output = os.path.join(folder, "out." + profiles[profile]["extensions"][0])
    completed, wall = encode(cli, source, output, target, margin, env=environment)
    problems = []
    row = {"case": label(case), "key": case, "target": target * KIB, "seconds": wall, "problems": problems,
           "bytes": None, "attempts": []}
    if completed.returncode != 0:
        problems.append("exit %d: %s" % (completed.returncode, completed.stderr[-1500:]))
        return row
    answer = json.loads(completed.stdout)
    result = answer["encode"]
    row["bytes"] = result["bytes"]
    row["attempts"] = result["attempts"]
    written = os.path.getsize(output)
    if written != result["bytes"]:
        problems.append("the file holds %d bytes, the JSON says %d" % (written, result["bytes"]))
    if written > target * KIB:
        problems.append("over the target: %d > %d bytes" % (written, target * KIB))
    lowest = target * KIB * (1 - margin / 100 - TOLERANCE_BELOW)
    if picture == "noisy" and written < lowest:
        problems.append("far under: %d < %.0f bytes" % (written, lowest))
    clean, said = decodes_cleanly(output)
    if not clean:
        problems.append("does not decode cleanly: %s" % said[-500:])
    left = sorted(os.listdir(folder))
    if left != [os.path.basename(output)]:
        problems.append("the folder holds %s" % left)
    if "attempt 1, pass 2 of 2: 100 %" not in completed.stderr:
        problems.append("no progress on stderr: %s" % completed.stderr[-500:])
    if not completed.stderr.rstrip("\n").split("\n")[-1].startswith(output + ": %d bytes" % written):
        problems.append("no summary line: %s" % completed.stderr[-300:])
    shutil.rmtree(folder)
    return row


def expect(problems, condition, text):
    if not condition:
        problems.append(text)


def other_cases(cli, profiles, sources, work, environment):
    """The existing OUTPUT, the interrupt and the unreadable sources; a list of problems."""
    problems = []
    source = sources.source("noisy", "constant", True, 4)
    folder = tempfile.mkdtemp(prefix="other-", dir=work)

    # An existing OUTPUT is kept, byte for byte.
    output = os.path.join(folder, "taken.mp4")
    with open(output, "w") as taken:
        taken.write("theirs")
    completed, _ = encode(cli, source, output, 300, 1.0, env=environment)
    expect(problems, completed.returncode == 1, "existing OUTPUT: exit %d" % completed.returncode)
    expect(problems, open(output).read() == "theirs", "existing OUTPUT: changed")
    expect(problems, completed.stderr == "quorvel-cli: %s exists; give --overwrite to replace it\n" % output,
           "existing OUTPUT: said %r" % completed.stderr)
    os.remove(output)

    # An interrupt once the progress shows: exit 128 + SIGINT, nothing left.
    long_source = sources.source("noisy", "constant", True, 10)
    output = os.path.join(folder, "interrupted.webm")
    child = subprocess.Popen([cli, "--probe", long_source, "--target", "1MiB", "--encode", long_source, output],
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                             env=environment)
    first = child.stderr.readline()
    child.send_signal(signal.SIGINT)
    rest = child.stderr.read()
    status = child.wait()
    expect(problems, first.startswith("attempt 1, pass "), "interrupt: no progress first: %r" % first)
    expect(problems, status == 128 + signal.SIGINT, "interrupt: exit %d, %r" % (status, rest))
    expect(problems, os.listdir(folder) == [], "interrupt: left %s" % os.listdir(folder))

    # Sources that ffmpeg cannot read: one line naming the file, exit 1, nothing written.
    whole_mp4 = os.path.join(folder, "whole.mp4")
    run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", source, "-c:v", "libx264", "-c:a", "aac", whole_mp4])
    whole_mkv = os.path.join(folder, "whole.mkv")
    run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", source, "-c:v", "libx264", "-c:a", "aac", whole_mkv])
    unreadable = []
    for whole in (whole_mp4, whole_mkv):
        truncated = whole.replace("whole", "truncated")
        with open(whole, "rb") as original, open(truncated, "wb") as cut:
            data = original.read()
            cut.write(data[:len(data) // 2])
        os.remove(whole)
        unreadable.append(truncated)
    text = os.path.join(folder, "text.mp4")
    with open(text, "w") as out:
        out.write("not a video\n")
    unreadable.append(text)
    for bad in unreadable:
        output = os.path.join(folder, "from-" + os.path.basename(bad))
        # Quiet: the progress of what ffmpeg read before the damage is no message.
        completed, _ = encode(cli, bad, output, 300, 1.0, extra=("--quiet",), env=environment)
        name = os.path.basename(bad)
        expect(problems, completed.returncode == 1, "%s: exit %d" % (name, completed.returncode))
        expect(problems, completed.stderr.startswith("quorvel-cli: %s: " % bad) and completed.stderr.count("\n") == 1,
               "%s: said %r" % (name, completed.stderr))
        expect(problems, not os.path.exists(output), "%s: wrote %s" % (name, output))
    left = sorted(set(os.listdir(folder)) - {os.path.basename(path) for path in unreadable})
    expect(problems, left == [], "unreadable sources: left %s" % left)
    shutil.rmtree(folder)
    return problems


def table(rows):
    lines = ["| case | target | file | share | attempts |", "|---|---|---|---|---|"]
    for row in rows:
        if row["bytes"] is None:
            lines.append("| %s | %s B | failed | | |" % (row["case"], format(row["target"], ",")))
            continue
        lines.append("| %s | %s B | %s B | %.2f %%%s | %d |" % (
            row["case"], format(row["target"], ","), format(row["bytes"], ","), 100 * row["bytes"] / row["target"],
            "" if not row["problems"] else " **FAILED**", len(row["attempts"])))
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--profiles", required=True, help="the build's profile table (JSON)")
    parser.add_argument("--cli", required=True)
    parser.add_argument("--results", help="write the results table (Markdown) here")
    parser.add_argument("--only", help="only this profile's cases")
    parser.add_argument("--jobs", type=int, default=2)
    options = parser.parse_args()
    profiles = FIT.read_profiles(options.profiles)
    named = {case[0] for case in FIT_CASES}
    if set(profiles) != named:
        sys.exit("the fit cases must cover the profile table: %s against %s" % (sorted(named), sorted(profiles)))
    for tool in ("ffmpeg", "ffprobe"):
        if not shutil.which(tool):
            sys.exit("%s is missing: apt-get install ffmpeg" % tool)
    cli = os.path.abspath(options.cli)
    cases = [case for case in FIT_CASES + SILENT_CASES + RETRY_CASES if not options.only or case[0] == options.only]

    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="quorvel-encode-e2e-") as work:
        # TMPDIR of our own, so that the private folders are seen to go.
        private = os.path.join(work, "tmp")
        os.mkdir(private)
        environment = dict(os.environ, TMPDIR=private)
        sources_folder = os.path.join(work, "sources")
        os.mkdir(sources_folder)
        sources = Sources(sources_folder)
        with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
            keys = sorted({(case[1], case[2], case[3], case[4]) for case in cases} | {("noisy", "constant", True, 10)})
            list(pool.map(lambda key: sources.source(*key), keys))
            made = time.monotonic() - started
            rows = list(pool.map(lambda case: fit_case(cli, profiles, sources, work, environment, case), cases))
        other = [] if options.only else other_cases(cli, profiles, sources, work, environment)
        left = os.listdir(private)
        if left:
            other.append("private folders left in TMPDIR: %s" % left)

    retries = [row for row in rows if row["key"] in RETRY_CASES and row["bytes"] is not None]
    if retries and not any(len(row["attempts"]) > 1 and row["attempts"][0]["bytes"] > row["target"] for row in retries):
        other.append("no retry case came out over on its first attempt: %s" % [row["attempts"] for row in retries])
    text = table(rows)
    sys.stdout.write(text)
    if options.results:
        with open(options.results, "w") as out:
            out.write(text)
    failed = [row for row in rows if row["problems"]]
    for row in failed:
        print("FAILED: %s: %s" % (row["case"], "; ".join(row["problems"])))
    for problem in other:
        print("FAILED: %s" % problem)
    attempts = [len(row["attempts"]) for row in rows if row["attempts"]]
    print("%d encodes, %d failed, %d other problems; attempts: %s; %.0f s in all, %.0f s of it making the sources"
          % (len(rows), len(failed), len(other), {n: attempts.count(n) for n in sorted(set(attempts))},
             time.monotonic() - started, made))
    return 1 if failed or other else 0


if __name__ == "__main__":
    sys.exit(main())
