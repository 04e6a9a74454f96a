#!/usr/bin/env python3
"""Measures what each container profile writes beside its streams, and what
each audio encoder writes above its nominal rate, with the installed ffmpeg.

  scripts/measure-container-overheads.py --profiles build/native/fit/container-profiles.json
      [--profile NAME] [--check]

writes fit/ContainerOverheads.def, or with --check measures again and compares
with it; --profile measures that profile's row alone (and writes that row's
line alone, keeping the others). The profiles are the build's table
(quorvel_profile_table writes it from fit/ContainerProfiles.def): their encoders
and options, muxers, sample rates, audio frames and rate rules.

The overhead: encoded streams whose packets we know (ffprobe lists every one)
are copied into each container at several lengths, both frame rates and two
audio rates, the audio also shorter than the video, so that frames,
audio packets and seconds vary independently; a file's overhead is its size
less the sum of its packets' sizes, and least squares fits
    fixed + per video frame * frames + per audio packet * packets + per second * seconds
to those overheads (a term that comes out negative is dropped and the rest fitted
again). The audio packets are counted as the fit counts them,
ceil(seconds * sample rate / samples per frame): the encoder's priming packet
is in the fixed term.

The audio excess: stereo pink noise encoded at 64 to 192 kbit/s (k = 1024, the
rate passed as plain bits per second, as the fit's commands pass it; where
the profile's rule picks a standard rate, that rate, which the fit passes
instead) for 10 s
and 30 s; the excess is the packets' sum over the passed bits * seconds / 8,
and the table keeps the largest, so that the audio is never planned too small.

The profile table's browser rows (maker "browser") are muxed in the browser
instead, by scripts/measure-browser-overheads.mjs, which hands its figures to
this script (--from-figures) to be fitted, written and checked the same way;
measuring here takes ffmpeg's rows only.

--check fails (exit 1) where the table's model falls below a measured overhead
by more than CHECK_TOLERANCE_BYTES + CHECK_TOLERANCE_UNDER of the file, or lies
above it by more than CHECK_TOLERANCE_BYTES + CHECK_TOLERANCE_OVER, or a
measured excess differs from the table's by more than CHECK_TOLERANCE_EXCESS
points. --figures keeps what was measured (JSON), --from-figures fits those
again without measuring (its "measured_with" names the tool of its rows, its
"how" says how they were measured, both for the .def's comment; an excess
it lacks is not checked).
"""

import argparse
import concurrent.futures
import datetime
import json
import math
import os
import re
import sys
import tempfile
import textwrap

import generated_sources
from quorvel_media import ffmpeg, ffmpeg_version, fraction, packet_sums, read_profile_table, require_ffmpeg

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEF_FILE = os.path.join(ROOT, "fit", "ContainerOverheads.def")

FRAME_RATES = ("25", "30000/1001")
LENGTHS = (10, 30, 60, 120)   # seconds; the longest sets the sources' length
AUDIO_KBIT = (64, 192)

# The video sources are encoded as the profile's commands encode them, with
# its video options, except where its encoder's row of the table gives
# faster options that write packets alike; one pass, at VIDEO_BITS: the rate
# control does not matter here. Each source stream is kept in the container
# its encoder's row names, one that holds its timestamps exactly. Both are
# choices of this measurement, not of a profile: the profile's own container
# is the one measured.
# Moving pictures with heavy noise at a small size (so that the packets are a
# few kilobytes, as in a real encode at these rates); uncorrelated pink noise
# in each channel.
VIDEO_SIZE = "128x72"
VIDEO_BITS = 600 * 1024

EXCESS_KBIT = (64, 96, 128, 160, 192)
EXCESS_SECONDS = (10, 30)

# Why these tolerances: a model below the real overhead eats the margin (1 %
# of the target by default), so it may fall short by no more than 2 KiB,
# which covers what varies from file to file without following any term (the
# encoder's version string, a tag, the last cluster or chunk), plus 0.02 % of
# the file, a fiftieth of the margin, for what grows with it. A model above
# the real overhead only leaves room unused: 2 KiB plus 0.5 % of the file,
# half the margin (MP4 needs it: see fit_profile). The excess may move by a quarter of a point: on a
# file that is half audio that is 0.125 % of the target.
CHECK_TOLERANCE_BYTES = 2048
CHECK_TOLERANCE_UNDER = 0.0002
CHECK_TOLERANCE_OVER = 0.005
CHECK_TOLERANCE_EXCESS = 0.25


