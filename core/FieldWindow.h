// The only way the calculator reaches a window: read a field's text, or
// replace it. Each host implements it over its own controls.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

class CFieldWindow {
public:
    virtual ~CFieldWindow() = default;

    // The field's whole current text, up to its first NUL.
    virtual std::string ReadFieldText(int id) = 0;

    // Replaces the text, never skipping an equal one. For an edit field the
    // field's change event has been delivered by the time this returns.
    virtual void WriteFieldText(int id, std::string_view text) = 0;
};

}  // namespace quorvel
