// JSON string literals for the command line's --json output. Field texts are
// arbitrary bytes, so the writer has to stay valid JSON for any of them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel::cli {

// Length of the well-formed UTF-8 sequence at the start of bytes (shortest
// form, no surrogate, at most U+10FFFF), or 0 when it does not start with one.
std::size_t Utf8SequenceLength(std::string_view bytes);

// Appends text as a quoted JSON string: valid UTF-8 passes through, control
// characters and DEL are escaped, and every byte outside a valid sequence is
// written as \u00XX, its Latin-1 reading.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace quorvel::cli
