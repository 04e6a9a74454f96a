// --probe: the first video stream's frame rate and frame count, and what
// else the source holds, read by ffprobe from PATH in one run, with an
// argument vector and no shell, so that no file name can become a command.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "encode/FfprobeSourceFacts.h"
#include "encode/FlatAnswer.h"

namespace quorvel::encode {

// ffprobe reads a file's headers in well under a second; a FIFO or a stalled
// network share would keep it waiting for ever.
inline constexpr std::chrono::milliseconds kProbeTimeLimit{30000};
// Every stream, so that the audio comes too; each stream's answer is a few
// hundred bytes. And every packet's size and time, for the exact bytes of
// each stream, the frames a file stores and the span they cover, which a
// header may misstate, and the steps between the video's stamps, which
// alone show a varying rate that the headers hide: ffprobe reads the whole
// file for them, without decoding (a 10-minute file of 46,000 packets in
// about 1 s here), and writes some 170 bytes a packet, which are summed as
// they come.
inline constexpr const char* kProbeEntries =
    "stream=index,codec_type,codec_name,width,height,display_aspect_ratio,sample_aspect_ratio,"
    "avg_frame_rate,r_frame_rate,nb_frames,duration,start_time,bit_rate,sample_rate,channels,extradata_size"
    ":stream_disposition=attached_pic,default,forced:stream_tags=rotate,language,title"
    ":stream_side_data=side_data_type,rotation"
    ":format=duration,start_time,bit_rate,format_name"
    ":format_tags=location,location-eng,com.apple.quicktime.location.ISO6709"
    ":packet=stream_index,size,pts,pts_time,duration_time";
// ffprobe's format_name of the demuxers that read other files a text names
// (a playlist's segments, a concatenation's parts, a package's tracks): such
// an INPUT would have each pass open files the user never named.
inline constexpr std::array<std::string_view, 4> kFormatsOfOtherFiles{"hls", "dash", "concat", "imf"};
// Of the answer besides its packets' lines, and of ffprobe's messages.
inline constexpr std::size_t kProbeOutputLimit = 1 << 20;

struct ProbeOutcome {
    bool ok = false;
    std::string framesPerSecond;  // the shortest decimal that reads as the rate's double
    std::string frames;
    SourceFacts source;     // when ok: not yet applied to anything
    std::string error;      // when not ok: the cause, without the file's name
    int interruptedBy = 0;  // a signal to us stopped ffprobe: exit 128 + it, saying nothing
};

// Runs ffprobe on the file; SIGHUP, SIGINT or SIGTERM meanwhile stops it.
ProbeOutcome ProbeVideo(const std::string& file, std::chrono::milliseconds timeLimit = kProbeTimeLimit);

// What ffprobe's "-of flat" output says of the first video stream: the rate
// (avg_frame_rate, else r_frame_rate; where the rate varies, the stored frames
// over the video's span) and the count (nb_frames, else its packets, else
// the stream's or the file's duration times the rate, rounded), which must be
// one the dialog can hold. A format of kFormatsOfOtherFiles is refused.
ProbeOutcome ReadProbeOutput(std::string_view output);
ProbeOutcome ReadProbeOutput(const FlatAnswer& answer);

}  // namespace quorvel::encode
