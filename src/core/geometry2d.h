#pragma once

#include "core/maybe.h"
#include "core/vector.h"

#include <cmath>

namespace lyr
{

/// A point or vector of two coordinates x, y.
template <typename T>
class Point2
{
public:
    using value_type = T;

    constexpr Point2() = default;
    constexpr Point2(T x, T y) : m_x(x), m_y(y) {}

    constexpr T x() const { return m_x; }
    constexpr T y() const { return m_y; }
    void setX(T x) { m_x = x; }
    void setY(T y) { m_y = y; }

    /// Euclidean distance to another point.
    double distance(const Point2& other) const
    {
        const double dx = static_cast<double>(m_x) - static_cast<double>(other.m_x);
        const double dy = static_cast<double>(m_y) - static_cast<double>(other.m_y);
        return std::sqrt(dx * dx + dy * dy);
    }

    Point2& operator+=(const Point2& o)
    {
        m_x += o.m_x;
        m_y += o.m_y;
        return *this;
    }
    Point2& operator-=(const Point2& o)
    {
        m_x -= o.m_x;
        m_y -= o.m_y;
        return *this;
    }
    Point2& operator*=(T k)
    {
        m_x *= k;
        m_y *= k;
        return *this;
    }
    Point2& operator/=(T k)
    {
        m_x /= k;
        m_y /= k;
        return *this;
    }

    friend constexpr Point2 operator+(const Point2& a, const Point2& b) { return {a.m_x + b.m_x, a.m_y + b.m_y}; }
    friend constexpr Point2 operator-(const Point2& a, const Point2& b) { return {a.m_x - b.m_x, a.m_y - b.m_y}; }
    friend constexpr Point2 operator-(const Point2& a) { return {-a.m_x, -a.m_y}; }
    friend constexpr Point2 operator*(const Point2& a, T k) { return {a.m_x * k, a.m_y * k}; }
    friend constexpr Point2 operator*(T k, const Point2& a) { return {a.m_x * k, a.m_y * k}; }
    friend constexpr Point2 operator/(const Point2& a, T k) { return {a.m_x / k, a.m_y / k}; }
    /// Exact comparison; use lyr::equal for a tolerant one.
    friend constexpr bool operator==(const Point2& a, const Point2& b) { return a.m_x == b.m_x && a.m_y == b.m_y; }

protected:
    T m_x{};
    T m_y{};
};

/// A point or vector of three coordinates: the plane point plus z.
template <typename T>
class Point3 : public Point2<T>
{
public:
    constexpr Point3() = default;
    constexpr Point3(T x, T y, T z = T{}) : Point2<T>(x, y), m_z(z) {}

    constexpr T z() const { return m_z; }
    void setZ(T z) { m_z = z; }

    /// Euclidean distance to another point in space.
    double distance(const Point3& other) const
    {
        const double dx = static_cast<double>(this->m_x) - static_cast<double>(other.m_x);
        const double dy = static_cast<double>(this->m_y) - static_cast<double>(other.m_y);
        const double dz = static_cast<double>(m_z) - static_cast<double>(other.m_z);
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }

    Point3& operator+=(const Point3& o)
    {
        Point2<T>::operator+=(o);
        m_z += o.m_z;
        return *this;
    }
    Point3& operator-=(const Point3& o)
    {
        Point2<T>::operator-=(o);
        m_z -= o.m_z;
        return *this;
    }
    Point3& operator*=(T k)
    {
        Point2<T>::operator*=(k);
        m_z *= k;
        return *this;
    }
    Point3& operator/=(T k)
    {
        Point2<T>::operator/=(k);
        m_z /= k;
        return *this;
    }

