// The field window of the web page: the two field operations over functions
// the page's script provides. Texts cross as UTF-8; the script holds the
// fields, raises their change events and computes nothing.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/FieldWindow.h"

// Provided by the page (import module "quorvel"). A read is two calls: the
// first encodes the field's text and stages it in the page, the second copies
// what was staged into the module's memory.
extern "C" {
// Stages the field's text as UTF-8 and returns its length in bytes.
__attribute__((import_module("quorvel"), import_name("field_text_stage"))) std::size_t QuorvelFieldTextStage(
    int id);
// Copies the text staged last to destination, which holds its length.
__attribute__((import_module("quorvel"), import_name("staged_text_copy"))) void QuorvelStagedTextCopy(
    char* destination);
// Sets the field's text and, for an edit field, raises its change event,
// which is handled before this returns.
__attribute__((import_module("quorvel"), import_name("field_text_write"))) void QuorvelFieldTextWrite(
    int id, const char* text, std::size_t length);
}

namespace quorvel::web {

// The texts the page staged last, one after the other, of those lengths in
// bytes; each ends at its first NUL, as an edit control's text does.
// The lengths are figures of the page's list (a length that is no whole
// count of bytes traps, as running out of memory does).
std::vector<std::string> CopyStagedTexts(std::span<const double> lengths);

class CPageFieldWindow : public CFieldWindow {
public:
    std::string ReadFieldText(int id) override;
    void WriteFieldText(int id, std::string_view text) override;
};

}  // namespace quorvel::web
