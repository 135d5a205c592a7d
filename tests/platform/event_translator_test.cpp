/*
 * Drives EventTranslator with hand-built SDL events and checks the OsMessage values it appends.
 * Key and text events become key and character messages, mouse buttons and the wheel become button
 * and wheel messages, and window events become paint, close, focus and size messages. The fixture
 * hands every call the same WindowState and copies the output deque into a vector. The one
 * translator in each test lives across its Translate and Idle calls, so focus time, held buttons,
 * pointer position and hover or leave requests carry over from call to call, and the order of
 * calls within a test matters.
 */
#include "platform/event_translator.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

using platform::EventTranslator;
using platform::MessageKind;
using platform::OsMessage;

// Sets both the event type and the key state from down, so the two fields always agree. mod is
// narrowed to Uint16 to fit the keysym field, and repeat sets SDL's flag for auto-repeated
// presses.
SDL_Event Key(bool down, SDL_Scancode scancode, SDL_Keycode sym, int mod, bool repeat = false)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = static_cast<Uint16>(mod);
    return event;
}

// Copies at most one byte less than the text buffer holds, so the zero-initialised event keeps a
// terminating zero even for an overlong string.
SDL_Event Text(const char* utf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    return event;
}

// Only the type, the button and the position are set; every other field stays zero from the
// value-initialisation.
SDL_Event Button(bool down, Uint8 button, int x, int y)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event Motion(int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// preciseY falls back to y when it is zero, so whole notches get a matching fractional value. A
// fine scroll needs an explicit preciseY: Wheel(0, false, 0.25f) leaves y at 0 and preciseY at
// 0.25, which the wheel test expects as code 30, a quarter of the 120 per notch.
SDL_Event Wheel(int y, bool flipped = false, float preciseY = 0.0f)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = y;
    event.wheel.preciseY = preciseY != 0.0f ? preciseY : static_cast<float>(y);
    event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    event.wheel.mouseX = 10;
    event.wheel.mouseY = 20;
    return event;
}

// Only the window sub-event is set; the window id stays zero.
SDL_Event WindowEvent(Uint8 which)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = which;
    return event;
}

// A new translator for each test, shared by all of that test's Translate and Idle calls.
class EventTranslatorTest : public ::testing::Test {
protected:
    // Every call gets the same window, at 5,6 and 1024 by 768; only the modifier state changes.
    // modState is what the button, wheel and text cases rely on for Shift, Control and Alt,
    // because those SDL events carry no modifier field of their own.
    std::vector<OsMessage> Translate(const SDL_Event& event, uint32_t now = 0, int modState = 0)
    {
        // A fresh deque per call, so the returned vector holds only what this one event produced.
        std::deque<OsMessage> out;
        EventTranslator::WindowState state;
        state.x = 5;
        state.y = 6;
        state.width = 1024;
        state.height = 768;
        state.modState = modState;
        translator.Translate(event, now, state, out);
        return {out.begin(), out.end()};
    }

    // Idle is the path driven by time alone: with no event it appends whatever is due at now, such
    // as a hover notice.
    std::vector<OsMessage> Idle(uint32_t now)
    {
        std::deque<OsMessage> out;
        translator.Idle(now, out);
        return {out.begin(), out.end()};
    }

    EventTranslator translator;
};

// ControlCharacter gives the character a key event adds, with 0 meaning none. Backspace, Tab,
// Enter and Escape give their own codes, and Control with A to Z gives 1 to 26, so C gives 3. Any
// Alt, a plain letter, a digit with Control, Control+Tab and Alt+Enter all give 0.
TEST(ControlCharacterTest, MadeFromKeysThatTextInputDoesNotCarry)
{
    struct Case {
        int virtualKey;
        bool control;
        bool alt;
        int expected;
    };
    const Case cases[] = {
        {0x08, false, false, 8},  {0x09, false, false, 9}, {0x0D, false, false, 13},
        {0x1B, false, false, 27}, {'A', true, false, 1},   {'C', true, false, 3},
        {'Z', true, false, 26},   {'A', false, false, 0},  // a plain letter comes as text
        {'A', false, true, 0},    {'A', true, true, 0},    // Alt: a menu key; Ctrl+Alt: AltGr text
        {0x09, true, false, 0},   {0x0D, false, true, 0},  {'1', true, false, 0},
    };
    // The streamed values name the failing case, since inside a loop EXPECT_EQ would otherwise
    // show only the two numbers.
    for (const Case& c : cases)
        EXPECT_EQ(EventTranslator::ControlCharacter(c.virtualKey, c.control, c.alt), c.expected)
            << c.virtualKey << " control " << c.control << " alt " << c.alt;
}

