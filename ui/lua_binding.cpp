#include "ui/lua_binding.h"

#include "framework/log.h"

namespace lua_binding_detail {

namespace {

// The key that marks a binding's metatable.
char g_bindingMarker;

int Absolute(lua_State* L, int index)
{
    return (index < 0 && index > LUA_REGISTRYINDEX) ? lua_gettop(L) + index + 1 : index;
}

// The binding of the function at the index; null when it is no bound function.
Header* ToBinding(lua_State* L, int index)
{
    index = Absolute(L, index);
    if (!lua_iscfunction(L, index) || !lua_getupvalue(L, index, 1))
        return nullptr;
    Header* header = nullptr;
    if (lua_type(L, -1) == LUA_TUSERDATA && lua_getmetatable(L, -1)) {
        lua_pushlightuserdata(L, &g_bindingMarker);
        lua_rawget(L, -2);
        if (lua_toboolean(L, -1))
            header = static_cast<Header*>(lua_touserdata(L, -3));
        lua_pop(L, 2);
    }
    lua_pop(L, 1);
    return header;
}

bool IsAlive(const Header* header)
{
    return !header->isAlive || header->isAlive(header);
}

void PushLiveBinding(lua_State* L, int index);

// The live binding on the top forgets the dead registrants between it and
// the next live one, so chains never grow with dead links.
void SkipDeadPrevious(lua_State* L)
{
    lua_getupvalue(L, -1, 2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    PushLiveBinding(L, -1);
    lua_remove(L, -2);
    lua_setupvalue(L, -2, 2);
}

// Pushes the first binding still alive in the chain of registrants that
// starts with the function at the index; nil when there is none.
void PushLiveBinding(lua_State* L, int index)
{
    if (!lua_checkstack(L, 4)) {
        lua_pushnil(L);
        return;
    }
    lua_pushvalue(L, index);
    for (;;) {
        Header* header = ToBinding(L, -1);
        if (!header) {
            lua_pop(L, 1);
            lua_pushnil(L);
            return;
        }
        if (IsAlive(header)) {
            SkipDeadPrevious(L);
            return;
        }
        lua_getupvalue(L, -1, 2);
        lua_remove(L, -2);
    }
}

}  // namespace

void PushPrevious(lua_State* L, const char* name, bool withPrevious)
{
    if (!withPrevious || !name) {
        lua_pushnil(L);
        return;
    }
    LuaGetGlobal(L, name);
    PushLiveBinding(L, -1);
    lua_remove(L, -2);
}

void* NewBlock(lua_State* L, size_t size, const void* typeKey, lua_CFunction destroy)
{
    void* block = lua_newuserdata(L, size);
    // One metatable per binding type, kept in the registry.
    lua_pushlightuserdata(L, const_cast<void*>(typeKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushlightuserdata(L, &g_bindingMarker);
        lua_pushboolean(L, 1);
        lua_rawset(L, -3);
        if (destroy) {
            lua_pushliteral(L, "__gc");
            lua_pushcfunction(L, destroy);
            lua_rawset(L, -3);
        }
        lua_pushlightuserdata(L, const_cast<void*>(typeKey));
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_setmetatable(L, -2);
    return block;
}

void Finish(lua_State* L, const char* name, lua_CFunction thunk, bool setGlobal)
{
    // Upvalues: the block, the previous registrant, the name (for the log).
    lua_insert(L, -2);
    lua_pushstring(L, name ? name : "?");
    lua_pushcclosure(L, thunk, 3);
    if (setGlobal && name)
        LuaSetGlobal(L, name);
}

int CallGone(lua_State* L, Header& header)
{
    if (!lua_isnil(L, lua_upvalueindex(2))) {
        PushLiveBinding(L, lua_upvalueindex(2));
        lua_pushvalue(L, -1);
        lua_replace(L, lua_upvalueindex(2));
        if (!lua_isnil(L, -1)) {
            lua_insert(L, 1);
            lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
            return lua_gettop(L);
        }
        lua_pop(L, 1);
    }
    if (!header.reportedGone) {
        header.reportedGone = true;
        const char* name = lua_tostring(L, lua_upvalueindex(3));
        LogPrintf("Lua function %s called after its object was destroyed", name ? name : "?");
    }
    return 0;
}

}  // namespace lua_binding_detail

TLuaArg<TLuaTable*>::Holder TLuaArg<TLuaTable*>::Get(lua_State* L, int index)
{
    Holder held;
    if (!lua_istable(L, index))
        return held;
    lua_pushvalue(L, index);
    held.owned = std::make_unique<TLuaTable>(L);
    held.table = held.owned.get();
    TLuaTable::AttachToScript(held.owned);
    return held;
}
