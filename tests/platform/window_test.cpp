// The SDL window on SDL's dummy video driver: events pushed into SDL come out
// as window messages.
#include "platform/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::MessageKind;
using platform::OsMessage;

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        std::string error;
        window = platform::CreateSdlWindow(platform::WindowSettings{}, &error);
        ASSERT_TRUE(window) << error;
        Drain();
    }

    std::vector<OsMessage> Drain()
    {
        std::vector<OsMessage> messages;
        OsMessage message;
        while (window->PeekMessage(message))
            messages.push_back(message);
        return messages;
    }

    void PushWindowEvent(Uint8 which)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = which;
        event.window.windowID = SDL_GetWindowID(window->NativeWindow());
        SDL_PushEvent(&event);
    }

    std::unique_ptr<platform::Window> window;
};

// Making a window declares a missing session bus absent while SDL starts,
// and leaves the address as the program had it.
TEST_F(SdlWindowTest, TheSessionBusAddressIsLeftAsItWas)
{
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string before = saved ? saved : "";
    const bool wasSet = saved != nullptr;
    for (const char* address : {static_cast<const char*>(nullptr), "", "unix:path=/nonexistent/bus"}) {
        SCOPED_TRACE(address ? address : "(unset)");
        window.reset();
        if (address)
            setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        std::string error;
        window = platform::CreateSdlWindow(platform::WindowSettings{}, &error);
        ASSERT_TRUE(window) << error;
        const char* after = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (address) {
            ASSERT_NE(after, nullptr);
            EXPECT_STREQ(after, address);
        } else {
            EXPECT_EQ(after, nullptr);
        }
    }
    if (wasSet)
        setenv("DBUS_SESSION_BUS_ADDRESS", before.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TEST_F(SdlWindowTest, SdlEventsBecomeMessagesInOrder)
{
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = SDL_GetWindowID(window->NativeWindow());
    std::strcpy(text.text.text, "\xC3\xBC");  // u umlaut
    SDL_PushEvent(&text);
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);

    std::vector<OsMessage> messages = Drain();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].kind, MessageKind::Paint);
    EXPECT_EQ(messages[1].kind, MessageKind::Char);
    EXPECT_EQ(messages[1].code, 0xFC);
    EXPECT_EQ(messages[2].kind, MessageKind::Close);
}

TEST_F(SdlWindowTest, AQuitComesAfterEverythingWaitingBeforeIt)
{
    window->PostQuitMessage(3);
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    OsMessage message;
    ASSERT_TRUE(window->PeekMessage(message));
    EXPECT_EQ(message.kind, MessageKind::Paint);
    ASSERT_TRUE(window->PeekMessage(message));
    EXPECT_EQ(message.kind, MessageKind::Quit);
    EXPECT_EQ(message.code, 3);
    EXPECT_FALSE(window->PeekMessage(message));

    // The quit alone can be taken past other messages.
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    window->PostQuitMessage(0);
    int code = -1;
    EXPECT_TRUE(window->PeekQuitMessage(code));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(window->PeekQuitMessage(code));
    ASSERT_TRUE(window->PeekMessage(message));
    EXPECT_EQ(message.kind, MessageKind::Paint);
}

TEST_F(SdlWindowTest, ClipboardTextGoesThroughUtf8)
{
    const std::string text = "caf\xE9 \x80 5";  // e acute and the euro sign in Windows-1252
    ASSERT_TRUE(window->SetClipboardText(text));
    char* utf8 = SDL_GetClipboardText();
    ASSERT_NE(utf8, nullptr);
    EXPECT_STREQ(utf8, "caf\xC3\xA9 \xE2\x82\xAC 5");
    SDL_free(utf8);
    EXPECT_EQ(window->GetClipboardText(), text);

    // Characters without a Windows-1252 byte are dropped on the way in.
    SDL_SetClipboardText("a\xE3\x81\x82"
                         "b");
    EXPECT_EQ(window->GetClipboardText(), "ab");
}

TEST_F(SdlWindowTest, SizeFullScreenAndTimer)
{
    window->SetClientSize(1024, 768);
    int width = 0;
    int height = 0;
    window->GetClientSize(width, height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    window->Show();
    window->PaintBackground();  // no display back end: a black frame

    window->StartTimer(1);
    SDL_Delay(5);
    std::vector<OsMessage> messages = Drain();
    bool timer = false;
    for (const OsMessage& message : messages)
        timer = timer || message.kind == MessageKind::Timer;
    EXPECT_TRUE(timer);
}

TEST_F(SdlWindowTest, WaitingEndsWithAnEventAWakeUpOrTheTime)
{
    EXPECT_FALSE(window->WaitMessage(1));  // nothing came

    // A wake-up from another thread ends a wait without a time limit (or the
    // next one, when it comes first); it brings no message.
    std::thread waker([this] { window->Wake(); });
    EXPECT_TRUE(window->WaitMessage(platform::kWaitForever));
    waker.join();
    EXPECT_TRUE(Drain().empty());

    // An event waiting already ends the wait at once.
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    EXPECT_TRUE(window->WaitMessage(platform::kWaitForever));
    std::vector<OsMessage> messages = Drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MessageKind::Paint);
    // So does a quit posted by the program.
    window->PostQuitMessage(0);
    EXPECT_TRUE(window->WaitMessage(platform::kWaitForever));
}

TEST_F(SdlWindowTest, TheTimerSetsTheMessageDelay)
{
    EXPECT_EQ(window->GetMessageDelay(), platform::kWaitForever);
    window->StartTimer(250);
    const uint32_t delay = window->GetMessageDelay();
    EXPECT_GT(delay, 0u);
    EXPECT_LE(delay, 250u);
    window->StartTimer(0);
    EXPECT_EQ(window->GetMessageDelay(), platform::kWaitForever);
}

}  // namespace
