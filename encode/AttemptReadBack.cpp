#include "encode/AttemptReadBack.h"

#include <cstring>
#include <string_view>

#include "core/DecimalText.h"

#include "encode/ChildProcess.h"
#include "encode/FlatAnswer.h"
#include "encode/PrintableText.h"

namespace quorvel::encode {

namespace {

// Of ffprobe's messages; the packets' lines are summed as they come.
constexpr std::size_t kMessageLimit = 65536;

}  // namespace

AttemptReadBack ReadBackAttempt(const std::string& file, std::int64_t leastFrames,
                                const EncodeStop& termination) {
    AttemptReadBack back;
    FlatAnswerReader reader;
    ChildOptions options;
    options.inactivityLimit = kMeasureTimeLimit;
    options.outputLimit = kMessageLimit;
    options.termination = &termination;
    options.onStandardOutput = [&](std::string_view piece) {
        // The streams' lines are few; a file that lists more than a limit's worth is no encode of ours.
        if (reader.KeptBytes() <= kMessageLimit) reader.Read(piece);
    };
    const ChildResult child =
        RunChild("ffprobe",
                 {"-v", "error", "-show_entries", "stream=index,codec_type:packet=stream_index,size", "-of",
                  "flat", file},
                 options);
    if (child.spawnError != 0) {
        back.problem = std::string("cannot run ffprobe: ") + std::strerror(child.spawnError);
        return back;
    }
    if (child.stoppedFor == ChildStop::TIME_LIMIT) {
        back.problem = "ffprobe wrote nothing for " +
                       IntegerText(static_cast<std::int64_t>(kMeasureTimeLimit.count() / 1000)) +
                       " s while reading it";
        return back;
    }
    if (child.stoppedFor != ChildStop::NONE || !child.exited || child.exitCode != 0 || !child.err.empty() ||
        reader.KeptBytes() > kMessageLimit) {
        const std::string_view said = std::string_view(child.err).substr(0, child.err.find('\n'));
        back.problem = said.empty() ? "ffprobe cannot read it" : "ffprobe: " + PrintableText(said);
        return back;
    }
    const FlatAnswer answer = reader.Finish();
    const FlatFields* video = ChosenVideoStream(answer);
    const std::optional<std::int64_t> index =
        video ? ReadWholeNumber(FieldOf(*video, "index")) : std::nullopt;
    const auto packets = index ? answer.packets.find(*index) : answer.packets.end();
    if (packets == answer.packets.end() || packets->second.bytes <= 0) {
        back.problem = "ffprobe found no video in it";
        return back;
    }
    if (packets->second.packets < leastFrames) {
        back.problem = "it holds " + IntegerText(packets->second.packets) + " video frames of the clip's " +
                       IntegerText(leastFrames) + " or more";
        return back;
    }
    back.whole = true;
    back.videoStreamBytes = packets->second.bytes;
    return back;
}

}  // namespace quorvel::encode