// Each key event yields one key message, followed by a Char message only when the key makes a
// control character. Alt held, or an Alt key itself, turns KeyDown and KeyUp into SysKeyDown and
// SysKeyUp, and so does F10 on its own. Right Alt with Left Control stays KeyDown but sets alt.
// Keypad Enter, Insert and right Control are marked extended, and a repeated Backspace still adds
// its character.
TEST_F(EventTranslatorTest, KeysBecomeKeyMessagesWithTheirControlCharacters)
{
    struct Case {
        const char* what;
        SDL_Event event;
        MessageKind kind;
        int code;
        bool alt;
        bool extended;
        bool repeat;
        int character;  // 0: no character message follows
    };
    // Letters come as the upper-case ASCII code even though the keysym is lower case, so SDLK_c
    // gives 'C'.
    const Case cases[] = {
        {"Backspace", Key(true, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0), MessageKind::KeyDown, 0x08, false,
         false, false, 8},
        {"held Backspace", Key(true, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, true), MessageKind::KeyDown, 0x08,
         false, false, true, 8},
        {"Enter", Key(true, SDL_SCANCODE_RETURN, SDLK_RETURN, 0), MessageKind::KeyDown, 0x0D, false, false, false,
         13},
        {"keypad Enter", Key(true, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0), MessageKind::KeyDown, 0x0D, false,
         true, false, 13},
        {"Escape", Key(true, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0), MessageKind::KeyDown, 0x1B, false, false, false,
         27},
        {"Tab", Key(true, SDL_SCANCODE_TAB, SDLK_TAB, 0), MessageKind::KeyDown, 0x09, false, false, false, 9},
        {"Ctrl+C", Key(true, SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL), MessageKind::KeyDown, 'C', false, false, false,
         3},
        {"letter", Key(true, SDL_SCANCODE_A, SDLK_a, 0), MessageKind::KeyDown, 'A', false, false, false, 0},
        {"Alt+X", Key(true, SDL_SCANCODE_X, SDLK_x, KMOD_LALT), MessageKind::SysKeyDown, 'X', true, false, false,
         0},
        {"AltGr+Q", Key(true, SDL_SCANCODE_Q, SDLK_q, KMOD_RALT | KMOD_LCTRL), MessageKind::KeyDown, 'Q', true,
         false, false, 0},
        {"F10", Key(true, SDL_SCANCODE_F10, SDLK_F10, 0), MessageKind::SysKeyDown, 0x79, false, false, false, 0},
        {"Insert", Key(true, SDL_SCANCODE_INSERT, SDLK_INSERT, 0), MessageKind::KeyDown, 0x2D, false, true, false,
         0},
        {"right Control", Key(true, SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL), MessageKind::KeyDown, 0x11, false,
         true, false, 0},
        {"key up", Key(false, SDL_SCANCODE_A, SDLK_a, 0), MessageKind::KeyUp, 'A', false, false, false, 0},
        {"key up with Alt", Key(false, SDL_SCANCODE_A, SDLK_a, KMOD_LALT), MessageKind::SysKeyUp, 'A', true, false,
         false, 0},
        {"Alt released", Key(false, SDL_SCANCODE_LALT, SDLK_LALT, 0), MessageKind::SysKeyUp, 0x12, false, false,
         false, 0},
    };
    for (const Case& c : cases) {
        std::vector<OsMessage> messages = Translate(c.event);
        // ASSERT ends this case before messages[1] is read when the count is wrong.
        ASSERT_EQ(messages.size(), c.character ? 2u : 1u) << c.what;
        EXPECT_EQ(messages[0].kind, c.kind) << c.what;
        EXPECT_EQ(messages[0].code, c.code) << c.what;
        EXPECT_EQ(messages[0].alt, c.alt) << c.what;
        EXPECT_EQ(messages[0].extended, c.extended) << c.what;
        EXPECT_EQ(messages[0].repeat, c.repeat) << c.what;
        if (c.character) {
            EXPECT_EQ(messages[1].kind, MessageKind::Char) << c.what;
            EXPECT_EQ(messages[1].code, c.character) << c.what;
        }
    }
}

