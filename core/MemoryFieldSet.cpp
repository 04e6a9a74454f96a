#include "core/MemoryFieldSet.h"

namespace quorvel {

std::string CMemoryFieldSet::ReadFieldText(int id) {
    const auto index = FieldIndex(id);
    return index ? m_texts[*index] : std::string();
}

void CMemoryFieldSet::WriteFieldText(int id, std::string_view text) {
    const auto index = FieldIndex(id);
    if (!index) return;
    // A window's text ends at its first NUL.
    m_texts[*index].assign(text.substr(0, text.find('\0')));
    if (IsEditField(id) && m_listener) m_listener(id);
}

}  // namespace quorvel
