#include "encode/FlatAnswer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/Conversions.h"

namespace quorvel::encode {

namespace {

// Far longer than any line of an answer.
constexpr std::size_t kLongestLine = 1 << 16;

std::string_view Unquoted(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

void FlatAnswerReader::Read(std::string_view piece) {
    while (!piece.empty()) {
        const std::size_t end = piece.find('\n');
        if (end == std::string_view::npos) {
            // A line longer than any answer's is noise; it is dropped, not kept.
            if (m_partialLine.size() < kLongestLine) m_partialLine.append(piece);
            return;
        }
        if (m_partialLine.empty()) {
            ReadLine(piece.substr(0, end));
        } else {
            m_partialLine.append(piece.substr(0, end));
            ReadLine(m_partialLine);
            m_partialLine.clear();
        }
        piece.remove_prefix(end + 1);
    }
}

void FlatAnswerReader::ReadLine(std::string_view line) {
    constexpr std::string_view kPacket = "packets.packet.";
    if (!line.starts_with(kPacket)) {
        m_kept.append(line);
        m_kept += '\n';
        return;
    }
    line.remove_prefix(kPacket.size());
    const std::size_t dot = line.find('.');
    const std::size_t equals = line.find('=');
    if (dot == std::string_view::npos || equals == std::string_view::npos || equals < dot) return;
    const std::optional<std::int64_t> packet = ReadWholeNumber(line.substr(0, dot));
    if (!packet) return;
    if (packet != m_packet) {
        SumPendingPacket();
        m_packet = packet;
    }
    const std::string_view key = line.substr(dot + 1, equals - dot - 1);
    const std::string_view text = Unquoted(line.substr(equals + 1));
    if (key == "stream_index") m_packetStream = ReadWholeNumber(text);
    if (key == "size") m_packetBytes = ReadWholeNumber(text);
    if (key == "pts_time") m_packetStart = ReadTime(text);
    if (key == "pts") m_packetTicks = ReadWholeNumber(text);
    if (key == "duration_time") m_packetDuration = ReadTime(text);
}

void FlatAnswerReader::SumPendingPacket() {
    // Sizes far beyond any packet would only overflow the sums.
    constexpr std::int64_t kMostPacketBytes = std::int64_t{1} << 40;
    if (m_packetStream && *m_packetStream >= 0 && m_packetBytes && *m_packetBytes >= 0 &&
        *m_packetBytes <= kMostPacketBytes) {
        PacketSum& sum = m_answer.packets[*m_packetStream];
        if (sum.bytes <= std::numeric_limits<std::int64_t>::max() - kMostPacketBytes) {
            ++sum.packets;
            sum.bytes += *m_packetBytes;
            if (m_packetStart && m_packetDuration && *m_packetDuration >= 0.0) {
                const double end = *m_packetStart + *m_packetDuration;
                sum.firstSeconds = std::min(sum.firstSeconds.value_or(*m_packetStart), *m_packetStart);
                sum.endSeconds = std::max(sum.endSeconds.value_or(end), end);
            } else {
                sum.timed = false;
            }
            if (m_packetTicks) {
                sum.steps.Add(*m_packetTicks);
            } else {
                sum.steps.AddUnstamped();
            }
        }
    }
    m_packet.reset();
    m_packetStream.reset();
    m_packetBytes.reset();
    m_packetStart.reset();
    m_packetTicks.reset();
    m_packetDuration.reset();
}

std::optional<double> PacketSpan(const PacketSum& sum) {
    if (!sum.timed || !sum.firstSeconds || !sum.endSeconds) return std::nullopt;
    const double seconds = *sum.endSeconds - *sum.firstSeconds;
    if (!(seconds > 0.0) || !std::isfinite(seconds)) return std::nullopt;
    return seconds;
}

FlatAnswer FlatAnswerReader::Finish() {
    if (!m_partialLine.empty()) {
        ReadLine(m_partialLine);
        m_partialLine.clear();
    }
    SumPendingPacket();
    FlatAnswer answer = std::move(m_answer);
    m_answer = {};
    const std::string_view output = m_kept;
    std::size_t at = 0;
    constexpr std::string_view kStream = "streams.stream.";
    constexpr std::string_view kFormat = "format.";
    while (at < output.size()) {
        std::size_t end = output.find('\n', at);
        if (end == std::string_view::npos) end = output.size();
        const std::string_view line = output.substr(at, end - at);
        at = end + 1;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        std::string_view key = line.substr(0, equals);
        const std::string_view value = Unquoted(line.substr(equals + 1));
        if (key.starts_with(kFormat)) {
            key.remove_prefix(kFormat.size());
            answer.format.emplace(key, value);
        } else if (key.starts_with(kStream)) {
            key.remove_prefix(kStream.size());
            const std::size_t dot = key.find('.');
            if (dot == std::string_view::npos || dot + 1 == key.size()) continue;
            const std::optional<std::int64_t> place = ReadWholeNumber(key.substr(0, dot));
            if (!place || *place < 0) continue;
            answer.streams[*place].emplace(key.substr(dot + 1), value);
        }
    }
    m_kept.clear();
    return answer;
}

FlatAnswer ReadFlatAnswer(std::string_view output) {
    FlatAnswerReader reader;
    reader.Read(output);
    return reader.Finish();
}

std::string_view FieldOf(const FlatFields& fields, std::string_view name) {
    const auto found = fields.find(name);
    return found == fields.end() ? std::string_view() : std::string_view(found->second);
}

namespace {

// A still picture in a video stream's place: no frame rate to fit.
bool IsStill(const FlatAnswer& answer, const FlatFields& stream) {
    if (FieldOf(stream, "disposition.attached_pic") == "1") return true;
    if (ReadWholeNumber(FieldOf(stream, "nb_frames")) == 1) return true;
    const std::optional<std::int64_t> index = ReadWholeNumber(FieldOf(stream, "index"));
    if (!index) return false;
    const auto packets = answer.packets.find(*index);
    return packets != answer.packets.end() && packets->second.packets == 1;
}

}  // namespace

const FlatFields* ChosenVideoStream(const FlatAnswer& answer) {
    bool anyTyped = false;
    for (const auto& [place, fields] : answer.streams) {
        const std::string_view type = FieldOf(fields, "codec_type");
        if (type == "video" && !IsStill(answer, fields)) return &fields;
        anyTyped = anyTyped || !type.empty();
    }
    if (anyTyped) return nullptr;
    const auto first = answer.streams.find(0);
    return first == answer.streams.end() ? nullptr : &first->second;
}

std::int64_t VideoStreamPlace(const FlatAnswer& answer, const FlatFields& video) {
    std::int64_t place = 0;
    for (const auto& [at, fields] : answer.streams) {
        if (&fields == &video) break;
        if (FieldOf(fields, "codec_type") == "video") ++place;
    }
    return place;
}

std::optional<std::int64_t> ReadWholeNumber(std::string_view text) {
    std::int64_t value = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
    if (read.ec != std::errc() || read.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<Ratio> ReadRatio(std::string_view text, char separator) {
    const std::size_t split = text.find(separator);
    if (split == std::string_view::npos) return std::nullopt;
    const auto numerator = ReadWholeNumber(text.substr(0, split));
    const auto denominator = ReadWholeNumber(text.substr(split + 1));
    if (!numerator || !denominator || *numerator <= 0 || *denominator <= 0) return std::nullopt;
    return Ratio{*numerator, *denominator};
}

std::optional<double> ReadTime(std::string_view text) {
    const RealPrefix number = ParseRealPrefix(text);
    if (number.consumed == 0 || number.consumed != text.size() || !std::isfinite(number.value))
        return std::nullopt;
    return number.value;
}

std::optional<double> ReadSeconds(std::string_view text) {
    const std::optional<double> seconds = ReadTime(text);
    if (!seconds || !(*seconds > 0.0)) return std::nullopt;
    return seconds;
}

std::optional<double> VideoSeconds(const FlatAnswer& answer, const FlatFields& video) {
    if (const std::optional<double> own = ReadSeconds(FieldOf(video, "duration"))) return own;
    // The file's duration runs from the file's start; the video may start
    // later (Matroska shifts it by the audio encoder's priming), and only its
    // own span holds its frames.
    std::optional<double> seconds = ReadSeconds(FieldOf(answer.format, "duration"));
    const std::optional<double> videoStart = ReadTime(FieldOf(video, "start_time"));
    const std::optional<double> fileStart = ReadTime(FieldOf(answer.format, "start_time"));
    if (seconds && videoStart && fileStart && *videoStart > *fileStart) *seconds -= *videoStart - *fileStart;
    return seconds;
}

}  // namespace quorvel::encode
