// The event pump and the window procedure of TPlatformImpl.
#include <algorithm>
#include <chrono>
#include <thread>

#include "framework/game_state.h"
#include "framework/platform.h"
#include "framework/platform_timer.h"
#include "platform/single_instance.h"

namespace {

using platform::MessageKind;
using platform::OsMessage;

enum : int32_t {
    kVkReturn = 0x0D,
    kVkInsert = 0x2D,
    kVkF1 = 0x70,
};

void Fill(TEvent& event, int32_t kind, int32_t data = 0)
{
    event = TEvent{};
    event.kind = kind;
    event.data = data;
}

int32_t Coordinate(int value)
{
    return static_cast<int16_t>(value);
}

int32_t MouseModifiers(const OsMessage& message)
{
    return (message.control ? kModifierControl : 0) | (message.shift ? kModifierShift : 0);
}

}  // namespace

bool TPlatformImpl::IsDeviceReady()
{
    return !m_display || m_display->IsDeviceReady();
}

void TPlatformImpl::RestoreDisplay()
{
    if (m_display)
        m_display->Restore();
}

bool TPlatformImpl::IsForeground()
{
    return m_window && m_window->IsForeground();
}

// The display's own state (a portal host's state is kept apart).
static bool DisplayIsFullScreen(TDisplayBackEnd* display, platform::Window* window)
{
    if (display)
        return display->IsFullScreen();
    return window && window->IsFullScreen();
}

bool TPlatformImpl::IsFullScreen()
{
    if (m_portalPage)
        return m_hostFullScreen;
    return DisplayIsFullScreen(m_display.get(), m_window.get());
}

bool TPlatformImpl::SetFullScreen(bool fullScreen)
{
    if (m_portalPage) {
        // The host page shows the program full screen or not; the display
        // itself stays windowed.
        SendHostFullScreen(fullScreen);
        if (m_display)
            m_display->ResetDisplay(false);
        else if (m_window)
            m_window->SetFullScreen(false);
        return true;
    }
    if (m_display)
        return m_display->ResetDisplay(fullScreen);
    return m_window && m_window->SetFullScreen(fullScreen);
}

void TPlatformImpl::SetActive(bool active, bool forced)
{
    if (active == m_active)
        return;
    if (m_soundManager) {
        if (active)
            m_soundManager->Enable();
        else
            m_soundManager->Disable();
    }
    if (DisplayIsFullScreen(m_display.get(), m_window.get()) && !forced)
        return;
    m_activeChanged = !m_activeChanged;
    m_active = active;
}

void TPlatformImpl::SetAppActive(bool active)
{
    if (active == m_appActive)
        return;
    SetActive(active, true);
    m_appActive = active;
    m_appActiveChanged = true;
    if (!active) {
        if (m_soundManager)
            m_soundManager->Disable();
        if (DisplayIsFullScreen(m_display.get(), m_window.get()))
            m_suspended = true;
    } else {
        if (m_soundManager)
            m_soundManager->Enable();
        m_suspended = false;
    }
}

void TPlatformImpl::PointerPosition(int& x, int& y)
{
    x = y = 0;
    if (m_display)
        m_display->GetCursorPos(x, y);
    else if (m_window)
        m_window->GetCursorPos(x, y);
}

bool TPlatformImpl::TakeMessage(OsMessage& message)
{
    if (!m_window)
        return false;
    bool found = false;
    while (m_window->PeekMessage(message)) {
        if (!platform::IsSentMessage(message.kind)) {
            found = true;
            break;
        }
        // Sent messages go to the window procedure only.
        WindowProc(message);
        m_sentMessageHandled = true;
    }
    // A second instance asked this one to come to the front. Asked after the
    // window's queue was read: a request whose wake-up was taken with the
    // queue is seen here, before the pump goes to sleep.
    if (m_singleInstance && m_singleInstance->TakeRaiseRequest())
        m_window->Raise();
    return found;
}