def read_profiles(path):
    """The build's profile table, {key: profile} in the table's order, the rows of both makers, each with its
    ffmpeg encoders' rows ("videoEncoderRow", "audioEncoderRow")."""
    table = read_profile_table(path)
    encoders = {(row["maker"], row["kind"], row["encoder"]): row for row in table["encoders"]}
    profiles = {}
    for profile in table["profiles"]:
        profile["videoEncoderRow"] = encoders[(profile["maker"], "video", profile["videoEncoder"])]
        profile["audioEncoderRow"] = encoders[(profile["maker"], "audio", profile["audioEncoder"])]
        profiles[profile["key"]] = profile
    return profiles


def video_options(profile):
    return ["-c:v", profile["videoEncoder"], *(profile["videoEncoderRow"]["fastOptions"] or profile["videoOptions"])]


def audio_options(profile):
    return ["-c:a", profile["audioEncoder"], *profile["audioOptions"], "-ar", str(profile["audioSampleRate"])]


def encoder_rate(profile, bits_per_second):
    """The rate the profile's commands pass for bits_per_second: the table's steps of its rule, if it has them."""
    written = bits_per_second
    for asked_from, rate in profile["audioRateRule"].get("writtenFrom", []):
        if bits_per_second >= asked_from:
            written = rate
    return written


def noise_video(rate, seconds):
    return ["-f", "lavfi", "-i", generated_sources.moving_picture(VIDEO_SIZE, rate, noise=60), "-t", str(seconds)]


def pink_noise(seconds, sample_rate):
    return ["-f", "lavfi", "-i", generated_sources.pink_noise(sample_rate), "-t", str(seconds)]


def make_sources(folder, pool, profiles):
    """Encodes each profile's video at each frame rate and its audio at each rate, once for profiles alike."""
    jobs, seconds = [], max(LENGTHS)
    videos, audios = {}, {}
    for profile in profiles.values():
        extension = profile["videoEncoderRow"]["streamExtension"]
        for rate in FRAME_RATES:
            key = (tuple(video_options(profile)), rate)
            if key not in videos:
                videos[key] = os.path.join(folder, "video-%d-%s.%s" % (len(videos), rate.replace("/", "_"),
                                                                         extension))
                jobs.append(noise_video(rate, seconds) + video_options(profile) +
                            ["-b:v", str(VIDEO_BITS), videos[key]])
        extension = profile["audioEncoderRow"]["streamExtension"]
        for kbit in AUDIO_KBIT:
            key = (tuple(audio_options(profile)), kbit)
            if key not in audios:
                audios[key] = os.path.join(folder, "audio-%d-%d.%s" % (len(audios), kbit, extension))
                jobs.append(pink_noise(seconds, profile["audioSampleRate"]) + audio_options(profile) +
                            ["-b:a", str(kbit * 1024), audios[key]])
    list(pool.map(lambda job: ffmpeg(*job), jobs))
    return videos, audios


def cases():
    """(video seconds, audio seconds, audio kbit/s): lengths and rates vary, the audio also apart from the video.

    No case without audio: a file without it lacks a stream's headers and
    index, so it comes out smaller than modelled, which is safe."""
    for index, seconds in enumerate(LENGTHS):
        yield seconds, seconds, AUDIO_KBIT[index % 2]
    yield LENGTHS[-1], LENGTHS[-1] // 3, AUDIO_KBIT[1]
    yield LENGTHS[2], LENGTHS[2] // 2, AUDIO_KBIT[0]


