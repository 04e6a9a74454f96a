// Which field, or pair of fields, has just changed. The values are fixed;
// there is no kind 2.
#pragma once

namespace quorvel {

enum RecalcKind : int {
    RECALC_FRAMES_RATE = 1,
    RECALC_LENGTH = 3,
    RECALC_AUDIO_KBYTE = 4,
    RECALC_AUDIO_KBIT = 5,
    RECALC_VIDEO = 6,
    RECALC_DISKSPACE = 7,
    RECALC_GAIN = 8,
};

}  // namespace quorvel
