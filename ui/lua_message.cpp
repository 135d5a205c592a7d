/*
 * Represents window messages as Lua userdata that share one metatable stored in the registry.
 * PushMessage hands ownership of a native message to Lua, and the collector deletes it.
 * ToMessageObject accepts a value only if its metatable is that same table. TLuaMessageWrapper
 * copies a message object's type, name and target into a new native message and pins the Lua
 * value, so GetCarriedMessage can still reach the Lua-owned original.
 */
#include "ui/lua_message.h"

#include <cstring>

#include "framework/log.h"
#include "lua/lua.h"

namespace {

const char kMetatableKey[] = "bkMessageMetatable";

// Pushes registry["bkMessageMetatable"], made first when it is missing.
void PushMessageMetatable(lua_State* L)
{
    // The metatable is created on first demand, so pushing a message works even if
    // RegisterMessageMetatable was never called on this state.
    lua_pushliteral(L, kMetatableKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
        return;
    lua_pop(L, 1);
    RegisterMessageMetatable(L);
    lua_pushliteral(L, kMetatableKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// "__index" (message, key): "type" and "name"; other keys read nil.
int MessageIndex(lua_State* L)
{
    if (lua_isnil(L, 1))
        return 0;
    TMessage* message = ToMessageObject(L, 1);
    if (!message) {
        LogPrintf("Message field read on a value that is not a message (type %d)", lua_type(L, 1));
        return 0;
    }
    // Only string keys are matched; a number key is not converted and reads nil.
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : nullptr;
    if (key && std::strcmp(key, "type") == 0)
        lua_pushnumber(L, message->GetType());
    else if (key && std::strcmp(key, "name") == 0)
        PushLuaString(L, message->GetName());
    else
        lua_pushnil(L);
    return 1;
}

// "__gc" (message): deletes the message. The object loses its metatable, so
// a second call (a script may call the field itself) finds no message.
int CollectMessage(lua_State* L)
{
    TMessage* message = ToMessageObject(L, 1);
    if (!message) {
        if (!lua_isnil(L, 1))
            LogPrintf("Message collection of a value that is not a message (type %d)", lua_type(L, 1));
        return 0;
    }
    // The metatable is removed before the delete, so later ToMessageObject calls on this object
    // return null and a second collection does nothing.
    lua_pushnil(L);
    lua_setmetatable(L, 1);
    delete message;
    return 0;
}

}  // namespace

void RegisterMessageMetatable(lua_State* L)
{
    lua_pushliteral(L, kMetatableKey);
    lua_newtable(L);
    lua_pushliteral(L, "__gc");
    PushBoundFunction(L, "__gc", &CollectMessage);
    lua_rawset(L, -3);
    lua_pushliteral(L, "__index");
    lua_pushcfunction(L, MessageIndex);
    lua_rawset(L, -3);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void PushMessage(lua_State* L, std::unique_ptr<TMessage> message)
{
    if (!message) {
        lua_pushnil(L);
        return;
    }
    // Ownership is released only after the metatable is attached, so the collector is in place
    // before Lua owns the pointer.
    lua_pushboxedpointer(L, message.get());
    PushMessageMetatable(L);
    lua_setmetatable(L, -2);
    (void)message.release();  // the collector deletes it
}

bool IsMessageObject(lua_State* L, int index)
{
    // lua_getmetatable pushes nothing when there is no metatable, so this early return leaves the
    // stack untouched.
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index))
        return false;
    lua_pushliteral(L, kMetatableKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    // Compares by identity, so a copied table with the same fields does not count as the message
    // metatable.
    const bool same = lua_istable(L, -1) && lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return same;
}

TMessage* ToMessageObject(lua_State* L, int index)
{
    return IsMessageObject(L, index) ? static_cast<TMessage*>(lua_touserdata(L, index)) : nullptr;
}

// --- TLuaMessageWrapper ---------------------------------------------------------------

TLuaMessageWrapper::TLuaMessageWrapper(const TMessage& message, lua_State* L)
    : TMessage(message.GetType(), message.GetName(), message.GetTarget()), m_luaMessage(L)
{
}

std::unique_ptr<TLuaMessageWrapper> TLuaMessageWrapper::FromLua(lua_State* L, int index)
{
    TMessage* message = ToMessageObject(L, index);
    if (!message)
        return nullptr;
    // The copy is what the wrapper's pin takes and pops, so the stack ends at its original height.
    lua_pushvalue(L, index);
    return std::unique_ptr<TLuaMessageWrapper>(new TLuaMessageWrapper(*message, L));
}

TClassId TLuaMessageWrapper::GetClassId()
{
    // The address of the class's own function serves as an identity that no other class shares.
    return reinterpret_cast<TClassId>(&TLuaMessageWrapper::GetClassId);
}

const char* TLuaMessageWrapper::GetClassName() const
{
    return "TLuaMessageWrapper";
}

bool TLuaMessageWrapper::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TMessage::IsKindOf(id);
}

TMessage* TLuaMessageWrapper::GetCarriedMessage()
{
    lua_State* L = m_luaMessage.GetState();
    if (!L || !m_luaMessage.Push())
        return nullptr;
    // The pointer stays valid after the pop because the pin keeps the object from being collected.
    TMessage* message = ToMessageObject(L, -1);
    lua_pop(L, 1);
    return message;
}
