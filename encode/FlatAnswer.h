// ffprobe's "-of flat" answer, read once into each stream's fields and the
// file's, and the figures its values hold. Every reader of the answer goes
// through here, so that all agree on which stream is the video.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "fit/FrameTiming.h"

namespace quorvel::encode {

// A section's fields by name, their quotes taken off; the first of a name wins.
using FlatFields = std::map<std::string, std::string, std::less<>>;

// A stream's packets as listed: their count, the sum of their sizes, and
// the span their stamps cover, from the earliest start to the latest end
// (none where a packet came without its time or its duration), and the
// steps between their stamps in presentation order.
struct PacketSum {
    std::int64_t packets = 0;
    std::int64_t bytes = 0;
    bool timed = true;
    std::optional<double> firstSeconds;
    std::optional<double> endSeconds;
    fit::PresentationSteps steps;
};

// The seconds a stream's packets span; none where not every packet was timed.
std::optional<double> PacketSpan(const PacketSum& sum);

struct FlatAnswer {
    // By the stream's place in the answer, which is its index in the file when
    // no stream was selected.
    std::map<std::int64_t, FlatFields> streams;
    FlatFields format;
    // By the packets' stream_index (the stream's index in the file); empty
    // where the answer lists no packets.
    std::map<std::int64_t, PacketSum> packets;
};

// Reads an answer as it comes, in pieces cut anywhere: each packet's lines
// are summed at once and dropped, so that a long file's hundreds of
// thousands of packets cost no memory; the other lines are kept.
class FlatAnswerReader {
public:
    void Read(std::string_view piece);
    // The lines kept so far, in bytes: what a limit on the answer counts.
    std::size_t KeptBytes() const { return m_kept.size(); }
    FlatAnswer Finish();

private:
    void ReadLine(std::string_view line);
    void SumPendingPacket();

    std::string m_partialLine;
    std::string m_kept;
    FlatAnswer m_answer;
    // The packet whose lines are being read: ffprobe writes each one's fields together.
    std::optional<std::int64_t> m_packet;
    std::optional<std::int64_t> m_packetStream;
    std::optional<std::int64_t> m_packetBytes;
    std::optional<double> m_packetStart;
    std::optional<std::int64_t> m_packetTicks;
    std::optional<double> m_packetDuration;
};

FlatAnswer ReadFlatAnswer(std::string_view output);

// A field's value; empty when absent.
std::string_view FieldOf(const FlatFields& fields, std::string_view name);

// The video: the first stream whose codec_type is video and which moves,
// being neither an attached picture (an MP3's cover art, a Matroska
// attachment) nor a track of one frame; where no stream tells its type (an
// answer asked for the video stream alone), the first stream; else null.
const FlatFields* ChosenVideoStream(const FlatAnswer& answer);
// Its place among the file's video streams, as in ffmpeg's -map 0:v:N.
std::int64_t VideoStreamPlace(const FlatAnswer& answer, const FlatFields& video);

std::optional<std::int64_t> ReadWholeNumber(std::string_view text);

struct Ratio {
    std::int64_t numerator;
    std::int64_t denominator;
};
// "25/1" or "16:9", both terms above 0: ffprobe writes 0/0 and 0:1 for unknown.
std::optional<Ratio> ReadRatio(std::string_view text, char separator);

// A point in time, in seconds; any finite value.
std::optional<double> ReadTime(std::string_view text);
// A length of time, in seconds; above 0.
std::optional<double> ReadSeconds(std::string_view text);

// The video's own span: the stream's duration, else the file's from the
// video's start; not above 0 when the video starts past the file's end.
std::optional<double> VideoSeconds(const FlatAnswer& answer, const FlatFields& video);

}  // namespace quorvel::encode
