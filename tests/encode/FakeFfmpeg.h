// The one set of fakes for the tests that run ffmpeg and ffprobe: shell
// scripts in a fresh folder, to put first on PATH (a child's, or this
// process's through FakeOnPath). The fake ffmpeg notes each run's words, one
// run a line, in "runs", and its pass and video rate in "calls"; it reads the
// words that matter (the pass, the rate, the pass log, the file it writes:
// its last word) and the test's own script does the rest. The fake ffprobe
// has its last argument as $file. Both have their folder as $here.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "tests/encode/ChildTestSupport.h"

namespace quorvel::test_support {

// What a fake ffmpeg writes on its standard output for -progress: two
// reports, the second the end, at the clip's end.
inline std::string ProgressAnswer(double clipSeconds) {
    const long long microseconds = static_cast<long long>(clipSeconds * 1e6);
    return "printf 'frame=1\\nout_time_us=N/A\\nspeed=N/A\\nprogress=continue\\n"
           "frame=50\\nout_time_us=" +
           std::to_string(microseconds / 2) +
           "\\nspeed=2.5x\\nprogress=continue\\n"
           "frame=100\\nout_time_us=" +
           std::to_string(microseconds) + "\\nspeed=2.5x\\nprogress=end\\n'";
}

// What a fake ffprobe answers when an attempt's file is read back: one video
// stream of 100 packets (the clip's frames), the first holding the bytes of
// the shell expression given.
inline std::string ReadBackAnswer(const std::string& videoBytes) {
    return "n=$(( " + videoBytes +
           " )); printf 'streams.stream.0.index=0\\nstreams.stream.0.codec_type=\"video\"\\n'; i=0\n"
           "while [ $i -lt 100 ]; do [ $i = 0 ] && s=$n || s=0\n"
           "printf 'packets.packet.%d.stream_index=0\\npackets.packet.%d.size=\"%d\"\\n' $i $i $s; i=$((i + "
           "1))\n"
           "done";
}

// A source of 100 frames at 25 fps without sound, as a fake ffprobe tells
// (noting each probe in "probed"); an attempt read back holds its file's
// bytes less 1000 in its packets.
inline const std::string kFfprobeOfAShortClip =
    "case \"$*\" in *codec_type:packet=*) " + ReadBackAnswer("$(stat -L -c %s \"$file\") - 1000") +
    ";;\n"
    "*) echo run >>\"$here/probed\"; printf "
    "'streams.stream.0.index=0\\nstreams.stream.0.codec_type=\"video\"\\n"
    "streams.stream.0.avg_frame_rate=\"25/1\"\\nstreams.stream.0.r_frame_rate=\"25/1\"\\n"
    "streams.stream.0.nb_frames=\"100\"\\n';;\nesac";

class FakeFfmpeg {
public:
    // ffmpeg: the test's script after the reading of the arguments, with
    // $pass, $rate, $passlog and $out set; ffprobe: its script as given. An
    // empty script makes no such program.
    FakeFfmpeg(const std::string& ffmpegScript, const std::string& ffprobeScript) {
        if (!ffmpegScript.empty())
            Write("ffmpeg",
                  "here=$(dirname \"$0\")\n"
                  "printf '%s|' \"$@\" >>\"$here/runs\"; echo >>\"$here/runs\"\n"
                  "pass= rate= out= passlog= previous=\n"
                  "for word in \"$@\"; do\n"
                  "  case $previous in -pass) pass=$word;; -b:v) rate=$word;; -passlogfile) passlog=$word;; "
                  "esac\n"
                  "  previous=$word; out=$word\n"
                  "done\n"
                  "previous=\n"
                  "echo \"$pass $rate\" >>\"$here/calls\"\n" +
                      ffmpegScript);
        if (!ffprobeScript.empty())
            Write("ffprobe", "for file in \"$@\"; do :; done\nhere=$(dirname \"$0\")\n" + ffprobeScript);
        std::ofstream(Clip()) << "not read by the fake";
    }
    FakeFfmpeg(const FakeFfmpeg&) = delete;
    FakeFfmpeg& operator=(const FakeFfmpeg&) = delete;

    const std::string& Folder() const { return m_folder.Path(); }
    // For a child's environment: the fakes, then the system's tools.
    std::string Path() const { return Folder() + ":/usr/bin:/bin"; }
    // A file to hand the fakes.
    std::string Clip() const { return Folder() + "/clip.mp4"; }
    // "1 195000\n2 195000\n...": each run's pass and video rate.
    std::string Calls() const {
        std::ifstream in(Folder() + "/calls");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Each run's words, "word|word|", one run a line.
    std::vector<std::string> Runs() const {
        std::ifstream in(Folder() + "/runs");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    void Write(const std::string& name, const std::string& script) const {
        std::ofstream(Folder() + "/" + name) << "#!/bin/sh\n" << script << "\n";
        chmod((Folder() + "/" + name).c_str(), 0755);
    }

    ScratchFolder m_folder{"fake-ffmpeg"};
};

// A fake ffprobe alone.
class FakeFfprobe : public FakeFfmpeg {
public:
    explicit FakeFfprobe(const std::string& script) : FakeFfmpeg("", script) {}
};

// While it lives, the fake is first on this process's PATH, and TMPDIR is
// the folder given (where one is); both are put back after.
class FakeOnPath {
public:
    explicit FakeOnPath(const FakeFfmpeg& fake, const std::string& temporary = {})
        : m_path(Saved("PATH")), m_temporary(Saved("TMPDIR")) {
        setenv("PATH", (fake.Folder() + ":" + m_path.value_or("/usr/bin:/bin")).c_str(), 1);
        if (!temporary.empty()) setenv("TMPDIR", temporary.c_str(), 1);
    }
    ~FakeOnPath() {
        Restore("PATH", m_path);
        Restore("TMPDIR", m_temporary);
    }
    FakeOnPath(const FakeOnPath&) = delete;
    FakeOnPath& operator=(const FakeOnPath&) = delete;

private:
    static std::optional<std::string> Saved(const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    static void Restore(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    std::optional<std::string> m_path;
    std::optional<std::string> m_temporary;
};

}  // namespace quorvel::test_support
