// quorvel-cli's fit options end to end: the usage mistakes, --probe on files
// generated here with ffmpeg's own sources, and the printed commands run
// through sh as a user runs them.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fit/ContainerProfile.h"
#include "fit/FfmpegCommands.h"
#include "fit/MediaPresets.h"
#include "fit/TargetSize.h"
#include "fit/UploadLimits.h"

#include "encode/ChildProcess.h"

#include "tests/encode/ChildTestSupport.h"

using quorvel::encode::ChildResult;
using quorvel::encode::RunChild;
using quorvel::fit::ShellQuote;
using quorvel::test_support::ScratchFolder;

namespace {

const std::string kCli = QUORVEL_CLI_PATH;
// The list that a refused profile's message gives, pinned in the fit's tests.
const std::string kProfiles = quorvel::fit::ContainerProfileNames();

std::string UsageError(const std::string& firstLine) {
    return "quorvel-cli: " + firstLine + "\nTry 'quorvel-cli --help'.\n";
}

TEST(QuorvelCliFit, ReportsEachUsageMistakeOfTheFitOptions) {
    const struct {
        std::vector<std::string> args;
        std::string firstLine;
    } rows[] = {
        {{"--target"}, "option '--target' needs a text"},
        {{"--target", "1.5 TB"},
         "--target: '1.5 TB' is in a unit larger than those taken: give it in GB or GiB (1 TB is 1000 GB)"},
        {{"--target", "1 EB"},
         "--target: '1 EB' is in a unit larger than those taken: give it in GB or GiB (1 TB is 1000 GB)"},
        {{"--target", "-1 TB"}, "--target: '-1 TB' " + std::string(quorvel::fit::kTargetRefusal)},
        {{"--target=0"}, "--target: '0' " + std::string(quorvel::fit::kTargetRefusal)},
        {{"--target", "1,500"},
         "--target: '1,500' has a comma that may be a decimal mark or a thousands separator: write \"1.500\" "
         "or \"1500\", whichever is meant"},
        {{"--target", "Discord Nitro"},
         "--target: 'Discord Nitro' " + std::string(quorvel::fit::kTargetRefusal)},
        {{"--container", "txt"}, "--container: unknown profile 'txt'; one of " + kProfiles},
        {{"--container=MP4"}, "--container: unknown profile 'MP4'; one of " + kProfiles},
        {{"--margin", "50.5"}, "--margin: '50.5' is not a percentage from 0 to 50"},
        {{"--margin", "-1"}, "--margin: '-1' is not a percentage from 0 to 50"},
        {{"--margin", "1,5"}, "--margin: '1,5' is not a percentage from 0 to 50"},
        {{"--margin"}, "option '--margin' needs a text"},
        {{"--ffmpeg", "in.mkv"}, "option '--ffmpeg' needs an input and an output name"},
        {{"--ffmpeg", "in.mkv", ""}, "--ffmpeg: a file name cannot be empty"},
        {{"--ffmpeg", "in.mkv", "out.txt"},
         "--ffmpeg: no profile for 'out.txt'; give --container, one of " + kProfiles},
        {{"--probe"}, "option '--probe' needs a text"},
        // A control character would split a pass over lines, each run on its own.
        {{"--ffmpeg", "in\ntouch x #.mkv", "out.mp4"},
         "--ffmpeg: the input name holds the control character 0x0A; each printed pass must be one line"},
        {{"--ffmpeg=in.mkv", "out\t.mp4"},
         "--ffmpeg: the output name holds the control character 0x09; each printed pass must be one line"},
        {{"--ffmpeg", "in\x7F.mkv", "out.mp4", "--json"},
         "--ffmpeg: the input name holds the control character 0x7F; each printed pass must be one line"},
        {{"--ffmpeg", "in.mkv", "\x1B[2Jout.mp4"},
         "--ffmpeg: the output name holds the control character 0x1B; each printed pass must be one line"},
        {{"--ffmpeg", "in.mkv", "\rout.mp4", "--bogus"},
         "--ffmpeg: the output name holds the control character "
         "0x0D; each printed pass must be one line"},
        // JSON would carry other characters than the name's bytes, so another file.
        {{"--json", "--ffmpeg", "\xE9t\xE9.mkv", "out.mp4"},
         "--ffmpeg: the input name is not valid UTF-8 (byte 0xE9), and JSON cannot carry its bytes; without "
         "--json "
         "the passes keep them"},
        {{"--ffmpeg", "in.mkv", "b\xC3\xA9\xC3.mp4", "--json"},
         "--ffmpeg: the output name is not valid UTF-8 (byte 0xC3), and JSON cannot carry its bytes; without "
         "--json "
         "the passes keep them"},
        {{"--audio", "mp3"}, "--audio: 'mp3' is not one of encode, copy, none"},
        {{"--audio-streams=2"}, "--audio-streams: '2' is not one of first, all"},
        {{"--height", "361"}, "--height: '361' is not an even number of lines from 16 to 4320, nor auto"},
        {{"--height=4322"}, "--height: '4322' is not an even number of lines from 16 to 4320, nor auto"},
        {{"--height"}, "option '--height' needs a text"},
        // Only a probe tells what sound there is to copy, and how many streams.
        {{"--audio", "copy", "--target", "1"},
         "--audio copy: without --probe there is no sound to budget; give --probe FILE"},
        {{"--audio-streams", "all", "--fps", "25"},
         "--audio-streams all: without --probe the streams are not known; give --probe FILE"},
        {{"--height", "auto", "--frames", "100"},
         "--height auto: without --probe there is no picture to measure; give --probe FILE"},
        {{"--from", "1:5"},
         "--from: '1:5' is not a time: seconds (12.5), M:SS (1:05) or H:MM:SS.mmm (1:02:03.5)"},
        {{"--to=-1"}, "--to: '-1' is not a time: seconds (12.5), M:SS (1:05) or H:MM:SS.mmm (1:02:03.5)"},
        {{"--from"}, "option '--from' needs a text"},
        {{"--from", "1", "--fps", "25"},
         "--from: without --probe the clip's frames are not known; give --probe FILE"},
        {{"--to", "1", "--audio", "copy", "--probe", "/nonexistent"},
         "--to: the sound of a part is cut, so it cannot be copied; give --audio encode or none"},
        // Usage comes first: no probe runs before the whole line is read.
        {{"--probe", "/nonexistent", "--container", "x"},
         "--container: unknown profile 'x'; one of " + kProfiles},
    };
    for (const auto& row : rows) {
        std::string described;
        for (const std::string& arg : row.args) described += " '" + arg + "'";
        SCOPED_TRACE(described);
        const ChildResult result = RunChild(kCli, row.args);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, UsageError(row.firstLine));
        EXPECT_EQ(result.exitCode, 2);
    }
}

