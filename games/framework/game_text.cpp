/*
 * KBillboard lays its escaped text out in the face it stored, shrinking the size step by step when
 * asked, draws it into a new texture and shows that as a sprite centred in its rectangle. Its
 * refresh task on the platform's restore list draws it again when the display returns. KGameText
 * owns two billboards and rebuilds both lines from the target and the typed keys on each key
 * recorded. KGameTimer counts game time off its remaining seconds and renders its label again only
 * when the "m:ss" text changes. One static game-font name serves them all.
 */
#include "games/framework/game_text.h"

#include <cmath>
#include <string>
#include <utility>

#include "framework/log.h"
#include "framework/platform.h"
#include "games/framework/game.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "screens/app/markup_text.h"
#include "ui/text_layout.h"

namespace TolvaGames {

namespace {

const char kDefaultGameFont[] = "fonts/arial.mvec";
const char kMonospaceFont[] = "fonts/couriermono.mvec";

TSharedString& GameFontName()
{
    // A function-local static, built on first use.
    static TSharedString name(kDefaultGameFont);
    return name;
}

// A size below this is unreadable: shrinking stops before it.
constexpr uint32_t kSmallestSize = 4;

bool Fits(const TTextLayout& layout, int width, int height)
{
    const TRect bounds = layout.GetBounds(1.0f);
    // The bounds at scale 1 must lie inside (0, 0, width, height) on all four sides.
    return bounds.top >= 0 && bounds.bottom <= height && bounds.left >= 0 && bounds.right <= width;
}

}  // namespace

const TSharedString& GetGameFontName()
{
    return GameFontName();
}

void SetGameFontName(const TSharedString& name)
{
    GameFontName() = name;
}

// --- KBillboard --------------------------------------------------------------------

bool KBillboard_Refresh::Run()
{
    // Render puts the billboard back at the centre of its rectangle; the position kept here
    // restores any placement made since, such as a timer's label position.
    const TVec2 position = m_billboard->GetPosition();
    m_billboard->Render();
    m_billboard->SetPosition(position.x, position.y, 0);
    return true;
}

KBillboard::KBillboard(TWindow* parent, const TSharedString& text, uint32_t fontSize, const TColorF& colour, int left,
                       int top, int right, int bottom, bool shrinkToFit, bool monospace)
    : KObject(parent), m_left(left), m_top(top), m_right(right), m_bottom(bottom), m_fontSize(fontSize),
      m_colour(colour), m_shrinkToFit(shrinkToFit), m_monospace(monospace)
{
    SetText(text);
    // The task keeps a raw pointer back to this billboard.
    m_refresh = new KBillboard_Refresh(this);
    if (TPlatform* platform = TPlatform::Get()) {
        platform->AddRestoreTask(m_refresh);
        // Without a platform the task never joins the list, and the destructor deletes it.
        m_listed = true;
    }
}

KBillboard::~KBillboard()
{
    // The restore list owns the task while it holds it: it is deleted here
    // only once handed back, or when it never went on the list. A list
    // cleared at shut-down has deleted it already.
    TPlatform* platform = TPlatform::Get();
    if (!m_listed || (platform != nullptr && platform->RemoveRestoreTask(m_refresh)))
        delete m_refresh;
    m_refresh = nullptr;
}

uint32_t KBillboard::ShrunkSize(uint32_t size, int step)
{
    // For example, size 25 at step 3 gives 25 x 0.7 = 17.5, which truncates to 17; from step 10 on
    // the factor is 0 or less and the result is 0.
    const double factor = 1.0 - 0.1 * static_cast<double>(step);
    const double shrunk = static_cast<double>(size) * factor;
    return shrunk <= 0.0 ? 0u : static_cast<uint32_t>(shrunk);
}

void KBillboard::SetText(const TSharedString& text)
{
    // The switch comes before the face is read, so m_face takes the monospace name.
    if (m_monospace)
        SetGameFontName(kMonospaceFont);
    m_text = EscapeMarkupExceptTags(text);
    // The face is kept so that a restore draws with it even after the global name has changed.
    m_face = GetGameFontName();
    Render();
}

void KBillboard::Render()
{
    const int width = m_right - m_left;
    const int height = m_bottom - m_top;
    // For example, left 10 and right 10 give width 0: the billboard is left without a picture.
    if (width <= 0 || height <= 0) {
        LogPrintf("KBillboard: the rectangle (%d, %d, %d, %d) is empty: no picture", m_left, m_top, m_right, m_bottom);
        m_graphic.reset();
        return;
    }
    const TSharedString& face = m_face;
    const int flags = kTextCenter | kTextMiddle;
    uint32_t size = m_fontSize;
    std::unique_ptr<TTextLayout> layout = CreateTextLayout(m_text, width, height, flags, face, static_cast<int>(size),
                                                           m_colour);
    if (m_shrinkToFit) {
        // Each step shrinks the last size tried. Starting from 30: 27, then 27 x 0.8 = 21, 21 x
        // 0.7 = 14, 14 x 0.6 = 8, 8 x 0.5 = 4. Then 4 x 0.4 = 1 falls below 4, so the loop stops
        // and the size-4 layout is drawn.
        for (int step = 1; !Fits(*layout, width, height); ++step) {
            const uint32_t smaller = ShrunkSize(size, step);
            if (smaller < kSmallestSize)
                break;  // the last layout is drawn
            size = smaller;
            layout = CreateTextLayout(m_text, width, height, flags, face, static_cast<int>(size), m_colour);
        }
        // The size drawn: a restore draws the same picture again and the
        // next text starts from it.
        m_fontSize = size;
    }
    std::shared_ptr<TTexture> texture = TTexture::Create(width, height, true);
    if (!texture) {
        LogPrintf("KBillboard: no %d x %d texture", width, height);
        m_graphic.reset();
        // The layout is released on this failure path too.
        DestroyTextLayout(std::move(layout));
        return;
    }
    layout->SetReplaceMode();
    TTextDrawParams params;
    params.rect = TRect(0, 0, width, height);
    params.target = texture;
    layout->Draw(params);
    DestroyTextLayout(std::move(layout));

    m_graphic = TSprite::Create(0, texture);
    // For example, the rectangle (265, 622, 735, 651) is 470 x 29, so the centre is (500, 636.5).
    SetPosition(static_cast<float>(m_left) + static_cast<float>(width) * 0.5f,
                static_cast<float>(m_top) + static_cast<float>(height) * 0.5f, 0);
}

// --- KGameText ---------------------------------------------------------------------

namespace {

constexpr int kColumns = 24;
constexpr int kShown = 12;

struct TickerLayout {
    TRect upper;
    TRect lower;
    uint32_t size;
};
// In each layout the upper line's bottom is the lower line's top, so the two lines stack with no
// gap.
const TickerLayout kNormalLayout{{265, 622, 735, 651}, {265, 651, 735, 680}, 25};
const TickerLayout kSmallLayout{{240, 625, 760, 650}, {240, 650, 760, 675}, 20};

std::string Bytes(const TSharedString& text)
{
    // Copies Length() bytes rather than reading up to a terminator.
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

TSharedString Shared(const std::string& text)
{
    return TSharedString(text.data(), static_cast<int>(text.size()));
}

// At most `count` bytes of `text` from `start`, nothing past its end.
std::string Slice(const std::string& text, size_t start, size_t count)
{
    // The guard avoids substr's exception for a start past the end; a count past the end is cut at
    // the end.
    return start >= text.size() ? std::string() : text.substr(start, count);
}

std::string PadTo(std::string line, size_t columns)
{
    if (line.size() < columns)
        line.append(columns - line.size(), ' ');
    return line;
}

std::string Red(char c)
{
    // The tag survives SetText's escaping because colour tags are kept.
    return std::string("<font color='ff0000'>") + c + "</font>";
}

}  // namespace

KGameText::KGameText(KGame* parent, const TSharedString& target, bool smallLayout, const TColorF& colour)
    : KObject(parent), m_target(target)
{
    const TickerLayout& layout = smallLayout ? kSmallLayout : kNormalLayout;
    const std::string upper = PadTo(std::string(kShown - 1, ' ') + Slice(Bytes(target), 0, kShown), kColumns);
    const std::string lower = upper.substr(0, kShown - 1) + "_            ";
    const TSharedString upperText = Shared(upper);
    const TSharedString lowerText = Shared(lower);

    // The raw new is handed at once to its first owner; AddChild then takes a second share.
    m_targetLine = (new KBillboard(parent, upperText, layout.size, colour, layout.upper.left, layout.upper.top,
                                   layout.upper.right, layout.upper.bottom, false, false))
                       ->GetSharedThis();
    AddChild(m_targetLine);
    // The billboard's constructor rendered in whatever font was current; setting the monospace
    // name and calling SetText again makes the stored face monospace.
    SetGameFontName(kMonospaceFont);
    m_targetLine->SetText(upperText);

    // The typed line is always green; a wrong key gets red through its own font tag.
    m_typedLine = (new KBillboard(parent, lowerText, layout.size, TColorF(0.0f, 1.0f, 0.0f, 1.0f), layout.lower.left,
                                  layout.lower.top, layout.lower.right, layout.lower.bottom, false, false))
                      ->GetSharedThis();
    AddChild(m_typedLine);
    SetGameFontName(kMonospaceFont);
    m_typedLine->SetText(lowerText);
}

std::shared_ptr<KGameText> KGameText::Create(KGame* parent, const TSharedString& target, bool smallLayout,
                                             const TColorF& colour)
{
    return (new KGameText(parent, target, smallLayout, colour))->GetSharedThis();
}

void KGameText::OnCorrect(const TSharedString& typed)
{
    Record(typed, true);
}

void KGameText::OnError(const TSharedString& typed)
{
    Record(typed, false);
}

void KGameText::Record(const TSharedString& typed, bool correct)
{
    // Mark k belongs to key k, counting from 0.
    m_marks.push_back(correct);
    m_typed += Bytes(typed);
    ++m_count;
    const size_t n = static_cast<size_t>(m_count);
    const std::string target = Bytes(m_target);

    // The next character to type, T[n], stands in column 12.
    std::string upper;
    // For example, with target "HELLO WORLD" and n = 3, there are 9 spaces and then the whole
    // text, so the index-12 column holds target[3], 'L'. From 12 keys on, the slice starts at n -
    // 12, which keeps target[n] at index 12.
    if (n < kShown)
        upper = std::string(kShown - n, ' ') + Slice(target, 0, n + kShown);
    else
        upper = Slice(target, n - kShown, kColumns - 1);
    upper = PadTo(upper, kColumns);

    // The last 12 keys end in column 11, the cursor mark in column 12.
    std::string lower;
    if (n < kShown)
        lower = std::string(kShown - n, ' ') + m_typed;
    else
        lower = Slice(m_typed, n - kShown, std::string::npos);
    // The result is always 24 characters: 12 of keys, then the cursor and 11 spaces.
    lower = PadTo(lower, kColumns).substr(0, kShown) + "_           ";

    std::string marked;
    for (size_t i = 0; i < lower.size(); ++i) {
        const char c = lower[i];
        bool wrong;
        // Past 12 keys, column i shows key n - 12 + i, and its recorded mark decides; keys at n or
        // beyond have no mark. Up to 12 keys, a column is red when it differs from the same column
        // of the upper line. The cursor column is exempt.
        if (n > kShown) {
            const size_t key = n - kShown + i;
            wrong = key < m_marks.size() && !m_marks[key];
        } else {
            wrong = i != kShown && c != upper[i];
        }
        // For example, typing "HEK" against "HELLO": column 11 holds 'K' against 'L' and turns
        // red.
        marked += wrong ? Red(c) : std::string(1, c);
    }
    m_targetLine->SetText(Shared(upper));
    m_typedLine->SetText(Shared(marked));
}

// --- KGameTimer --------------------------------------------------------------------

TSharedString KGameTimer::TimeText(float seconds)
{
    // A total below 0 (a goal past the limit) shows as no time at all.
    if (!(seconds > 0.0f))
        seconds = 0.0f;
    // For example, 125.7 s gives 2 minutes and 125 % 60 = 5, which reads "2:05". A NaN fails the
    // test above and also shows as 0.
    const int minutes = static_cast<int>(seconds / 60.0f);
    const int rest = static_cast<int>(seconds) % 60;
    return TSharedString::Format("%i:%02i", minutes, rest);
}

KGameTimer::KGameTimer(KGame* parent, int seconds, int left, int top, int right, int bottom, const TColorF& colour,
                       float labelX, float labelY)
    : KObject(parent), m_total(seconds), m_remaining(static_cast<float>(seconds)),
      m_labelText(TimeText(static_cast<float>(seconds))), m_labelPosition(labelX, labelY)
{
    m_label = (new KBillboard(parent, m_labelText, 30, colour, left, top, right, bottom, true, false))->GetSharedThis();
    AddChild(m_label);
    m_label->SetText(m_labelText);
    SetPosition(0.0f, 0.0f, 0);
    // This comes after SetText, because rendering resets the label to its rectangle's centre.
    m_label->SetPosition(labelX, labelY, 0);
    // Built expired, the timer ignores updates until Start.
    m_expired = true;
}

std::shared_ptr<KGameTimer> KGameTimer::Create(KGame* parent, int seconds, int left, int top, int right, int bottom,
                                               const TColorF& colour, float labelX, float labelY)
{
    return (new KGameTimer(parent, seconds, left, top, right, bottom, colour, labelX, labelY))->GetSharedThis();
}

void KGameTimer::Start(KGame* game)
{
    m_remaining = static_cast<float>(m_total);
    // Without a game, counting starts from time 0.
    m_lastTime = game != nullptr ? game->GetElapsedTime() : 0;
    m_expired = false;
}

void KGameTimer::Update(int32_t gameTime)
{
    if (m_expired)
        return;
    // A time before the last one (a clock set back) is no step: it would
    // read as some 49 days.
    if (gameTime < m_lastTime)
        return;
    // The guard above makes the difference non-negative; a 20 ms step, for example, takes 0.02 s
    // off.
    const float step = static_cast<float>(static_cast<double>(static_cast<uint32_t>(gameTime - m_lastTime)) / 1000.0);
    m_lastTime = gameTime;
    m_remaining -= step;
    if (m_remaining <= 0.0f) {
        m_remaining = 0.0f;
        m_expired = true;
    }
    const TSharedString text = TimeText(m_remaining);
    // On most updates the text stays the same, so the texture is rendered again only when the
    // shown second changes.
    if (text != m_labelText) {
        m_labelText = text;
        m_label->SetText(text);
        // Same reason as in the constructor: SetText has just moved the label back to its
        // rectangle's centre.
        m_label->SetPosition(m_labelPosition.x, m_labelPosition.y, 0);
    }
}

}  // namespace TolvaGames
