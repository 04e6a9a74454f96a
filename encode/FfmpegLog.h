// ffmpeg's messages of a pass, written with each line's level marked
// ("-loglevel level+info"), read back for what a failure shows: the lines
// at level error or worse, where there are any (a full disk's "No space left
// on device" stands among dozens of lines of statistics), else the last
// lines. Only a few lines are kept however long the log.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quorvel::encode {

// The words that make ffmpeg mark each line with its level.
inline constexpr const char* kFfmpegLogLevel = "level+info";
// The lines of ffmpeg's messages that a failure shows.
inline constexpr std::size_t kFailureLogLines = 8;

struct FfmpegLog {
    std::vector<std::string> errors;     // the last of the lines marked error, fatal or panic, the mark cut
    std::vector<std::string> lastLines;  // the last lines, as written
};

// Each line made safe for a terminal, and every "replace" in it written as "by".
FfmpegLog ReadFfmpegLog(const std::string& path, const std::string& replace = {}, const std::string& by = {});

// Whether an error line says that a write failed for want of room (a full
// disk, a quota, a file size limit).
bool SaysNoRoom(const std::string& line);

}  // namespace quorvel::encode