def measure_mux(folder, videos, audios, profile, rate, video_seconds, audio_seconds, kbit):
    name = profile["key"]
    output = os.path.join(folder, "%s-%s-%d-%d-%d.%s" % (name, rate.replace("/", "_"), video_seconds, audio_seconds,
                                                         kbit, profile["extensions"][0]))
    inputs = ["-t", str(video_seconds), "-i", videos[(tuple(video_options(profile)), rate)]]
    maps = ["-map", "0:v"]
    if audio_seconds:
        inputs += ["-t", str(audio_seconds), "-i", audios[(tuple(audio_options(profile)), kbit)]]
        maps += ["-map", "1:a"]
    # The profile's video options as its pass 2 gives them: on a copy the
    # encoder's own do nothing, and a tag (-vtag) is kept as the commands set it.
    ffmpeg(*inputs, *maps, "-c", "copy", *profile["videoOptions"], "-f", profile["muxer"], output)
    streams = packet_sums(output)
    size = os.path.getsize(output)
    os.remove(output)
    frames = streams[0][0]
    packets = (math.ceil(audio_seconds * profile["audioSampleRate"] / profile["samplesPerAudioFrame"])
               if audio_seconds else 0)
    return {"profile": name, "rate": rate, "video_seconds": video_seconds, "audio_seconds": audio_seconds,
            "kbit": kbit, "frames": frames, "packets": packets, "seconds": frames / fraction(rate),
            "size": size, "overhead": size - sum(total for _, total in streams.values())}


def measure_overheads(folder, pool, profiles):
    videos, audios = make_sources(folder, pool, profiles)
    work = [(profile, rate, *case) for profile in profiles.values() for rate in FRAME_RATES for case in cases()]
    return list(pool.map(lambda item: measure_mux(folder, videos, audios, *item), work))


def measure_excess(folder, pool, profiles):
    """The largest excess of each audio encoder over its nominal rate, in percent, and every figure measured."""
    work = []
    for profile in profiles.values():
        for kbit in EXCESS_KBIT:
            for seconds in EXCESS_SECONDS:
                work.append((profile, kbit, seconds))

    def one(item):
        profile, kbit, seconds = item
        name = profile["key"]
        output = os.path.join(folder, "excess-%s-%d-%d.mka" % (name, kbit, seconds))
        rate = encoder_rate(profile, kbit * 1024)
        ffmpeg(*pink_noise(seconds, profile["audioSampleRate"]), *audio_options(profile), "-b:a", str(rate), output)
        written = packet_sums(output)[0][1]
        os.remove(output)
        nominal = rate * seconds / 8
        return name, kbit, seconds, 100.0 * (written - nominal) / nominal

    figures = list(pool.map(one, work))
    excess = {name: max(f[3] for f in figures if f[0] == name) for name in profiles}
    return excess, figures


TERMS = ("fixed", "frames", "packets", "seconds")


def row_of(case):
    return [1.0, float(case["frames"]), float(case["packets"]), case["seconds"]]


def least_squares(rows, values, weights, active):
    """Solves the weighted normal equations over the active terms; the others are 0."""
    columns = [i for i in range(len(TERMS)) if active[i]]
    n = len(columns)
    matrix = [[sum(w * r[a] * r[b] for r, w in zip(rows, weights)) for b in columns] +
              [sum(w * r[a] * v for r, v, w in zip(rows, values, weights))] for a in columns]
    for pivot in range(n):
        best = max(range(pivot, n), key=lambda i: abs(matrix[i][pivot]))
        matrix[pivot], matrix[best] = matrix[best], matrix[pivot]
        for i in range(n):
            if i != pivot and matrix[pivot][pivot]:
                factor = matrix[i][pivot] / matrix[pivot][pivot]
                matrix[i] = [x - factor * y for x, y in zip(matrix[i], matrix[pivot])]
    solution = [0.0] * len(TERMS)
    for i, column in enumerate(columns):
        solution[column] = matrix[i][n] / matrix[i][i] if matrix[i][i] else 0.0
    return solution


def fit_nonnegative(rows, values, weights):
    active = [True] * len(TERMS)
    while True:
        solution = least_squares(rows, values, weights, active)
        negative = [i for i, x in enumerate(solution) if active[i] and x < 0]
        if not negative:
            return solution
        active[min(negative, key=lambda i: solution[i])] = False


