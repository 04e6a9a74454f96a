"""What the measuring scripts, the benchmarks and the ffmpeg tests share:
running a program and reading its output, ffmpeg and ffprobe as they all
call them, the build's profile table, and the shell commands quorvel-cli
prints, run as a user would run them. The generated clips' recipes are
scripts/generated_sources.py's.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

# Enough of a failed program's messages to see why, not a whole log.
MESSAGES_SHOWN = 2000


def run(args, **keywords):
    """The program's standard output; a RuntimeError with its last messages if it fails."""
    completed = subprocess.run(args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               text=True, **keywords)
    if completed.returncode != 0:
        raise RuntimeError("failed (exit %d): %s\n%s" % (completed.returncode, args,
                                                         completed.stderr[-MESSAGES_SHOWN:]))
    return completed.stdout


def ffmpeg(*args):
    """ffmpeg quietly, overwriting its output: only its errors are said."""
    run(["ffmpeg", "-nostdin", "-hide_banner", "-v", "error", "-y", *args])


def require_ffmpeg():
    """Exits with a message where ffmpeg or ffprobe is missing."""
    for tool in ("ffmpeg", "ffprobe"):
        if not shutil.which(tool):
            sys.exit("%s is missing: apt-get install ffmpeg" % tool)


def ffmpeg_version():
    """ffmpeg's first line without its copyright: "ffmpeg version 5.1.9-0+deb12u1"."""
    return run(["ffmpeg", "-hide_banner", "-version"]).splitlines()[0].split(" Copyright")[0]


def packet_sums(path):
    """{stream index: (packet count, sum of the packets' sizes)}, as ffprobe reads every packet."""
    totals = {}
    for line in run(["ffprobe", "-v", "error", "-show_entries", "packet=stream_index,size", "-of", "csv=p=0",
                     path]).split():
        stream, size = (int(x) for x in line.split(",")[:2])
        count, total = totals.get(stream, (0, 0))
        totals[stream] = (count + 1, total + size)
    return totals


def decodes_cleanly(path):
    """ffmpeg's own check, a full decode that says nothing at level error; and what it said."""
    completed = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "null", "-"],
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    return completed.returncode == 0 and completed.stdout == "" and completed.stderr == "", completed.stderr


def fraction(rate):
    """A rate as ffmpeg writes it ("30000/1001", "25") as a number."""
    numerator, _, denominator = rate.partition("/")
    return int(numerator) / int(denominator or 1)


def read_profile_table(path):
    """The build's profile table (quorvel_profile_table writes it from fit/ContainerProfiles.def)."""
    with open(path) as text:
        return json.load(text)


def read_profiles(path, maker=None):
    """The table's rows, {key: profile} in its order: that maker's ("ffmpeg", "browser") or every row."""
    return {profile["key"]: profile for profile in read_profile_table(path)["profiles"]
            if maker in (None, profile["maker"])}


def run_shell_commands(commands, folder):
    """Runs quorvel-cli's printed passes through sh -c in folder, as a user would; the CPU seconds they took."""
    if len(commands) != 2:
        raise RuntimeError("expected two commands, got %r" % (commands,))
    cpu = 0.0
    for command in commands:
        with tempfile.TemporaryFile() as messages:
            child = subprocess.Popen(["sh", "-c", command], cwd=folder, stdin=subprocess.DEVNULL,
                                     stdout=messages, stderr=messages)
            _, status, usage = os.wait4(child.pid, 0)
            child.returncode = os.waitstatus_to_exitcode(status)
            cpu += usage.ru_utime + usage.ru_stime
            if child.returncode != 0:
                messages.seek(0)
                raise RuntimeError("failed (exit %d): %s\n%s" % (
                    child.returncode, command, messages.read()[-MESSAGES_SHOWN:].decode(errors="replace")))
    return cpu
