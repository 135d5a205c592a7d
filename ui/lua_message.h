// Window messages as Lua values. A message object is a boxed pointer to a
// TMessage whose metatable is the registry's "bkMessageMetatable": its fields
// "type" and "name" read the message, and the collector deletes the message,
// which Lua owns from the moment it is pushed.
//
// TLuaMessageWrapper carries a message object through the window manager's
// queue: a TMessage copied from it, plus a pin on the Lua value. A modal
// layer's focus child is offered the Lua message itself.
#pragma once

#include <memory>

#include "ui/lua_binding.h"
#include "ui/lua_handles.h"
#include "ui/message.h"

// Stores registry["bkMessageMetatable"]: "__index" and "__gc".
void RegisterMessageMetatable(lua_State* L);

// Pushes the message as a message object (nil for none); Lua owns it.
void PushMessage(lua_State* L, std::unique_ptr<TMessage> message);

// The message of the message object at the index; null for nil and for any
// value that is not a message object.
TMessage* ToMessageObject(lua_State* L, int index);
bool IsMessageObject(lua_State* L, int index);

// The pin on the Lua side of a carrier.
class TLuaMessage : public TLuaObjectWrapper {
public:
    explicit TLuaMessage(lua_State* L) : TLuaObjectWrapper(L) { }
};

class TLuaMessageWrapper : public TMessage {
public:
    // A carrier of the message object at the index; null (nothing pushed or
    // popped) when the value is not a message object.
    static std::unique_ptr<TLuaMessageWrapper> FromLua(lua_State* L, int index);

    static TClassId GetClassId();
    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;

    // The Lua message (alive while the carrier pins it); null once its state
    // is gone.
    TMessage* GetCarriedMessage() override;
    // Pushes the Lua message; false (nothing pushed) once its state is gone.
    bool PushLuaMessage() const { return m_luaMessage.Push(); }

private:
    // Copies the message and pins the value on the top of the stack.
    TLuaMessageWrapper(const TMessage& message, lua_State* L);

    TLuaMessage m_luaMessage;
};

template <> struct TLuaArg<TMessage*> : TLuaPlainArg<TMessage*> {
    static TMessage* Get(lua_State* L, int index) { return ToMessageObject(L, index); }
};

template <> struct TLuaResult<std::unique_ptr<TMessage>> {
    static int Push(lua_State* L, std::unique_ptr<TMessage> message)
    {
        PushMessage(L, std::move(message));
        return 1;
    }
};
