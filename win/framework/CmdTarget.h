// The root of everything that has a message table: the application and the
// windows.
#pragma once

#include "win/framework/MessageMap.h"

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // Runs the first row of this object's tables that matches the message.
    // False when no row does.
    bool DispatchMessageMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

protected:
    virtual const MessageMap* GetMessageMap() const { return &messageMap; }

    static const MessageMap messageMap;  // empty, the end of every chain
};
