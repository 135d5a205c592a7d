// The pieces of the creature lab (games/creature/):
//   KCreaturePart    the animal name and the picture of one finished part;
//   KDNA             a strand that carries one word of the bank; the typed
//                    letters of its word turn gold, the rest stays white;
//   KSprite          one picture, centred on the object's position;
//   KCreatureFill    the parts chart: five piece pictures and the outline
//                    over them, the head piece white, the others black until
//                    the game tints them;
//   KCreature        the creature of five parts with its animals' names and
//                    the pointer to the front legs' name;
//   KCreatureResult  the lab results: the finish screen, the creature and
//                    its heading.
// A picture that does not load leaves its object without a graphic.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/math_types.h"
#include "framework/shared_string.h"
#include "games/framework/game_object.h"

class TTexture;

class TWindow;

namespace TolvaGames {

class KBillboard;

// One finished part: the animal's name as shown and the part's picture.
struct KCreaturePart {
    TSharedString animalName;
    TSharedString pictureName;
};

// The parts, in the order the game judges them (and the chart's pieces).
enum KCreaturePartIndex { kPartHead = 0, kPartBody, kPartTail, kPartFrontLegs, kPartBackLegs, kPartCount };

class KDNA : public KObject {
public:
    static std::shared_ptr<KDNA> Create(TWindow* game, const TSharedString& word, const TSharedString& picture)
    {
        return (new KDNA(game, word, picture))->GetSharedThis();
    }
    std::shared_ptr<KDNA> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KDNA"; }

    // Keeps the time and asks for a new frame; the label is not updated.
    void Update(int32_t gameTime) override;
    // One more letter typed: the typed part of the word turns gold. The
    // caller checks the letter.
    void OnCorrect(const TSharedString& typed) override;
    void OnError(const TSharedString& typed) override;

    const TSharedString& GetWord() const { return m_word; }
    int GetLettersTyped() const { return m_lettersTyped; }
    const TSharedString& GetLabelText() const { return m_labelText; }
    const std::shared_ptr<KBillboard>& GetLabel() const { return m_label; }
    int32_t GetLastUpdate() const { return m_lastUpdate; }

protected:
    KDNA(TWindow* game, const TSharedString& word, const TSharedString& picture);

private:
    bool m_active = true;
    int m_lettersTyped = 0;
    TSharedString m_word;
    std::shared_ptr<KBillboard> m_label;
    int32_t m_lastUpdate = 0;
    TSharedString m_labelText;
};

class KSprite : public KObject {
public:
    static std::shared_ptr<KSprite> Create(TWindow* game, const TSharedString& picture)
    {
        return (new KSprite(game, picture))->GetSharedThis();
    }
    std::shared_ptr<KSprite> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KSprite"; }

protected:
    KSprite(TWindow* game, const TSharedString& picture);
};

class KCreatureFill : public KObject {
public:
    static std::shared_ptr<KCreatureFill> Create(TWindow* game) { return (new KCreatureFill(game))->GetSharedThis(); }
    std::shared_ptr<KCreatureFill> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KCreatureFill"; }

    // The tint of a part's piece (red, green, blue, alpha); another index
    // changes nothing.
    void SetPieceColour(int part, const TColorF& colour);
    // The piece of a part; null for another index.
    std::shared_ptr<KSprite> GetPiece(int part) const;
    const std::shared_ptr<KSprite>& GetOutline() const { return m_outline; }

protected:
    explicit KCreatureFill(TWindow* game);

private:
    std::array<std::shared_ptr<KSprite>, kPartCount> m_pieces;
    std::shared_ptr<KSprite> m_outline;
};

class KCreature : public KObject {
public:
    static std::shared_ptr<KCreature> Create(TWindow* game, const KCreaturePart& head, const KCreaturePart& body,
                                             const KCreaturePart& tail, const KCreaturePart& frontLegs,
                                             const KCreaturePart& backLegs)
    {
        return (new KCreature(game, head, body, tail, frontLegs, backLegs))->GetSharedThis();
    }
    std::shared_ptr<KCreature> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KCreature"; }

    void OnCorrect(const TSharedString& typed) override;

    // By part index.
    const std::shared_ptr<KSprite>& GetPicture(int part) const { return m_pictures.at(static_cast<size_t>(part)); }
    const std::shared_ptr<KBillboard>& GetName(int part) const { return m_names.at(static_cast<size_t>(part)); }
    const std::shared_ptr<KGraphic>& GetPointer() const { return m_pointer; }

protected:
    KCreature(TWindow* game, const KCreaturePart& head, const KCreaturePart& body, const KCreaturePart& tail,
              const KCreaturePart& frontLegs, const KCreaturePart& backLegs);

private:
    std::array<std::shared_ptr<KSprite>, kPartCount> m_pictures;
    std::array<std::shared_ptr<KBillboard>, kPartCount> m_names;
    std::shared_ptr<KGraphic> m_pointer;
};

class KCreatureResult : public KObject {
public:
    static std::shared_ptr<KCreatureResult> Create(TWindow* game, const std::shared_ptr<KCreature>& creature)
    {
        return (new KCreatureResult(game, creature))->GetSharedThis();
    }
    std::shared_ptr<KCreatureResult> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KCreatureResult"; }

    // The pictures of the results that are the same for every creature
    // (the finish screen, the front legs' pointer), loaded: held, they
    // are not decoded again on the key that completes the creature.
    static std::vector<std::shared_ptr<TTexture>> LoadCommonPictures();

    const std::shared_ptr<KSprite>& GetFinishScreen() const { return m_finish; }
    const std::shared_ptr<KCreature>& GetCreature() const { return m_creature; }
    const std::shared_ptr<KBillboard>& GetHeading() const { return m_heading; }

protected:
    KCreatureResult(TWindow* game, const std::shared_ptr<KCreature>& creature);

private:
    std::shared_ptr<KSprite> m_finish;
    std::shared_ptr<KCreature> m_creature;
    std::shared_ptr<KBillboard> m_heading;
};

}  // namespace TolvaGames
