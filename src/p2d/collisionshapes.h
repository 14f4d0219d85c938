#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "p2d/vectorgeometry.h"

#include <new>

namespace lyr::p2d
{

class ConvexHull;
class CircleToHullTransformer;

/// Which half-plane a bound fills: x <= p, x >= p, y <= p, y >= p.
enum BoundType : int
{
    BT_LEFT = 0,
    BT_RIGHT = 1,
    BT_DOWN = 2,
    BT_UP = 3,
};

/// The shape of a body: a rectangle, a circle, a line segment or a bound (a half-plane).
/// Copies go through assignFrom; blocks of copies come from clone and are freed only by deleteBlock.
class CollisionShape
{
public:
    /// Turns the shape counter-clockwise by the angle in radians.
    virtual void rotate(double angle) = 0;
    virtual void move(const Vector& d) = 0;
    /// A block of count copies of the shape (null for count < 1); free it with deleteBlock.
    virtual CollisionShape* clone(int count = 1) const = 0;
    virtual lyr::Point2D center() const = 0;
    virtual ConvexHull toHull() const = 0;
    /// Storage size of the concrete class: the stride of a block.
    virtual int sizeOfType() const = 0;
    /// (min, max) of the shape's points projected on the axis, divided by axis . axis.
    virtual Interval project(const Vector& axis) const = 0;
    /// Appends the shape's characteristic points.
    virtual void populatePoints(lyr::Vector<lyr::Point2D>& points) const = 0;
    /// Writes the outward unit normal of the surface at (or nearest to) the point.
    virtual void normalToPointOnSurface(const lyr::Point2D& point, Vector& normal) const = 0;
    /// Grows or shrinks the shape; the base does nothing.
    virtual void resizeBy(const Vector& d);
    virtual ~CollisionShape();
    /// Type index: 0 rectangle, 1 circle, 2 line, 3 bound.
    virtual int metaIndex() const = 0;
    /// Destroys a block made by clone (null is ignored).
    virtual void deleteBlock(CollisionShape* block) = 0;
    /// A short text describing the shape.
    virtual lyr::String dump() const = 0;
    /// Copies the other shape into this one when both are of the same class; false otherwise.
    virtual bool assignFrom(const CollisionShape& other) = 0;

    /// Element index of a block made by clone.
    static CollisionShape* blockElement(CollisionShape* block, int index)
    {
        return reinterpret_cast<CollisionShape*>(reinterpret_cast<char*>(block) +
                                                 static_cast<long>(index) * block->sizeOfType());
    }

    // Every shape's storage carries its element count, so a shape made with `new` and a block made by
    // clone are both freed by deleteBlock (and a one-element block also by `delete`).
    static void* operator new(size_t size) { return allocateBlock(size, 1); }
    static void operator delete(void* p) { freeBlock(p); }
    static void* operator new[](size_t) = delete;
    static void operator delete[](void*) = delete;

protected:
    /// Storage for count objects of size bytes, preceded by the count.
    static void* allocateBlock(size_t size, int count);
    static void freeBlock(void* p);
    static int blockCount(const void* p);

    CollisionShape() = default;
    CollisionShape(const CollisionShape&) = default;
    CollisionShape& operator=(const CollisionShape&) = default;
};

namespace internal
{
/// The per-class block, copy and type operations, written once for the four shapes.
template <typename T, int Index>
class ShapeOf : public CollisionShape
{
public:
    static int globalMetaIndex() { return Index; }
    int metaIndex() const override { return Index; }
    int sizeOfType() const override { return static_cast<int>(sizeof(T)); }

    CollisionShape* clone(int count = 1) const override
    {
        if (count < 1) {
            return nullptr;
        }
        T* block = static_cast<T*>(allocateBlock(sizeof(T), count));
        for (int i = 0; i < count; ++i) {
            ::new (static_cast<void*>(block + i)) T(static_cast<const T&>(*this));
        }
        return block;
    }

    void deleteBlock(CollisionShape* block) override
    {
        if (!block) {
            return;
        }
        T* first = static_cast<T*>(block);
        for (int i = blockCount(block) - 1; i >= 0; --i) {
            first[i].~T();
        }
        freeBlock(first);
    }

    bool assignFrom(const CollisionShape& other) override
    {
        if (other.metaIndex() != Index) {
            return false;
        }
        static_cast<T&>(*this) = static_cast<const T&>(other);
        return true;
    }
};
} // namespace internal

/// A possibly rotated quadrilateral; an axis-aligned box has p0 lower-left, p1 lower-right, p2 upper-right,
/// p3 upper-left (y up).
class Rectangle : public internal::ShapeOf<Rectangle, 0>
{
public:
    Rectangle() = default;
    explicit Rectangle(const lyr::Rect2D& rect) : m_rect(rect) {}

