// Which field, or pair of fields, has just changed. The values are fixed. 2
// is unused: the frame rate recalculates exactly as the frames do, so the
// pair shares kind 1, as the minutes and seconds share 3.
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
