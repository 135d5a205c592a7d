/*
 * Hosts the Lua state that builds and drives the window tree for scripts. The constructor binds
 * the window functions, registers the built-in window types and runs the window library. Scripts
 * then create windows through GenericCreate, which links each one under the current window and
 * pushes it on m_windowStack. They act on windows by name, searching the manager's top modal layer
 * or its chain of parents. Messages reach the scripts through DeliverMessage: it either resumes a
 * coroutine waiting in HandleGetMessage or appends the message to Lua-side queue tables.
 */
#include "ui/window_script.h"

#include <algorithm>
#include <cfloat>

#include "framework/asset_manager.h"
#include "framework/game_state.h"
#include "framework/log.h"
#include "framework/platform.h"
#include "framework/platform_timer.h"
#include "framework/settings.h"
#include "framework/string_table.h"
#include "lua/lua.h"
#include "lua/lua_aux.h"
#include "render/texture.h"
#include "ui/button.h"
#include "ui/flash_movie.h"
#include "ui/image.h"
#include "ui/layered_window.h"
#include "ui/lua_binding.h"
#include "ui/lua_handles.h"
#include "ui/lua_message.h"
#include "ui/modal_window.h"
#include "ui/screen.h"
#include "ui/text.h"
#include "ui/text_edit.h"
#include "ui/window_library.h"
#include "ui/window_manager.h"
#include "ui/window_placement.h"
#include "ui/window_renderer.h"
#include "ui/window_style.h"

namespace {

// The window types that every host knows.
struct BuiltInWindowType {
    const char* name;
    TWindowCreator creator;
};
// The constructor registers these in this order. Each name becomes both a global Lua constructor
// function and an m_windowTypes entry, as RegisterWindowType does for any type.
const BuiltInWindowType kBuiltInWindowTypes[] = {
    {"Bitmap", &TImage::Create},      {"Button", &TButton::Create}, {"Text", &TText::Create},
    {"TextEdit", &TTextEdit::Create}, {"Window", &TWindow::Create},
};

// The per-frame task of the host: it runs the host's coroutine task while the
// host lives and leaves the list after it.
class TScriptFrameTask : public TTask {
public:
    // The host is held weakly, so the task list never keeps it alive.
    explicit TScriptFrameTask(std::weak_ptr<TWindowScript> host) : m_host(std::move(host)) { }

