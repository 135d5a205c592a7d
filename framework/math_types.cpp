/*
 * Implements the vector, matrix, rectangle and colour operations. Matrix products follow the
 * row-vector convention, so a point times a times b meets a first, then b. Rotate and both scales
 * change only the 2-by-2 linear block through one shared helper, and colours convert between bytes
 * 0..255 and floats 0..1.
 */
#include "framework/math_types.h"

#include <cmath>

float TVec2::Length() const
{
    return std::sqrt(Dot(*this, *this));
}

void TVec2::Normalize()
{
    const float length = Length();
    if (length != 0.0f) {
        x /= length;
        y /= length;
    }
}

TMat3::TMat3() : m{TVec3(1, 0, 0), TVec3(0, 1, 0), TVec3(0, 0, 1)} {}

TMat3::TMat3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
             float m22)
    : m{TVec3(m00, m01, m02), TVec3(m10, m11, m12), TVec3(m20, m21, m22)}
{
}

TVec3 operator*(const TVec3& v, const TMat3& m)
{
    return TVec3(v.x * m.m[0].x + v.y * m.m[1].x + v.z * m.m[2].x,
                 v.x * m.m[0].y + v.y * m.m[1].y + v.z * m.m[2].y,
                 v.x * m.m[0].z + v.y * m.m[1].z + v.z * m.m[2].z);
}

TVec2 operator*(const TVec2& v, const TMat3& m)
{
    // The translation row is added as if the point had a third component 1: the identity with m[2]
    // = (10, 20, 1) sends (2, 3) to (12, 23).
    return TVec2(v.x * m.m[0].x + v.y * m.m[1].x + m.m[2].x, v.x * m.m[0].y + v.y * m.m[1].y + m.m[2].y);
}

TMat3 operator*(const TMat3& a, const TMat3& b)
{
    TMat3 r;
    for (int i = 0; i < 3; ++i)
        r.m[i] = a.m[i] * b;  // row i of the product is row i of a times b
    return r;
}

// The full product is built before it is assigned, so b may be this matrix itself.
TMat3& TMat3::operator*=(const TMat3& b)
{
    *this = *this * b;
    return *this;
}

namespace {

// The upper-left 2-by-2 block becomes itself times ((p, q), (r, s)).
void MultiplyLinear(TMat3& mat, float p, float q, float r, float s)
{
    for (int i = 0; i < 2; ++i) {
        const float x = mat.m[i].x;
        const float y = mat.m[i].y;
        // x and y are kept first because m[i].x is overwritten before the y result is formed.
        mat.m[i].x = x * p + y * r;
        mat.m[i].y = x * q + y * s;
    }
}

}  // namespace

void TMat3::Rotate(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // The block ((c, s), (-s, c)); at an angle of pi/2 the row (1, 0) becomes (0, 1).
    MultiplyLinear(*this, c, s, -s, c);
}

void TMat3::Scale(float sx, float sy)
{
    MultiplyLinear(*this, sx, 0.0f, 0.0f, sy);
}

void TMat3::ScaleUniform(float s)
{
    MultiplyLinear(*this, s, 0.0f, 0.0f, s);
}

TMat4::TMat4()
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = i == j ? 1.0f : 0.0f;
}

void TMat4::SetPerspective(float zNear, float zFar, float fov, float xFactor, const TVec2& centre)
{
    // t is the cotangent of half the field of view: a fov of pi/2 gives t = 1.
    const float t = std::cos(fov / 2.0f) / std::sin(fov / 2.0f);
    for (auto& row : m)
        for (float& v : row)
            v = 0.0f;
    m[0][0] = t * xFactor;
    m[1][1] = t;
    const float ax = std::fabs(centre.x);
    const float ay = std::fabs(centre.y);
    // A centre at an edge (|c| = 1) would divide by zero, so -10000 is used there; centre.x = 0.5
    // gives -1.
    m[2][0] = ax == 1.0f ? -10000.0f : -centre.x / (1.0f - ax);
    m[2][1] = ay == 1.0f ? -10000.0f : centre.y / (1.0f - ay);
    // With w = z from m[2][3], depth z' / w is 0 at zNear and 1 at zFar.
    m[2][2] = zFar / (zFar - zNear);
    m[2][3] = 1.0f;
    m[3][2] = -zFar * zNear / (zFar - zNear);
}

void TRect::Union(const TRect& a, const TRect& b)
{
    // a or b may be this rectangle: read everything before writing.
    const TRect r(a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                  a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom);
    *this = r;
}

void TRect::Intersect(const TRect& a, const TRect& b)
{
    // Disjoint rectangles give an inverted result: (0, 0, 10, 10) and (20, 0, 30, 10) give (20, 0,
    // 10, 10).
    const TRect r(a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                  a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom);
    *this = r;
}

TColorF::TColorF(unsigned int r_, unsigned int g_, unsigned int b_, unsigned int a_)
    : r(float(r_ / 255.0)), g(float(g_ / 255.0)), b(float(b_ / 255.0)), a(float(a_ / 255.0))
{
}

namespace {

// One colour component to a byte: times 255, truncated towards zero, clamped
// to 0..255. NaN fails the first test and gives 0. The product is taken in
// double, where it is exact.
uint32_t ComponentToByte(float c)
{
    const double v = double(c) * 255.0;
    if (!(v > 0.0))
        return 0;
    if (v >= 255.0)
        return 255;
    return uint32_t(v);
}

}  // namespace

TColor32::TColor32(const TColorF& c)
    : m_value((ComponentToByte(c.a) << 24) | (ComponentToByte(c.r) << 16) | (ComponentToByte(c.g) << 8) |
              ComponentToByte(c.b))
{
}