def fit_profile(measured):
    """Least squares with terms of 0 or more, leaning towards the cases it underestimates until none is
    more than half the tolerance below: MP4's chunk tables cost more at some frame rates than at others
    (how the audio packets fall between the frames), which no term follows, and there the table keeps
    the dearer rate's figure, since a model too low breaks the promise and one too high only wastes."""
    rows = [row_of(case) for case in measured]
    values = [float(case["overhead"]) for case in measured]
    weights = [1.0] * len(rows)
    for _ in range(60):
        solution = fit_nonnegative(rows, values, weights)
        low = [i for i, case in enumerate(measured) if case["overhead"] - modelled(solution, case) > tolerance_under(case) / 2]
        if not low:
            break
        for i in low:
            weights[i] *= 2.0
    return solution


def modelled(constants, case):
    return sum(c * x for c, x in zip(constants, row_of(case)))


def tolerance_under(case):
    return CHECK_TOLERANCE_BYTES + CHECK_TOLERANCE_UNDER * case["size"]


def tolerance_over(case):
    return CHECK_TOLERANCE_BYTES + CHECK_TOLERANCE_OVER * case["size"]


def row_line(name, constants, excess, measured, measured_with):
    """A profile's line: its figures, then what measured them, when, over how many muxes and how closely."""
    fixed, frames, packets, seconds = constants
    cases_of = [c for c in measured if c["profile"] == name]
    worst = max(abs(c["overhead"] - modelled(constants, c)) for c in cases_of)
    return ("CONTAINER_OVERHEAD(%-5s %.1f, %.4f, %.4f, %.4f, %.4f)  // %s on %s: %d muxes, the model within %.0f B"
            % (name + ",", fixed, frames, packets, seconds, excess, measured_with, datetime.date.today().isoformat(),
               len(cases_of), worst))


def unique(items):
    return list(dict.fromkeys(items))


# The .def's comment: a heading, then one paragraph for each maker's rows,
# each written by the script that measures them and kept by the other.
DEF_HEADING = ("// The measured overheads of the profile table's rows (fit/ContainerProfiles.def), each row's tool"
               " and date after it.\n// Do not edit by hand: run the script again (--profile NAME for one row).")
DEF_COLUMNS = ("// CONTAINER_OVERHEAD(profile, fixed bytes, bytes per video frame, bytes per audio packet,\n"
               "//                    bytes per second, audio excess in percent)")
PARAGRAPH_OPENINGS = {"ffmpeg": "ffmpeg's rows: ", "browser": "The browser's rows: "}


def comment_lines(text):
    return ["// " + line for line in textwrap.wrap(text, 114, break_on_hyphens=False)]


def read_paragraphs(path):
    """The .def's paragraph of each maker's rows, as its lines."""
    paragraphs, current = {}, None
    with open(path) as text:
        for line in text:
            line = line.rstrip("\n")
            if not line.startswith("//") or line == "//":
                current = None
                continue
            for maker, opening in PARAGRAPH_OPENINGS.items():
                if line.startswith("// " + opening):
                    current = paragraphs[maker] = []
            if current is not None:
                current.append(line)
    return paragraphs


def write_def(path, profiles, constants, excess, measured, measured_with, how_maker, how_text):
    """Writes every profile's line: those measured now anew, the others as the file has them; the
    paragraph of how_maker's rows anew, the other as the file has it."""
    kept = read_def_lines(path) if os.path.exists(path) else {}
    paragraphs = read_paragraphs(path) if os.path.exists(path) else {}
    if how_text:
        paragraphs[how_maker] = comment_lines(PARAGRAPH_OPENINGS[how_maker] + how_text)
    rows = []
    for name in profiles:
        if name in constants:
            tool = measured_with.get(name, "") if isinstance(measured_with, dict) else measured_with
            rows.append(row_line(name, constants[name], excess[name], measured, tool))
        elif name in kept:
            rows.append(kept[name])
        else:
            sys.exit("%s has no line in %s: measure it with --profile %s" % (name, path, name))
    lines = [DEF_HEADING]
    for maker in PARAGRAPH_OPENINGS:
        if maker in paragraphs:
            lines += ["//", *paragraphs[maker]]
    lines += ["//", DEF_COLUMNS]
    with open(path, "w") as out:
        out.write("\n".join(lines + rows) + "\n")


