// Where the minimised dialog draws its icon along one axis of the client
// area: the middle, rounded up, in signed 32-bit arithmetic whose division
// truncates toward zero (an empty 32-pixel-wide area gives -15, not -16).
#pragma once

#include <cstdint>

constexpr std::int32_t CentredIconOrigin(std::int32_t clientExtent, std::int32_t iconExtent) {
    return (clientExtent - iconExtent + 1) / 2;
}
