// The dialog's tab stops in the order Tab visits them: the nine fields, then
// the Exit button, and from there back to the first field.
#pragma once

#include <array>

#include "dialog/DialogIds.h"

namespace quorvel::test_support {

inline constexpr std::array<int, 10> kTabOrder = {
    IDC_FRAMES,     IDC_FPS,        IDC_MINUTES, IDC_SECONDS,   IDC_AUDIO_KBYTE,
    IDC_AUDIO_KBIT, IDC_VIDEO_KBIT, IDC_GAIN,    IDC_DISKSPACE, IDOK};

}  // namespace quorvel::test_support