    bool IsReady(int mode) override
    {
        const std::shared_ptr<TWindowScript> host = m_host.lock();
        // A dead host counts as ready, so the task is run and Run returns false for it.
        return !host || host->IsReady(mode);
    }
    // As long as the host's own timing: a script waiting for a message only
    // lets the main loop sleep until one comes. A task whose host is gone is
    // due at once, to leave the list.
    uint32_t GetDelay() override
    {
        const std::shared_ptr<TWindowScript> host = m_host.lock();
        return host ? host->GetDelay() : 0;
    }
    bool Run() override
    {
        const std::shared_ptr<TWindowScript> host = m_host.lock();
        // False once the host is gone; otherwise whatever the host's own Run returns.
        return host && host->Run();
    }

private:
    std::weak_ptr<TWindowScript> m_host;
};

// --- Plain functions for the scripts ---

uint32_t LuaGetTimer()
{
    TPlatform* platform = TPlatform::Get();
    // The same clock the window manager host reads: TPlatform's when a platform object exists,
    // otherwise the platform timer.
    return platform ? platform->GetTimer() : GetPlatformTimer();
}

TSharedString LuaGetConfig(const TSharedString& key, const TSharedString& defaultValue)
{
    return GetConfig(key, defaultValue);
}

bool LuaIsEnabled(const TSharedString& key)
{
    return IsEnabled(key);
}

bool LuaStringToClipboard(const TSharedString& text)
{
    TPlatform* platform = TPlatform::Get();
    // False without a platform object, and nothing is copied in that case.
    return platform && platform->StringToClipboard(text);
}

TSharedString LuaGetString(const TSharedString& label, const TSharedString& a1, const TSharedString& a2,
                           const TSharedString& a3, const TSharedString& a4, const TSharedString& a5)
{
    TPlatform* platform = TPlatform::Get();
    TStringTable* table = platform ? platform->GetStringTable() : nullptr;
    // Without a platform or a string table, scripts get TStringTable::kMissing rather than an
    // empty string.
    return table ? table->GetString(label, a1, a2, a3, a4, a5) : TSharedString(TStringTable::kMissing);
}

std::unique_ptr<TMessage> LuaCreateNamedMessage(int type, const TSharedString& name)
{
    return std::make_unique<TMessage>(type, name);
}

// --- Finding windows for the scripts ---

TModalWindow* TopModal()
{
    TWindowManager* manager = GetWindowManager();
    return manager ? manager->GetTopModal() : nullptr;
}

// The window of that name in the top layer (the layer itself included).
TWindow* FindInTopModal(const TSharedString& name)
{
    TModalWindow* top = TopModal();
    return top ? top->FindChild(name, -1) : nullptr;
}

// The window of that name in the top layer or, when it has none, in the
// layers below it, from the top down: the modal chain.
TWindow* FindUpModalChain(const TSharedString& name)
{
    // Walks parent links from the top layer downward. Each pushed layer is a child of the previous
    // top, so this walk visits the stack from the top down. The first level with a match wins, so
    // a name in an upper layer hides the same name lower down.
    for (TWindow* level = TopModal(); level; level = level->GetParent()) {
        if (TWindow* found = level->FindChild(name, -1))
            return found;
    }
    return nullptr;
}

template <class T> T* As(TWindow* window)
{
    // The class id is checked before the static_cast. A null window, or one of another kind, gives
    // null, so a call can be chained straight onto a lookup.
    return window && window->IsKindOf(T::GetClassId()) ? static_cast<T*>(window) : nullptr;
}

// A component of a script's colour table as a float, clamped to the range
// of a float.
float ColourComponent(const TLuaTable& colour, int index)
{
    // A missing entry reads as 0.0. Values beyond the float range clamp to plus or minus FLT_MAX,
    // so the cast does not produce infinity.
    const double value = colour.GetNumber(index, 0.0);
    if (value > FLT_MAX)
        return FLT_MAX;
    if (value < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(value);
}

}  // namespace

// --- Life -------------------------------------------------------------------------------

TWindowScript::TWindowScript() : TScript(nullptr)
{
    // Script files load by name through the asset maps, compiled here once.
    if (TAssetManager* assets = TAssetManager::Get())
        TScriptCode::RegisterLoader(*assets);
    // Without a Lua state, the host stays bare: no functions, no types and no library. Later calls
    // that check GetState return early.
    lua_State* L = GetState();
    if (!L)
        return;
    BindWindowFunctions();
    // Each built-in type is registered only after the window functions are bound.
    for (const BuiltInWindowType& type : kBuiltInWindowTypes)
        RegisterWindowType(type.name, type.creator);
    RegisterMessageMetatable(L);
    // A game state made before this host did not find it.
    if (TGameState::GetExisting())
        BindGameState(TGameState::GetShared());
    // Runs last, so the library chunk executes with every bound function and every type
    // constructor already defined.
    RunWindowLibrary();
}

TWindowScript::~TWindowScript()
{
    // Stops a playing movie first. m_windowStack holds plain pointers, so clearing it deletes no
    // windows.
    StopMovie();
    m_windowTypes.clear();
    m_windowStack.clear();
}

void TWindowScript::BindWindowFunctions()
{
    lua_State* L = GetState();
    // Member bindings carry the host's lifetime object. Plain functions, which use no host, are
    // bound without one.
    TLifetime& lifetime = GetLifetime();
    BindMember(L, "PostCreate", this, lifetime, &TWindowScript::LuaPostCreate);
    BindMember(L, "GetLabel", this, lifetime, &TWindowScript::LuaGetLabel);
    BindMember(L, "SetLabel", this, lifetime, &TWindowScript::LuaSetLabel);
    BindMember(L, "_SetBitmap", this, lifetime, &TWindowScript::LuaSetBitmap);
    BindMember(L, "SetPosition", this, lifetime, &TWindowScript::LuaSetPosition);
    BindMember(L, "SetCommand", this, lifetime, &TWindowScript::LuaSetCommand);
    BindMember(L, "SetWindowName", this, lifetime, &TWindowScript::LuaSetWindowName);
    BindMember(L, "FillRect", this, lifetime, &TWindowScript::LuaFillRect);
    BindFunction(L, "GetTimer", &LuaGetTimer);
    BindFunction(L, "GetConfig", &LuaGetConfig);
    BindFunction(L, "IsEnabled", &LuaIsEnabled);
    BindMember(L, "DoSelectLayer", this, lifetime, &TWindowScript::LuaDoSelectLayer);
    BindMember(L, "EnableWindow", this, lifetime, &TWindowScript::LuaEnableWindow);
    BindMember(L, "GetButtonToggleState", this, lifetime, &TWindowScript::LuaGetButtonToggleState);
    BindMember(L, "SetButtonToggleState", this, lifetime, &TWindowScript::LuaSetButtonToggleState);
    BindMember(L, "PopWindow", this, lifetime, &TWindowScript::LuaPopWindow);
    BindMember(L, "RealSetFocus", this, lifetime, &TWindowScript::LuaRealSetFocus);
    BindFunction(L, "StringToClipboard", &LuaStringToClipboard);
    BindMember(L, "UpdateWindow", this, lifetime, &TWindowScript::LuaUpdateWindow);
    BindMember(L, "PushModal", this, lifetime, &TWindowScript::LuaPushModal);
    BindMember(L, "ClearModalChildren", this, lifetime, &TWindowScript::LuaClearModalChildren);
    BindMember(L, "GetWindowDepth", this, lifetime, &TWindowScript::LuaGetWindowDepth);
    BindMember(L, "DoPopModal", this, lifetime, &TWindowScript::LuaDoPopModal);
    BindMember(L, "HandleGetMessage", this, lifetime, &TWindowScript::LuaHandleGetMessage);
    BindMember(L, "GenericCreate", this, lifetime, &TWindowScript::LuaGenericCreate);
    BindFunction(L, "CreateNamedMessage", &LuaCreateNamedMessage);
    BindMember(L, "CreateCloseMessage", this, lifetime, &TWindowScript::LuaCreateCloseMessage);
    BindMember(L, "PostMessage", this, lifetime, &TWindowScript::LuaPostMessage);
    BindMember(L, "PostMessageToParent", this, lifetime, &TWindowScript::LuaPostMessageToParent);
    BindFunction(L, "_GetString", &LuaGetString);
    // The movie functions are bound straight to the public methods under their C++ names, with no
    // Lua wrapper in between.
    BindMember(L, "StartMovie", this, lifetime, &TWindowScript::StartMovie);
    BindMember(L, "IsMoviePlaying", this, lifetime, &TWindowScript::IsMoviePlaying);
    BindMember(L, "StopMovie", this, lifetime, &TWindowScript::StopMovie);
    BindMember(L, "ImageLoaded", this, lifetime, &TWindowScript::LuaImageLoaded);
    BindMember(L, "DestroyWindow", this, lifetime, &TWindowScript::LuaDestroyWindow);
    BindMember(L, "DoFitToChildren", this, lifetime, &TWindowScript::LuaDoFitToChildren);
}

void TWindowScript::RunWindowLibrary()
{
    lua_State* L = GetState();
    TLuaStackGuard guard(L);
    // Runs the built-in library from a byte buffer under its chunk name. A failure is only logged,
    // and construction goes on.
    if (lua_dobuffer(L, reinterpret_cast<const char*>(kWindowLibrary), kWindowLibrarySize, kWindowLibraryChunkName) !=
        0)
        LogPrintf("TWindowScript: the window library did not run");
}

void TWindowScript::BindGameState(const std::shared_ptr<TGameState>& state)
{
    lua_State* L = GetState();
    // Nothing is bound without a Lua state or a game state. The constructor calls this only when a
    // game state already exists.
    if (!L || !state)
        return;
    BindMember(L, "GetState", state, &TGameState::GetState);
    BindMember(L, "QueryMuteGame", state, &TGameState::QueryMuteGame);
    BindMember(L, "QueryRestartMode", state, &TGameState::QueryRestartMode);
    BindMember(L, "QueryJumpToMenu", state, &TGameState::QueryJumpToMenu);
    BindFunction(L, "_SetState", &ScriptSetState);
}

TTask* TWindowScript::TakeFrameTask()
{
    // Held by a shared pointer (as the platform makes it), the host also
    // lives through a tick that replaces it.
    std::weak_ptr<TWindowScript> self = weak_from_this();
    // When no shared pointer owns this host, weak_from_this is empty, and the lifetime's tracking
    // supplies the weak pointer instead.
    if (self.expired())
        self = GetLifetime().Track(this);
    // Each call builds a new task for the same host.
    return new TScriptFrameTask(std::move(self));
}

void TWindowScript::CancelMovie()
{
    if (!m_movie)
        return;
    lua_State* L = GetState();
    // Records the stack top, so anything the resumed coroutine leaves behind is dropped
    // afterwards.
    const int top = L ? lua_gettop(L) : 0;
    StopMovie();
    // A suspended coroutine, such as one waiting in HandleGetMessage, is resumed with no values,
    // the same as when its wait runs out.
    if (L && IsYielded())
        Resume(0);
    if (L)
        lua_settop(L, top);
}

// --- The movie -----------------------------------------------------------------------------

bool TWindowScript::StartMovie(const TSharedString& name, bool translate, bool allowInput)
{
    // An empty name returns before StopMovie, so a movie already playing keeps playing.
    if (name.IsEmpty())
        return false;
    // One movie at a time: one still held goes first.
    StopMovie();
    m_movie = std::make_unique<TFlashMovie>(name);
    // When Start fails, the movie is released at once, so IsMoviePlaying stays false and the next
    // StartMovie finds nothing to stop.
    if (m_movie->Start(false, translate, allowInput))
        return true;
    m_movie.reset();
    return false;
}

bool TWindowScript::IsMoviePlaying()
{
    return m_movie && m_movie->IsPlaying();
}

void TWindowScript::StopMovie()
{
    if (!m_movie)
        return;
    // The movie is stopped explicitly before it is released; it is not left to its destructor.
    m_movie->Stop();
    m_movie.reset();
}

// --- Window stack and types ---------------------------------------------------------------

void TWindowScript::PushWindow(TWindow* window)
{
    // Null is ignored.
    if (window)
        m_windowStack.push_back(window);
}

void TWindowScript::PopWindow()
{
    // The bottom entry is never popped, so the stack keeps at least the window that
    // ResetWindowStack or the first push put there.
    if (m_windowStack.size() > 1)
        m_windowStack.pop_back();
}

void TWindowScript::ResetWindowStack(TWindow* window)
{
    // Starts over with window as the only entry; a null window leaves the stack empty.
    m_windowStack.clear();
    if (window)
        m_windowStack.push_back(window);
}

void TWindowScript::OnWindowDestroyed(TWindow* window)
{
    // Erase-remove: every entry equal to window goes, duplicates included, and the rest keep their
    // order.
    m_windowStack.erase(std::remove(m_windowStack.begin(), m_windowStack.end(), window), m_windowStack.end());
}

void TWindowScript::RegisterWindowType(const TSharedString& name, TWindowCreator creator)
{
    lua_State* L = GetState();
    if (!L)
        return;
    TLuaStackGuard guard(L);
    TSharedString text;
    // For the name Button, the code defines a global Lua function Button(table). It calls
    // Creating('Button', table), sets table.typename to 'Button', and returns a closure that runs
    // DoWindow(table).
    text.AssignFormat("function %s( table )\tCreating( '%s', table );\ttable.typename='%s';\n"
                      "\treturn function() DoWindow( table ) end end;",
                      name.CStr(), name.CStr(), name.CStr());
    // The result of lua_dostring is not checked. The creator below is recorded even if the Lua
    // definition did not run.
    lua_dostring(L, text.CStr());
    // Registering the same name again replaces the creator.
    m_windowTypes[name] = creator;
}

TWindowCreator TWindowScript::FindWindowType(const TSharedString& name) const
{
    auto it = m_windowTypes.find(name);
    // Null for an unknown name, which GenericCreate treats as failure.
    return it != m_windowTypes.end() ? it->second : nullptr;
}

bool TWindowScript::SetLocalizeLabels(bool on)
{
    // Hands back the previous value and keeps the new one.
    const bool previous = m_localizeLabels;
    m_localizeLabels = on;
    return previous;
}

// --- Running scripts ---------------------------------------------------------------------

bool TWindowScript::RunScript(const TSharedString& path)
{
    return TScript::RunScript(path);
}

bool TWindowScript::DoLuaString(const TSharedString& text)
{
    lua_State* L = GetState();
    if (!L)
        return false;
    // When set, the watch sees every text before it runs, including text that then fails.
    if (m_luaTextWatch)
        m_luaTextWatch(text);
    TLuaStackGuard guard(L);
    // True only when running the chunk returned 0.
    return TScript::DoLuaString(text.CStr(), text.Length()) == 0;
}

// --- Creating windows ----------------------------------------------------------------------

bool TWindowScript::GenericCreate(const TLuaTable& table)
{
    TWindowStyle style(&table);
    // The type comes from the table's typename field, which the generated type functions set. A
    // missing or unknown name fails without a log line.
    const TSharedString typeName = style.GetString("typename", TSharedString());
    const TWindowCreator creator = FindWindowType(typeName);
    if (!creator)
        return false;
    // A known type with no current window is logged and fails before any window is made.
    if (!GetCurrentWindow()) {
        LogPrintf("TWindowScript::GenericCreate: no window to create a %s in", typeName.CStr());
        return false;
    }
    std::unique_ptr<TWindow> window = ResolveCreator(creator);
    if (!window || !AddCreatedWindow(window.get(), style))
        return false;        // a refused window is deleted here
    (void)window.release();  // its parent owns it
    return true;
}

bool TWindowScript::AddCreatedWindow(TWindow* window, const TWindowStyle& style)
{
    TWindow* current = GetCurrentWindow();
    // AddChild(window, true) must succeed first. A refused window is neither initialised nor
    // pushed, and the caller still owns it.
    if (!window || !current || !current->AddChild(window, true))
        return false;
    // Init runs after linking, so the window already has its parent while it reads the style.
    window->Init(style);
    m_windowStack.push_back(window);
    TSharedString size;
    // Publishes the new window's size as Lua globals. For a 300 by 200 window this runs
    // "gDialogWidth = 300; gDialogHeight= 200 ;".
    size.AssignFormat("gDialogWidth = %d; gDialogHeight= %d ;", window->GetWidth(), window->GetHeight());
    lua_State* L = GetState();
    TLuaStackGuard guard(L);
    lua_dostring(L, size.CStr());
    return true;
}

int TWindowScript::LuaGenericCreate(lua_State* L)
{
    bool created = false;
    // A first argument that is not a table is logged with its Lua type number, and the result is
    // false.
    if (lua_istable(L, 1)) {
        // Copies the argument to the top of the stack, where TLuaTable(L) is built from.
        lua_pushvalue(L, 1);
        const TLuaTable table(L);
        created = GenericCreate(table);
    } else {
        LogPrintf("GenericCreate: a table is expected (type %d)", lua_type(L, 1));
    }
    // Exactly one boolean goes back to Lua on every path.
    lua_pushboolean(L, created ? 1 : 0);
    return 1;
}

void TWindowScript::LuaPostCreate(TLuaTable* table, const TSharedString&)
{
    TWindow* current = GetCurrentWindow();
    // Nothing happens with no table or no current window. The second argument is unused.
    if (!table || !current)
        return;
    const TWindowStyle style(table);
    current->PostInit(style);
}

// --- Window functions ------------------------------------------------------------------------

TSharedString TWindowScript::LuaGetLabel(const TSharedString& name)
{
    TModalWindow* top = TopModal();
    // The results tell the cases apart: no top layer gives an empty string, and an unknown name
    // "ok" gives "ok_is_not_found". A window that is neither text nor button gives the second
    // suffix. Text is checked before button.
    if (!top)
        return TSharedString();
    TWindow* window = top->FindChild(name, -1);
    if (!window)
        return name + "_is_not_found";
    if (TText* text = As<TText>(window))
        return text->GetText();
    if (TButton* button = As<TButton>(window))
        return button->GetLabel();
    return name + "_is_not_a_TText_window_or_TButton";
}

void TWindowScript::LuaSetLabel(const TSharedString& name, const TSharedString& text)
{
    // Only a TText or a TButton is changed; any other window, or an unknown name, is ignored
    // without a log line.
    TWindow* window = FindInTopModal(name);
    if (TText* label = As<TText>(window))
        label->SetText(text);
    else if (TButton* button = As<TButton>(window))
        button->SetLabel(text);
}

void TWindowScript::LuaSetBitmap(const TSharedString& name, const TSharedString& file, float scale)
{
    // The texture is passed on as TTexture::Get returns it. LuaImageLoaded later reports whether
    // the image holds a texture.
    if (TImage* image = As<TImage>(FindInTopModal(name)))
        image->SetImage(TTexture::Get(file), scale);
}

void TWindowScript::LuaSetPosition(const TSharedString& name, int x, int y)
{
    TWindow* window = FindInTopModal(name);
    if (!window)
        return;
    // Codes are resolved against the parent; a window without one (a layer
    // pushed on an empty stack, the root) against the screen.
    const TWindow* against = window->GetParent();
    if (!against) {
        TWindowManager* manager = GetWindowManager();
        against = manager ? manager->GetRoot() : nullptr;
    }
    int32_t left = x;
    int32_t top = y;
    int32_t width = window->GetWidth();
    int32_t height = window->GetHeight();
    const bool placed = against != nullptr;
    // Only the resolved position is used. The size goes in so that centred codes can subtract half
    // of it, and the resolved size is then dropped. For example, x = 80000 with width 100 in a
    // 640-wide parent gives 640/2 - 100/2 + 0 = 270. With no align given, x = -10 counts from the
    // far edge and gives 630.
    ResolveAxis(left, width, placed ? against->GetWidth() : 0, false, false, false, placed);
    ResolveAxis(top, height, placed ? against->GetHeight() : 0, false, false, false, placed);
    // Only the position changes; the window keeps its size.
    window->SetPosition(left, top);
}

int TWindowScript::LuaSetCommand(lua_State* L)
{
    const TSharedString name = LuaToSharedString(L, 1);
    // Checked first: a non-function argument is logged, and nothing else happens.
    if (!lua_isfunction(L, 2)) {
        LogPrintf("SetCommand: a function is expected for %s (type %d)", name.CStr(), lua_type(L, 2));
        return 0;
    }
    lua_pushvalue(L, 2);
    // The function is wrapped before the lookup. When the top layer has no button of that name,
    // the wrapper is simply destroyed.
    auto function = std::make_unique<TLuaFunction>(L);
    if (TButton* button = As<TButton>(FindInTopModal(name)))
        button->SetAction(std::make_unique<TButton::LuaAction>(std::move(function)));
    return 0;
}

void TWindowScript::LuaSetWindowName(const TSharedString& name)
{
    // Renames the current window, not a window found by name.
    if (TWindow* current = GetCurrentWindow())
        current->SetName(name);
}

void TWindowScript::LuaFillRect(TLuaTable* rect, TLuaTable* colour)
{
    if (!rect || !colour) {
        LogPrintf("FillRect: a rectangle and a colour table are expected");
        return;
    }
    TWindowManager* manager = GetWindowManager();
    TWindowRenderer* renderer = manager ? manager->GetRenderer() : nullptr;
    TScreen* root = manager ? manager->GetRoot() : nullptr;
    if (!renderer || !root)
        return;
    // Indices 1 to 4 of the table feed the rectangle, with missing entries read as 0. The
    // rectangle is then cut to the root screen.
    const TRect asked(rect->GetInt(1, 0), rect->GetInt(2, 0), rect->GetInt(3, 0), rect->GetInt(4, 0));
    TRect area;
    area.Intersect(asked, root->GetRect());
    // Nothing is drawn when the cut area is empty, for example a rectangle wholly off the screen
    // or one whose right edge is not past its left.
    if (area.left >= area.right || area.top >= area.bottom)
        return;
    const TColorF fill(ColourComponent(*colour, 1), ColourComponent(*colour, 2), ColourComponent(*colour, 3),
                       ColourComponent(*colour, 4));
    // Drawn at once, over whatever the last frame left.
    renderer->PushClipRect(area);
    renderer->FillRect(area, fill);
    // The clip is pushed and popped around this one fill, so the clip stack is left as it was
    // found.
    renderer->PopClipRect();
}

void TWindowScript::LuaDoSelectLayer(int layer)
{
    // Acts only when the current window is a TLayeredWindow; otherwise the call is ignored.
    if (TLayeredWindow* layered = As<TLayeredWindow>(GetCurrentWindow()))
        layered->SelectLayer(layer);
}

bool TWindowScript::LuaEnableWindow(const TSharedString& name, bool on)
{
    // Searches the whole modal chain, unlike the label and bitmap functions, which search only the
    // top layer.
    TWindow* window = FindUpModalChain(name);
    if (!window)
        return false;
    if (on) {
        // Only the kWindowVisible bit changes; the other flags keep their values.
        window->SetFlags(window->GetFlags() | kWindowVisible);
    } else {
        window->SetFlags(window->GetFlags() & ~kWindowVisible);
        // A hidden button leaves its pointer-over or pressed state.
        if (TButton* button = As<TButton>(window))
            button->OnMouseLeave();
    }
    // The whole screen is invalidated, not only the window's rectangle.
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
    return true;
}

bool TWindowScript::LuaGetButtonToggleState(const TSharedString& name)
{
    // False when there is no match, or when the match is not a button.
    TButton* button = As<TButton>(FindUpModalChain(name));
    return button && button->IsChecked();
}

void TWindowScript::LuaSetButtonToggleState(const TSharedString& name, bool on)
{
    // Every level of the modal chain that has a button of that name; a lower
    // level searches the layers above it too, so one button may be found
    // more than once and is set once.
    std::vector<TButton*> done;
    for (TWindow* level = TopModal(); level; level = level->GetParent()) {
        TButton* button = As<TButton>(level->FindChild(name, -1));
        // A level that finds no button, or one already set, is skipped, and the walk still goes on
        // to the lower levels.
        if (!button || std::find(done.begin(), done.end(), button) != done.end())
            continue;
        button->SetToggleState(on);
        done.push_back(button);
    }
}

void TWindowScript::LuaRealSetFocus(const TSharedString& name)
{
    TWindow* current = GetCurrentWindow();
    TWindowManager* manager = GetWindowManager();
    // The name is searched below the current window, not in the top layer. Both a current window
    // and a manager are needed.
    if (!current || !manager)
        return;
    // A name found nowhere clears the focus.
    manager->SetFocusWindow(current->FindChild(name, -1));
}

void TWindowScript::LuaUpdateWindow()
{
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

TSharedString TWindowScript::LuaPushModal(const TSharedString& name)
{
    TWindowManager* manager = GetWindowManager();
    if (!manager)
        return TSharedString();
    // Scripts supply only a name. The layer is made here and handed to the manager, which makes it
    // the new top and gives it the focus.
    auto modal = std::make_unique<TModalWindow>();
    modal->SetName(name);
    TModalWindow* layer = manager->PushModal(std::move(modal));
    // Scripts get back the layer's id text. DoPopModal accepts that text as well as the name.
    return layer ? layer->GetIdText() : TSharedString();
}

void TWindowScript::LuaClearModalChildren()
{
    TModalWindow* top = TopModal();
    if (!top)
        return;
    // The layer's timed tasks are cleared before its children go. Its size and position are then
    // reset to zero.
    top->ClearTasks();
    // Retired, not deleted: the button whose command swaps the screen is
    // still in its click.
    top->DeleteChildren();
    top->SetSize(0, 0);
    top->SetPosition(0, 0);
}

int TWindowScript::LuaGetWindowDepth()
{
    int depth = 0;
    // Counts levels from the top layer down through parents: 0 with no top layer, 1 when only the
    // root is on the stack.
    for (TWindow* level = TopModal(); level; level = level->GetParent())
        ++depth;
    return depth;
}

void TWindowScript::LuaDoPopModal(const TSharedString& name)
{
    if (TWindowManager* manager = GetWindowManager())
        manager->DoPopModal(name);
}

bool TWindowScript::LuaImageLoaded(const TSharedString& name)
{
    TImage* image = As<TImage>(FindInTopModal(name));
    return image && image->GetTexture();
}

void TWindowScript::LuaDestroyWindow(const TSharedString& name)
{
    TWindow* current = GetCurrentWindow();
    TWindowManager* manager = GetWindowManager();
    TWindow* window = current && manager ? current->FindChild(name, -1) : nullptr;
    // A window without a parent, such as a layer pushed on an empty stack or the root, is left
    // alone.
    if (!window || !window->GetParent())
        return;
    // Unlinked before DeleteLater, which takes only unlinked windows and deletes them at the start
    // of the next event.
    window->GetParent()->RemoveChild(window);
    manager->DeleteLater(window);
}

void TWindowScript::LuaDoFitToChildren()
{
    if (TWindow* current = GetCurrentWindow())
        current->FitToChildren();
}

// --- Messages ------------------------------------------------------------------------------

int TWindowScript::LuaHandleGetMessage(lua_State* L)
{
    // One argument (nil too) is a timeout: the coroutine is resumed without
    // values when it passes (nil and 0: at the next frame). Otherwise only a
    // delivery wakes it.
    if (lua_gettop(L) == 1)
        StartTask(LuaNumberToInt(lua_tonumber(L, 1)));
    else
        Stop();
    // Marks the wait, so that DeliverMessage resumes this coroutine with the message instead of
    // dropping it.
    m_waitingState = kWaitingForMessage;
    LuaGetGlobal(L, "gYieldResult");
    // Yields the current value of the global gYieldResult as the one result.
    return lua_yield(L, 1);
}

std::unique_ptr<TMessage> TWindowScript::LuaCreateCloseMessage()
{
    TWindow* current = GetCurrentWindow();
    if (!current)
        return nullptr;
    // A close message addressed by the current window's id text; null when there is no current
    // window.
    return std::make_unique<TMessage>(kCloseWindow, current->GetIdText());
}

int TWindowScript::LuaPostMessage(lua_State* L)
{
    PostLuaMessage(L, "PostMessage", false);
    return 0;
}

int TWindowScript::LuaPostMessageToParent(lua_State* L)
{
    PostLuaMessage(L, "PostMessageToParent", true);
    return 0;
}

void TWindowScript::PostLuaMessage(lua_State* L, const char* function, bool toParent)
{
    // Only a Lua message object is accepted; anything else is logged and dropped.
    std::unique_ptr<TLuaMessageWrapper> carrier = TLuaMessageWrapper::FromLua(L, 1);
    if (!carrier) {
        LogPrintf("%s: a message object is expected (type %d)", function, lua_type(L, 1));
        return;
    }
    TWindowManager* manager = GetWindowManager();
    if (!manager)
        return;
    if (toParent) {
        TModalWindow* top = manager->GetTopModal();
        // "Parent" means the top layer's parent. With only the root or no layer at all, the target
        // becomes null.
        carrier->SetTarget(top ? top->GetParent() : nullptr);
    }
    // Queued, not sent: the manager delivers it when it next processes its messages.
    manager->PostMessage(std::move(carrier));
}

void TWindowScript::PushDeliveredMessage(std::unique_ptr<TMessage> message)
{
    lua_State* L = GetState();
    // A Lua message carrier pushes the Lua value it pins, or nil when it cannot. Any other message
    // is pushed as a new Lua message object.
    if (message && message->IsKindOf(TLuaMessageWrapper::GetClassId())) {
        // The carrier hands over the Lua message it pins and is released.
        if (!static_cast<TLuaMessageWrapper*>(message.get())->PushLuaMessage())
            lua_pushnil(L);
        return;
    }
    // A null message still gives the script a value: an empty kScriptCommand message.
    if (!message)
        message = std::make_unique<TMessage>(kScriptCommand, TSharedString());
    PushMessage(L, std::move(message));
}

void TWindowScript::Enqueue(const char* global, const char* queue)
{
    lua_State* L = GetState();
    // Moves the value on top of the stack into the global, then appends it to the queue table and
    // clears the global. Enqueue("gMessageToQueue", "gMessageQueue") runs
    // "table.insert(gMessageQueue,gMessageToQueue); gMessageToQueue=nil;".
    LuaSetGlobal(L, global);
    TSharedString text;
    text.AssignFormat("table.insert(%s,%s); %s=nil;", queue, global, global);
    lua_dostring(L, text.CStr());
}

bool TWindowScript::DeliverMessage(std::unique_ptr<TMessage> message, TLuaFunction* function)
{
    lua_State* L = GetState();
    if (!L)
        return false;
    // There are three cases. A coroutine waiting in HandleGetMessage gets the message, and the
    // command if one is given, as resume values. A coroutine suspended for another reason only has
    // the command run. With no suspended coroutine, both are queued in Lua tables.
    if (IsYielded()) {
        if (m_waitingState != kWaitingForMessage) {
            // Suspended elsewhere: the command runs now, the message is dropped.
            if (function)
                function->Call();
            return false;
        }
        PushDeliveredMessage(std::move(message));
        int count = 1;
        // The command becomes a second resume value only when it can be pushed; count matches what
        // was pushed.
        if (function && function->Push())
            count = 2;
        // A failed resume still counts as delivered. The failed state means no later delivery
        // treats this coroutine as waiting.
        if (Resume(count) != 0)
            m_waitingState = kWaitingFailed;
        return true;
    }
    TLuaStackGuard guard(L);
    if (message) {
        PushDeliveredMessage(std::move(message));
        // The message is queued before the command, each into its own table.
        Enqueue("gMessageToQueue", "gMessageQueue");
    }
    if (function && function->Push())
        Enqueue("gMessageCommand", "gCommandQueue");
    return true;
}

bool TWindowScript::OfferCall()
{
    lua_State* L = GetState();
    // A nil is pushed and moved below the value on top, so the coroutine is resumed with nil first
    // and the offered call second.
    lua_pushnil(L);
    lua_insert(L, -2);
    // The call is handed over even when the coroutine fails on the way: it
    // must not be made a second time. Its result is then nil.
    if (Resume(2) != 0)
        lua_pushnil(L);
    // Always true, whether or not the resume succeeded.
    return true;
}
