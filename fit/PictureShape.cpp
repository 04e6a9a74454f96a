#include "fit/PictureShape.h"

#include <cmath>

namespace quorvel::fit {

std::int64_t QuarterTurnClockwise(double clockwiseDegrees) {
    if (!std::isfinite(clockwiseDegrees)) return 0;
    const double turn = std::fmod(clockwiseDegrees, 360.0);
    const double positive = turn < 0 ? turn + 360.0 : turn;
    const double quarters = std::round(positive / 90.0);
    if (std::fabs(positive - quarters * 90.0) >= 1.0) return 0;
    return static_cast<std::int64_t>(quarters) % 4 * 90;
}

PictureSize ShownSize(PictureSize stored, std::int64_t quarterTurnClockwise) {
    if (quarterTurnClockwise % 180 == 0) return stored;
    return {stored.height, stored.width};
}

double ShownAspect(double storedAspect, std::int64_t quarterTurnClockwise) {
    return quarterTurnClockwise % 180 == 0 ? storedAspect : 1.0 / storedAspect;
}

bool CropsToEven(PictureSize shown, const VideoEncoderSettings& encoder) {
    return encoder.sizes == PictureSizes::EVEN && (shown.width % 2 != 0 || shown.height % 2 != 0);
}

PictureSize EncodedSize(PictureSize shown, const VideoEncoderSettings& encoder) {
    if (!CropsToEven(shown, encoder)) return shown;
    return {shown.width - shown.width % 2, shown.height - shown.height % 2};
}

}  // namespace quorvel::fit
