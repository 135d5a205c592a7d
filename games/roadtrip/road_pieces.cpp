/*
 * Builds the road trip's on-screen pieces. Nodes carry a coloured dot, with a letter label as its
 * child, and hold their neighbours through lock()-able references. An item lays its marker on a
 * node's dot and outlines that node's letter; collecting the item removes the marker and restores
 * the plain letter. The car turns its transform toward its move rule's target, the smog monsters
 * play their animation from construction, and the typing cloud keeps a node index next to its
 * position. Every node draws once from the platform generator when it is made.
 */
#include "games/roadtrip/road_pieces.h"

#include <cmath>

#include "framework/log.h"
#include "framework/platform.h"
#include "games/framework/game_text.h"
#include "games/framework/movement_rules.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "ui/window_manager.h"

namespace TolvaGames {

namespace {

uint32_t Random()
{
    TPlatform* platform = TPlatform::Get();
    return platform != nullptr ? platform->Random() : 0;
}

void Invalidate()
{
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

// An animated sprite of the file on layer 0; without the file a sprite of
// one frame, logged.
std::shared_ptr<TAnimatedSprite> AnimatedPicture(const char* piece, const TSharedString& file)
{
    // The sprite is returned even when the file fails to load, so callers always get a sprite.
    std::shared_ptr<TAnimatedSprite> sprite = TAnimatedSprite::Create(0);
    if (std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get(file, "", ""))
        sprite->SetTexture(texture);
    else
        LogPrintf("%s: cannot load %s", piece, file.CStr());
    return sprite;
}

// A sprite of the picture on layer 0; without the picture an empty sprite,
// logged.
std::shared_ptr<TSprite> Picture(const char* piece, const TSharedString& name)
{
    std::shared_ptr<TSprite> sprite = TSprite::Create(0);
    if (std::shared_ptr<TTexture> texture = TTexture::Get(name, 0))
        sprite->SetTexture(texture);
    else
        LogPrintf("%s: cannot load %s", piece, name.CStr());
    return sprite;
}

}  // namespace

// --- KRoadNode ---------------------------------------------------------------------

TSharedString KRoadNode::DotPictureOf(uint32_t draw)
{
    static const char* const kDots[] = {"games/roadtrip/yellow", "games/roadtrip/white", "games/roadtrip/pink",
                                        "games/roadtrip/green", "games/roadtrip/blue"};
    // The colour is the draw modulo 5: a draw of 7 gives index 2, pink.
    return kDots[draw % 5];
}

// Every node reads "b" until AssignNodeLetters calls SetLetter.
KRoadNode::KRoadNode(TWindow* game, const TVec2& position, int id) : KObject(game), m_id(id), m_letter("b")
{
    // This is each node's one draw from the generator, made as the node is created and before any
    // letter draw.
    m_dot = Picture("KRoadNode", DotPictureOf(Random()));
    m_graphic = m_dot;
    SetPosition(position.x, position.y, 0);
    m_label = (new KBillboard(game, m_letter, 35, TColorF(0.0f, 0.0f, 0.0f, 1.0f), 3, 3, 30, 30, true, false))
                  ->GetSharedThis();
    // The label is a child of the node, so it moves with it.
    AddChild(m_label);
    m_label->SetPosition(0.0f, 0.0f, 0);
}

KRoadNode::~KRoadNode() = default;

bool KRoadNode::AddNeighbor(const std::shared_ptr<KRoadNode>& node)
{
    // A refused road is logged and reported as false, and the node's roads stay unchanged.
    if (GetNeighborCount() >= kMaxNeighbors) {
        LogPrintf("KRoadNode: node %d has %d roads already; the road to %d is left out", m_id, kMaxNeighbors,
                  node ? node->GetId() : 0);
        return false;
    }
    m_neighbors.push_back(node);
    return true;
}

std::shared_ptr<KRoadNode> KRoadNode::GetNeighbor(int index) const
{
    if (index < 0 || index >= GetNeighborCount())
        return nullptr;
    // The stored neighbour is locked, so it comes back null if that node is gone; callers check
    // for that.
    return m_neighbors[static_cast<size_t>(index)].lock();
}

void KRoadNode::SetLetter(const TSharedString& letter)
{
    m_letter = letter;
    ShowLabel(letter);
}

void KRoadNode::ShowLabel(const TSharedString& text)
{
    m_label->SetText(text);
    // The label is placed back at the node's origin after each text change.
    m_label->SetPosition(0.0f, 0.0f, 0);
}

// --- KRoadItem ---------------------------------------------------------------------

TSharedString KRoadItem::OutlinedLetter(const TSharedString& letter)
{
    // Item nodes show their letter outlined in white; Collect puts the plain letter back.
    return TSharedString::Format("<outline color='ffffff' size=2>%s</outline>", letter.CStr());
}

KRoadItem::KRoadItem(TWindow* game, const TSharedString& animationFile) : KObject(game)
{
    m_icon = AnimatedPicture("KRoadItem", animationFile);
    m_graphic = m_icon;
}

KRoadItem::~KRoadItem() = default;

void KRoadItem::PlaceOnNode(TWindow* game, const TSharedString& markerPicture, const std::shared_ptr<KRoadNode>& node)
{
    if (!node)
        return;
    m_node = node;
    m_marker = KGraphic::Create(game, markerPicture);
    // The marker is hung on the node's dot only if its picture loaded.
    if (m_marker->GetGraphic())
        node->GetDot()->AddChild(m_marker->GetGraphic());
    node->ShowLabel(OutlinedLetter(node->GetLetter()));
    m_marker->SetPosition(0.0f, 0.0f, 0);
}

bool KRoadItem::Collect()
{
    // Frame 1 marks a collected item, so a second Collect changes nothing and returns false.
    if (m_icon->GetCurrentFrame() == 1)
        return false;
    m_icon->SetCurrentFrame(1);
    if (m_marker) {
        if (m_node && m_marker->GetGraphic())
            m_node->GetDot()->RemoveChild(m_marker->GetGraphic());
        // The marker is both detached from the dot and hidden.
        m_marker->m_visible = false;
    }
    m_collected = true;
    if (m_node)
        m_node->ShowLabel(m_node->GetLetter());
    Invalidate();
    return true;
}

// --- The car and the monsters ------------------------------------------------------

KRoadMover::KRoadMover(TWindow* game, const char* piece, const TSharedString& animationFile) : KObject(game)
{
    m_picture = AnimatedPicture(piece, animationFile);
    m_graphic = m_picture;
}

KRoadMover::~KRoadMover() = default;

KRoadCar::KRoadCar(TWindow* game) : KRoadMover(game, "KRoadCar", "games/roadtrip/car.xml")
{
}

float KRoadCar::AngleOf(const TVec2& d)
{
    // The angle is taken from the reversed offset: d = (0, 10) gives atan2(-10, -0) = -pi/2.
    return std::atan2(-d.y, -d.x);
}

void KRoadCar::FaceTarget()
{
    if (!m_moveRule)
        return;
    const TVec2 position = GetPosition();
    const TVec2 d = m_moveRule->GetTarget() - position;
    // A zero offset leaves the car's facing as it was.
    if (d.x == 0.0f && d.y == 0.0f)
        return;
    // The transform is rebuilt from the identity, so turns do not pile up, and then the position
    // is applied again.
    m_transform.transform = TMat3();
    m_transform.transform.Rotate(AngleOf(d));
    SetPosition(position.x, position.y, 0);
    Invalidate();
}

KSmogMonster::KSmogMonster(TWindow* game, bool first)
    : KRoadMover(game, "KSmogMonster", first ? "games/roadtrip/smog1.xml" : "games/roadtrip/smog2.xml")
{
    // The smog monsters animate from the moment they are made, unlike the car.
    m_picture->Play("DoAnim");
}

// --- KTypingCloud ------------------------------------------------------------------

KTypingCloud::KTypingCloud(TWindow* game) : KObject(game)
{
    m_graphic = Picture("KTypingCloud", "games/roadtrip/goodcloud");
}

KTypingCloud::~KTypingCloud() = default;

void KTypingCloud::PlaceAt(int node, const TVec2& position)
{
    // The node index is kept alongside the position the cloud is placed at.
    m_node = node;
    m_storedPosition = position;
    SetPosition(position.x, position.y, 0);
}

}  // namespace TolvaGames
