// TSlider: the scroll bar and volume control of the screens: a rail drawn from
// three pictures (top, middle stretched, bottom) and a thumb picture that the
// user drags along it. The value runs from 0 to 1. The slider tells its parent
// at once (the parent's HandleMessage, no queue) with messages named after
// it: kSliderSet when the value was set, kSliderDragEnd when a drag ended,
// kSliderPressBefore and kSliderPressAfter for presses on the rail before or
// at and after the thumb. Scripts create it with the window type "Slider",
// which the application registers with TSlider::Create.
//
// Style: the window's own name and placement, "hslider" (the axis; absent: the
// longer side), "railtop", "railmid", "railbot", "sliderimage",
// "sliderrollimage" (the thumb under the pointer), "scale" (of the pictures),
// "yoffset" (the thumb's offset across the rail), "jump" (a press on the rail
// also moves the thumb to the pointer, as a drag there would, and the drag
// goes on from there; for the sliders that set a value). Rail pictures are
// drawn upright on a vertical slider and turned a quarter turn on a
// horizontal one.
#pragma once

#include <memory>

#include "ui/window.h"

class TImage;
class TTexture;

class TSlider : public TWindow {
public:
    TSlider();
    ~TSlider() override;

    // The creator of the type "Slider" and the class identity of TSlider.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // The first Init builds the slider; a later one only names and places it.
    void Init(const TStyleLookup& style) override;
    void Draw() override;
    // A thumb taken away by its owner is forgotten.
    void RemoveChild(TWindow* child) override;
    bool OnMouseDown(const TWindowPoint& point) override;
    bool OnMouseUp(const TWindowPoint& point) override;
    bool OnMouseMove(const TWindowPoint& point) override;
    bool OnMouseLeave() override;

    float GetValue() const { return m_value; }
    // Clamps the value to 0..1 (anything not a number counts as 0), places
    // the thumb and, unless silent, tells the parent.
    void SetValue(float value, bool silent);
    void SetRails(std::shared_ptr<TTexture> top, std::shared_ptr<TTexture> mid, std::shared_ptr<TTexture> bottom);
    // The thumb's pictures; it shows the normal one (and joins the slider).
    void SetThumbImages(std::shared_ptr<TTexture> normal, std::shared_ptr<TTexture> rollover);
    // The size across the axis: the widest rail picture, or the thumb with its
    // offset.
    void UpdateThickness();
    void PlaceThumb();

    bool IsHorizontal() const { return m_horizontal; }
    bool JumpsToPresses() const { return m_jump; }
    bool IsDragging() const { return m_dragging != 0; }
    int32_t GetThickness() const { return m_thickness; }
    // Null once the thumb was taken away.
    TImage* GetThumb() const { return m_thumb; }

private:
    // Sends a message of the type to the parent at once.
    void Notify(int32_t type);
    // Shows the rollover or the normal picture on the thumb (the normal one
    // when there is no rollover picture).
    void ShowThumbImage(bool rollover);
    bool InThumb(const TWindowPoint& point) const;
    void ReleaseCapture();
    // The value a drag to the point gives: the whole length counts.
    float ValueAt(const TWindowPoint& point) const;

    int32_t m_dragging = 0;
    bool m_initialised = false;
    std::unique_ptr<TImage> m_ownThumb;  // the thumb until it joins the slider
    TImage* m_thumb = nullptr;
    std::shared_ptr<TTexture> m_thumbImage;
    std::shared_ptr<TTexture> m_thumbRollImage;
    std::shared_ptr<TTexture> m_railTop;
    std::shared_ptr<TTexture> m_railMid;
    std::shared_ptr<TTexture> m_railBottom;
    float m_value = 0.0f;
    float m_scale = 1.0f;
    int32_t m_crossOffset = 0;
    int32_t m_thickness = 0;
    bool m_horizontal = false;
    bool m_jump = false;
};
