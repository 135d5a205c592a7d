// KSplit9 ("Split9"): a window that stretches one picture to any size by
// nine-slice scaling. The picture's corners keep their size, its top and
// bottom edges stretch across, its left and right edges down, and its centre
// both ways.
//
// Style: "image" (the picture), "x1" and "x2" (the widths of its left and
// right borders), "y1" and "y2" (the heights of its top and bottom borders),
// "w" and "h" (the size to fill), then the window's own name and placement.
// A piece whose part of the picture is empty (a border as wide as the
// picture, a border of 0) is not drawn, and without a picture nothing is.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "framework/math_types.h"
#include "framework/shared_string.h"
#include "ui/window.h"

class TSprite;
class TTexture;

class KSplit9 : public TWindow {
public:
    // The pieces in reading order.
    static constexpr int kPieceCount = 9;
    enum : int { kTopLeft, kTop, kTopRight, kLeft, kCentre, kRight, kBottomLeft, kBottom, kBottomRight };

    KSplit9();
    ~KSplit9() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // Reads the borders, the size and the picture and lays the pieces out,
    // then names and places the window.
    void PostInit(const TStyleLookup& style) override;
    void Draw() override;

    // Lays the pieces out for these borders and size over the picture (none:
    // no piece is drawn).
    void Layout(int32_t x1, int32_t x2, int32_t y1, int32_t y2, int32_t w, int32_t h,
                const std::shared_ptr<TTexture>& picture);

    const std::shared_ptr<TSprite>& GetPiece(int index) const { return m_pieces[static_cast<size_t>(index)]; }
    // Whether the piece shows a part of the picture.
    bool IsPieceDrawn(int index) const;
    const std::shared_ptr<TTexture>& GetPicture() const { return m_picture; }

private:
    std::array<std::shared_ptr<TSprite>, kPieceCount> m_pieces;
    int32_t m_x1 = 0;
    int32_t m_x2 = 0;
    int32_t m_y1 = 0;
    int32_t m_y2 = 0;
    int32_t m_w = 0;
    int32_t m_h = 0;
    TSharedString m_imageName;
    std::shared_ptr<TTexture> m_picture;
};