void TPlatformImpl::KeepOnTop()
{
    // A program in the background while full screen holds back; otherwise
    // the desktop keeps a full-screen window above the others by itself.
    if (m_suspended)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

uint32_t TPlatformImpl::GetWait()
{
    static_assert(TTask::kNotDue == platform::kWaitForever);
    // What is due on every pass waits for the frame interval after the last
    // tick.
    const uint32_t sinceTick = GetPlatformTimer() - m_lastTickTime;
    const uint32_t everyPass = sinceTick < kEveryPassInterval ? kEveryPassInterval - sinceTick : 0;
    uint32_t wait = m_tasks.GetDelay(everyPass);
    if (m_windowManager)
        wait = std::min(wait, m_windowManager->GetDelay(everyPass));
    if (m_window)
        wait = std::min(wait, m_window->GetMessageDelay());
    return wait;
}

void TPlatformImpl::GetEvent(TEvent& event)
{
    bool waited = false;
    for (;;) {
        m_sentMessageHandled = false;
        if (TakeEvent(event)) {
            m_tickPassed = false;
            return;
        }
        // Nothing waiting. After a tick, the pump sleeps until the window has
        // a message or something is due (a task, the paced frame, the
        // window's timer or hover notice), and looks again once. Every other
        // event, and a sent message (which may have raised a flag), is
        // followed by a tick at once, as it always was.
        if (m_tickPassed && !m_sentMessageHandled && !waited) {
            const uint32_t wait = GetWait();
            if (wait != 0 && !m_outputStarted) {
                // The first idle moment: the first frame is out. The sound
                // output, left until now so as not to hold that frame back,
                // starts here; then the pump looks again before it sleeps.
                m_outputStarted = true;
                if (m_soundManager) {
                    m_soundManager->StartOutput();
                    continue;
                }
            }
            if (wait != 0) {
                if (m_window)
                    m_window->WaitMessage(wait);
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // nothing to wait in
                waited = true;
                continue;
            }
        }
        Tick(event);
        return;
    }
}

bool TPlatformImpl::TakeEvent(TEvent& event)
{
    // 1. (A portal host whose parent window is gone ends the program; no
    // parent windows exist on this system.)

    // 2. On the first call the game state hears "sessionready".
    if (!m_readyNoticeSent) {
        m_readyNoticeSent = true;
        if (TGameState* state = TGameState::Get())
            state->Notify("sessionready", 0);
    }

    // 3. While a game-state handler holds the game (a portal host keeps the
    // program waiting), the pump only hands messages to the window procedure,
    // where the host's codes arrive; a quit ends the hold.
    while (TGameState* state = TGameState::GetExisting()) {
        if (!state->IsGameHeld())
            break;
        // The host's codes arrive as window messages: sleep until one comes
        // (looking again now and then in case the hold ends by itself).
        if (m_window)
            m_window->WaitMessage(kHeldWait);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        OsMessage message;
        if (TakeMessage(message)) {
            if (message.kind == MessageKind::Quit) {
                Fill(event, kEventQuit);
                return true;
            }
            WindowProc(message);
        }
    }

    // 4. An activation change.
    if (m_activeChanged) {
        m_activeChanged = false;
        if (!m_active && m_display)
            m_display->ResetFrameCount();
        Fill(event, kEventActivate, m_active ? 1 : 0);
        return true;
    }

    // 5. While the display cannot draw, only a quit gets through.
    const bool deviceReady = IsDeviceReady();
    if (!deviceReady && m_window) {
        int code = 0;
        if (m_window->PeekQuitMessage(code)) {
            Fill(event, kEventQuit);
            return true;
        }
    }

    // 6. Restore a lost display while the program is in the foreground.
    if (!m_suspended && m_active && !m_activeChanged && !deviceReady) {
        RestoreDisplay();
        Fill(event, kEventNone);
        return true;
    }

    // 7 - 11. Flags raised by the window procedure and the display.
    if (m_displayResetPending) {
        m_displayResetPending = false;
        Fill(event, kEventDisplayReset);
        return true;
    }
    if (m_repaintPending) {
        m_repaintPending = false;
        Fill(event, kEventPaint);
        if (!IsDeviceReady() && !m_suspended)
            RestoreDisplay();
        return true;
    }
    if (m_appActiveChanged) {
        m_appActiveChanged = false;
        Fill(event, kEventActivate, m_appActive ? 1 : 0);
        return true;
    }
    if (m_closeRequested) {
        m_closeRequested = false;
        if (m_windowManager) {
            if (TWindowScriptBase* script = m_windowManager->GetScript())
                script->CancelMovie();
        }
        Fill(event, kEventClose);
        return true;
    }
    if (m_mouseLeftPending) {
        m_mouseLeftPending = false;
        int x = 0;
        int y = 0;
        PointerPosition(x, y);
        Fill(event, kEventMouseLeave);
        event.x = Coordinate(x);
        event.y = Coordinate(y);
        return true;
    }

    // 12. One waiting message.
    OsMessage message;
    if (TakeMessage(message)) {
        EventFromMessage(message, event);
        // Inside a parent window the parent never sees the right button.
        if (m_embedded && (message.kind == MessageKind::RButtonDown || message.kind == MessageKind::RButtonUp))
            return true;
        WindowProc(message);
        return true;
    }

    return false;
}

void TPlatformImpl::Tick(TEvent& event)
{
    // 13. Nothing waiting: a tick.
    m_tickPassed = true;
    m_lastTickTime = GetPlatformTimer();
    if (DisplayIsFullScreen(m_display.get(), m_window.get()) && m_active && !m_activeChanged)
        KeepOnTop();
    if (m_soundManager)
        m_soundManager->NotifyStreams();
    m_tasks.Update(TTaskList::kModeNormal);
    Fill(event, kEventTick);
}

bool TPlatformImpl::PassesButtonGuards(bool buttonUp)
{
    // The click that brings the window to the front is not the program's.
    if (m_activationClick && !(m_windowManager && m_windowManager->IsDrawingSuspended())) {
        const uint32_t elapsed = GetPlatformTimer() - m_activationClickTime;
        if (buttonUp)
            m_activationClick = false;
        if (elapsed < kActivationClickGuard)
            return false;
    }
    return !(m_windowManager && m_windowManager->IsMouseBlocked());
}

void TPlatformImpl::EventFromMessage(const OsMessage& message, TEvent& event)
{
    Fill(event, kEventNone);
    auto mouseEvent = [&](int32_t kind, int32_t data, int32_t modifiers) {
        int x = 0;
        int y = 0;
        PointerPosition(x, y);
        Fill(event, kind, data);
        event.x = Coordinate(x);
        event.y = Coordinate(y);
        event.modifiers = modifiers;
    };
    auto keyDown = [&](int32_t modifiers) {
        int held = m_window ? m_window->KeyModifiers() : 0;
        modifiers |= (held & platform::kKeyShift) ? kModifierShift : 0;
        modifiers |= (held & platform::kKeyControl) ? kModifierControl : 0;
        modifiers |= message.extended ? kModifierExtended : 0;
        Fill(event, kEventKeyDown, message.code);
        event.modifiers = modifiers;
    };
    // Button down: guards, the focus inside a parent window, the capture.
    auto buttonDown = [&](int32_t kind, int32_t data, int32_t modifiers) {
        if (!PassesButtonGuards(false))
            return;
        if (m_embedded && m_window)
            m_window->SetFocus();
        if (m_window)
            m_window->SetCapture();
        mouseEvent(kind, data, modifiers);
    };
    auto buttonUp = [&](int32_t kind, int32_t data) {
        if (!PassesButtonGuards(true))
            return;
        if (m_window)
            m_window->ReleaseCapture();
        mouseEvent(kind, data, 0);
    };

    switch (message.kind) {
    case MessageKind::Paint:
        // Nothing draws the window before a display back end exists.
        if (!m_display && m_window)
            m_window->PaintBackground();
        Fill(event, kEventPaint);
        m_hoverTracking = false;
        break;
    case MessageKind::Quit:
        Fill(event, kEventQuit);
        break;
    case MessageKind::KeyDown:
        keyDown(0);
        if (message.code == kVkInsert && (event.modifiers & ~kModifierExtended) != kModifierShift)
            Fill(event, kEventNone);
        break;
    case MessageKind::SysKeyDown:
        if (!message.alt) {
            keyDown(0);
            if (message.code == kVkInsert && (event.modifiers & ~kModifierExtended) != kModifierShift)
                Fill(event, kEventNone);
        } else if (message.code == kVkReturn) {
            if (m_embedded && !m_portalPage)
                break;
            if (m_portalPage)
                SetFullScreen(!IsFullScreen());
            else if (m_display)
                m_display->ResetDisplay(!m_display->IsFullScreen());
            else if (m_window)
                m_window->SetFullScreen(!m_window->IsFullScreen());
            Fill(event, kEventDisplayModeChanged, DisplayIsFullScreen(m_display.get(), m_window.get()) ? 1 : 0);
        } else if (message.code == kVkF1) {
            if (m_display)
                m_display->ToggleDebugOverlay();
        } else {
            keyDown(kModifierAlt);
        }
        break;
    case MessageKind::KeyUp:
        Fill(event, kEventKeyUp, message.code);
        event.modifiers = message.extended ? kModifierExtended : 0;
        break;
    case MessageKind::Char:
        Fill(event, kEventChar, message.code);
        break;
    case MessageKind::MouseMove:
        mouseEvent(kEventMouseMove, 0, 0);
        if (m_window && !m_hoverTracking)
            m_hoverTracking = m_window->RequestHoverNotice();
        if (m_window && !m_leaveTracking)
            m_leaveTracking = m_window->RequestLeaveNotice();
        break;
    case MessageKind::LButtonDown:
        buttonDown(kEventMouseDown, 0, MouseModifiers(message));
        break;
    case MessageKind::LButtonUp:
        buttonUp(kEventMouseUp, 0);
        break;
    case MessageKind::RButtonDown:
        buttonDown(kEventMouseButton, kButtonRightDown, MouseModifiers(message));
        break;
    case MessageKind::RButtonUp:
        buttonUp(kEventMouseButton, kButtonRightUp);
        break;
    case MessageKind::MButtonDown:
        buttonDown(kEventMouseButton, kButtonMiddleDown, MouseModifiers(message));
        break;
    case MessageKind::MButtonUp:
        buttonUp(kEventMouseButton, kButtonMiddleUp);
        break;
    case MessageKind::MouseWheel:
        if (PassesButtonGuards(false))
            mouseEvent(kEventMouseButton, message.code > 0 ? kButtonWheelForward : kButtonWheelBackward,
                       MouseModifiers(message));
        break;
    case MessageKind::XButtonDown:
        if (message.code == 1)
            buttonDown(kEventMouseButton, kButtonExtra1Down, 0);
        else if (message.code == 2)
            buttonDown(kEventMouseButton, kButtonExtra2Down, 0);
        break;
    case MessageKind::CaptureChanged:
        if (message.code == 0)
            Fill(event, kEventMouseLeave);  // at (0, 0)
        break;
    case MessageKind::MouseHover:
        if (m_window)
            m_hoverTracking = m_window->RequestHoverNotice();
        mouseEvent(kEventMouseHover, 0, 0);
        break;
    default:
        // Key releases with Alt, the extra buttons' release, leave notices,
        // timers: nothing to report.
        break;
    }
}

void TPlatformImpl::WindowProc(const OsMessage& message)
{
    switch (message.kind) {
    case MessageKind::Destroy:
        if (m_window)
            m_window->PostQuitMessage(0);
        break;
    case MessageKind::Size:
        if (message.code == platform::kSizeMinimized)
            SetActive(false, true);
        else if (message.code == platform::kSizeRestored || message.code == platform::kSizeMaximized)
            SetActive(true, true);
        break;
    case MessageKind::Paint:
        if (m_windowManager) {
            m_windowManager->Invalidate();
            m_repaintPending = true;
        }
        break;
    case MessageKind::Close:
        // The window stays; the application decides.
        m_closeRequested = true;
        break;
    case MessageKind::ActivateApp:
        SetAppActive(message.code != 0);
        break;
    case MessageKind::MouseActivate:
        if (!m_embedded) {
            m_activationClick = true;
            m_activationClickTime = GetPlatformTimer();
        }
        break;
    case MessageKind::WindowPosChanged:
        if (message.width != 0 && message.height != 0 && message.x >= -10000 && message.y >= -10000) {
            m_suspended = false;
            if (m_wasMinimised) {
                SetAppActive(true);
                m_wasMinimised = false;
            }
        } else {
            m_suspended = true;
            SetAppActive(false);
            m_wasMinimised = true;
        }
        break;
    case MessageKind::DisplayChange:
        if (!m_active && m_display)
            m_display->ReadDesktopMode();
        break;
    case MessageKind::MouseMove:
        if (m_display) {
            int x = message.x;
            int y = message.y;
            m_display->TrackCursor(x, y);
        }
        break;
    case MessageKind::MouseLeave:
        if (m_display)
            m_display->EraseCursor();
        m_hoverTracking = false;
        m_mouseLeftPending = true;
        m_leaveTracking = false;
        break;
    case MessageKind::HostCode:
        if (TGameState* state = TGameState::GetExisting())
            state->Notify("windowmessage", message.code);
        break;
    default:
        break;
    }
}
