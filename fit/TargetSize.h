// The fit's target as a person types it: a number and a unit, whatever its
// case ("8mb", "500 KB", "1,5 MB"), a preset's key or name ("discord",
// "CD-R 80 min"), or a bare number, which stays MB as the dialog counts them
// (1,048,576 bytes), since the dialog's disk space and every caller read it
// so. quorvel-cli's --target and the page's Target both read it here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::fit {

// The largest target taken: 2^53 bytes, where doubles still count single bytes.
inline constexpr double kLargestTargetBytes = 9007199254740992.0;

// The size in bytes (whole bytes, rounded down), or nothing when the text is
// refused: no number above 0 with at most white space and one unit after it
// (B or byte(s); k or kB, M or MB, G or GB in powers of 1000; KiB, MiB, GiB
// in powers of 1024; case ignored), and no preset's key or name either; a
// comma that may be a decimal mark or a thousands separator alike; a size
// below one byte or above kLargestTargetBytes.
std::optional<double> ParseTargetSize(std::string_view text);

// How a text taken was read, as a plain line, where that is not obvious: a
// bare number ("8 read as 8 MB as the calculator counts them: 8,388,608
// bytes; \"8 MB\" is 8,000,000"), a preset's name, a comma read as the
// decimal mark; "" for any other text, refused ones too.
std::string TargetReadingNote(std::string_view text);

// Why a target was refused, after its text: not a size, a comma that could be
// read two ways (saying how to write either), a unit too large, or a size too large.
inline constexpr std::string_view kTargetRefusal =
    "is not a size above 0: give a number and a unit, B, kB, MB, GB (1000, 1000^2, 1000^3 bytes) or "
    "KiB, MiB, GiB (1024, 1024^2, 1024^3 bytes), case ignored; an upload limit's or a disc's name; "
    "or a bare number, MB as the calculator counts them (1048576 bytes)";
inline constexpr std::string_view kTargetTooLargeRefusal =
    "is above the largest target, 9007199254740992 bytes (8 PiB)";
// A number in a unit above those taken ("1TB"): too large a unit, not "not a size".
inline constexpr std::string_view kTargetUnitTooLargeRefusal =
    "is in a unit larger than those taken: give it in GB or GiB (1 TB is 1000 GB)";
// A comma that fits no single reading ("1,00,000", "1.000,5"), before its hint.
inline constexpr std::string_view kTargetCommaRefusal =
    "has a comma that is neither a decimal mark nor a thousands separator in groups of three: "
    "write the decimal mark as \".\" and no separator (\"1.5 MB\", \"1500000 B\")";

// The refusal that fits a text ParseTargetSize refused: one of those above,
// or for a single comma before three digits ("1,500 MB") both readings
// spelt out, since a guess could make a file 1000 times too large.
std::string TargetRefusal(std::string_view text);

}  // namespace quorvel::fit
