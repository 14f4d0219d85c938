#pragma once

#include "p2d/collisionmultimethod.h"
#include "p2d/convexhull.h"

#include <stdexcept>

namespace lyr::p2d
{

/// Pairs of points touching first: the first on the first shape, the second on the second.
using ContactPairs = lyr::Vector<Cutter2D>;

/// No contact points exist for the shapes and velocities given (a wall left behind, two parallel walls).
class CannotDetermineContactPoints : public std::logic_error
{
public:
    CannotDetermineContactPoints() : std::logic_error("Cannot determine contact points for given arguments") {}
};

/// Which points of two shapes moving with their velocities touch first, dispatched on the shapes' kinds.
class FindContactPoints : public CollisionMultiMethodWithArg<ContactPairs, lyr::Point2D>
{
public:
    void init() override;
    /// Exchanges the points of every pair (a result computed with the shapes swapped).
    void reverse(ContactPairs& pairs) override;

    static ContactPairs getRtoR(Rectangle* a, const lyr::Point2D& va, Rectangle* b, const lyr::Point2D& vb);
    static ContactPairs getRtoL(Rectangle* a, const lyr::Point2D& va, Line* b, const lyr::Point2D& vb);
    static ContactPairs getRtoC(Rectangle* a, const lyr::Point2D& va, Circle* b, const lyr::Point2D& vb);
    static ContactPairs getCtoC(Circle* a, const lyr::Point2D& va, Circle* b, const lyr::Point2D& vb);
    static ContactPairs getLtoC(Line* a, const lyr::Point2D& va, Circle* b, const lyr::Point2D& vb);
    static ContactPairs getLtoL(Line* a, const lyr::Point2D& va, Line* b, const lyr::Point2D& vb);
    static ContactPairs getBtoB(Bound* a, const lyr::Point2D& va, Bound* b, const lyr::Point2D& vb);
    static ContactPairs getBtoC(Bound* a, const lyr::Point2D& va, Circle* b, const lyr::Point2D& vb);
    template <typename T>
    static ContactPairs getBtoP(Bound* a, const lyr::Point2D& va, T* b, const lyr::Point2D& vb);

    static ContactPairs exec(const ConvexHull& a, const lyr::Point2D& va, const ConvexHull& b, const lyr::Point2D& vb);
    static ContactPairs exec(const Circle* a, const lyr::Point2D& va, const Circle* b, const lyr::Point2D& vb);
    static ContactPairs exec(const ConvexHull& a, const lyr::Point2D& va, const Circle* b, const lyr::Point2D& vb);
};

/// Keeps the pairs reached first along V (all when V is shorter than 0.0001: none).
void filterOptimalSet(ContactPairs& pairs, const lyr::Point2D& v);
void insertUnique(ContactPairs& pairs, const Cutter2D& pair);
void insertUnique(ContactPairs& pairs, const lyr::Point2D& p1, const lyr::Point2D& p2);
void merge(ContactPairs& pairs, const ContactPairs& other);
bool hasPair(const ContactPairs& pairs, double x1, double y1, double x2, double y2);
/// Pairs of a point of the side (or its line) and a point of the circle, met along V.
ContactPairs findContacts(const Cutter2D& side, const lyr::Point2D& v, const Circle* circle);
/// The points where the line meets the circle: none or two (a tangent gives one point twice).
lyr::Vector<lyr::Point2D> intersection(const InfiniteLine& line, const Circle* circle);
/// The foot of the perpendicular from p on the segment's line.
lyr::Point2D intersectionWithNormalFrom(const lyr::Point2D& p, const Cutter2D& segment);

} // namespace lyr::p2d
