#!/usr/bin/env python3
"""quorvel-cli --encode on a source that already fits: written unchanged
rather than encoded again (its bytes copied into the same container, its
streams remuxed into another that holds their codecs), and encoded where
--reencode asks, where the container does not hold a codec (said why) or
where the source is over the target. Each file at most the target, alone in
its folder, read back whole.

  kept_source_end_to_end.py --cli build/native/cli/quorvel-cli
"""

import argparse
import filecmp
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "scripts"))
import generated_sources  # noqa: E402  (scripts/: the generated clips' recipes)
import quorvel_media  # noqa: E402
from quorvel_media import run  # noqa: E402

SECONDS = 4

# (case, OUTPUT's extension, extra options, the target over the source's bytes,
#  how it is written: "copy", "remux" or None (encoded), a line stderr must hold)
CASES = [
    ("same container: copied byte for byte", "mp4", [], 2.0, "copy", None),
    ("Matroska holds H.264 and AAC: remuxed", "mkv", [], 2.0, "remux", None),
    ("exactly the source's size: copied", "mp4", [], 1.0, "copy", None),
    ("--reencode: encoded", "mp4", ["--reencode"], 2.0, None, None),
    ("WebM holds no H.264: encoded, and said", "webm", [], 2.0, None,
     "quorvel-cli: the source fits, but webm does not hold its h264 as it is: it is encoded"),
    ("over the target: encoded", "mp4", [], 0.8, None, None),
]


def streams_and_packets(path):
    """Each stream's codec and its packets' sizes and key flags, in order."""
    answer = json.loads(run(["ffprobe", "-v", "error", "-show_entries",
                             "stream=index,codec_type,codec_name:packet=stream_index,size,flags", "-of", "json",
                             path]))
    streams = [(stream["codec_type"], stream["codec_name"]) for stream in answer["streams"]]
    packets = {}
    for packet in answer["packets"]:
        packets.setdefault(packet["stream_index"], []).append((packet["size"], "K" in packet["flags"]))
    return streams, [packets.get(index, []) for index in range(len(streams))]


def decodes_cleanly(path):
    """Every frame decoded, with nothing said at level error. By ffprobe, not
    ffmpeg to its null muxer: the variable-rate source's times, in Matroska's
    milliseconds, put two frames on one tick of the rate that muxer guesses,
    which it reports as an error of the file."""
    completed = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "frame=pts", "-of", "csv", path],
                               stdin=subprocess.DEVNULL, capture_output=True, text=True)
    return completed.returncode == 0 and completed.stderr == "", completed.stderr


def run_case(cli, source, work, case):
    name, extension, extra, share, kept_as, said = case
    problems = []
    folder = tempfile.mkdtemp(prefix="kept-", dir=work)
    output = os.path.join(folder, "out." + extension)
    target = int(os.path.getsize(source) * share)
    completed = subprocess.run([cli, "--json", "--probe", source, "--target", "%dB" % target, *extra,
                                "--encode", source, output],
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if completed.returncode != 0:
        return ["exit %d: %s" % (completed.returncode, completed.stderr[-1500:])]
    result = json.loads(completed.stdout)["encode"]
    written = os.path.getsize(output)
    if written != result["bytes"] or written > target:
        problems.append("%d bytes, the JSON says %d, the target %d" % (written, result["bytes"], target))
    if (result.get("kept_source"), result.get("kept_as")) != (kept_as is not None, kept_as):
        problems.append("kept_source %s, kept_as %s" % (result.get("kept_source"), result.get("kept_as")))
    if sorted(os.listdir(folder)) != [os.path.basename(output)]:
        problems.append("the folder holds %s" % sorted(os.listdir(folder)))
    clean, messages = decodes_cleanly(output)
    if not clean:
        problems.append("does not decode cleanly: %s" % messages[-500:])
    encoded = "attempt 1, pass 2 of 2: 100 %" in completed.stderr
    if encoded != (kept_as is None) or (kept_as is None) != bool(result["attempts"]):
        problems.append("encoded: %s, %d attempts: %s" % (encoded, len(result["attempts"]),
                                                          completed.stderr[-500:]))
    if kept_as == "copy" and not filecmp.cmp(source, output, shallow=False):
        problems.append("not a copy of the source")
    if kept_as is None and filecmp.cmp(source, output, shallow=False):
        problems.append("the source's bytes, not an encode")
    if kept_as == "remux" and streams_and_packets(output) != streams_and_packets(source):
        problems.append("the streams or packets differ from the source's")
    if said is not None and said not in completed.stderr.split("\n"):
        problems.append("does not say %r: %s" % (said, completed.stderr[-500:]))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cli", required=True)
    arguments = parser.parse_args()
    quorvel_media.require_ffmpeg()
    failures = 0
    with tempfile.TemporaryDirectory(prefix="quorvel-kept-") as work:
        sources = generated_sources.Sources(work, "160x90", SECONDS)
        # H.264 and AAC in MP4, as a phone writes.
        source = sources.source("clean", "variable", True, SECONDS)
        for case in CASES:
            problems = run_case(arguments.cli, source, work, case)
            print("%s: %s" % (case[0], "; ".join(problems) if problems else "ok"))
            failures += bool(problems)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
