// Before the first pass: room for what the encode writes, so that a full
// disk is said at once rather than after minutes of encoding. OUTPUT's
// folder takes one attempt's file (the size of the target; a second
// attempt's may fail for want of room and the first is still kept); TMPDIR
// takes the pass log, which for x264 holds about 16 KB of statistics per
// 1080p frame (measured with ffmpeg 5.1, libx264 at 4 Mbit/s on noisy
// 1920x1080: 16.4 KB a frame, nearly all of it the .mbtree file), less for
// smaller pictures in proportion.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel::encode {

inline constexpr std::int64_t kPassLogBytesPerFullHdFrame = 16500;
// ffmpeg's messages, and a pass log's own small files.
inline constexpr std::int64_t kTemporaryBytesBeside = 1 << 20;

struct RoomNeeded {
    std::int64_t outputBytes;
    std::int64_t temporaryBytes;
};

// The picture's size 0 where unknown: counted as 1080p.
RoomNeeded RoomForEncode(std::int64_t targetBytes, double frames, std::int64_t width, std::int64_t height);

struct RoomShortfall {
    std::string folder;
    std::int64_t neededBytes;
    std::int64_t freeBytes;
};

// The folder short of room, or none; a folder whose room cannot be told is
// not held against the encode. Two folders on one file system share it.
std::optional<RoomShortfall> FindRoomShortfall(const std::string& outputFolder,
                                               const std::string& temporaryFolder, const RoomNeeded& needed);

}  // namespace quorvel::encode