TEST(QuorvelCliFit, TheContainerComesFromTheOptionOrTheOutputsExtension) {
    const struct {
        std::vector<std::string> args;
        std::string header;
    } rows[] = {
        {{"--target", "700"}, "Fit in mp4 (libx264, aac), margin 1 %:"},
        {{"--ffmpeg", "in.mkv", "OUT.WEBM", "--margin", "2.5"},
         "Fit in webm (libvpx-vp9, libopus), margin 2.5 %:"},
        {{"--container", "avi", "--ffmpeg", "in.mkv", "out.mp4"},
         "Fit in avi (mpeg4 (xvid tag), libmp3lame), margin 1 %:"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.header);
        const ChildResult result = RunChild(kCli, row.args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.out.find("\n\n" + row.header + "\n"), std::string::npos) << result.out;
    }
}

// A preset by its name, a bare number, a decimal comma: the target as read,
// and how it was read as the first of the notes and as the fit's
// "target_note"; a text that says all itself adds nothing.
TEST(QuorvelCliFit, SaysHowATargetWasReadWhereThatIsNotObvious) {
    const struct {
        std::string target;
        std::string targetLine;
        std::string note;
    } rows[] = {
        {"discord", "Target:     10485760 bytes (as given)", "Discord (10 MiB limit): 10,485,760 bytes"},
        {"CD-R 80 MIN", "Target:     736905216 bytes (as given)",
         "CD-R 80 min: 736,905,216 bytes, the largest single file that fits on the blank"},
        {"8", "Target:     8388608 bytes (as given)",
         "8 read as 8 MB as the calculator counts them: 8,388,608 bytes; \"8 MB\" is 8,000,000"},
        {"1,5 mb", "Target:     1500000 bytes (as given)", "1,5 mb read as 1.5 MB: 1,500,000 bytes"},
        {"8mb", "Target:     8000000 bytes (as given)", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.target);
        const ChildResult text = RunChild(kCli, {"--target", row.target});
        EXPECT_EQ(text.exitCode, 0) << text.err;
        EXPECT_NE(text.out.find("\n  " + row.targetLine + "\n"), std::string::npos) << text.out;
        const std::size_t notes = text.out.find("Notes on the figures:\n");
        if (row.note.empty()) {
            EXPECT_EQ(notes, std::string::npos) << text.out;
        } else {
            EXPECT_EQ(text.out.substr(notes), "Notes on the figures:\n  " + row.note + "\n");
        }
        const ChildResult json = RunChild(kCli, {"--json", "--target", row.target});
        EXPECT_EQ(json.exitCode, 0) << json.err;
        if (row.note.empty()) {
            EXPECT_EQ(json.out.find("target_note"), std::string::npos) << json.out;
        } else {
            std::string escaped;
            for (const char c : row.note) escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
            EXPECT_TRUE(json.out.ends_with(",\"target_note\":\"" + escaped + "\"}}\n")) << json.out;
        }
    }
}

