// Another program's words, made safe to show on a terminal: a control
// character in them could move the cursor, recolour or retitle the window.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::encode {

// The text with each control character (C0, DEL, and C1 in UTF-8) and each
// byte that is not part of valid UTF-8 written as \xNN (the bytes of a C1
// character each so), and every other character as it is.
std::string PrintableText(std::string_view text);

}  // namespace quorvel::encode
