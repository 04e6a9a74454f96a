/*
 * Runs a message's handler by walking an object's chain of tables, most derived class first, up to
 * the empty root table, and taking the first matching row.
 */
#include "win/framework/CmdTarget.h"

namespace {
const MessageMapEntry kNoEntries[] = {{0, 0, 0, nullptr}};
}

const MessageMap CCmdTarget::messageMap = {nullptr, kNoEntries};

bool CCmdTarget::DispatchMessageMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // Other messages compare code and identifier as 0, which is how their rows store them.
    const UINT code = message == WM_COMMAND ? HIWORD(wParam) : 0;
    const UINT id = message == WM_COMMAND ? LOWORD(wParam) : 0;
    for (const MessageMap* map = GetMessageMap(); map != nullptr; map = map->pBaseMap) {
        for (const MessageMapEntry* entry = map->pEntries; entry->nMessage != 0; ++entry) {
            if (entry->nMessage == message && entry->nCode == code && entry->nID == id) {
                result = entry->pfnHandler(*this, wParam, lParam);
                return true;
            }
        }
    }
    return false;
}