def ffmpeg_how(profiles):
    """How ffmpeg's rows are measured, for the .def's comment."""
    profiles = {name: profile for name, profile in profiles.items() if profile["maker"] == "ffmpeg"}
    videos = unique(" ".join([profile["videoEncoder"], *video_options(profile)[2:]]) for profile in profiles.values())
    audios = unique(" ".join([profile["audioEncoder"], *profile["audioOptions"]]) for profile in profiles.values())
    sample_rates = unique("%g" % (profile["audioSampleRate"] / 1000) for profile in profiles.values())
    return ("written by scripts/measure-container-overheads.py; how: encoded streams (testsrc2 with heavy temporal"
            " noise at %s, %d bit/s: %s; stereo pink noise at %s kHz, %s kbit/s: %s) copied into each container"
            " with -c copy and the profile's video options, by its muxer, at %s s of video, at %s fps, the audio as long or shorter; overhead = file size"
            " - sum of the packets' sizes (ffprobe -show_packets), fitted by least squares to fixed + per video"
            " frame + per audio packet (ceil(seconds * sample rate / samples per frame)) + per second. Audio excess:"
            " the largest of (packets' sum / (bit/s * seconds / 8) - 1) over pink noise at %s kbit/s (k = 1024;"
            " where the profile's rule picks a standard rate, that rate passed instead), %s s."
            " Beyond these lengths the terms not modelled stay below 0.01 %% of the file up to 4 GiB (MP4's 8-byte"
            " chunk offsets beyond it, MKV's clusters closing at 5 MiB, a 3-byte block size above 16 KiB a frame);"
            " AVI is modelled below 1 GiB only, where OpenDML's second RIFF begins. MP4's chunk tables cost more at"
            " 30000/1001 fps than at 25: the model keeps the dearer."
            % (VIDEO_SIZE, VIDEO_BITS, ", ".join(videos), " and ".join(sample_rates),
               " and ".join(str(k) for k in AUDIO_KBIT), ", ".join(audios), ", ".join(str(s) for s in LENGTHS),
               " and ".join(FRAME_RATES), ", ".join(str(k) for k in EXCESS_KBIT),
               " and ".join(str(s) for s in EXCESS_SECONDS)))


ROW_PATTERN = re.compile(r"^CONTAINER_OVERHEAD\(([\w-]+),\s*([-\d.e+]+),\s*([-\d.e+]+),\s*([-\d.e+]+),\s*([-\d.e+]+),"
                         r"\s*([-\d.e+]+)\)")


def read_def_lines(path):
    """Each profile's line of the table, as written."""
    with open(path) as text:
        return {match.group(1): line.rstrip("\n") for line in text if (match := ROW_PATTERN.match(line))}


