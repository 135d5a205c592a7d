// The pieces of the road trip (games/roadtrip/), all plain objects that move
// only by the move rules the game gives and applies, and draw as objects do:
//   KRoadNode     a dot of the map, its letter ("b" until the letters are
//                 given) on a label over it and its roads to at most four
//                 other nodes;
//   KRoadItem     a power-up: its card in the item column (frame 0 still out
//                 on the map, frame 1 found) and its marker round the dot of
//                 the node it lies on;
//   KRoadCar      the car, drawn facing left, turned toward where it drives;
//   KSmogMonster  a smog monster, its animation playing;
//   KTypingCloud  the cloud on the map whose text stops the car.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/math_types.h"
#include "framework/shared_string.h"
#include "games/framework/game_object.h"

class TAnimatedSprite;

namespace TolvaGames {

class KBillboard;
class KGraphic;
class KMoveToPos;

class KRoadNode : public KObject {
public:
    // A node holds no more roads than this.
    static constexpr int kMaxNeighbors = 4;

    // The dot's colour is a draw of the platform's generator.
    static std::shared_ptr<KRoadNode> Create(TWindow* game, const TVec2& position, int id)
    {
        return (new KRoadNode(game, position, id))->GetSharedThis();
    }
    std::shared_ptr<KRoadNode> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KRoadNode"; }
    ~KRoadNode() override;

    // Adds a road to `node`; a fifth road is refused (logged) and false.
    bool AddNeighbor(const std::shared_ptr<KRoadNode>& node);
    int GetNeighborCount() const { return static_cast<int>(m_neighbors.size()); }
    // Null for an index out of range or a node gone.
    std::shared_ptr<KRoadNode> GetNeighbor(int index) const;
    // The letter, shown plain on the label.
    void SetLetter(const TSharedString& letter);
    // The label shows `text` (an item's outline mark-up or the plain letter).
    void ShowLabel(const TSharedString& text);

    int GetId() const { return m_id; }
    const TSharedString& GetLetter() const { return m_letter; }
    const std::shared_ptr<KBillboard>& GetLabel() const { return m_label; }
    const std::shared_ptr<TSprite>& GetDot() const { return m_dot; }

    // The dot picture of a draw of the generator.
    static TSharedString DotPictureOf(uint32_t draw);

protected:
    KRoadNode(TWindow* game, const TVec2& position, int id);

private:
    int m_id = 0;
    TSharedString m_letter;
    std::shared_ptr<TSprite> m_dot;
    std::shared_ptr<KBillboard> m_label;
    std::vector<std::weak_ptr<KRoadNode>> m_neighbors;
};

class KRoadItem : public KObject {
public:
    static std::shared_ptr<KRoadItem> Create(TWindow* game, const TSharedString& animationFile)
    {
        return (new KRoadItem(game, animationFile))->GetSharedThis();
    }
    std::shared_ptr<KRoadItem> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KRoadItem"; }
    ~KRoadItem() override;

    // Lays the item on `node`: its marker under the node's dot, the node's
    // letter outlined in white.
    void PlaceOnNode(TWindow* game, const TSharedString& markerPicture, const std::shared_ptr<KRoadNode>& node);
    // True when the item is found now (card frame 1, marker gone, plain
    // letter); false, changing nothing, when it was found before.
    bool Collect();

    bool IsCollected() const { return m_collected; }
    const std::shared_ptr<TAnimatedSprite>& GetIcon() const { return m_icon; }
    const std::shared_ptr<KGraphic>& GetMarker() const { return m_marker; }
    const std::shared_ptr<KRoadNode>& GetNode() const { return m_node; }

    // The label text of a node an item lies on.
    static TSharedString OutlinedLetter(const TSharedString& letter);

protected:
    KRoadItem(TWindow* game, const TSharedString& animationFile);

private:
    std::shared_ptr<TAnimatedSprite> m_icon;
    bool m_collected = false;
    std::shared_ptr<KGraphic> m_marker;
    std::shared_ptr<KRoadNode> m_node;
};

// A piece that the game drives with a move rule of its own; whoever replaces
// the rule drops the old one.
class KRoadMover : public KObject {
public:
    std::unique_ptr<KMoveToPos> m_moveRule;
    ~KRoadMover() override;

protected:
    KRoadMover(TWindow* game, const char* piece, const TSharedString& animationFile);

    std::shared_ptr<TAnimatedSprite> m_picture;
};

class KRoadCar : public KRoadMover {
public:
    static std::shared_ptr<KRoadCar> Create(TWindow* game) { return (new KRoadCar(game))->GetSharedThis(); }
    std::shared_ptr<KRoadCar> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KRoadCar"; }

    // Turns the car toward its move rule's target: a pure rotation by
    // atan2(-d.y, -d.x) of d = target - position (0 faces left as the picture
    // does; right pi, up pi/2, down -pi/2), the position kept. Without a rule
    // or with the target under the car the rotation stays.
    void FaceTarget();
    // The angle FaceTarget gives for a move by `d`.
    static float AngleOf(const TVec2& d);

protected:
    explicit KRoadCar(TWindow* game);
};

class KSmogMonster : public KRoadMover {
public:
    static std::shared_ptr<KSmogMonster> Create(TWindow* game, bool first)
    {
        return (new KSmogMonster(game, first))->GetSharedThis();
    }
    std::shared_ptr<KSmogMonster> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KSmogMonster"; }

    const std::shared_ptr<TAnimatedSprite>& GetPicture() const { return m_picture; }

    int m_node = 5;

protected:
    KSmogMonster(TWindow* game, bool first);
};

class KTypingCloud : public KObject {
public:
    static std::shared_ptr<KTypingCloud> Create(TWindow* game) { return (new KTypingCloud(game))->GetSharedThis(); }
    std::shared_ptr<KTypingCloud> GetSharedThis() { return SharedAs(this); }
    const char* GetClassName() const override { return "KTypingCloud"; }
    ~KTypingCloud() override;

    // Stores the node and the position and puts the cloud there.
    void PlaceAt(int node, const TVec2& position);
    void Activate() { m_active = true; }

    int GetNode() const { return m_node; }
    const TVec2& GetStoredPosition() const { return m_storedPosition; }

    // Cleared by the game when the cloud's text is typed.
    bool m_active = false;

protected:
    explicit KTypingCloud(TWindow* game);

private:
    int m_node = 5;
    TVec2 m_storedPosition;
};

}  // namespace TolvaGames
