// Texts cross between the core and the widgets as UTF-8, which keeps every
// character a user can type; the core reads only the ASCII digits, signs and
// points among them.
#pragma once

#include <string_view>

#include <QString>

namespace quorvel::qt {

inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace quorvel::qt
