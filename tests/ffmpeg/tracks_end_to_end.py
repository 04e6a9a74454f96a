#!/usr/bin/env python3
"""quorvel-cli --encode on a source with two audio tracks, a subtitle track,
chapters, a title and location tags, into mp4, mkv and webm: read back by
ffprobe, the output keeps each track's language, title and flags, the
subtitles in the container's own codec, the chapters and the title, and
drops the location tags unless --keep-location; --subtitles none drops the
subtitles, and the plan for avi, which holds none, names them in a note. Every file at
most its target.

  tracks_end_to_end.py --cli build/native/cli/quorvel-cli

The source is scripts/generated_sources.py's tracks_clip.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "scripts"))
import generated_sources  # noqa: E402  (scripts/: one recipe per generated clip)
import quorvel_media  # noqa: E402  (scripts/: running ffmpeg)
from quorvel_media import run  # noqa: E402

TARGET = 60 * 1024
SECONDS = 4
AUDIO = [("eng", "Main", 1), ("fra", "Commentary", 0)]
CHAPTERS = ["One", "Two"]

# Each container: the subtitles' codec as kept, and whether the audio tracks' titles survive (ffmpeg 5.1's mp4
# muxer writes no track title; it keeps languages and flags).
CASES = [
    ("mp4", "mov_text", False),
    ("mkv", "subrip", True),
    ("webm", "webvtt", True),
]


def read_back(path):
    return json.loads(run(["ffprobe", "-v", "error", "-show_entries",
                           "stream=codec_type,codec_name:stream_tags=language,title:"
                           "stream_disposition=default,forced:format_tags", "-show_chapters", "-of", "json",
                           path]))


def has_location(answer):
    return any(tag.lower() in ("location", "location-eng", "com.apple.quicktime.location.iso6709")
               for tag in answer.get("format", {}).get("tags", {}))


def encode(cli, source, output, extra=()):
    # The source fits as it is and would be kept: what an encode keeps is checked here.
    return subprocess.run([cli, "--json", "--probe", source, "--target", "%dB" % TARGET, "--audio-kbit", "32",
                           "--audio-streams", "all", "--reencode", *extra, "--encode", source, output],
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def encoded(problems, name, completed, output):
    if completed.returncode != 0:
        problems.append("%s: exit %d: %s" % (name, completed.returncode, completed.stderr.strip()[-400:]))
        return None
    if os.path.getsize(output) > TARGET:
        problems.append("%s: %d bytes, over the target of %d" % (name, os.path.getsize(output), TARGET))
    return read_back(output)


def of_type(answer, kind):
    return [stream for stream in answer["streams"] if stream["codec_type"] == kind]


def check_tracks(problems, name, answer, subtitle_codec, titles):
    audio = [(s.get("tags", {}).get("language"), s.get("tags", {}).get("title"), s["disposition"]["default"])
             for s in of_type(answer, "audio")]
    expected = [(language, title if titles else None, default) for language, title, default in AUDIO]
    if audio != expected:
        problems.append("%s: audio tracks %s, expected %s" % (name, audio, expected))
    subtitles = [(s["codec_name"], s.get("tags", {}).get("language"), s["disposition"]["forced"])
                 for s in of_type(answer, "subtitle")]
    if subtitles != [(subtitle_codec, "eng", 1)]:
        problems.append("%s: subtitles %s, expected %s" % (name, subtitles, [(subtitle_codec, "eng", 1)]))
    chapters = [chapter.get("tags", {}).get("title") for chapter in answer.get("chapters", [])]
    if chapters != CHAPTERS:
        problems.append("%s: chapters %s, expected %s" % (name, chapters, CHAPTERS))
    tags = {key.lower(): value for key, value in answer.get("format", {}).get("tags", {}).items()}
    if tags.get("title") != "Clip":
        problems.append("%s: the title is %r, not kept" % (name, tags.get("title")))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cli", required=True)
    options = parser.parse_args()
    quorvel_media.require_ffmpeg()
    cli = os.path.abspath(options.cli)
    problems = []
    with tempfile.TemporaryDirectory(prefix="quorvel-tracks-e2e-") as work:
        source = generated_sources.tracks_clip(os.path.join(work, "tracks.mkv"), SECONDS)
        if not has_location(read_back(source)):
            problems.append("the source holds no location tag to drop")
        for extension, subtitle_codec, titles in CASES:
            name = "into " + extension
            output = os.path.join(work, "out." + extension)
            answer = encoded(problems, name, encode(cli, source, output), output)
            if answer is None:
                continue
            check_tracks(problems, name, answer, subtitle_codec, titles)
            if has_location(answer):
                problems.append("%s: the location tags are kept: %s" % (name, answer["format"]["tags"]))
        name = "into mkv with --keep-location"
        output = os.path.join(work, "kept-location.mkv")
        answer = encoded(problems, name, encode(cli, source, output, ("--keep-location",)), output)
        if answer is not None and not has_location(answer):
            problems.append("%s: the location tags are gone" % name)
        name = "into mkv with --subtitles none"
        output = os.path.join(work, "no-subtitles.mkv")
        answer = encoded(problems, name, encode(cli, source, output, ("--subtitles", "none")), output)
        if answer is not None and of_type(answer, "subtitle"):
            problems.append("%s: subtitles kept: %s" % (name, of_type(answer, "subtitle")))
        # avi holds no subtitles: the plan names them, and its passes map none.
        printed = json.loads(run([cli, "--json", "--probe", source, "--target", "1MiB", "--ffmpeg",
                                  source, "out.avi"]))["fit"]
        if any("0:s:" in command for command in printed["ffmpeg"]):
            problems.append("avi: a pass maps subtitles: %s" % printed["ffmpeg"])
        if not any("Subtitles left out" in note and "subrip (0:s:0, eng, forced)" in note
                   for note in printed["notes"]):
            problems.append("avi: no note names the subtitles left out: %s" % printed["notes"])
    for problem in problems:
        print("FAILED: %s" % problem)
    print("%d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
