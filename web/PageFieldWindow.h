// The field window of the web page: the two field operations over functions
// the page's script provides. Texts cross as UTF-8; the script holds the
// fields, raises their change events and computes nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/FieldWindow.h"

// Provided by the page (import module "quorvel").
extern "C" {
// Encodes the field's text as UTF-8, keeps the bytes for the copy that
// follows and returns their count.
__attribute__((import_module("quorvel"), import_name("field_text_length"))) std::size_t
QuorvelFieldTextLength(int id);
// Copies the bytes counted by the call before to destination.
__attribute__((import_module("quorvel"), import_name("field_text_copy"))) void
QuorvelFieldTextCopy(int id, char* destination);
// Sets the field's text and, for an edit field, raises its change event,
// which is handled before this returns.
__attribute__((import_module("quorvel"), import_name("field_text_write"))) void
QuorvelFieldTextWrite(int id, const char* text, std::size_t length);
}

namespace quorvel::web {

class CPageFieldWindow : public CFieldWindow {
public:
    std::string ReadFieldText(int id) override;
    void WriteFieldText(int id, std::string_view text) override;
};

}  // namespace quorvel::web
