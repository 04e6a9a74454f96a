#!/usr/bin/env python3
"""Measures the rates each of ffmpeg's encoders in the profile table takes
and meets, with the installed ffmpeg:

  scripts/measure-encoder-rates.py --profiles build/native/fit/container-profiles.json [--check]

writes ffmpeg's rows of fit/EncoderRates.def (the browser's, measured in the
browser, are kept as the file has them), or with --check measures again and
fails (exit 1) where a figure differs from the table's. The encoders are the
table's (quorvel_profile_table writes it from fit/ContainerProfiles.def),
run as the profiles' commands run them: their options, both passes for a
video encoder, each pass's options.

  lowest bit/s       the lowest whole rate the encoder takes (a video
                     encoder's first pass at 1 fps, where no frame's cost
                     refuses it; an audio encoder's only pass), found by
                     bisection; for an audio encoder also the lowest, on
                     steps of AUDIO_STEP, that it meets within AUDIO_OVER
                     on stereo pink noise: the next attempt steers only
                     the video, so the audio must be met as asked.
  lowest bits/frame  a video encoder's: at each of FRAME_RATES, the lowest
                     rate on steps of VIDEO_STEP that both passes take on a
                     flat grey picture, the cheapest a frame can be, and
                     meet within VIDEO_OVER (the next attempt corrects a
                     first one that came out over), over the frame rate;
                     the largest. A frame rate at which the lowest bit/s is
                     met already adds nothing.
  highest bit/s      the first of the rates where encoders' own integer
                     types end (HIGHEST_CANDIDATES) that the encoder meets
                     with the next rate above refused or not met ("not met":
                     refused, or under half of what HONOURED_REFERENCE writes
                     on moving noise, as where kbit/s wrap to a few); where
                     one is not met, where it ends between it and the one
                     before, by bisection. An audio encoder's: the highest it
                     takes (it may write less, which is under the budget).
                     An encoder whose rule picks standard rates takes its
                     lowest and highest from them (the table's standardKbit).
  lowest bits/pixel  a video encoder's: the fewest bits per pixel of a frame
                     (on steps of PIXEL_STEP) at which both passes meet the
                     rate within VIDEO_OVER on a moving picture under light
                     noise (FLOOR_NOISE at FLOOR_SIZE), as a phone's clip is, by
                     bisection: below it the encoder writes more than it is
                     asked, so a plan there is starved (an audio encoder: 0).

The figures are exact, so that --check finds any that the installed ffmpeg
moves.
"""

import argparse
import concurrent.futures
import datetime
import os
import re
import sys
import tempfile
import textwrap

import generated_sources
from quorvel_media import ffmpeg, ffmpeg_version, packet_sums, read_profile_table, require_ffmpeg

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEF_FILE = os.path.join(ROOT, "fit", "EncoderRates.def")

SIZE = "128x72"
SECONDS = 4
FRAME_RATES = (5, 25)
VIDEO_STEP = 500
VIDEO_OVER = 0.10
AUDIO_STEP = 4000
AUDIO_OVER = 0.02
# Where a rate's integer ends: kbit/s in 31 and 32 bits, bit/s in 63.
HIGHEST_CANDIDATES = (2147483647000, 4294967295000, 9223372036854775807)
HONOURED_REFERENCE = 100000000
# Where a type ends the clip does not matter: the smallest and shortest.
HIGHEST_SIZE = "64x36"
HIGHEST_SECONDS = 1
BISECTION_LIMIT = 1000000
# Ordinary picture content at a moderate size, where a frame's cost in bits
# per pixel is what a phone's clip costs.
FLOOR_SIZE = "640x360"
FLOOR_RATE = 25
FLOOR_NOISE = 10
PIXEL_STEP = 0.001
PIXEL_STEPS_LIMIT = 256


class Encoder:
    """One encoder's row of the table, and the profile whose commands run it."""

    def __init__(self, row, profile, folder):
        self.row, self.profile, self.folder = row, profile, folder
        self.name = row["encoder"]

    def path(self, *parts):
        return os.path.join(self.folder, "-".join([self.name, *(str(part) for part in parts)]))

    def passes(self, picture, rate, bits, both=True, seconds=SECONDS):
        """Whether the encoder takes bits, and the bytes of the packets the last pass wrote."""
        log = self.path("log", rate, bits)
        output = self.path(rate, bits) + ".mkv"
        words = ["-f", "lavfi", "-i", picture, "-t", str(seconds), "-c:v", self.name, *self.row["options"],
                 "-b:v", str(bits)]
        passes = self.profile["passOptions"] if both else self.profile["passOptions"][:1]
        speeds = self.profile["passSpeedOptions"]
        try:
            for number, options in enumerate(passes):
                options = [log if word == "{passlog}" else word for word in options]
                target = [output] if number == len(passes) - 1 and both else ["-f", "null", "-"]
                ffmpeg(*words, *options, *speeds[number], *target)
            return True, packet_sums(output)[0][1] if both else 0
        except RuntimeError:
            return False, 0
        finally:
            for leftover in os.listdir(self.folder):
                if leftover.startswith(os.path.basename(log)) or leftover == os.path.basename(output):
                    os.remove(os.path.join(self.folder, leftover))

    def audio(self, bits):
        output = self.path("audio", bits) + ".mka"
        try:
            ffmpeg("-f", "lavfi", "-i", generated_sources.pink_noise(self.profile["audioSampleRate"]),
                   "-t", str(SECONDS), "-c:a", self.name, *self.row["options"],
                   "-ar", str(self.profile["audioSampleRate"]), "-b:a", str(bits), output)
            return True, packet_sums(output)[0][1]
        except RuntimeError:
            return False, 0
        finally:
            if os.path.exists(output):
                os.remove(output)


