// Small value types of the framework: 2D and 3D float vectors, 3-by-3 and
// 4-by-4 float matrices, integer rectangles, float and packed colours. They are
// plain copyable values without heap memory. Positions are pixels, y grows
// downwards.
//
// Matrices use the row-vector convention: a point is a row multiplied on the
// left (p' = p x M). For 2D transforms, rows 0 and 1 of a TMat3 hold the linear
// part and row 2 the translation (a 2D point has an implicit third component 1).
#pragma once

#include <cstdint>

struct TVec2 {
    float x = 0.0f;
    float y = 0.0f;

    TVec2() = default;
    TVec2(float x_, float y_) : x(x_), y(y_) {}

    TVec2& operator+=(const TVec2& v) { x += v.x; y += v.y; return *this; }
    TVec2& operator-=(const TVec2& v) { x -= v.x; y -= v.y; return *this; }
    TVec2& operator*=(float s) { x *= s; y *= s; return *this; }
    TVec2& operator/=(float s) { x /= s; y /= s; return *this; }
    TVec2 operator-() const { return TVec2(-x, -y); }

    float Length() const;
    // Scales the vector to unit length; a vector of length 0 stays as it is.
    void Normalize();
};

inline TVec2 operator+(const TVec2& a, const TVec2& b) { return TVec2(a.x + b.x, a.y + b.y); }
inline TVec2 operator-(const TVec2& a, const TVec2& b) { return TVec2(a.x - b.x, a.y - b.y); }
inline TVec2 operator*(const TVec2& v, float s) { return TVec2(v.x * s, v.y * s); }
inline TVec2 operator*(float s, const TVec2& v) { return TVec2(v.x * s, v.y * s); }
// Exact float comparison of both components.
inline bool operator==(const TVec2& a, const TVec2& b) { return a.x == b.x && a.y == b.y; }

struct TVec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    TVec3() = default;
    TVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    TVec3(const TVec2& p, float z_) : x(p.x), y(p.y), z(z_) {}
};

// The dot product of the x and y parts. For TVec3 the z component takes no
// part: the framework uses it on 3D vectors as the 2D dot product.
inline float Dot(const TVec2& a, const TVec2& b) { return a.x * b.x + a.y * b.y; }
inline float Dot(const TVec3& a, const TVec3& b) { return a.x * b.x + a.y * b.y; }

struct TMat3 {
    // m[r] is row r; in 2D use m[2] holds the translation.
    TVec3 m[3];

    // The identity.
    TMat3();
    // Nine elements in row order.
    TMat3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
          float m22);

    TMat3& operator*=(const TMat3& b);

    // Post-multiply the linear part (rows 0 and 1, columns 0 and 1) by a
    // rotation or a scale. The translation row and the third column stay as
    // they are, so a placed object turns and scales about its own origin.
    // A positive angle turns clockwise on a screen whose y axis points down.
    void Rotate(float angle);
    void Scale(float sx, float sy);
    void ScaleUniform(float s);
};

TVec3 operator*(const TVec3& v, const TMat3& m);
// A 2D point (x, y, 1) times the matrix; the third column is not used.
TVec2 operator*(const TVec2& v, const TMat3& m);
TMat3 operator*(const TMat3& a, const TMat3& b);

struct TMat4 {
    float m[4][4];

    // The identity.
    TMat4();

    // A left-handed perspective projection whose centre is moved by `centre`
    // (fractions of the half viewport). fov is the vertical field of view in
    // radians; xFactor scales the x axis (the aspect ratio).
    void SetPerspective(float zNear, float zFar, float fov, float xFactor, const TVec2& centre);
};

// An integer rectangle; right and bottom are exclusive. Inverted rectangles
// are kept as they are.
struct TRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    TRect() = default;
    TRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}

    bool operator==(const TRect&) const = default;

    // This becomes the bounding rectangle of a and b.
    void Union(const TRect& a, const TRect& b);
    // This becomes the overlap of a and b; the result may be empty or inverted,
    // and the caller tests it.
    void Intersect(const TRect& a, const TRect& b);
};

struct TColorF {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    TColorF() = default;
    TColorF(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // From bytes 0..255: each component divided by 255.
    TColorF(unsigned int r_, unsigned int g_, unsigned int b_, unsigned int a_);

    // Exact float comparison of the four components.
    bool operator!=(const TColorF& o) const { return r != o.r || g != o.g || b != o.b || a != o.a; }
};

// A packed colour 0xAARRGGBB.
class TColor32 {
public:
    TColor32() = default;
    // Each component times 255, truncated towards zero and clamped to 0..255
    // (NaN gives 0), so 0.5 packs to 127.
    TColor32(const TColorF& c);  // NOLINT: implicit, colours pack where a packed one is wanted
    TColor32(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
        : m_value((uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b)) {}

    uint32_t GetValue() const { return m_value; }
    void SetValue(uint32_t value) { m_value = value; }

    uint8_t GetAlpha() const { return uint8_t(m_value >> 24); }
    uint8_t GetRed() const { return uint8_t(m_value >> 16); }
    uint8_t GetGreen() const { return uint8_t(m_value >> 8); }
    uint8_t GetBlue() const { return uint8_t(m_value); }

    void SetAlpha(uint8_t v) { SetByte(24, v); }
    void SetRed(uint8_t v) { SetByte(16, v); }
    void SetGreen(uint8_t v) { SetByte(8, v); }
    void SetBlue(uint8_t v) { SetByte(0, v); }

private:
    void SetByte(int shift, uint8_t v) { m_value = (m_value & ~(0xFFu << shift)) | (uint32_t(v) << shift); }

    uint32_t m_value = 0;
};
