// A fake ffmpeg and ffprobe for the tests of encodes: shell scripts in a
// fresh folder, to put first on PATH. Each fake ffmpeg reads the words that
// matter of its arguments (the pass, the video rate, the file it writes, the
// last word) and notes them in "calls"; the test's own script does the rest.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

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

class FakeFfmpeg {
public:
    // ffmpeg: the test's script after the reading of the arguments, with
    // $pass, $rate, $passlog and $out set; ffprobe: its script as given, with $file
    // set to its last argument. An empty ffmpeg script makes no ffmpeg.
    FakeFfmpeg(const std::string& ffmpegScript, const std::string& ffprobeScript) {
        char pattern[] = "/tmp/quorvel-fake-ffmpeg-XXXXXX";
        if (mkdtemp(pattern) != nullptr) m_folder = pattern;
        if (!ffmpegScript.empty())
            Write("ffmpeg",
                  "pass= rate= out= passlog= previous=\n"
                  "for word in \"$@\"; do\n"
                  "  case $previous in -pass) pass=$word;; -b:v) rate=$word;; -passlogfile) passlog=$word;; "
                  "esac\n"
                  "  previous=$word; out=$word\n"
                  "done\n"
                  "here=$(dirname \"$0\")\n"
                  "echo \"$pass $rate\" >>\"$here/calls\"\n" +
                      ffmpegScript);
        Write("ffprobe", "for file in \"$@\"; do :; done\nhere=$(dirname \"$0\")\n" + ffprobeScript);
    }
    ~FakeFfmpeg() {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    FakeFfmpeg(const FakeFfmpeg&) = delete;
    FakeFfmpeg& operator=(const FakeFfmpeg&) = delete;

    const std::string& Folder() const { return m_folder; }
    std::string Path() const { return m_folder + ":/usr/bin:/bin"; }
    // "1 195000\n2 195000\n...": each run's pass and video rate.
    std::string Calls() const {
        std::ifstream in(m_folder + "/calls");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    void Write(const std::string& name, const std::string& script) {
        std::ofstream(m_folder + "/" + name) << "#!/bin/sh\n" << script << "\n";
        chmod((m_folder + "/" + name).c_str(), 0755);
    }

    std::string m_folder;
};

}  // namespace quorvel::test_support