def lowest_taken(takes, low=0, high=BISECTION_LIMIT):
    """The lowest whole rate in (low, high] takes() holds for, by bisection (it holds from there up)."""
    while high - low > 1:
        middle = (low + high) // 2
        low, high = (low, middle) if takes(middle) else (middle, high)
    return high


def meets(taken, written, bits, over):
    return taken and written * 8 <= bits * SECONDS * (1 + over)


def measure_video(encoder):
    grey = lambda rate: generated_sources.flat_grey(SIZE, rate)  # noqa: E731
    lowest = lowest_taken(lambda bits: encoder.passes(grey(1), 1, bits, both=False)[0])
    per_frame = 0
    for rate in FRAME_RATES:
        bits = lowest
        while not meets(*encoder.passes(grey(rate), rate, bits), bits, VIDEO_OVER):
            bits = (bits // VIDEO_STEP + 1) * VIDEO_STEP
        per_frame = max(per_frame, bits // rate)
    noise = generated_sources.moving_picture(HIGHEST_SIZE, 25, noise=60)
    reference = encoder.passes(noise, 25, HONOURED_REFERENCE, seconds=HIGHEST_SECONDS)[1]

    def honoured(bits):
        taken, written = encoder.passes(noise, 25, bits, seconds=HIGHEST_SECONDS)
        return taken and written >= reference / 2

    highest = None
    for candidate in HIGHEST_CANDIDATES:
        if not honoured(candidate):
            # Somewhere between the last candidate met and this one.
            if highest is not None:
                highest = lowest_taken(lambda bits: not honoured(bits), highest, candidate) - 1
            break
        if candidate == HIGHEST_CANDIDATES[-1] or not honoured(candidate + 1000):
            highest = candidate
            break
        highest = candidate
    floor_picture = generated_sources.moving_picture(FLOOR_SIZE, FLOOR_RATE, noise=FLOOR_NOISE)
    width, height = (int(side) for side in FLOOR_SIZE.split("x"))

    def fed(steps):
        bits = round(steps * PIXEL_STEP * width * height * FLOOR_RATE)
        return meets(*encoder.passes(floor_picture, "floor", bits), bits, VIDEO_OVER)

    floor_steps = lowest_taken(fed, 0, PIXEL_STEPS_LIMIT)
    if floor_steps == PIXEL_STEPS_LIMIT and not fed(floor_steps):
        return lowest, per_frame, highest, None
    return lowest, per_frame, highest, round(floor_steps * PIXEL_STEP, 3)


def measure_audio(encoder):
    standard = encoder.profile["audioRateRule"].get("standardKbit")
    if standard:
        return standard[0] * 1000, 0, standard[-1] * 1000, 0
    lowest = lowest_taken(lambda bits: encoder.audio(bits)[0])
    bits = lowest
    while not meets(*encoder.audio(bits), bits, AUDIO_OVER):
        bits = (bits // AUDIO_STEP + 1) * AUDIO_STEP
    highest = None
    for candidate in sorted({*HIGHEST_CANDIDATES, BISECTION_LIMIT}):
        if not encoder.audio(candidate)[0]:
            break
        highest = candidate
    if highest == BISECTION_LIMIT:
        highest = None
    elif highest is None:
        # Refused up there: the highest it takes, by bisection from below.
        highest = lowest_taken(lambda rate: not encoder.audio(rate)[0], lowest) - 1
    return bits, 0, highest, 0


ROW_PATTERN = re.compile(r'^ENCODER_RATES\((\w+), "([^"]+)", (\d+), (\d+), (\d+), ([\d.]+)\)')


def read_def(path):
    """The table's rows, {(maker, encoder): (line, figures)}, and its other lines in order."""
    rows, others = {}, []
    with open(path) as text:
        for line in text:
            line = line.rstrip("\n")
            match = ROW_PATTERN.match(line)
            if match:
                figures = tuple(int(x) for x in match.groups()[2:5]) + (float(match.group(6)),)
                rows[(match.group(1), match.group(2))] = (line, figures)
            else:
                others.append(line)
    return rows, others


def row_line(name, figures):
    return 'ENCODER_RATES(FFMPEG, "%s", %d, %d, %d, %s)' % (name, *figures[:3], repr(float(figures[3])))


def write_def(path, measured, rows, how):
    """ffmpeg's rows anew, under a comment saying how; the browser's rows and their comment as the file has them."""
    browser = [line for (maker, _), (line, _) in rows.items() if maker == "BROWSER"]
    with open(path) as text:
        lines = text.read().split("\n")
    browser_comment = []
    for line in lines:
        if line.startswith("// The browser's rows"):
            browser_comment = [line]
        elif browser_comment and line.startswith("//") and not line.startswith("// ENCODER_RATES"):
            browser_comment.append(line)
        elif browser_comment and not line.startswith("//"):
            break
    out = ["// The rates each encoder of the profile table (fit/ContainerProfiles.def) takes and meets, in bit/s.",
           "// Do not edit ffmpeg's rows by hand: run scripts/measure-encoder-rates.py again (--check measures",
           "// them again against this file).", "//", *how, "//",
           "// ENCODER_RATES(maker, encoder, lowest bit/s, lowest bits per frame, highest bit/s, lowest bits per pixel)",
           *(row_line(name, figures) for name, figures in measured.items()), *browser_comment, *browser]
    with open(path, "w") as text:
        text.write("\n".join(out) + "\n")


def how_text():
    text = ("ffmpeg's rows: %s on %s; how (the script's opening comment says why): %d s at %s, a video encoder's"
            " two passes as the commands run them. Lowest: the lowest whole rate taken, by bisection (a video"
            " encoder's first pass on flat grey at 1 fps; an audio encoder's on stereo pink noise, then in steps of"
            " %d bit/s the lowest met within %d %%). Per frame: on flat grey at %s fps, in steps of %d bit/s, the"
            " lowest met within %d %%, over the frame rate, the largest. Highest: of %s bit/s, the largest met (at"
            " least half of what %d bit/s writes on moving noise, %d s at %s) with the next above refused or not"
            " met, else where between two of them that ends, by bisection; an audio encoder's the highest taken."
            " Per pixel: on moving test pictures under noise of strength %d at %s and %d fps, in steps of %s bits"
            " per pixel of a frame, the lowest both passes meet within %d %%, by bisection."
            % (ffmpeg_version(), datetime.date.today().isoformat(), SECONDS, SIZE, AUDIO_STEP, AUDIO_OVER * 100,
               " and ".join(str(r) for r in FRAME_RATES), VIDEO_STEP, VIDEO_OVER * 100,
               ", ".join(str(c) for c in HIGHEST_CANDIDATES), HONOURED_REFERENCE, HIGHEST_SECONDS, HIGHEST_SIZE,
               FLOOR_NOISE, FLOOR_SIZE, FLOOR_RATE, PIXEL_STEP, VIDEO_OVER * 100))
    return ["// " + line for line in textwrap.wrap(text, 114, break_on_hyphens=False)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--profiles", required=True, help="the build's profile table (JSON)")
    parser.add_argument("--check", action="store_true", help="measure again and compare with the table")
    parser.add_argument("--table", default=DEF_FILE, help="the table to write or check (default: %(default)s)")
    parser.add_argument("--jobs", type=int, default=2)
    options = parser.parse_args()
    require_ffmpeg()
    table = read_profile_table(options.profiles)
    ffmpeg_profiles = [profile for profile in table["profiles"] if profile["maker"] == "ffmpeg"]
    work = []
    for row in table["encoders"]:
        if row["maker"] != "ffmpeg":
            continue
        key = "videoEncoder" if row["kind"] == "video" else "audioEncoder"
        profile = next(profile for profile in ffmpeg_profiles if profile[key] == row["encoder"])
        work.append((row, profile))
    with tempfile.TemporaryDirectory(prefix="quorvel-rates-") as folder, \
            concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        def one(item):
            row, profile = item
            encoder = Encoder(row, profile, folder)
            return row["encoder"], (measure_video if row["kind"] == "video" else measure_audio)(encoder)
        measured = dict(pool.map(one, work))
    rows, _ = read_def(options.table)
    failures = 0
    for name, figures in measured.items():
        table_figures = rows.get(("FFMPEG", name), (None, None))[1]
        bad = None in figures or (options.check and figures != table_figures)
        failures += bad
        print("%-12s lowest %s bit/s, %s bits a frame, highest %s bit/s, %s bits a pixel; table %s%s"
              % (name, *figures, table_figures, "  DIFFERS" if bad else ""))
    if options.check or failures:
        print("%d encoders' rates differ from %s or were not found" % (failures, options.table))
        return 1 if failures else 0
    write_def(options.table, measured, rows, how_text())
    print("wrote %s" % options.table)
    return 0


if __name__ == "__main__":
    sys.exit(main())