// Each preset once, on a line of its own that starts with its key and holds
// what the tables hold; the discs after the upload limits; nothing else run.
TEST(QuorvelCliFit, ListsEachTargetWithTheSizeItOffersItsLimitSourceAndDate) {
    // Like --help, it ends the reading of the line.
    EXPECT_EQ(RunChild(kCli, {"--list-targets", "--bogus"}).out, RunChild(kCli, {"--list-targets"}).out);
    {
        const ChildResult result = RunChild(kCli, {"--list-targets"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        std::vector<std::string> lines;
        for (std::size_t at = 0, end; (end = result.out.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(result.out.substr(at, end - at));
        const auto lineOf = [&lines](std::string_view key) {
            std::size_t found = lines.size();
            for (std::size_t i = 0; i < lines.size(); ++i)
                if (lines[i].starts_with("  " + std::string(key) + " ")) {
                    EXPECT_EQ(found, lines.size()) << key << " twice";
                    found = i;
                }
            return found;
        };
        std::size_t last = 0;
        for (const quorvel::fit::UploadLimit& limit : quorvel::fit::kUploadLimits) {
            SCOPED_TRACE(std::string(limit.key));
            const std::size_t i = lineOf(limit.key);
            ASSERT_LT(i, lines.size());
            for (const std::string& cell :
                 {std::to_string(quorvel::fit::OfferedFileBytes(limit)), std::string(limit.publishedLimit),
                  std::string(limit.label), std::string(limit.source), std::string(limit.checked)})
                EXPECT_NE(lines[i].find("  " + cell), std::string::npos) << lines[i];
            last = std::max(last, i);
        }
        for (const quorvel::fit::MediaPreset& medium : quorvel::fit::kMediaPresets) {
            SCOPED_TRACE(std::string(medium.key));
            const std::size_t i = lineOf(medium.key);
            ASSERT_LT(i, lines.size());
            EXPECT_GT(i, last);
            EXPECT_TRUE(
                lines[i].ends_with(std::to_string(medium.largestFileBytes) + "  " + std::string(medium.name)))
                << lines[i];
        }
        // Two headings, each with its columns' names, and a line a preset.
        EXPECT_EQ(lines.size(),
                  4 + std::size(quorvel::fit::kUploadLimits) + std::size(quorvel::fit::kMediaPresets));
    }
}

// The value of a top-level string member of a one-line JSON object; a
// list member's strings in order. Enough for quorvel-cli's own output.
std::string JsonStringAt(const std::string& json, std::size_t& at) {
    std::string text;
    if (at >= json.size() || json[at] != '"') return text;
    for (++at; at < json.size() && json[at] != '"'; ++at) {
        if (json[at] != '\\') {
            text += json[at];
            continue;
        }
        const char escaped = json[++at];
        switch (escaped) {
            case 'n':
                text += '\n';
                break;
            case 't':
                text += '\t';
                break;
            case 'u': {
                const int code =
                    std::stoi(json.substr(at + 1, 4), nullptr, 16);  // no surrogates in our output
                if (code < 0x80) {
                    text += static_cast<char>(code);
                } else if (code < 0x800) {
                    text += static_cast<char>(0xC0 | code >> 6);
                    text += static_cast<char>(0x80 | (code & 0x3F));
                } else {
                    text += static_cast<char>(0xE0 | code >> 12);
                    text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
                    text += static_cast<char>(0x80 | (code & 0x3F));
                }
                at += 4;
                break;
            }
            default:
                text += escaped;
                break;  // \" \\ \/
        }
    }
    ++at;
    return text;
}

std::vector<std::string> JsonStringList(const std::string& json, const std::string& key) {
    std::vector<std::string> strings;
    std::size_t at = json.find("\"" + key + "\":[");
    if (at == std::string::npos) return strings;
    at += key.size() + 4;
    while (at < json.size() && json[at] == '"') {
        strings.push_back(JsonStringAt(json, at));
        if (at < json.size() && json[at] == ',') ++at;
    }
    return strings;
}

TEST(QuorvelCliFit, TheTextOutputKeepsTheBytesOfANameThatIsNotUtf8) {
    // The text output keeps a name's bytes, whatever their encoding.
    const std::string name = "\xE9t\xE9.mp4";
    const ChildResult result = RunChild(kCli, {"--ffmpeg", "in.mkv", name});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find(" " + ShellQuote(name) + "\n"), std::string::npos) << result.out;
}

TEST(QuorvelCliFit, WithFfmpegAPlanThatDoesNotFitExits3) {
    const std::vector<std::string> clip = {"--fps", "25", "--frames", "1500", "--audio-kbit", "128"};
    const struct {
        std::vector<std::string> more;
        std::string status;
        int exitCode;
    } rows[] = {
        {{"--target", "100 KiB", "--ffmpeg", "in.mkv", "out.mp4"}, "no_room", 3},
        {{"--frames", "-1500", "--target", "10", "--ffmpeg", "in.mkv", "out.mp4"}, "no_length", 3},
        {{"--disk", "0", "--ffmpeg", "in.mkv", "out.mp4"}, "no_target", 3},
        {{"--target", "10", "--ffmpeg", "in.mkv", "out.mp4"}, "fits", 0},
        // Without the passes the block only reports.
        {{"--target", "100 KiB"}, "no_room", 0},
        {{"--disk", "0", "--margin", "2"}, "no_target", 0},
    };
    for (const auto& row : rows) {
        std::vector<std::string> args = clip;
        args.insert(args.end(), row.more.begin(), row.more.end());
        for (const bool json : {false, true}) {
            if (json) args.push_back("--json");
            SCOPED_TRACE(row.status + (json ? " in JSON" : ""));
            const ChildResult result = RunChild(kCli, args);
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.exitCode, row.exitCode);
            if (json) {
                EXPECT_NE(result.out.find("\"status\":\"" + row.status + "\""), std::string::npos)
                    << result.out;
                EXPECT_EQ(JsonStringList(result.out, "ffmpeg").size(), row.status == "fits" ? 2u : 0u)
                    << result.out;
            } else {
                EXPECT_EQ(result.out.find("ffmpeg, two passes:") != std::string::npos, row.status == "fits");
            }
        }
    }
}

// A target the clip's sound takes most of is said before anything runs,
// with the options that leave the picture its share; the passes still print.
TEST(QuorvelCliFit, AStarvedPlanIsANoteWithTheWayThrough) {
    const std::vector<std::string> clip = {"--fps", "30", "--frames", "9000", "--audio-kbit", "120"};
    const std::string note =
        "The target is too small for this clip: the sound takes 58 % of it. Try the sound at 48 kbit/s "
        "(--audio-kbit 46). An encode still runs: a plainer picture may keep to the rate, and a file over "
        "the "
        "target is never kept.";
    const struct {
        std::vector<std::string> more;
        bool starved;
    } rows[] = {
        {{"--target", "8 MB", "--ffmpeg", "in.mkv", "out.mp4"}, true},
        {{"--target", "8 MB", "--audio-kbit", "46"}, false},
        {{"--target", "25 MB"}, false},
    };
    for (const auto& row : rows) {
        std::vector<std::string> args = clip;
        args.insert(args.end(), row.more.begin(), row.more.end());
        for (const bool json : {false, true}) {
            if (json) args.push_back("--json");
            SCOPED_TRACE(args.back() + (json ? " in JSON" : ""));
            const ChildResult result = RunChild(kCli, args);
            EXPECT_EQ(result.exitCode, 0) << result.err;
            const std::string expected = json ? "\"" + note + "\"" : "\n  " + note + "\n";
            EXPECT_EQ(result.out.find(expected) != std::string::npos, row.starved) << result.out;
            EXPECT_EQ(result.out.find("too small") != std::string::npos, row.starved) << result.out;
        }
    }
}

ChildResult Shell(const std::string& folder, const std::string& command) {
    return RunChild("/bin/sh", {"-c", "cd " + ShellQuote(folder) + " && " + command});
}

// Small and short clips from ffmpeg's own sources, with known frame counts.
void Generate(const std::string& folder, const std::string& arguments) {
    const ChildResult made = Shell(folder, "ffmpeg -nostdin -v error -y " + arguments);
    ASSERT_EQ(made.exitCode, 0) << "ffmpeg " << arguments << ": " << made.err
                                << "(ffmpeg is installed by scripts/install-deps.sh test)";
}

// Runs in the folder, through sh as a user would, the two passes that
// quorvel-cli's JSON answer prints; each must succeed.
void RunPasses(const std::string& folder, const std::string& answer) {
    const std::vector<std::string> commands = JsonStringList(answer, "ffmpeg");
    ASSERT_EQ(commands.size(), 2u) << answer;
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const ChildResult pass = Shell(folder, command + " </dev/null");
        ASSERT_EQ(pass.exitCode, 0) << pass.err;
    }
}

class QuorvelCliProbe : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new ScratchFolder("fit");
        const std::string& path = folder->Path();
        // x264 in MP4 stores the count; in Matroska only the file's duration says it.
        Generate(path, "-f lavfi -i testsrc=size=64x36:rate=30000/1001 -frames:v 30 -c:v libx264 ntsc.mp4");
        Generate(path, "-f lavfi -i testsrc=size=64x36:rate=30000/1001 -frames:v 30 -c:v libx264 ntsc.mkv");
        Generate(path, "-f lavfi -i testsrc=size=64x36:rate=25 -frames:v 40 -c:v libx264 pal.mkv");
        // With AAC sound, Matroska starts the video 1024 samples late.
        Generate(
            path,
            "-f lavfi -i testsrc=size=64x36:rate=25 -f lavfi -i sine=sample_rate=48000 -frames:v 50 -t 2 "
            "-c:v libx264 -c:a aac sound.mkv");
        Generate(path, "-f lavfi -i sine=duration=1 sound.m4a");
        Generate(path,
                 "-f lavfi -i testsrc=size=64x36:rate=25 -frames:v 5 -c:v libx264 "
                 "'a;touch pwned;$(touch pwned2)'\\''\".mp4'");
        Shell(path, "printf 'not a video' > garbage.mp4");
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    static std::string File(const std::string& name) { return folder->Path() + "/" + name; }
    static ScratchFolder* folder;
};
ScratchFolder* QuorvelCliProbe::folder = nullptr;