// Text input becomes one Char per character in Windows-1252. Characters the code page lacks are
// dropped, not replaced. Text that arrives while Alt alone is held is swallowed, while Right Alt
// with Control still types.
TEST_F(EventTranslatorTest, TextInputBecomesWindows1252Characters)
{
    auto codes = [&](const char* utf8, int modState) {
        std::vector<int> result;
        // modState matters here because a text event carries no modifiers of its own.
        for (const OsMessage& message : Translate(Text(utf8), 0, modState)) {
            EXPECT_EQ(message.kind, MessageKind::Char);
            result.push_back(message.code);
        }
        return result;
    };
    EXPECT_EQ(codes("a\xC3\xA9\xE2\x82\xAC", 0), (std::vector<int>{'a', 0xE9, 0x80}));  // a, e acute, euro
    EXPECT_EQ(codes("x\xE3\x81\x82y", 0), (std::vector<int>{'x', 'y'}));  // the code page has no kana
    EXPECT_EQ(codes("\xC5\x92", KMOD_SHIFT), (std::vector<int>{0x8C}));     // OE ligature
    EXPECT_TRUE(codes("a", KMOD_LALT).empty());                          // Alt+letter types nothing
    EXPECT_EQ(codes("@", KMOD_RALT | KMOD_LCTRL), (std::vector<int>{'@'}));  // AltGr does
}

