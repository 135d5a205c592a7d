#include "ui/flash_movie.h"

#include <string>

#include "framework/log.h"
#include "framework/platform.h"
#include "platform/text_encoding.h"
#include "platform/window.h"
#include "ui/screen.h"
#include "ui/window_manager.h"
#include "ui/window_renderer.h"

namespace {

bool IsFrameworkCursorShown()
{
    TPlatform* platform = TPlatform::Get();
    return platform == nullptr || platform->IsCursorShown();
}

platform::Window* MainWindow()
{
    TPlatform* platform = TPlatform::Get();
    TPlatformImpl* impl = platform != nullptr ? platform->GetImpl() : nullptr;
    return impl != nullptr ? impl->GetWindow() : nullptr;
}

// Names, property texts and first arguments are plain ASCII: one unit per byte.
std::u16string Widen(const char* text)
{
    std::u16string wide;
    for (const char* c = text; *c != '\0'; ++c)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    return wide;
}

platform::MovieValue TextValue(std::u16string text)
{
    platform::MovieValue value;
    value.kind = platform::MovieValue::Kind::Text;
    value.text = std::move(text);
    return value;
}

}  // namespace

TFlashMovie::TFlashMovie(const TSharedString& path) : m_path(path), m_cursorWasShown(IsFrameworkCursorShown())
{
}

TFlashMovie::~TFlashMovie()
{
    Stop();
}

void TFlashMovie::ShowFrameworkCursor(bool shown)
{
    if (TPlatform* platform = TPlatform::Get())
        platform->ShowCursor(shown);
}

bool TFlashMovie::Start(bool loop, bool setTexts, bool allowInput)
{
    // 1. The framework cursor gives way to the movie's.
    m_cursorWasShown = IsFrameworkCursorShown();
    ShowFrameworkCursor(false);

    // 2. The player's runtime. There is none on this system, so every start
    // ends here, before anything (the system arrow for a movie that takes
    // input included) has changed on the screen.
    std::string reason;
    if (!platform::LoadMovieRuntime(reason)) {
        LogPrintf("TFlashMovie::Start: cannot play %s (loop %d, texts %d, input %d): %s", m_path.CStr(), loop ? 1 : 0,
                  setTexts ? 1 : 0, allowInput ? 1 : 0, reason.c_str());
        ShowFrameworkCursor(m_cursorWasShown);
        return false;
    }
    // A runtime that loads would make the control and its windows here; this
    // system's makes none, so nothing is shown.
    ShowFrameworkCursor(m_cursorWasShown);
    return false;
}

void TFlashMovie::Stop()
{
    TWindowManager* manager = GetWindowManager();

    // 1. The control and its window go; the framework draws again.
    m_control.reset();
    if (m_hostWindow) {
        m_hostWindow.reset();
        if (manager != nullptr)
            manager->SetDrawingSuspended(false);
    }
    // 2. The blocker goes; the keyboard goes back to the main window.
    if (m_blockerWindow) {
        m_blockerWindow.reset();
        if (platform::Window* window = MainWindow())
            window->SetFocus();
    }

    // A movie that never ran put nothing on the screen and took neither the
    // mouse nor the cursor: the screen stays as it is.
    if (!m_hasRun)
        return;

    // 3, 4. The movie's last picture is wiped with the root's background.
    if (manager != nullptr) {
        TScreen* root = manager->GetRoot();
        TWindowRenderer* renderer = manager->GetRenderer();
        if (root != nullptr && renderer != nullptr && renderer->BeginDraw()) {
            renderer->FillRect(root->GetRect(), root->GetBackground());
            renderer->EndFrame();
        }
        // 5. Mouse buttons reach the framework again.
        if (m_blockedMouse)
            manager->SetMouseBlocked(false);
    }
    // 6. The framework cursor as it was before the movie.
    ShowFrameworkCursor(m_cursorWasShown);
}

bool TFlashMovie::Invoke(const char* name, platform::MovieCall call, const std::vector<platform::MovieValue>& arguments,
                         platform::MovieValue* result)
{
    if (!m_control || !m_hostWindow || !m_hostWindow->Exists())
        return false;
    return m_control->Invoke(Widen(name), call, arguments, result);
}

bool TFlashMovie::IsPlaying()
{
    bool playing = false;
    return GetProperty("Playing", playing) && playing;
}

int TFlashMovie::GetFlashVersion()
{
    if (!m_control)
        return 0;
    platform::MovieValue result;
    if (!m_control->Invoke(u"FlashVersion", platform::MovieCall::Method, {}, &result) ||
        result.kind != platform::MovieValue::Kind::Integer)
        return 0;
    return static_cast<int>((static_cast<uint32_t>(result.integer) >> 16) & 0xFF);
}

bool TFlashMovie::CallMethod(const char* name, const char* first, const char* second, TSharedString* result)
{
    std::vector<platform::MovieValue> arguments;
    if (first != nullptr) {
        arguments.push_back(TextValue(Widen(first)));
        if (second != nullptr)
            arguments.push_back(TextValue(platform::Utf8ToUtf16(second)));
    }
    platform::MovieValue returned;
    if (!Invoke(name, platform::MovieCall::Method, arguments, &returned))
        return false;
    if (result != nullptr && returned.kind == platform::MovieValue::Kind::Text)
        *result = TSharedString(platform::Utf16ToUtf8(returned.text).c_str());
    return true;
}

bool TFlashMovie::SetProperty(const char* name, const TSharedString& value)
{
    return Invoke(name, platform::MovieCall::PutProperty, {TextValue(Widen(value.CStr()))}, nullptr);
}

bool TFlashMovie::SetProperty(const char* name, bool value)
{
    platform::MovieValue argument;
    argument.kind = platform::MovieValue::Kind::Boolean;
    argument.boolean = value;
    return Invoke(name, platform::MovieCall::PutProperty, {argument}, nullptr);
}

bool TFlashMovie::SetProperty(const char* name, int32_t value)
{
    platform::MovieValue argument;
    argument.kind = platform::MovieValue::Kind::Integer;
    argument.integer = value;
    return Invoke(name, platform::MovieCall::PutProperty, {argument}, nullptr);
}

bool TFlashMovie::GetProperty(const char* name, bool& value)
{
    int32_t number = 0;
    if (!GetProperty(name, number))
        return false;
    value = number != 0;
    return true;
}

bool TFlashMovie::GetProperty(const char* name, int32_t& value)
{
    platform::MovieValue result;
    if (!Invoke(name, platform::MovieCall::GetProperty, {}, &result))
        return false;
    switch (result.kind) {
    case platform::MovieValue::Kind::Integer:
        value = result.integer;
        return true;
    case platform::MovieValue::Kind::Boolean:
        value = result.boolean ? 1 : 0;
        return true;
    default:
        return false;
    }
}