TEST_F(QuorvelCliProbe, AppliesTheFrameRateThenTheFrameCount) {
    const struct {
        const char* file;
        const char* fps;
        const char* frames;
    } rows[] = {
        {"ntsc.mp4", "29.97002997002997", "30"},  // the stream's count
        {"ntsc.mkv", "29.97002997002997", "30"},  // 1.001 s times the rate
        {"pal.mkv", "25", "40"},
        {"sound.mkv", "25", "50"},  // 2.021 s from the file's start, 2 s from the video's
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const ChildResult result = RunChild(kCli, {"--json", "--probe", File(row.file)});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(result.out.starts_with(std::string("{\"frames\":\"") + row.frames + "\",\"fps\":\"" +
                                           row.fps + "\","))
            << result.out;
    }
    // At its place in the order: a later --frames wins, an earlier --fps is replaced.
    const ChildResult ordered =
        RunChild(kCli, {"--json", "--fps", "50", "--probe", File("pal.mkv"), "--frames", "100"});
    EXPECT_TRUE(
        ordered.out.starts_with("{\"frames\":\"100\",\"fps\":\"25\",\"minutes\":\"0\",\"seconds\":\"4\","))
        << ordered.out;
}

// pal.mkv is 40 frames at 25 fps: 1.6 s.
TEST_F(QuorvelCliProbe, APartIsPlannedAsItsFramesAndOneOutsideTheClipIsAUsageMistake) {
    const ChildResult part =
        RunChild(kCli, {"--json", "--probe", File("pal.mkv"), "--from", "0.4", "--to", "1"});
    ASSERT_EQ(part.exitCode, 0) << part.err;
    EXPECT_TRUE(part.out.starts_with("{\"frames\":\"15\",\"fps\":\"25\","));
    EXPECT_NE(part.out.find("\"part\":{\"from\":0.4,\"to\":1,\"first_frame\":10,\"frames\":15}"),
              std::string::npos)
        << part.out;
    const struct {
        std::vector<std::string> args;
        std::string firstLine;
    } rows[] = {
        {{"--from", "1.6"}, "--from 1.6 s is past the clip's end: the clip is 1.6 s long"},
        {{"--to", "0:02"}, "--to 2 s is past the clip's end: the clip is 1.6 s long"},
        {{"--from", "1", "--to", "1"}, "--from 1 s is not before --to 1 s"},
        {{"--from", "1.2", "--to", "0.5"}, "--from 1.2 s is not before --to 0.5 s"},
        {{"--from", "0.41", "--to", "0.43"}, "the part from 0.41 s to 0.43 s holds no frame at 25 fps"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.firstLine);
        std::vector<std::string> args{"--probe", File("pal.mkv")};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const ChildResult result = RunChild(kCli, args);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, UsageError(row.firstLine));
        EXPECT_EQ(result.exitCode, 2);
    }
}

