// The gauges: windows that show a value from 0 to 1, configured entirely
// from their style.
//
// KBarGauge ("KBar"): a textured quad from a fixed corner, base, to a corner
// that moves from start (value 0) to end (value 1), with an optional overlay
// picture over the whole window. The bar picture is laid over the window, so
// the quad shows the part of it between the two corners. The lesson screens
// and the game hosts show progress and errors with it.
// Style: "BasePosX", "BasePosY", "StartPosX", "StartPosY", "EndPosX",
// "EndPosY" (window coordinates, -1337 when absent), "bar" and "overlay"
// (pictures; none when absent or not loadable), "startingPos" (0; kept as
// it stands, not clamped), then the window's own name and placement.
//
// Gauges::KDial ("KDial"): a needle picture turned about its registration
// point, which sits at the dial's centre, from minRot (value 0) to maxRot
// (value 1), in radians; drawn after the window's children. The keyboard
// panel's speed dial is one.
// Style: "needle" (the picture), "centerX", "centerY", "needle_regX",
// "needle_regY" (whole pixels), "maxRot", "minRot" (radians; all -1337
// when absent), "startingPos" (-1337, which means 0), then the window's own
// name and placement. A dial without a loadable needle draws nothing.
//
// KGauge and Gauges::KGauge are the two abstract bases (two classes of the
// same name). Their creators make nothing: their class identities serve kind
// tests only. A value that is not a number counts as 0.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/math_types.h"
#include "render/renderer.h"
#include "ui/window.h"

class TTexture;

// What a style gives for an attribute it does not have.
inline constexpr int32_t kGaugeNotGiven = -1337;

// The base of the bar gauge.
class KGauge : public TWindow {
public:
    // A creator that makes nothing, and the class identity it gives.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;

    // The value operations, after TWindow's.
    virtual void SetValue(float value) = 0;
    virtual float GetValue() const = 0;
};

class KBarGauge : public KGauge {
public:
    KBarGauge();
    ~KBarGauge() override;

    // The creator of the type "KBar" and the class identity.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // The points, pictures and starting value, then the window's own
    // placement, then the quad.
    void Init(const TStyleLookup& style) override;
    void PostInit(const TStyleLookup& style) override;
    // The quad (untextured without a bar picture), then the overlay over the
    // whole window.
    void Draw() override;
    // Clamped to 0..1; only a changed value moves the quad and asks for a
    // new frame.
    void SetValue(float value) override;
    float GetValue() const override { return m_value; }

    // Places the four corners of the quad for the current value and maps the
    // bar picture over the window: corner (x, y) shows the picture's point
    // (x / width, y / height) of its own size.
    void UpdateGeometry();

    const TVec2& GetBase() const { return m_base; }
    const TVec2& GetStart() const { return m_start; }
    const TVec2& GetEnd() const { return m_end; }
    const std::shared_ptr<TTexture>& GetBarTexture() const { return m_bar; }
    const std::shared_ptr<TTexture>& GetOverlayTexture() const { return m_overlay; }
    // The corners: base, (base.x, cur.y), cur, (cur.x, base.y).
    const TLitVertex* GetVertices() const { return m_vertices; }
    const uint16_t* GetIndices() const { return m_indices; }

private:
    TVec2 m_base;
    TVec2 m_start;
    TVec2 m_end;
    std::shared_ptr<TTexture> m_bar;
    std::shared_ptr<TTexture> m_overlay;
    float m_value = 0.0f;
    TLitVertex m_vertices[4];
    uint16_t m_indices[4] = {};
};

namespace Gauges {

// The base of the dial.
class KGauge : public TWindow {
public:
    // A creator that makes nothing, and the class identity it gives.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;

    // The value operations, after TWindow's.
    virtual void SetValue(float value) = 0;
    virtual float GetValue() const = 0;
};

class KDial : public KGauge {
public:
    // 2 pi as the dial turns by it.
    static constexpr float kTwoPi = 6.2831855f;

    KDial();
    ~KDial() override;

    // The creator of the type "KDial" and the class identity.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // The needle, the centre, the registration point (made relative to the
    // needle's middle), the two angles and the starting value, then the
    // window's own placement.
    void Init(const TStyleLookup& style) override;
    void PostInit(const TStyleLookup& style) override;
    // The needle, over the children.
    void PostDraw() override;
    // Clamped to 0..1; the needle turns to the matching angle. Always asks
    // for a new frame.
    void SetValue(float value) override;
    // Where the angle lies between minRot and maxRot; 0 when they are equal.
    float GetValue() const override;

    // The angle brought into 0..2 pi; false for an angle that is not finite.
    static bool NormalizeAngle(float angle, float& normalized);
    // The needle's transform for an angle: its registration point moved to
    // the origin, turned by the angle, moved to the centre. False (nothing
    // to draw) for an angle that is not finite.
    bool GetNeedleTransform(float angle, TMat3& transform) const;

    float GetAngle() const { return m_angle; }
    int32_t GetCenterX() const { return m_centerX; }
    int32_t GetCenterY() const { return m_centerY; }
    int32_t GetRegX() const { return m_regX; }
    int32_t GetRegY() const { return m_regY; }
    float GetMaxRot() const { return m_maxRot; }
    float GetMinRot() const { return m_minRot; }
    const std::shared_ptr<TTexture>& GetNeedle() const { return m_needle; }

private:
    float m_angle = 0.0f;
    int32_t m_centerX = 0;
    int32_t m_centerY = 0;
    int32_t m_regX = 0;
    int32_t m_regY = 0;
    float m_maxRot = 0.0f;
    float m_minRot = 0.0f;
    std::shared_ptr<TTexture> m_needle;
};

}  // namespace Gauges
