// The game objects: KObject is a node of a game's scene tree with its own 2D
// transform (a TDrawParams record whose matrix's translation row is the
// object's position), an optional picture (its graphic, a sprite) and child
// objects drawn over it. KGraphic shows one picture; KAnimationGraphic plays
// an animation through the "DoAnim" function of its animation script.
//
// Shared self: objects are handed around by shared pointers. Each class that
// is (KGraphic, KAnimationGraphic and the classes built on KObject by the
// games) offers GetSharedThis, which gives a new reference to the object's
// owner, or, for an object no shared pointer owns yet, adopts it into a new
// owning pointer (so the object must live on the heap), and a static Create
// that builds the object on the heap and returns that owning pointer.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/math_types.h"
#include "framework/shared_string.h"
#include "render/draw_params.h"

class TAnimatedSprite;
class TSprite;
class TWindow;

namespace TolvaGames {

class KObject : public std::enable_shared_from_this<KObject> {
public:
    // Visible, identity transform at (0, 0), alpha 1, flags 0, no graphic, no
    // children. `parent` is the game the object belongs to (not owned).
    explicit KObject(TWindow* parent);
    KObject(const KObject&) = delete;
    KObject& operator=(const KObject&) = delete;

    // --- The virtual operations, in slot order ---
    virtual const char* GetClassName() const { return "KObject"; }
    // True for ClassId() only; derived classes that have an identity of
    // their own answer for it and their bases.
    virtual bool IsKindOf(const void* classId) const;
    // Combines the own transform with `parent` (own first), draws the graphic
    // with the result and every visible child over it, in the order added.
    virtual void Draw(const TDrawParams& parent);
    // Passes the absolute game time (ms) to every visible child, in the order
    // added. Derived objects do their own work and call this.
    virtual void Update(int32_t gameTime);
    // A typed key for the objects that react to it; nothing here.
    virtual void OnCorrect(const TSharedString& typed);
    virtual void OnError(const TSharedString& typed);
    // Releases the children, then the graphic.
    virtual ~KObject();

    static const void* ClassId();

    // The translation row of the transform.
    TVec2 GetPosition() const;
    // Mode 1 moves by (x, y), any other mode places at (x, y); scale and
    // rotation stay. Marks the screen for redraw.
    void SetPosition(float x, float y, int mode);
    void AddChild(const std::shared_ptr<KObject>& child);
    std::shared_ptr<TSprite> GetGraphic() const { return m_graphic; }
    // The game time of the parent game; 0 when the parent is no game.
    int32_t GetGameTime() const;
    TWindow* GetParent() const { return m_parent; }
    const std::vector<std::shared_ptr<KObject>>& GetChildren() const { return m_children; }

    // The object's state; games change the transform, the flag and the
    // graphic directly.
    bool m_visible = true;
    TDrawParams m_transform{TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0};
    std::shared_ptr<TSprite> m_graphic;

protected:
    // The owning reference of the object, adopting it when nothing owns it
    // yet. The classes' GetSharedThis cast this.
    std::shared_ptr<KObject> AdoptShared();
    // The object (of type T) adopted or shared; for GetSharedThis and Create.
    template <class T> static std::shared_ptr<T> SharedAs(T* object)
    {
        return std::static_pointer_cast<T>(static_cast<KObject*>(object)->AdoptShared());
    }

private:
    TWindow* m_parent = nullptr;  // not owned
    std::vector<std::shared_ptr<KObject>> m_children;
};

// An object that shows one picture, centred on its position.
class KGraphic : public KObject {
public:
    // Loads the picture (an asset name without extension) and places the
    // object at half its size, so the picture's top-left corner lies at the
    // parent's origin. A picture that does not load leaves the object without
    // a graphic at (0, 0), logged once per name.
    static std::shared_ptr<KGraphic> Create(TWindow* parent, const TSharedString& imageName);
    std::shared_ptr<KGraphic> GetSharedThis() { return SharedAs(this); }

protected:
    KGraphic(TWindow* parent, const TSharedString& imageName);
};

// An object that plays an animation file (the name, else name + ".xml", else
// name + ".anm") through its "DoAnim" function. A file that does not load
// gives a sprite of one frame that plays nothing. The position stays (0, 0).
class KAnimationGraphic : public KObject {
public:
    static std::shared_ptr<KAnimationGraphic> Create(TWindow* parent, const TSharedString& animationName);
    std::shared_ptr<KAnimationGraphic> GetSharedThis() { return SharedAs(this); }

    // Starts "DoAnim" again when `force` is set or the sprite shows its last
    // frame (a run still going is left alone otherwise).
    void Play(bool force);
    const std::shared_ptr<TAnimatedSprite>& GetSprite() const { return m_sprite; }

protected:
    KAnimationGraphic(TWindow* parent, const TSharedString& animationName);

private:
    std::shared_ptr<TAnimatedSprite> m_sprite;  // the graphic, as its own type
};

}  // namespace TolvaGames