    friend constexpr Point3 operator+(const Point3& a, const Point3& b)
    {
        return {a.x() + b.x(), a.y() + b.y(), a.m_z + b.m_z};
    }
    friend constexpr Point3 operator-(const Point3& a, const Point3& b)
    {
        return {a.x() - b.x(), a.y() - b.y(), a.m_z - b.m_z};
    }
    friend constexpr Point3 operator-(const Point3& a) { return {-a.x(), -a.y(), -a.m_z}; }
    friend constexpr Point3 operator*(const Point3& a, T k) { return {a.x() * k, a.y() * k, a.m_z * k}; }
    friend constexpr Point3 operator*(T k, const Point3& a) { return {a.x() * k, a.y() * k, a.m_z * k}; }
    friend constexpr Point3 operator/(const Point3& a, T k) { return {a.x() / k, a.y() / k, a.m_z / k}; }
    friend constexpr bool operator==(const Point3& a, const Point3& b)
    {
        return a.x() == b.x() && a.y() == b.y() && a.m_z == b.m_z;
    }

private:
    T m_z{};
};

/// Four corner points p0..p3 going around a quadrilateral, possibly rotated. An axis-aligned one has
/// p0 = (min x, min y), p1 = (max x, min y), p2 = (max x, max y), p3 = (min x, max y).
template <typename P>
class Rect
{
public:
    using point_type = P;
    using value_type = typename P::value_type;

    constexpr Rect() = default;
    /// Axis-aligned rectangle with opposite corners a (p0) and b (p2).
    Rect(const P& a, const P& b) : m_p{a, a, b, b}
    {
        m_p[1].setX(b.x());
        m_p[3].setX(a.x());
    }
    constexpr Rect(const P& p0, const P& p1, const P& p2, const P& p3) : m_p{p0, p1, p2, p3} {}
    /// Axis-aligned rectangle (x1, y1), (x2, y1), (x2, y2), (x1, y2).
    Rect(double x1, double y1, double x2, double y2)
        : m_p{make(x1, y1), make(x2, y1), make(x2, y2), make(x1, y2)}
    {
    }

    constexpr const P& p0() const { return m_p[0]; }
    constexpr const P& p1() const { return m_p[1]; }
    constexpr const P& p2() const { return m_p[2]; }
    constexpr const P& p3() const { return m_p[3]; }
    void setP0(const P& p) { m_p[0] = p; }
    void setP1(const P& p) { m_p[1] = p; }
    void setP2(const P& p) { m_p[2] = p; }
    void setP3(const P& p) { m_p[3] = p; }

    /// Corner by index 0..3.
    P& operator[](int i) { return m_p[i]; }
    const P& operator[](int i) const { return m_p[i]; }

    /// Largest x of the corners minus the smallest.
    double width() const { return extent([](const P& p) { return static_cast<double>(p.x()); }); }
    /// Largest y of the corners minus the smallest.
    double height() const { return extent([](const P& p) { return static_cast<double>(p.y()); }); }

    friend constexpr bool operator==(const Rect& a, const Rect& b)
    {
        return a.m_p[0] == b.m_p[0] && a.m_p[1] == b.m_p[1] && a.m_p[2] == b.m_p[2] && a.m_p[3] == b.m_p[3];
    }

private:
    static P make(double x, double y)
    {
        P p;
        p.setX(static_cast<value_type>(x));
        p.setY(static_cast<value_type>(y));
        return p;
    }

    template <typename F>
    double extent(F coordinate) const
    {
        double lo = coordinate(m_p[0]);
        double hi = lo;
        for (int i = 1; i < 4; ++i) {
            const double v = coordinate(m_p[i]);
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
        }
        return hi - lo;
    }

    P m_p[4];
};

/// Width and height.
template <typename T>
struct Size2
{
    constexpr Size2() = default;
    constexpr Size2(T w, T h) : width(w), height(h) {}

    T width{};
    T height{};