TEST_F(QuorvelCliProbe, EachFailureIsOneLineNamingTheFileAndItsCause) {
    const std::string noFfprobe = folder->Path() + "/empty-path";
    mkdir(noFfprobe.c_str(), 0700);
    const struct {
        std::vector<std::string> command;  // through env, to set PATH
        std::string file;
        std::string cause;
    } rows[] = {
        {{"PATH=" + noFfprobe},
         File("ntsc.mp4"),
         "cannot run ffprobe: not found in PATH (Debian package ffmpeg)"},
        {{}, File("missing.mp4"), "No such file or directory"},
        {{}, File("sound.m4a"), "no video stream"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        std::vector<std::string> args = row.command;
        args.insert(args.end(), {kCli, "--probe", row.file, "--json"});
        const ChildResult result = RunChild("/usr/bin/env", args);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "quorvel-cli: " + row.file + ": " + row.cause + "\n");
        EXPECT_EQ(result.exitCode, 1);
    }
    // ffprobe's own words follow its failure.
    const ChildResult garbage = RunChild(kCli, {"--probe", File("garbage.mp4")});
    EXPECT_EQ(garbage.out, "");
    EXPECT_TRUE(garbage.err.starts_with("quorvel-cli: " + File("garbage.mp4") + ": ffprobe failed: "))
        << garbage.err;
    EXPECT_EQ(garbage.err.find('\n'), garbage.err.size() - 1) << garbage.err;
    EXPECT_EQ(garbage.exitCode, 1);
}

