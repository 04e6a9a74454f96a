// The fit's target: a size typed with an optional unit. A bare number is MB
// as the dialog counts them (1,048,576 bytes); upload limits are stated both
// in binary and in decimal units, so both are taken, spelt exactly.
#pragma once

#include <optional>
#include <string_view>

namespace quorvel::fit {

// The largest target taken: 2^53 bytes, where doubles still count single bytes.
inline constexpr double kLargestTargetBytes = 9007199254740992.0;

// The size in bytes (whole bytes, rounded down), or nothing when the text is
// not a number above 0 (read as the core reads decimals, "." as the point)
// with at most white space and one of B, KiB, MiB, GiB, kB, MB, GB after it,
// or the size is below one byte or above kLargestTargetBytes.
std::optional<double> ParseTargetSize(std::string_view text);

// "B, KiB, MiB, GiB, kB, MB, GB", for messages.
inline constexpr std::string_view kTargetUnits = "B, KiB, MiB, GiB, kB, MB, GB";

// Why a target was refused, after its text: not a size, or one too large.
inline constexpr std::string_view kTargetRefusal =
    "is not a size above 0; a number, MB as the dialog's, or with one of B, KiB, MiB, GiB, kB, MB, GB";
static_assert(kTargetRefusal.ends_with(kTargetUnits));
inline constexpr std::string_view kTargetTooLargeRefusal =
    "is above the largest target, 9007199254740992 bytes (8 PiB)";
// A number in a unit above those taken ("1TB"): too large a unit, not "not a size".
inline constexpr std::string_view kTargetUnitTooLargeRefusal =
    "is in a unit larger than those taken: give it in GB or GiB (1 TB is 1000 GB)";

// The refusal that fits a text ParseTargetSize refused.
std::string_view TargetRefusal(std::string_view text);

}  // namespace quorvel::fit