    friend constexpr bool operator==(const Size2&, const Size2&) = default;
};

using Point2D = Point2<double>;
using Point2I = Point2<int>;
using Point3D = Point3<double>;
using Point3I = Point3<int>;
using Rect2D = Rect<Point2D>;
using Rect2I = Rect<Point2I>;
using Rect3D = Rect<Point3D>;
using Size2D = Size2<double>;
using Size2I = Size2<unsigned int>;

/// |a - b| < precision.
inline bool is_fuzzy_equal(double a, double b, double precision = 1e-6)
{
    return std::fabs(a - b) < precision;
}
/// |a| < precision.
inline bool is_fuzzy_zero(double a, double precision = 1e-6)
{
    return std::fabs(a) < precision;
}
/// |a| >= precision.
inline bool non_fuzzy_zero(double a, double precision = 1e-6)
{
    return !is_fuzzy_zero(a, precision);
}

/// Every coordinate differs by less than the precision.
bool equal(const Point2D& a, const Point2D& b, float precision = 1e-6f);
bool equal(const Point3D& a, const Point3D& b, float precision = 1e-6f);
bool equal(const Rect2D& a, const Rect2D& b, float precision = 1e-6f);
bool equal(const Rect3D& a, const Rect3D& b, float precision = 1e-6f);

/// Whether the projection of p on the axis through a and b lies between those of a and b, ends included.
bool projectionIsWithin(const Point2D& p, const Point2D& a, const Point2D& b);
/// Whether p lies inside the (possibly rotated) rectangle, edges included.
bool isWithin(const Point2D& p, const Rect2D& rect);
/// Whether p lies inside at least one of the rectangles; false for none.
bool isWithin(const Point2D& p, const lyr::Vector<Rect2D>& rects);

/// Adds the offset to all four corners.
void moveBy(const Point2D& offset, Rect2D& rect);
/// Turns the corners counter-clockwise by the angle around the midpoint of p0 and p2.
void rotate(Rect2D& rect, float angle);
/// Turns the point counter-clockwise by the angle around the origin.
void rotate(Point2D& point, float angle);
/// Takes the corners as relative to the origin, turns them by the angle and adds the offset.
void moveAndRotateNormalized(float angle, const Point2D& offset, Rect2D& rect);

/// Direction of the vector (x, y) in [0, 2 pi); 0 for a vector shorter than 1e-6 on both axes.
double angleOf(double x, double y);
/// Arc cosine; exactly pi/2 near 0, NaN outside [-1, 1].
double acos(double x);
/// Arc sine; exactly +-pi/2 near +-1, NaN outside [-1, 1].
double asin(double x);
/// The same direction in [0, 2 pi); values within 1e-6 of 0 come back unchanged, non-finite ones as NaN.
double normalizeAngle(double angle);
/// The angle in [0, 2 pi) with that sine and cosine; empty when sine^2 + cosine^2 is not 1 within 1e-6.
lyr::Maybe<double> findAngle(double sine, double cosine);

/// Whether the four corners are equally far (within 0.01) from their average.
bool isValid(const Rect2D& rect);
/// Whether the rectangle's sides run along the axes (within 1e-6).
bool isAABB(const Rect2D& rect);
/// Splits a rotated rectangle into the axis-aligned base it was rotated from and the angle; on a
/// quadrilateral that is not a rectangle sets *error (when given) and leaves base = rect, angle = 0.
void getBaseRect(const Rect2D& rect, Rect2D& base, double& angle, bool* error = nullptr);

/// Dot product of two points in space.
double scalar(const Point3D& u, const Point3D& v);
/// Whether the four corners lie on one plane.
bool isOnSamePlane(const Rect3D& rect);
/// Planar and with the four corners equally far (within 0.01) from their average.
bool isValid(const Rect3D& rect);
/// Writes into out each corner q as c + Rz(alpha) Rx(theta) (q - c), c the average of the corners.
void rotate(const Rect3D& rect, Rect3D& out, double alpha, double theta);
/// Inverse of the rotation above: the base rectangle (in the plane z = centre z) and both angles;
/// sets *error (when given) when the corners do not form a planar rectangle.
void getBaseRect(const Rect3D& rect, Rect3D& base, double& alpha, double& theta, bool* error = nullptr);

/// An elliptic arc: compute(angle) = centre + cos(angle) firstAxis + sin(angle) secondAxis.
struct EllipticMovementProperties
{
    Point2D centre;
    Point2D firstAxis;
    Point2D secondAxis;
    double angle = 0.0;

    Point2D compute(double a) const;
};

/// The arc around the centre with compute(0) = start and compute(angle) = end. When start and end lie
/// on one line through the centre at different distances, throws std::logic_error if check is set and
/// otherwise returns a straight movement from start to end.
EllipticMovementProperties computeEllipticProperties(const Point2D& centre, const Point2D& start, const Point2D& end,
                                                     bool check);

} // namespace lyr