TEST_F(QuorvelCliProbe, ANameFullOfShellRunsNothingButFfprobe) {
    const std::string name = "a;touch pwned;$(touch pwned2)'\".mp4";
    const std::set<std::string> before = folder->Names();
    ASSERT_EQ(before.count(name), 1u);
    const ChildResult result =
        Shell(folder->Path(), std::string(ShellQuote(kCli)) + " --json --probe " + ShellQuote(name));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with("{\"frames\":\"5\",\"fps\":\"25\",")) << result.out;
    EXPECT_EQ(folder->Names(), before);
}

TEST(QuorvelCliCommands, WriteTheOutputUnderExactlyItsName) {
    ScratchFolder folder("fit");
    Generate(folder.Path(),
             "-f lavfi -i testsrc=size=64x36:rate=25 -f lavfi -i sine=duration=1 "
             "-t 1 -c:v libx264 -c:a aac in.mkv");
    // A target that a 64x36 test picture can fill: x264 fails a pass 2 whose
    // rate it cannot spend.
    const std::string output = "-it's a b\xC3\xA9.mp4";
    const ChildResult plan = RunChild(kCli, {"--json", "--fps", "25", "--frames", "25", "--audio-kbit", "32",
                                             "--target", "12 KiB", "--ffmpeg", "in.mkv", output});
    ASSERT_EQ(plan.exitCode, 0) << plan.err;
    const std::vector<std::string> commands = JsonStringList(plan.out, "ffmpeg");
    ASSERT_NO_FATAL_FAILURE(RunPasses(folder.Path(), plan.out));
    const std::set<std::string> names = folder.Names();
    EXPECT_EQ(names, (std::set<std::string>{"in.mkv", output, output + "-0.log", output + "-0.log.mbtree"}));
    struct stat written {};
    ASSERT_EQ(stat((folder.Path() + "/" + output).c_str(), &written), 0);
    EXPECT_GT(written.st_size, 0);

    // Run again, pass 1 still runs, and pass 2 leaves the file it would overwrite alone.
    EXPECT_EQ(Shell(folder.Path(), commands[0] + " </dev/null").exitCode, 0);
    Shell(folder.Path(), "printf kept > " + ShellQuote(output));
    EXPECT_NE(Shell(folder.Path(), commands[1] + " </dev/null").exitCode, 0);
    struct stat kept {};
    ASSERT_EQ(stat((folder.Path() + "/" + output).c_str(), &kept), 0);
    EXPECT_EQ(kept.st_size, 4);
}