def read_def(path):
    constants, excess = {}, {}
    for name, line in read_def_lines(path).items():
        figures = [float(x) for x in ROW_PATTERN.match(line).groups()[1:]]
        constants[name] = figures[:4]
        excess[name] = figures[4]
    return constants, excess


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--profiles", required=True,
                        help="the build's profile table (JSON), e.g. build/native/fit/container-profiles.json")
    parser.add_argument("--profile", help="only this profile's row: measure, check or write it alone")
    parser.add_argument("--check", action="store_true", help="measure again and compare with the table")
    parser.add_argument("--table", default=DEF_FILE, help="the table to write or check (default: %(default)s)")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--figures", help="also write what was measured to this JSON file")
    parser.add_argument("--from-figures", help="use the figures of that JSON file instead of measuring")
    options = parser.parse_args()
    profiles = read_profiles(options.profiles)
    if options.profile and options.profile not in profiles:
        parser.error("--profile %s: the table has %s" % (options.profile, ", ".join(profiles)))
    # Measured here: ffmpeg's rows; from figures: the rows they hold.
    maker = "browser" if options.from_figures and options.profile and \
        profiles[options.profile]["maker"] == "browser" else "ffmpeg"
    if options.from_figures and not options.profile:
        with open(options.from_figures) as text:
            named = {case["profile"] for case in json.load(text)["measured"]}
        makers = {profiles[name]["maker"] for name in named if name in profiles}
        if len(makers) == 1:
            maker = makers.pop()
    if options.profile and profiles[options.profile]["maker"] != maker:
        parser.error("--profile %s: a browser row, measured by scripts/measure-browser-overheads.mjs" % options.profile)
    selected = {name: profile for name, profile in profiles.items()
                if options.profile in (None, name) and profile["maker"] == maker}
    measured_with, how = None, None
    require_ffmpeg()

    started = datetime.datetime.now()
    if options.from_figures:
        with open(options.from_figures) as text:
            saved = json.load(text)
        selected = {name: profile for name, profile in selected.items()
                    if any(case["profile"] == name for case in saved["measured"])}
        measured = [case for case in saved["measured"] if case["profile"] in selected]
        excess = {name: figure for name, figure in saved.get("excess", {}).items() if name in selected}
        excess_figures = [figure for figure in saved.get("excess_figures", []) if figure[0] in selected]
        measured_with, how = saved.get("measured_with"), saved.get("how")
        missing = [name for name in selected if name not in excess]
        if not selected or (missing and not options.check):
            sys.exit("%s: no figures of %s" % (options.from_figures, ", ".join(missing) or "the table's rows"))
    else:
        with tempfile.TemporaryDirectory(prefix="quorvel-overheads-") as folder, \
                concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
            measured = measure_overheads(folder, pool, selected)
            excess, excess_figures = measure_excess(folder, pool, selected)
    elapsed = (datetime.datetime.now() - started).total_seconds()
    if options.figures:
        with open(options.figures, "w") as out:
            json.dump({"measured": measured, "excess": excess, "excess_figures": excess_figures}, out)

    if options.check:
        constants, table_excess = read_def(options.table)
    else:
        constants = {name: fit_profile([c for c in measured if c["profile"] == name]) for name in selected}
        table_excess = excess
        write_def(options.table, profiles, constants, excess, measured, measured_with or ffmpeg_version(), maker,
                  how if maker == "browser" else how or ffmpeg_how(profiles))
    failures = report(measured, excess, excess_figures, constants, table_excess)
    print("%s %s in %.0f s" % ("checked" if options.check else "wrote", options.table, elapsed))
    if options.check:
        print("%d figures off by more than the tolerance (the model at most %d B + %.2f %% of the file below the"
              " overhead, at most %d B + %.2f %% above; the excess within %.2f points)"
              % (failures, CHECK_TOLERANCE_BYTES, CHECK_TOLERANCE_UNDER * 100, CHECK_TOLERANCE_BYTES,
                 CHECK_TOLERANCE_OVER * 100, CHECK_TOLERANCE_EXCESS))
        return 1 if failures else 0
    return 0


def report(measured, excess, excess_figures, constants, table_excess):
    """Prints every measured figure beside the model's; returns how many are off by more than the tolerance."""
    failures = 0
    print("%-5s %-10s %6s %6s %5s %7s %11s %10s %10s %8s" % ("", "fps", "video", "audio", "kbit", "frames",
                                                           "file", "overhead", "model", "off"))
    for case in measured:
        name = case["profile"]
        if name not in constants:
            print("%s: not in the table" % name)
            failures += 1
            continue
        model = modelled(constants[name], case)
        off = case["overhead"] - model
        allowed = tolerance_under(case) if off > 0 else tolerance_over(case)
        bad = abs(off) > allowed
        failures += bad
        print("%-5s %-10s %6d %6d %5d %7d %11d %10d %10.0f %8.0f%s" % (
            name, case["rate"], case["video_seconds"], case["audio_seconds"], case["kbit"], case["frames"],
            case["size"], case["overhead"], model, off, "  OFF BY MORE THAN %.0f B" % allowed if bad else ""))
    for name, kbit, seconds, figure in excess_figures:
        print("excess %-5s %3d kbit/s %3d s: %+.3f %%" % (name, kbit, seconds, figure))
    for name in excess:
        off = excess[name] - table_excess.get(name, math.nan)
        bad = not abs(off) <= CHECK_TOLERANCE_EXCESS
        failures += bad
        print("excess %-5s largest %+.3f %%, table %+.3f %%%s" % (name, excess[name], table_excess.get(name, math.nan),
                                                                  "  OFF" if bad else ""))
    return failures


if __name__ == "__main__":
    sys.exit(main())