// Code points of the Windows-1252 bytes 0x80..0x9F; 0 where the code page
// defines no character.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Encodes one code point as one to three UTF-8 bytes, which is enough because every value used
// here is below 0x10000. For example 0xE9 is below 0x800, so it becomes 0xC3 (0xC0 | 3) and then
// 0xA9 (0x80 | 0x29).
std::string Utf8(char32_t code)
{
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        // 0x20AC becomes E2 82 AC, the same bytes the euro in the first text test uses.
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// Every character a user can type arrives as its Windows-1252 byte, the space
// and both ends of each range included; control characters come from key
// events only, never from text input.
TEST_F(EventTranslatorTest, EveryTypedCharacterArrivesOnce)
{
    // No modifiers are held, so only the characters themselves decide what arrives.
    auto codes = [&](const std::string& utf8) {
        std::vector<int> result;
        for (const OsMessage& message : Translate(Text(utf8.c_str()))) {
            EXPECT_EQ(message.kind, MessageKind::Char);
            result.push_back(message.code);
        }
        return result;
    };
    const struct {
        const char* what;
        int first, last;
        bool arrives;
    } ranges[] = {
        {"printable ASCII from the space to the tilde", 0x20, 0x7E, true},
        {"Windows-1252 0x80 to 0x9F", 0x80, 0x9F, true},
        {"Latin-1 0xA0 to 0xFF", 0xA0, 0xFF, true},
        {"control characters", 0x01, 0x1F, false},
        {"delete", 0x7F, 0x7F, false},
    };
    for (const auto& range : ranges) {
        for (int byte = range.first; byte <= range.last; ++byte) {
            // Bytes 0x80 to 0x9F are looked up in the table because their code points differ from
            // the byte values. Every other byte is its own code point. For example byte 0x8C looks
            // up entry 12, 0x0152, and must come back as 0x8C.
            const char32_t code = byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : static_cast<char32_t>(byte);
            // A zero entry is a byte with no character, so there is nothing to type for it.
            if (code == 0)
                continue;
            // Control characters and delete must produce nothing here, because they come from key
            // events only.
            const std::vector<int> expected = range.arrives ? std::vector<int>{byte} : std::vector<int>{};
            EXPECT_EQ(codes(Utf8(code)), expected) << range.what << ": byte " << byte;
        }
    }
    // Several characters in one event, controls among them.
    EXPECT_EQ(codes("a b\t\r\n~\x1b\xC2\xA0\xC3\xBF"), (std::vector<int>{'a', ' ', 'b', '~', 0xA0, 0xFF}));
}

// Each button or wheel event gives exactly one message. X1 and X2 share the XButton kinds and are
// told apart by code 1 or 2. The wheel gives 120 per notch, negated when the direction is flipped:
// y -2 gives -240, and preciseY 0.25 gives 30. Shift and Control come from modState, with left and
// right variants both counting.
TEST_F(EventTranslatorTest, MouseButtonsAndTheWheel)
{
    struct Case {
        const char* what;
        SDL_Event event;
        int modState;
        MessageKind kind;
        int code;
        bool shift;
        bool control;
    };
    const Case cases[] = {
        {"left down", Button(true, SDL_BUTTON_LEFT, 3, 4), KMOD_LSHIFT, MessageKind::LButtonDown, 0, true, false},
        {"left up", Button(false, SDL_BUTTON_LEFT, 3, 4), 0, MessageKind::LButtonUp, 0, false, false},
        {"right down", Button(true, SDL_BUTTON_RIGHT, 3, 4), KMOD_RCTRL, MessageKind::RButtonDown, 0, false, true},
        {"right up", Button(false, SDL_BUTTON_RIGHT, 3, 4), 0, MessageKind::RButtonUp, 0, false, false},
        {"middle down", Button(true, SDL_BUTTON_MIDDLE, 3, 4), 0, MessageKind::MButtonDown, 0, false, false},
        {"middle up", Button(false, SDL_BUTTON_MIDDLE, 3, 4), 0, MessageKind::MButtonUp, 0, false, false},
        {"first extra", Button(true, SDL_BUTTON_X1, 3, 4), 0, MessageKind::XButtonDown, 1, false, false},
        {"second extra", Button(true, SDL_BUTTON_X2, 3, 4), 0, MessageKind::XButtonDown, 2, false, false},
        {"second extra up", Button(false, SDL_BUTTON_X2, 3, 4), 0, MessageKind::XButtonUp, 2, false, false},
        {"wheel away", Wheel(1), 0, MessageKind::MouseWheel, 120, false, false},
        {"wheel towards", Wheel(-2), KMOD_LSHIFT | KMOD_LCTRL, MessageKind::MouseWheel, -240, true, true},
        {"flipped wheel", Wheel(1, true), 0, MessageKind::MouseWheel, -120, false, false},
        {"fine wheel", Wheel(0, false, 0.25f), 0, MessageKind::MouseWheel, 30, false, false},
    };
    for (const Case& c : cases) {
        std::vector<OsMessage> messages = Translate(c.event, 0, c.modState);
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_EQ(messages[0].kind, c.kind) << c.what;
        EXPECT_EQ(messages[0].code, c.code) << c.what;
        EXPECT_EQ(messages[0].shift, c.shift) << c.what;
        EXPECT_EQ(messages[0].control, c.control) << c.what;
    }
    // A purely sideways wheel event produces no message at all.
    SDL_Event sideways = Wheel(0);
    sideways.wheel.x = 1;
    EXPECT_TRUE(Translate(sideways).empty());
}

// Exposure, close, quit and focus gain each give one message. Restoring gives a position change
// and then a size; minimising gives the same pair, carrying kMinimizedPosition as x and
// kSizeMinimized as code.
TEST_F(EventTranslatorTest, WindowEvents)
{
    auto kinds = [&](const SDL_Event& event) {
        std::vector<MessageKind> result;
        for (const OsMessage& message : Translate(event))
            result.push_back(message.kind);
        return result;
    };
    using V = std::vector<MessageKind>;
    EXPECT_EQ(kinds(WindowEvent(SDL_WINDOWEVENT_EXPOSED)), V{MessageKind::Paint});
    EXPECT_EQ(kinds(WindowEvent(SDL_WINDOWEVENT_CLOSE)), V{MessageKind::Close});
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(kinds(quit), V{MessageKind::Quit});
    EXPECT_EQ(kinds(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)), V{MessageKind::ActivateApp});
    EXPECT_EQ(kinds(WindowEvent(SDL_WINDOWEVENT_RESTORED)), (V{MessageKind::WindowPosChanged, MessageKind::Size}));

    std::vector<OsMessage> minimised = Translate(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    ASSERT_EQ(minimised.size(), 2u);
    EXPECT_EQ(minimised[0].x, platform::kMinimizedPosition);
    EXPECT_EQ(minimised[1].code, platform::kSizeMinimized);

    // Closing the window is a close request; only the quit comes through the queue.
    EXPECT_TRUE(platform::IsSentMessage(MessageKind::Close));
    EXPECT_FALSE(platform::IsSentMessage(MessageKind::Quit));
    // Paint is not a sent message either.
    EXPECT_FALSE(platform::IsSentMessage(MessageKind::Paint));
}

// The focus comes at 1000 and a click at 1200, 200 ms later, so a MouseActivate comes before the
// button message. The mark is used up by that first click. A click 501 ms after the focus came
// gets no mark.
TEST_F(EventTranslatorTest, TheClickThatActivatesTheWindowIsMarked)
{
    Translate(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), 1000);
    std::vector<OsMessage> first = Translate(Button(true, SDL_BUTTON_LEFT, 1, 1), 1200);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].kind, MessageKind::MouseActivate);
    EXPECT_EQ(first[1].kind, MessageKind::LButtonDown);
    // Only the first click after the focus came.
    EXPECT_EQ(Translate(Button(true, SDL_BUTTON_LEFT, 1, 1), 1300).size(), 1u);

    // The focus came long before the click (keyboard switch): no activation click.
    Translate(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), 2000);
    // The focus is lost and regained so that the focus time starts again at 3000.
    Translate(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), 3000);
    std::vector<OsMessage> late = Translate(Button(true, SDL_BUTTON_LEFT, 1, 1), 3000 + 501);
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].kind, MessageKind::LButtonDown);
}