// A copy of a codec the container cannot hold is refused once the probe has
// told the codec: exit 2, naming it and the profiles that hold it.
TEST(QuorvelCliCommands, ACopyTheContainerCannotHoldIsAUsageMistake) {
    ScratchFolder folder("fit");
    Generate(folder.Path(),
             "-f lavfi -i testsrc=size=64x36:rate=25 -f lavfi -i sine=duration=1 -frames:v 25 -c:v libx264 "
             "-c:a libopus opus.mkv");
    const std::string source = folder.Path() + "/opus.mkv";
    const ChildResult refused = RunChild(
        kCli, {"--probe", source, "--audio", "copy", "--target", "1", "--ffmpeg", source, "out.avi"});
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              UsageError("--audio copy: the source's audio stream 1 is opus, which avi cannot hold "
                         "as it is; profiles that can: mp4, mkv, webm"));
    EXPECT_EQ(refused.exitCode, 2);
    const ChildResult held = RunChild(
        kCli, {"--probe", source, "--audio", "copy", "--target", "1", "--ffmpeg", source, "out.webm"});
    EXPECT_EQ(held.exitCode, 0) << held.err;
    EXPECT_NE(held.out.find(" -c:a copy -f webm "), std::string::npos) << held.out;
}

// A camera clip or a screen recording often has no sound: the typed plan's
// passes still run (the first audio stream is mapped only where there is
// one), and a probe of the file budgets no sound at all.
TEST(QuorvelCliCommands, ASourceWithoutSoundEncodes) {
    ScratchFolder folder("fit");
    Generate(folder.Path(), "-f lavfi -i testsrc=size=64x36:rate=25 -frames:v 25 -c:v libx264 silent.mkv");
    // A name that the optional map, were it a pattern for the shell, would match.
    Shell(folder.Path(), "touch '0:a:0x'");
    for (const bool probe : {false, true}) {
        SCOPED_TRACE(probe ? "probed" : "typed");
        std::vector<std::string> args = {"--json", "--audio-kbit", "32", "--target", "12 KiB"};
        if (probe) {
            args.insert(args.end(), {"--probe", folder.Path() + "/silent.mkv"});
        } else {
            args.insert(args.end(), {"--fps", "25", "--frames", "25"});
        }
        const std::string output = probe ? "probed.mp4" : "typed.mp4";
        args.insert(args.end(), {"--ffmpeg", "silent.mkv", output});
        const ChildResult plan = RunChild(kCli, args);
        ASSERT_EQ(plan.exitCode, 0) << plan.err;
        EXPECT_EQ(plan.out.find("The source has no sound") != std::string::npos, probe) << plan.out;
        EXPECT_EQ(plan.out.find("\"audio_bytes\":0,") != std::string::npos, probe) << plan.out;
        ASSERT_NO_FATAL_FAILURE(RunPasses(folder.Path(), plan.out));
        struct stat written {};
        ASSERT_EQ(stat((folder.Path() + "/" + output).c_str(), &written), 0);
        EXPECT_GT(written.st_size, 0);
        EXPECT_LE(written.st_size, 12 * 1024);
    }
}

}  // namespace
