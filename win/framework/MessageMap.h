// Message tables: plain static arrays of {message, notification code,
// identifier, handler}, each chained to its base class's table. A window
// looks a message up in its own table first, then in its bases' tables.
#pragma once

#include <type_traits>

#include <windows.h>

class CCmdTarget;

using MessageHandler = LRESULT (*)(CCmdTarget& target, WPARAM wParam, LPARAM lParam);

struct MessageMapEntry {
    UINT nMessage;  // 0 ends a table
    UINT nCode;     // WM_COMMAND only: the notification code, 0 for a command
    UINT nID;       // WM_COMMAND only: the control or command identifier
    MessageHandler pfnHandler;
};

struct MessageMap {
    const MessageMap* pBaseMap;
    const MessageMapEntry* pEntries;
};

namespace message_map {

template <class Member>
struct MemberOf;
template <class Class, class Result>
struct MemberOf<Result (Class::*)()> {
    using type = Class;
    using result = Result;
};

// Calls a handler without arguments and hands its result back as the
// message's result: nothing, a handle or a BOOL.
template <auto Handler>
LRESULT Call(CCmdTarget& target, WPARAM, LPARAM) {
    using Class = typename MemberOf<decltype(Handler)>::type;
    using Result = typename MemberOf<decltype(Handler)>::result;
    Class& object = static_cast<Class&>(target);
    if constexpr (std::is_void_v<Result>) {
        (object.*Handler)();
        return 0;
    } else if constexpr (std::is_pointer_v<Result>) {
        return reinterpret_cast<LRESULT>((object.*Handler)());
    } else {
        return static_cast<LRESULT>((object.*Handler)());
    }
}

}  // namespace message_map

// In the class: its table, and the name by which the table's rows refer to
// the class's handlers.
#define DECLARE_MESSAGE_MAP(theClass)                                  \
protected:                                                             \
    using ThisClass = theClass;                                        \
    static const MessageMap messageMap;                                \
    static const MessageMapEntry messageEntries[];                     \
    const MessageMap* GetMessageMap() const override { return &messageMap; }

// In the class's source file, around its rows.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                     \
    const MessageMap theClass::messageMap = {&baseClass::messageMap,               \
                                             theClass::messageEntries};            \
    const MessageMapEntry theClass::messageEntries[] = {

#define END_MESSAGE_MAP() {0, 0, 0, nullptr}};

#define ON_MESSAGE_HANDLER(message, code, id, memberFxn) \
    {message, code, static_cast<UINT>(id), &message_map::Call<&memberFxn>},

#define ON_WM_PAINT() ON_MESSAGE_HANDLER(WM_PAINT, 0, 0, ThisClass::OnPaint)
#define ON_WM_QUERYDRAGICON() ON_MESSAGE_HANDLER(WM_QUERYDRAGICON, 0, 0, ThisClass::OnQueryDragIcon)
#define ON_COMMAND(id, memberFxn) ON_MESSAGE_HANDLER(WM_COMMAND, 0, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_MESSAGE_HANDLER(WM_COMMAND, EN_CHANGE, id, ThisClass::memberFxn)
