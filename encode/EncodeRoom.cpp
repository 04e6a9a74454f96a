#include "encode/EncodeRoom.h"

#include <algorithm>
#include <cmath>

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace quorvel::encode {

namespace {

constexpr double kFullHdPixels = 1920.0 * 1080.0;

struct Room {
    dev_t device;
    std::int64_t freeBytes;
};

std::optional<Room> RoomOf(const std::string& folder) {
    struct stat status {};
    struct statvfs space {};
    if (stat(folder.c_str(), &status) != 0 || statvfs(folder.c_str(), &space) != 0) return std::nullopt;
    const double bytes = static_cast<double>(space.f_bavail) * static_cast<double>(space.f_frsize);
    return Room{status.st_dev, static_cast<std::int64_t>(std::min(bytes, 9e18))};
}

}  // namespace

RoomNeeded RoomForEncode(std::int64_t targetBytes, double frames, std::int64_t width, std::int64_t height) {
    const double pixels =
        width > 0 && height > 0 ? static_cast<double>(width) * static_cast<double>(height) : kFullHdPixels;
    const double passLog =
        std::max(frames, 0.0) * static_cast<double>(kPassLogBytesPerFullHdFrame) * pixels / kFullHdPixels;
    return {std::max<std::int64_t>(targetBytes, 0),
            static_cast<std::int64_t>(std::min(std::ceil(passLog), 9e18)) + kTemporaryBytesBeside};
}

std::optional<RoomShortfall> FindRoomShortfall(const std::string& outputFolder,
                                               const std::string& temporaryFolder, const RoomNeeded& needed) {
    const std::optional<Room> output = RoomOf(outputFolder);
    const std::optional<Room> temporary = RoomOf(temporaryFolder);
    if (output && temporary && output->device == temporary->device) {
        const std::int64_t both = needed.outputBytes + needed.temporaryBytes;
        if (both > output->freeBytes) return RoomShortfall{outputFolder, both, output->freeBytes};
        return std::nullopt;
    }
    if (output && needed.outputBytes > output->freeBytes)
        return RoomShortfall{outputFolder, needed.outputBytes, output->freeBytes};
    if (temporary && needed.temporaryBytes > temporary->freeBytes)
        return RoomShortfall{temporaryFolder, needed.temporaryBytes, temporary->freeBytes};
    return std::nullopt;
}

}  // namespace quorvel::encode
