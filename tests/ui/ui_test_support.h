// Helpers of the window-system tests: a hand-driven host, a renderer that
// records what it is asked to draw, a style from plain values, a script host
// that records deliveries, and probe windows that log what reaches them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/task.h"
#include "ui/modal_window.h"
#include "ui/screen.h"
#include "ui/style_lookup.h"
#include "ui/window.h"
#include "ui/window_manager.h"
#include "ui/window_manager_host.h"
#include "ui/window_renderer.h"
#include "ui/window_script_host.h"

using Log = std::vector<std::string>;

inline std::string RectText(const TRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Host whose clock and display state are public fields a test sets directly; each query returns
// its field, and PostQuit records the exit code in quits instead of ending anything, so a test can
// check how often and with what code a quit was asked for.
class FakeHost : public TWindowManagerHost {
public:
    uint32_t GetTimer() override { return time; }
    bool IsForeground() override { return foreground; }
    bool IsFullScreen() override { return fullScreen; }
    bool IsDisplayReady() override { return displayReady; }
    bool IsDisplayUsable() override { return displayUsable; }
    bool KeepsFramePaceInBackground() override { return keepsPace; }
    void PostQuit(int exitCode) override { quits.push_back(exitCode); }
    TTaskList& GetFrameTasks() override { return frameTasks; }

    // The clock never moves by itself; a test advances it by adding to time, as the widget rig's
    // DrawFrame and Settle do with 1000 per frame.
    uint32_t time = 1000;
    bool foreground = true;
    bool fullScreen = false;
    bool displayReady = true;
    bool displayUsable = true;
    bool keepsPace = false;
    std::vector<int> quits;
    TTaskList frameTasks;
};

// Records the drawing calls; keeps real clip and viewport stacks.
class RecordingRenderer : public TWindowRenderer {
public:
    // Keeps a reference to the log, so the log must outlive the renderer; UiFixture declares log
    // before renderer, which builds it first and destroys it last.
    explicit RecordingRenderer(Log& log) : m_log(log) { }

    // Returns a default TRect only when the stack is empty, which PopClipRect never causes, since
    // it keeps the bottom entry.
    TRect GetClipRect() override { return clips.empty() ? TRect() : clips.back(); }
    void PushClipRect(const TRect& rect) override
    {
        clips.push_back(rect);
        if (recordStacks)
            m_log.push_back("clip " + RectText(rect));
    }
    // The bottom clip, the whole 1024 x 768 screen at start, is never popped, so extra pops leave
    // the screen clip in place.
    void PopClipRect() override
    {
        if (clips.size() > 1)
            clips.pop_back();
    }
    TRect GetViewport() override { return viewport; }
    // Saves the current viewport before replacing it, so viewports holds the outer ones and
    // viewport is the top; PopViewport restores the last saved one and does nothing when none was
    // pushed.
    void PushViewport(const TRect& rect) override
    {
        viewports.push_back(viewport);
        viewport = rect;
        if (recordStacks)
            m_log.push_back("viewport " + RectText(rect));
    }
    void PopViewport() override
    {
        if (!viewports.empty()) {
            viewport = viewports.back();
            viewports.pop_back();
        }
    }
    // Logs only the red component of the color, e.g. "fill 0,0,10,10 1.000000" for white.
    void FillRect(const TRect& rect, const TColorF& color) override
    {
        m_log.push_back("fill " + RectText(rect) + " " + std::to_string(color.r));
    }
    // Counts every attempt but logs "begin" only on success, so with beginSucceeds false a test
    // sees begins rise with no frame in the log.
    bool BeginDraw() override
    {
        ++begins;
        if (!beginSucceeds)
            return false;
        m_log.push_back("begin");
        return true;
    }
    void EndFrame() override
    {
        ++frames;
        m_log.push_back("end");
    }
    void LimitFrame(const TRect& changed) override { m_log.push_back("limit " + RectText(changed)); }

    // The clip stack starts with the full screen, which GetClipRect returns before any push.
    std::vector<TRect> clips{TRect(0, 0, 1024, 768)};
    TRect viewport{0, 0, 1024, 768};
    std::vector<TRect> viewports;
    // Clip and viewport pushes are logged only when this is set, so most logs hold just the
    // drawing calls.
    bool recordStacks = false;
    bool beginSucceeds = true;
    int begins = 0;
    int frames = 0;

private:
    Log& m_log;
};

// A style made of plain values.
class MapStyle : public TStyleLookup {
public:
    MapStyle() = default;
    MapStyle(std::initializer_list<std::pair<const std::string, double>> numbers) : numbers(numbers) { }

    // Each lookup falls back to the default when the name is absent; GetColor ignores the name and
    // always returns its default, so colors cannot be set through this style.
    double GetNumber(const char* name, double defaultValue) const override
    {
        auto it = numbers.find(name);
        return it != numbers.end() ? it->second : defaultValue;
    }
    TSharedString GetString(const char* name, const TSharedString& defaultValue) const override
    {
        auto it = strings.find(name);
        return it != strings.end() ? TSharedString(it->second.c_str()) : defaultValue;
    }
    bool GetBool(const char* name, bool defaultValue) const override
    {
        auto it = bools.find(name);
        return it != bools.end() ? it->second : defaultValue;
    }
    TColorF GetColor(const char*, const TColorF& defaultValue) const override { return defaultValue; }

    std::map<std::string, double> numbers;
    std::map<std::string, std::string> strings;
    std::map<std::string, bool> bools;
};

// Script host without an interpreter: it logs deliveries and script runs to the shared log,
// reports success for all of them, and keeps a window stack and registered type names for tests to
// inspect.
class RecordingScriptHost : public TWindowScriptHost {
public:
    explicit RecordingScriptHost(Log& log) : m_log(log) { }

    void CancelMovie() override { }
    // Logs "script <type> <name>"; a null message is not logged but still returns true, and the
    // Lua function is ignored.
    bool DeliverMessage(std::unique_ptr<TMessage> message, TLuaFunction*) override
    {
        if (message)
            m_log.push_back("script " + std::to_string(message->GetType()) + " " + message->GetName().CStr());
        return true;
    }
    void PushWindow(TWindow* window) override { stack.push_back(window); }
    // The bottom window, set by ResetWindowStack, is never popped.
    void PopWindow() override
    {
        if (stack.size() > 1)
            stack.pop_back();
    }
    // A null window leaves the stack empty.
    void ResetWindowStack(TWindow* window) override
    {
        stack.clear();
        if (window)
            stack.push_back(window);
    }
    void RegisterWindowType(const TSharedString& name, TWindowCreator) override { types.push_back(name.CStr()); }
    // Returns the previous setting so a caller can restore it.
    bool SetLocalizeLabels(bool on) override
    {
        const bool previous = localize;
        localize = on;
        return previous;
    }
    bool RunScript(const TSharedString& path) override
    {
        m_log.push_back(std::string("run ") + path.CStr());
        return true;
    }
    bool DoLuaString(const TSharedString& text) override
    {
        m_log.push_back(std::string("lua ") + text.CStr());
        return true;
    }

    std::vector<TWindow*> stack;
    std::vector<std::string> types;
    bool localize = false;

private:
    Log& m_log;
};

// Short word for an event kind in probe log lines; any kind not listed, such as a tick, gives "?".
inline const char* KindName(int kind)
{
    switch (kind) {
    case kEventMouseDown:
        return "down";
    case kEventMouseButton:
        return "button";
    case kEventMouseUp:
        return "up";
    case kEventMouseMove:
        return "move";
    case kEventMouseHover:
        return "hover";
    case kEventKeyDown:
        return "keydown";
    case kEventKeyUp:
        return "keyup";
    case kEventChar:
        return "char";
    default:
        return "?";
    }
}

// A window of any class that logs what reaches it and handles what it is
// told to. Hooks let a test act inside a handler.
template <class Base> class Probe : public Base {
public:
    // Forwards the remaining arguments to Base's constructor and sets the name that starts each of
    // this probe's log lines.
    template <class... Args>
    Probe(Log& log, const char* name, Args&&... args) : Base(std::forward<Args>(args)...), m_log(log)
    {
        this->SetName(name);
    }
    // The line "<name> destroyed" is what the widget rig's Destroyed looks for.
    ~Probe() override { m_log.push_back(std::string(this->GetName().CStr()) + " destroyed"); }

    // Each input handler logs first and reports the event handled when its kind is in handles;
    // only otherwise is Base's handler called, so Base never sees events the probe handles.
    bool OnMouseDown(const TWindowPoint& p) override { return Note(kEventMouseDown, p) || Base::OnMouseDown(p); }
    bool OnMouseButton(const TWindowPoint& p, int32_t code) override
    {
        return Note(kEventMouseButton, p) || Base::OnMouseButton(p, code);
    }
    bool OnMouseUp(const TWindowPoint& p) override { return Note(kEventMouseUp, p) || Base::OnMouseUp(p); }
    bool OnMouseMove(const TWindowPoint& p) override { return Note(kEventMouseMove, p) || Base::OnMouseMove(p); }
    bool OnMouseHover(const TWindowPoint& p) override { return Note(kEventMouseHover, p) || Base::OnMouseHover(p); }
    bool OnKeyDown(uint8_t key, int32_t modifiers) override
    {
        return NoteKey(kEventKeyDown, key) || Base::OnKeyDown(key, modifiers);
    }
    bool OnKeyUp(uint8_t key) override { return NoteKey(kEventKeyUp, key) || Base::OnKeyUp(key); }
    bool OnChar(uint8_t c) override { return NoteKey(kEventChar, c) || Base::OnChar(c); }
    // Leave always reaches Base after the hook, and the result is Base's.
    bool OnMouseLeave() override
    {
        m_log.push_back(Name() + " leave");
        if (onLeave)
            onLeave();
        return Base::OnMouseLeave();
    }
    // The hook runs before the result is chosen; with handlesMessages set, Base's OnMessage is
    // skipped.
    bool OnMessage(TMessage& message) override
    {
        m_log.push_back(Name() + " message " + std::to_string(message.GetType()) + " " + message.GetName().CStr());
        if (onMessage)
            onMessage(message);
        return handlesMessages || Base::OnMessage(message);
    }
    // Logs the previous focus's name, or "none" when there was none.
    void OnFocus(TWindow* previous) override
    {
        m_log.push_back(Name() + " focus from " + (previous ? previous->GetName().CStr() : "none"));
        Base::OnFocus(previous);
    }
    // With refuseAttach set the attach fails without calling Base::OnAttach; logging is opt-in so
    // attaches stay out of most logs.
    bool OnAttach() override
    {
        if (logAttach)
            m_log.push_back(Name() + " attach");
        return refuseAttach ? false : Base::OnAttach();
    }
    void Draw() override
    {
        m_log.push_back("draw " + Name());
        if (onDraw)
            onDraw();
        Base::Draw();
    }
    void OnModalPopped() override
    {
        m_log.push_back(Name() + " popped");
        Base::OnModalPopped();
    }
    // Base's OnTimer is never called; the result is keepTimer, and timerTicks counts the calls.
    bool OnTimer() override
    {
        ++timerTicks;
        return keepTimer;
    }

    std::string Name() const { return this->GetName().CStr(); }

    std::set<int> handles;  // event kinds handled
    bool handlesMessages = false;
    bool refuseAttach = false;
    bool logAttach = false;
    bool keepTimer = true;
    int timerTicks = 0;
    // Called after an input event is logged, with its kind, before the handled result is computed.
    std::function<void(int kind)> onEvent;
    std::function<void()> onLeave;
    std::function<void()> onDraw;
    std::function<void(TMessage&)> onMessage;

private:
    // For a probe "a" given a mouse down at 5,7 the line is "a down 5,7".
    bool Note(int kind, const TWindowPoint& p)
    {
        m_log.push_back(Name() + " " + KindName(kind) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
        if (onEvent)
            onEvent(kind);
        return handles.count(kind) != 0;
    }
    // Key and char events have no point, so the line ends with the code, e.g. "a char 65".
    bool NoteKey(int kind, uint8_t code)
    {
        m_log.push_back(Name() + " " + KindName(kind) + " " + std::to_string(code));
        if (onEvent)
            onEvent(kind);
        return handles.count(kind) != 0;
    }

    Log& m_log;
};

using ProbeWindow = Probe<TWindow>;
using ProbeModal = Probe<TModalWindow>;

// A manager with a hand-driven host, a recording renderer and a 1024 x 768
// root screen; drawing starts suspended.
class UiFixture {
public:
    // The host pointer is taken before the unique_ptr moves into the manager, which then owns the
    // host; host stays valid only while manager lives.
    UiFixture()
    {
        auto fakeHost = std::make_unique<FakeHost>();
        host = fakeHost.get();
        manager = std::make_unique<TWindowManager>(std::move(fakeHost));
        manager->SetRenderer(&renderer);
        // The root is a probe named "root", so events and draws reaching it are logged too.
        root = manager->SetRoot(std::make_unique<Probe<TScreen>>(log, "root"));
        // Ticks draw no frames unless a test asks for them.
        manager->SetDrawingSuspended(true);
        // Drops whatever setup logged, so each test starts with an empty log.
        log.clear();
    }
    // Destroys the manager, and with it the windows, while log and renderer still exist, so probes
    // can log their destruction.
    ~UiFixture() { manager.reset(); }

    // Converts the rectangle to position and size, e.g. TRect(10, 20, 110, 70) gives position
    // 10,20 and size 100 x 50, then returns the attached child as a probe.
    template <class T = TWindow> Probe<T>* AddProbe(TWindow* parent, const char* name, TRect rect)
    {
        auto probe = std::make_unique<Probe<T>>(log, name);
        probe->SetPosition(rect.left, rect.top);
        probe->SetSize(rect.right - rect.left, rect.bottom - rect.top);
        return static_cast<Probe<T>*>(parent->AttachChild(std::move(probe), false));
    }

    // Same conversion as AddProbe; the dialog is handed to the manager as a modal window.
    ProbeModal* PushDialog(const char* name, TRect rect)
    {
        auto dialog = std::make_unique<ProbeModal>(log, name);
        dialog->SetPosition(rect.left, rect.top);
        dialog->SetSize(rect.right - rect.left, rect.bottom - rect.top);
        return static_cast<ProbeModal*>(manager->PushModal(std::move(dialog)));
    }

    // Returns whether the manager handled the event.
    bool Send(int kind, int x, int y, int data = 0)
    {
        TEvent event;
        event.kind = kind;
        event.x = x;
        event.y = y;
        event.data = data;
        return manager->HandleEvent(event);
    }
    // Key and char events carry the code in data, with the point at 0,0.
    bool Key(int kind, int data) { return Send(kind, 0, 0, data); }
    // The handled result is dropped.
    void Tick() { Send(kEventTick, 0, 0); }

    // Declared before renderer, which holds a reference to it, so it is built first and destroyed
    // last.
    Log log;
    RecordingRenderer renderer{log};
    FakeHost* host = nullptr;
    std::unique_ptr<TWindowManager> manager;
    TScreen* root = nullptr;
};
