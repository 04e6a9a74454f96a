// The two ffmpeg passes of a fit, each one command line for the POSIX shell.
// A command we print is a program we run: every name is quoted, and no name
// can be taken for an option, a protocol or the standard input.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fit/ClipPart.h"
#include "fit/ContainerProfile.h"
#include "fit/FitPlan.h"
#include "fit/SubtitleKeeping.h"

namespace quorvel::fit {

// One word for sh: in single quotes, each quote inside as '\''.
std::string ShellQuote(std::string_view word);

// The name as ffmpeg and ffprobe must be given it to open that very file: a
// relative name that starts with '-' (an option, or "-" for the standard
// streams) or holds a ':' anywhere (a protocol such as "http:", and
// "subfile,...:name", which ffmpeg takes for one wherever its ':' is) goes
// behind "./". An absolute name is always a file.
std::string FfmpegFileName(std::string_view name);

// Given before INPUT's name, to ffprobe and to each pass: INPUT is read as a
// local file, and what it names inside (a playlist's segments, an SDP's
// streams) can reach no network.
inline constexpr std::array<std::string_view, 2> kInputProtocolOptions{"-protocol_whitelist", "file"};

// Why a name cannot go into a pass, or none: a control character (bytes 0
// to 31 and 127) would break the pass over lines, and a shell that runs
// them line by line would run the rest as a command of its own. role is
// "input" or "output": "the input name holds the control character 0x0A;
// each printed pass must be one line".
std::optional<std::string> PassNameRefusal(std::string_view role, std::string_view name);

// What is known of the source's sound: a probe found none, or some, or
// nothing is known (the figures were typed), where pass 2 maps the first
// audio stream only if there is one, so that a source without sound still
// encodes.
enum class SourceSound { UNKNOWN, NONE, PRESENT };

// What the passes take beside the plan: how the source's sound and picture
// go into them. The default makes the passes of the figures alone.
struct PassSettings {
    SourceSound sourceSound = SourceSound::UNKNOWN;
    AudioStreamChoice audioStreams = AudioStreamChoice::FIRST;
    // Where the source's rate varies: both passes encode the same frames at
    // this constant rate, its average, and no more than the frames budgeted,
    // so that x264's pass log matches the frames of pass 2 and the length
    // encoded is the length budgeted. Measured with ffmpeg 5.1 on noisy
    // frames dropped at random from 60 fps (241 in 8 s at 128x72, into 300
    // and 150 KiB of MP4): at the average alone cfr made 243 frames, 100.33
    // and 101.27 % of the target; -fps_mode passthrough kept the 241, at 99.66
    // and 101.05 % (and AVI cannot hold varying times); with -frames:v, 241
    // at 99.70 and 100.71 %. x264 overshoots such clips; an encode's retry
    // covers what the margin does not.
    std::optional<double> constantFramesPerSecond = {};
    std::int64_t constantRateFrames = 0;
    // The picture scaled to scaleHeight lines (0: as it is), scaleWidth wide
    // with square samples (0: the width ffmpeg keeps the stored shape with,
    // rounded to even).
    std::int64_t scaleHeight = 0;
    std::int64_t scaleWidth = 0;
    // Unscaled, the picture's odd last line or column dropped
    // (kCropToEvenFilter), for an encoder that takes even sizes only. The
    // passes leave ffmpeg's own turning on: the frames reach the filter
    // upright, so both the crop and the scale work on the shown picture,
    // and the output carries no rotation.
    bool cropToEven = false;
    std::int64_t videoStreamPlace = 0;  // the video among the source's video streams: -map 0:v:N
    // Where the source's sound runs on past its video: pass 2 ends the file
    // at the video's end (-t), so that it holds the sound budgeted. Not
    // -shortest: ffmpeg 5.1 ends the file when a stream's input ends, and
    // learns that the video has ended only at the file's end, so a 5 s video
    // with 30 s of sound came out 30 s long with it (measured).
    std::optional<double> endSeconds = {};
    // --from, --to: both passes keep the part's frames and its sound, cut by
    // -ss and -t after -i, where ffmpeg decodes from the start and drops
    // what comes before: exact whatever the demuxer's index (a seek before
    // -i lands where the index says). Measured with ffmpeg 5.1 on an H.264
    // clip with a key frame every 48, each frame's number in its luma: both
    // ways cut the same first frame (83 for 3.3 s at 25 fps) and 50 frames
    // in either pass; the decoding costs 0.7 s more for 110 s of 720p.
    std::optional<ClipPart> part = {};
    // The source's subtitle streams pass 2 keeps, each as its container
    // holds it. ffmpeg carries each kept stream's language, title and flags,
    // the file's tags and its chapters over by itself.
    std::vector<KeptSubtitle> subtitles = {};
    // The source's tags that locate it are cleared in pass 2 (kLocationTags).
    bool dropLocation = false;
};

// What a probe found of the streams, into the passes: which video stream,
// and where the kept sound runs on past the video's seconds, the end.
void ApplySourceStreams(PassSettings& passes, const SourceFacts& source, double videoSeconds);

// One word of a pass. The part of it that is a name (the input, the output,
// the pass log) is always quoted where the pass is printed, so that the user
// sees one word whatever the name holds; the rest only where the shell would
// read it otherwise.
struct PassWord {
    std::string text;
    std::size_t nameStart = std::string::npos;  // npos: no name in it
    std::size_t nameLength = 0;
};
using PassWords = std::vector<PassWord>;

// The files a pass names: where the commands are printed, the pass log is
// named after the output, so that two encodes in one folder keep apart; an
// encode that runs them keeps it in a folder of its own.
struct PassFiles {
    std::string_view input;
    std::string_view output;
    std::string_view passLog;
};

// The two passes as argument vectors, "ffmpeg" first: what FfmpegCommands
// prints and what an encode runs. The names as given; FfmpegFileName is
// applied here. None unless the plan FITS.
std::optional<std::array<PassWords, 2>> FfmpegPasses(const FitResult& result, const ContainerProfile& profile,
                                                     const PassFiles& files, const PassSettings& settings);

// A row's option words, one argument each, with the pass log's name (as
// FfmpegFileName makes it) where kPassLogName stands: for a host that runs
// the profile's encoder in passes of its own making.
std::vector<std::string> OptionWords(std::string_view options, std::string_view passLog = {});

// The pass as one line for sh.
std::string PassCommandLine(const PassWords& words);

// Pass 1 analyses the video into the pass log and writes nothing (the null
// muxer opens no file, so ffmpeg 5.1 asks nothing even without -y); pass 2
// writes the output with its sound, in the profile's own muxer whatever the
// name's extension, so that the file is the container budgeted. Neither has
// -y, so that an existing file is never lost unasked: ffmpeg asks on a
// terminal and refuses elsewhere. None unless the plan FITS and both names
// can go into a pass.
std::optional<std::array<std::string, 2>> FfmpegCommands(const FitResult& result,
                                                         const ContainerProfile& profile,
                                                         std::string_view input, std::string_view output,
                                                         const PassSettings& settings);

// Where the output's name does not end in one of the profile's extensions, a
// note that the file is written as the profile's container all the same;
// otherwise empty.
std::string OutputContainerNote(const ContainerProfile& profile, std::string_view output);

}  // namespace quorvel::fit