// Losing the focus while a button is held first reports CaptureChanged with code 0, then
// ActivateApp with code 0. It also clears the held-button state, so a second loss gives
// ActivateApp alone.
TEST_F(EventTranslatorTest, LosingTheFocusWithAButtonDownTakesTheCapture)
{
    Translate(Button(true, SDL_BUTTON_LEFT, 1, 1));
    EXPECT_TRUE(translator.AnyButtonDown());
    std::vector<OsMessage> messages = Translate(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].kind, MessageKind::CaptureChanged);
    EXPECT_EQ(messages[0].code, 0);
    EXPECT_EQ(messages[1].kind, MessageKind::ActivateApp);
    EXPECT_EQ(messages[1].code, 0);
    EXPECT_FALSE(translator.AnyButtonDown());

    // Without a button down the focus just goes.
    EXPECT_EQ(Translate(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)).size(), 1u);
}

// Hover notices must be asked for, and they fall due 400 ms after the later of the request and the
// last motion. Each request gives one notice, placed at the last pointer position, and none while
// the pointer is outside the window.
TEST_F(EventTranslatorTest, HoverAfterThePointerRestsFourHundredMilliseconds)
{
    Translate(Motion(40, 50), 0);
    EXPECT_EQ(translator.HoverDelay(0), platform::kWaitForever);  // not asked for
    ASSERT_TRUE(translator.RequestHover(0));
    EXPECT_EQ(translator.HoverDelay(0), 400u);
    Translate(Motion(41, 52), 100);  // moving starts the rest again
    // The rest restarted at 100, so the notice is due at 500, and 500 - 150 = 350.
    EXPECT_EQ(translator.HoverDelay(150), 350u);
    EXPECT_TRUE(Idle(499).empty());
    EXPECT_EQ(translator.HoverDelay(499), 1u);
    // Past the due time the delay stays at 0 rather than going below it.
    EXPECT_EQ(translator.HoverDelay(520), 0u);
    std::vector<OsMessage> hover = Idle(500);
    ASSERT_EQ(hover.size(), 1u);
    EXPECT_EQ(hover[0].kind, MessageKind::MouseHover);
    // The notice carries the position of the last motion, 41,52.
    EXPECT_EQ(hover[0].x, 41);
    EXPECT_EQ(hover[0].y, 52);
    EXPECT_TRUE(Idle(2000).empty());  // one notice per request
    EXPECT_EQ(translator.HoverDelay(2000), platform::kWaitForever);

    // A request made while the pointer already rests counts from the request.
    translator.RequestHover(5000);
    // The pointer has rested since 100, but the due time counts from the request at 5000, so it is
    // 5400.
    EXPECT_EQ(translator.HoverDelay(5000), 400u);
    EXPECT_TRUE(Idle(5399).empty());
    EXPECT_EQ(Idle(5400).size(), 1u);

    // Outside the window nothing hovers.
    Translate(Motion(-5, 10), 6000);
    translator.RequestHover(6000);
    EXPECT_EQ(translator.HoverDelay(6000), platform::kWaitForever);
    EXPECT_TRUE(Idle(7000).empty());
}

TEST_F(EventTranslatorTest, LeaveNotices)
{
    std::deque<OsMessage> out;
    // Requested while the pointer is outside: at once.
    translator.SetMouseInside(false);
    ASSERT_TRUE(translator.RequestLeave(out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, MessageKind::MouseLeave);

    // Requested inside: when the pointer leaves, once.
    Translate(WindowEvent(SDL_WINDOWEVENT_ENTER));
    out.clear();
    // Requested while inside, the leave notice waits for the next WINDOWEVENT_LEAVE and is sent
    // only once; a later enter and leave without a new request send nothing.
    translator.RequestLeave(out);
    EXPECT_TRUE(out.empty());
    std::vector<OsMessage> left = Translate(WindowEvent(SDL_WINDOWEVENT_LEAVE));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].kind, MessageKind::MouseLeave);
    Translate(WindowEvent(SDL_WINDOWEVENT_ENTER));
    EXPECT_TRUE(Translate(WindowEvent(SDL_WINDOWEVENT_LEAVE)).empty());
}

}  // namespace
