/*
 * Builds the creature lab's display objects. KDNA shows a strand picture with its word and colours
 * the letters typed so far; KCreatureFill is the part chart whose piece tints the game sets as
 * parts are judged; KCreature assembles the five chosen part pictures with their animal names and
 * the front-leg pointer; KCreatureResult places the finish picture, the creature and a heading.
 * Each object adds its children at construction, and a picture that fails to load is logged and
 * left without a graphic.
 */
#include "games/creature/creature_pieces.h"

#include <algorithm>
#include <string>

#include "framework/log.h"
#include "games/framework/game_text.h"
#include "games/framework/game_window.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "ui/window_manager.h"

namespace TolvaGames {

namespace {

const TColorF kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const TColorF kBlack(0.0f, 0.0f, 0.0f, 1.0f);
const TColorF kGreen(0.0f, 1.0f, 0.0f, 1.0f);

// The strand's word: its box and where the label stands below the middle.
constexpr uint32_t kWordSize = 25;
constexpr int kWordLeft = 61;
constexpr int kWordTop = 44;
constexpr int kWordRight = 228;
constexpr int kWordBottom = 69;
const TVec2 kWordPosition(0.0f, 50.0f);
// The typed letters' colour.
constexpr const char kTypedOpen[] = "<font color='ebdb25'>";
constexpr const char kTypedClose[] = "</font>";

// The chart's pieces, by part, then its outline.
constexpr const char* kChartPieces[kPartCount] = {"games/creature/charthead", "games/creature/chartbody",
                                                  "games/creature/charttail", "games/creature/chartflegs",
                                                  "games/creature/chartblegs"};
constexpr const char kChartOutline[] = "games/creature/chartoutline";

// The creature: where each part's picture stands, and each name's point
// (moved by the names' offset).
const TVec2 kPartPositions[kPartCount] = {
    {393.0f, 125.0f}, {310.0f, 192.0f}, {128.0f, 192.0f}, {257.0f, 162.0f}, {253.0f, 243.0f}};
const TVec2 kNamePoints[kPartCount] = {
    {864.0f, 140.0f}, {420.0f, 96.0f}, {180.0f, 435.0f}, {847.0f, 400.0f}, {635.0f, 523.0f}};
const TVec2 kNameOffset(-240.0f, -90.0f);
constexpr uint32_t kNameSize = 15;
constexpr int kNameWidth = 400;
constexpr int kNameHeight = 25;
// The front legs' pointer, and where it and the name go for front legs of
// a fish or a parrot, which stand further forward.
constexpr const char kPointerPicture[] = "games/creature/frontleglabel";
const TVec2 kPointerMove(440.0f, 270.0f);
const TVec2 kForwardPointerMove(300.0f, 0.0f);
const TVec2 kForwardNameMove(-193.0f, -270.0f);

// The lab results.
constexpr const char kFinishPicture[] = "games/creature/finishscreen";
const TVec2 kCreatureOnResults(-256.0f, -192.0f);
constexpr uint32_t kHeadingSize = 30;
constexpr int kHeadingWidth = 310;
constexpr int kHeadingHeight = 90;
const TVec2 kHeadingPosition(-325.0f, -200.0f);

void Invalidate()
{
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

std::shared_ptr<KBillboard> MakeLabel(TWindow* game, const TSharedString& text, uint32_t size, const TColorF& colour,
                                      int left, int top, int right, int bottom)
{
    return (new KBillboard(game, text, size, colour, left, top, right, bottom, true, false))->GetSharedThis();
}

}  // namespace

// --- KDNA --------------------------------------------------------------------------

KDNA::KDNA(TWindow* game, const TSharedString& word, const TSharedString& picture) : KObject(game), m_word(word)
{
    if (std::shared_ptr<TTexture> texture = TTexture::Get(picture, 0))
        m_graphic = TSprite::Create(0, texture);
    else
        LogPrintf("KDNA: cannot load %s", picture.CStr());
    m_lastUpdate = GetGameTime();
    m_label = MakeLabel(game, word, kWordSize, kWhite, kWordLeft, kWordTop, kWordRight, kWordBottom);
    m_label->SetPosition(kWordPosition.x, kWordPosition.y, 0);
    AddChild(m_label);
    // The stored label text starts as blanks of the word's length, while the label itself shows
    // the plain word until the first correct letter.
    m_labelText = TSharedString(std::string(static_cast<size_t>(word.Length()), ' ').c_str());
}

void KDNA::Update(int32_t gameTime)
{
    m_lastUpdate = gameTime;
    Invalidate();
}

void KDNA::OnCorrect(const TSharedString&)
{
    if (!m_active)
        return;
    // The coloured part is capped at the word's length, e.g. "cat" after two letters gives the
    // colour markup around "ca" followed by "t".
    const int typed = std::min(m_lettersTyped + 1, m_word.Length());
    m_lettersTyped += 1;
    m_labelText = TSharedString(kTypedOpen) + m_word.Substring(0, typed) + kTypedClose + m_word.Substring(typed);
    m_label->SetText(m_labelText);
    // The position is set again after each text change, keeping the word at the same spot under
    // the strand.
    m_label->SetPosition(kWordPosition.x, kWordPosition.y, 0);
}

void KDNA::OnError(const TSharedString&)
{
}

// --- KSprite -----------------------------------------------------------------------

KSprite::KSprite(TWindow* game, const TSharedString& picture) : KObject(game)
{
    if (std::shared_ptr<TTexture> texture = TTexture::Get(picture, 0))
        m_graphic = TSprite::Create(0, texture);
    else
        LogPrintf("KSprite: cannot load %s", picture.CStr());
}

// --- KCreatureFill -----------------------------------------------------------------

KCreatureFill::KCreatureFill(TWindow* game) : KObject(game)
{
    for (int part = 0; part < kPartCount; ++part)
        m_pieces[static_cast<size_t>(part)] = KSprite::Create(game, kChartPieces[part]);
    m_outline = KSprite::Create(game, kChartOutline);
    // At the start only the head piece is white, marking it as the part under way; the others stay
    // black until judged.
    SetPieceColour(kPartHead, kWhite);
    for (int part = kPartBody; part < kPartCount; ++part)
        SetPieceColour(part, kBlack);
    for (const auto& piece : m_pieces)
        AddChild(piece);
    // The outline is added after the pieces, as the head is added last in KCreature to stand over
    // the other parts.
    AddChild(m_outline);
}

void KCreatureFill::SetPieceColour(int part, const TColorF& colour)
{
    const std::shared_ptr<KSprite> piece = GetPiece(part);
    // Out-of-range parts and pieces whose picture did not load are ignored.
    if (piece != nullptr && piece->m_graphic != nullptr)
        piece->m_graphic->GetDrawParams().tint = colour;
}

std::shared_ptr<KSprite> KCreatureFill::GetPiece(int part) const
{
    if (part < 0 || part >= kPartCount)
        return nullptr;
    return m_pieces[static_cast<size_t>(part)];
}

// --- KCreature ---------------------------------------------------------------------

KCreature::KCreature(TWindow* game, const KCreaturePart& head, const KCreaturePart& body, const KCreaturePart& tail,
                     const KCreaturePart& frontLegs, const KCreaturePart& backLegs)
    : KObject(game)
{
    const KCreaturePart* parts[kPartCount] = {&head, &body, &tail, &frontLegs, &backLegs};
    for (int part = 0; part < kPartCount; ++part) {
        std::shared_ptr<KSprite> picture = KSprite::Create(game, parts[part]->pictureName);
        picture->SetPosition(kPartPositions[part].x, kPartPositions[part].y, 0);
        m_pictures[static_cast<size_t>(part)] = picture;
    }
    // The head over the others.
    for (int part : {kPartTail, kPartBody, kPartBackLegs, kPartFrontLegs, kPartHead})
        AddChild(m_pictures[static_cast<size_t>(part)]);

    for (int part : {kPartTail, kPartBody, kPartHead, kPartFrontLegs, kPartBackLegs}) {
        std::shared_ptr<KBillboard> name = MakeLabel(game, parts[part]->animalName, kNameSize, kGreen, 0, 0, kNameWidth,
                                                     kNameHeight);
        AddChild(name);
        // Each name stands at its point moved by the shared offset, e.g. the head's at (864 - 240,
        // 140 - 90) = (624, 50).
        name->SetPosition(kNamePoints[part].x + kNameOffset.x, kNamePoints[part].y + kNameOffset.y, 0);
        m_names[static_cast<size_t>(part)] = name;
    }

    m_pointer = KGraphic::Create(game, kPointerPicture);
    AddChild(m_pointer);
    m_pointer->SetPosition(0.0f, 0.0f, 0);
    TVec2 move = kPointerMove;
    const TSharedString& frontAnimal = frontLegs.animalName;
    // Front legs of a fish or parrot are found by comparing the localized animal name, so the
    // check follows the name texts from the string tables.
    if (frontAnimal == LocalizedText("games_creature_fish") || frontAnimal == LocalizedText("games_creature_parrot")) {
        move = kForwardPointerMove;
        m_names[kPartFrontLegs]->SetPosition(kForwardNameMove.x, kForwardNameMove.y, 1);
    }
    m_pointer->SetPosition(move.x, move.y, 1);
}

void KCreature::OnCorrect(const TSharedString&)
{
}

// --- KCreatureResult ---------------------------------------------------------------

std::vector<std::shared_ptr<TTexture>> KCreatureResult::LoadCommonPictures()
{
    std::vector<std::shared_ptr<TTexture>> pictures;
    // Loading these now lets the results screen find them already decoded when the creature
    // completes.
    for (const char* name : {kFinishPicture, kPointerPicture}) {
        if (std::shared_ptr<TTexture> texture = TTexture::Get(name, 0))
            pictures.push_back(texture);
    }
    return pictures;
}

KCreatureResult::KCreatureResult(TWindow* game, const std::shared_ptr<KCreature>& creature)
    : KObject(game), m_creature(creature)
{
    m_finish = KSprite::Create(game, kFinishPicture);
    AddChild(m_finish);
    m_finish->SetPosition(0.0f, 0.0f, 0);
    // A null creature leaves only the finish picture and the heading.
    if (m_creature != nullptr) {
        m_creature->SetPosition(kCreatureOnResults.x, kCreatureOnResults.y, 0);
        AddChild(m_creature);
    }
    m_heading = MakeLabel(game, LocalizedText("games_creature_labresults"), kHeadingSize, kGreen, 0, 0, kHeadingWidth,
                          kHeadingHeight);
    AddChild(m_heading);
    m_heading->SetPosition(kHeadingPosition.x, kHeadingPosition.y, 0);
}

}  // namespace TolvaGames
