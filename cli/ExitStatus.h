// quorvel-cli's exit statuses, each for one outcome a script may tell apart.
#pragma once

namespace quorvel::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitWriteFailure = 1;
inline constexpr int kExitProbeFailure = 1;
inline constexpr int kExitUsage = 2;
// A script that asked for the passes learns that there are none to run.
inline constexpr int kExitDoesNotFit = 3;
inline constexpr int kExitSignalBase =
    128;  // + the signal that ended a probe, as a shell reports a death by it
inline constexpr int kExitEncodeFailure = 1;  // refused, failed, or no attempt fits: no OUTPUT written

}  // namespace quorvel::cli
