/*
 * KObject nodes form a scene tree: Draw folds each node's transform into its parent's and draws
 * its graphic and then its visible children, and Update hands the game time down to the visible
 * children. KGraphic and KAnimationGraphic load a picture or an animation by name and log a failed
 * load once per kind and name. Create returns the first owning pointer through GetSharedThis. An
 * object reads the game time through its parent window, but only when that parent is a KGame.
 */
#include "games/framework/game_object.h"

#include <set>
#include <string>

#include "framework/log.h"
#include "games/framework/game.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "ui/window_manager.h"

namespace TolvaGames {

// --- KObject -----------------------------------------------------------------------

KObject::KObject(TWindow* parent) : m_parent(parent)
{
}

KObject::~KObject()
{
    m_children.clear();
    m_graphic.reset();
}

const void* KObject::ClassId()
{
    // The identity is the address of this very function, so it is unique to the class and needs no
    // registry.
    return reinterpret_cast<const void*>(&KObject::ClassId);
}

bool KObject::IsKindOf(const void* classId) const
{
    return classId == ClassId();
}

void KObject::Draw(const TDrawParams& parent)
{
    const TDrawParams combined = m_transform.Combine(parent);
    if (m_graphic)
        m_graphic->Draw(combined, -1);
    // By index over the count at the start: a child added while drawing
    // waits for the next pass.
    const size_t count = m_children.size();
    for (size_t i = 0; i < count; ++i) {
        // A copy, not a reference: AddChild during the pass may reallocate the vector, and the
        // copy keeps this child valid while it draws.
        const std::shared_ptr<KObject> child = m_children[i];
        if (child->m_visible)
            child->Draw(combined);
    }
}

void KObject::Update(int32_t gameTime)
{
    // Same rule as Draw: children added during the pass wait for the next one.
    const size_t count = m_children.size();
    for (size_t i = 0; i < count; ++i) {
        const std::shared_ptr<KObject> child = m_children[i];
        if (child->m_visible)
            child->Update(gameTime);
    }
}

void KObject::OnCorrect(const TSharedString&)
{
}

void KObject::OnError(const TSharedString&)
{
}

TVec2 KObject::GetPosition() const
{
    return TVec2(m_transform.transform.m[2].x, m_transform.transform.m[2].y);
}

void KObject::SetPosition(float x, float y, int mode)
{
    // For example, at (10, 20), SetPosition(5, -5, 1) gives (15, 15), while mode 0 gives (5, -5).
    if (mode == 1) {
        m_transform.transform.m[2].x += x;
        m_transform.transform.m[2].y += y;
    } else {
        m_transform.transform.m[2].x = x;
        m_transform.transform.m[2].y = y;
    }
    // Without a window manager the position still changes; only the redraw request is skipped.
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

void KObject::AddChild(const std::shared_ptr<KObject>& child)
{
    if (child)
        m_children.push_back(child);
}

int32_t KObject::GetGameTime() const
{
    // The kind check comes before the static_cast, so a parent of another window type yields 0
    // instead of a wrong cast.
    if (m_parent == nullptr || !m_parent->IsKindOf(KGame::GetClassId()))
        return 0;
    return static_cast<KGame*>(m_parent)->GetElapsedTime();
}

std::shared_ptr<KObject> KObject::AdoptShared()
{
    // Succeeds once a shared pointer owns the object; the caller then gets one more share of that
    // owner.
    if (std::shared_ptr<KObject> owner = weak_from_this().lock())
        return owner;
    // The first owner: constructing it from the object fills in the weak
    // self reference of the base, so later calls share it.
    return std::shared_ptr<KObject>(this);
}

// --- KGraphic ----------------------------------------------------------------------

namespace {

// A picture that does not load is logged once per name: games make many
// objects of one picture.
void LogMissingOnce(const char* what, const TSharedString& name)
{
    // The set lives for the whole program; the key joins kind and name, so one name logs once as
    // KGraphic and once as KAnimationGraphic.
    static std::set<std::string> logged;
    if (logged.insert(std::string(what) + ":" + name.CStr()).second)
        LogPrintf("%s: cannot load %s", what, name.CStr());
}

}  // namespace

KGraphic::KGraphic(TWindow* parent, const TSharedString& imageName) : KObject(parent)
{
    std::shared_ptr<TTexture> texture = TTexture::Get(imageName, 0);
    if (!texture) {
        LogMissingOnce("KGraphic", imageName);
        return;
    }
    m_graphic = TSprite::Create(0, texture);
    // For example, a 200 x 100 picture puts the object at (100, 50).
    SetPosition(static_cast<float>(texture->GetWidth()) * 0.5f, static_cast<float>(texture->GetHeight()) * 0.5f, 0);
}

std::shared_ptr<KGraphic> KGraphic::Create(TWindow* parent, const TSharedString& imageName)
{
    // The constructor is protected, so this is the only way in: the fresh heap object is adopted
    // into its first owner.
    return (new KGraphic(parent, imageName))->GetSharedThis();
}

// --- KAnimationGraphic -------------------------------------------------------------

KAnimationGraphic::KAnimationGraphic(TWindow* parent, const TSharedString& animationName) : KObject(parent)
{
    std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get(animationName, "", "");
    m_sprite = TAnimatedSprite::Create(0);
    if (texture)
        m_sprite->SetTexture(texture);
    else
        LogMissingOnce("KAnimationGraphic", animationName);
    // The sprite becomes the graphic even without a texture, so Draw still calls it.
    m_graphic = m_sprite;
}

std::shared_ptr<KAnimationGraphic> KAnimationGraphic::Create(TWindow* parent, const TSharedString& animationName)
{
    return (new KAnimationGraphic(parent, animationName))->GetSharedThis();
}

void KAnimationGraphic::Play(bool force)
{
    // GetFrameCount() - 1 is the index of the last frame.
    if (!force && m_sprite->GetCurrentFrame() != m_sprite->GetFrameCount() - 1)
        return;
    m_sprite->Play("DoAnim");
}

}  // namespace TolvaGames