    const lyr::Rect2D& rect() const { return m_rect; }
    void setRect(const lyr::Rect2D& rect) { m_rect = rect; }
    lyr::Point2D& point(int i) { return m_rect[i]; }
    const lyr::Point2D& point(int i) const { return m_rect[i]; }
    lyr::Vector<lyr::Point2D> points() const;
    /// Reorders the corners as their convex hull (corners past the hull's size keep their values).
    void makeConvex();

    void rotate(double angle) override;
    void move(const Vector& d) override;
    lyr::Point2D center() const override;
    ConvexHull toHull() const override;
    Interval project(const Vector& axis) const override;
    void populatePoints(lyr::Vector<lyr::Point2D>& points) const override;
    void normalToPointOnSurface(const lyr::Point2D& point, Vector& normal) const override;
    void resizeBy(const Vector& d) override;
    lyr::String dump() const override;

private:
    lyr::Rect2D m_rect;
};

/// A circle; its transformer (not owned) decides its point approximation, the shared default when null.
class Circle : public internal::ShapeOf<Circle, 1>
{
public:
    Circle() = default;
    Circle(const lyr::Point2D& center, double radius) : m_center(center), m_radius(radius) {}

    lyr::Point2D& centerRef() { return m_center; }
    double radius() const { return m_radius; }
    void setCenter(const lyr::Point2D& c) { m_center = c; }
    void setRadius(double r) { m_radius = r; }
    void setTransformer(const CircleToHullTransformer* t) { m_transformer = t; }
    /// The transformer in use: the one set, or the shared default.
    const CircleToHullTransformer* transformer() const;

    void rotate(double angle) override;
    void move(const Vector& d) override;
    lyr::Point2D center() const override { return m_center; }
    ConvexHull toHull() const override;
    Interval project(const Vector& axis) const override;
    void populatePoints(lyr::Vector<lyr::Point2D>& points) const override;
    void normalToPointOnSurface(const lyr::Point2D& point, Vector& normal) const override;
    void resizeBy(const Vector& d) override;
    lyr::String dump() const override;

private:
    lyr::Point2D m_center;
    double m_radius = 0.0;
    const CircleToHullTransformer* m_transformer = nullptr;
};

/// A segment from p1 to p2.
class Line : public internal::ShapeOf<Line, 2>
{
public:
    Line() = default;
    explicit Line(const Cutter2D& c) : m_c(c) {}
    Line(const lyr::Point2D& p1, const lyr::Point2D& p2) : m_c{p1, p2} {}

    const Cutter2D& cutter() const { return m_c; }
    void setCutter(const Cutter2D& c) { m_c = c; }
    const lyr::Point2D& p1() const { return m_c.first; }
    const lyr::Point2D& p2() const { return m_c.second; }
    void setP1(const lyr::Point2D& p) { m_c.first = p; }
    void setP2(const lyr::Point2D& p) { m_c.second = p; }
    lyr::Vector<lyr::Point2D> points() const;

    void rotate(double angle) override;
    void move(const Vector& d) override;
    lyr::Point2D center() const override;
    ConvexHull toHull() const override;
    Interval project(const Vector& axis) const override;
    void populatePoints(lyr::Vector<lyr::Point2D>& points) const override;
    void normalToPointOnSurface(const lyr::Point2D& point, Vector& normal) const override;
    void resizeBy(const Vector& d) override;
    lyr::String dump() const override;

private:
    Cutter2D m_c;
};

/// A half-plane bounded by a vertical (left, right) or horizontal (down, up) line at the position.
class Bound : public internal::ShapeOf<Bound, 3>
{
public:
    Bound() = default;
    Bound(BoundType type, double position) : m_type(type), m_position(position) {}

    BoundType type() const { return m_type; }
    double position() const { return m_position; }
    void setType(BoundType type) { m_type = type; }
    void setPosition(double position) { m_position = position; }
    /// The normal pointing out of the filled half-plane; (0, 0) for an unknown type.
    Vector normal() const;
    /// The line that bounds the half-plane.
    InfiniteLine boundingLine() const;

    void rotate(double angle) override;
    void move(const Vector& d) override;
    lyr::Point2D center() const override { return lyr::Point2D(0, 0); }
    ConvexHull toHull() const override;
    /// The whole real line: a half-plane has no finite extent along any axis.
    Interval project(const Vector& axis) const override;
    void populatePoints(lyr::Vector<lyr::Point2D>& points) const override;
    void normalToPointOnSurface(const lyr::Point2D& point, Vector& normal) const override;
    lyr::String dump() const override;

private:
    BoundType m_type = BT_DOWN;
    double m_position = 0.0;
};

} // namespace lyr::p2d
