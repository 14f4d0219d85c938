/*
 * Finds the points at which two moving shapes first meet and returns them as pairs at their
 * positions before the move. init() registers the handlers by pair of shape kinds; those for
 * rectangles and lines turn the shapes into hulls and hand over to an exec overload. The hull
 * overloads hold the second shape still, move the first by va - vb, gather candidate pairs and let
 * filterOptimalSet keep the earliest, while two circles are solved directly with a quadratic.
 * Handlers for a wall against another shape hold the wall still instead and move the shape by vb -
 * va. The handlers are static and share no state.
 */
#include "p2d/findcontactpoints.h"

#include <cmath>
#include <limits>

namespace lyr::p2d
{

namespace
{
// The tolerance applies to each axis separately, so two points may differ by just under 1e-6 in
// both x and y and still count as one.
bool samePoint(const lyr::Point2D& a, const lyr::Point2D& b)
{
    return std::fabs(a.x() - b.x()) < 1e-6 && std::fabs(a.y() - b.y()) < 1e-6;
}

lyr::Maybe<lyr::Point2D> hit(const lyr::Point2D& p, const lyr::Point2D& v, const Cutter2D& s)
{
    return p2d::intersection(p, v, s);
}

// Where the line through p along v meets the line (none when parallel).
lyr::Maybe<lyr::Point2D> alongTo(const lyr::Point2D& p, const lyr::Point2D& v, const InfiniteLine& line)
{
    return InfiniteLine::appliedVector(p, v).intersection(line);
}

// The relative velocity points into the wall by at least 1e-6; parallel gives false, away throws.
bool approaches(const lyr::Point2D& v, const lyr::Point2D& into)
{
    const double s = scalar(v, into);
    if (std::fabs(s) < 1e-6) {
        return false;
    }
    if (s < 0) {
        throw CannotDetermineContactPoints();
    }
    return true;
}
} // namespace

void FindContactPoints::init()
{
    // The ten handlers below cover the four kinds, each combination in one order only. A new kind
    // needs a handler against every existing kind and one against itself.
    CollisionMultiMethodWithArg::init();
    add(&FindContactPoints::getRtoR);
    add(&FindContactPoints::getRtoL);
    add(&FindContactPoints::getRtoC);
    add(&FindContactPoints::getCtoC);
    add(&FindContactPoints::getLtoC);
    add(&FindContactPoints::getLtoL);
    add(&FindContactPoints::getBtoB);
    add(&FindContactPoints::getBtoP<Rectangle>);
    add(&FindContactPoints::getBtoP<Line>);
    add(&FindContactPoints::getBtoC);
}

void FindContactPoints::reverse(ContactPairs& pairs)
{
    p2d::swap(pairs);
}

ContactPairs FindContactPoints::getRtoR(Rectangle* a, const lyr::Point2D& va, Rectangle* b, const lyr::Point2D& vb)
{
    return exec(a->toHull(), va, b->toHull(), vb);
}

ContactPairs FindContactPoints::getRtoL(Rectangle* a, const lyr::Point2D& va, Line* b, const lyr::Point2D& vb)
{
    return exec(a->toHull(), va, b->toHull(), vb);
}

ContactPairs FindContactPoints::getLtoL(Line* a, const lyr::Point2D& va, Line* b, const lyr::Point2D& vb)
{
    return exec(a->toHull(), va, b->toHull(), vb);
}

ContactPairs FindContactPoints::getRtoC(Rectangle* a, const lyr::Point2D& va, Circle* b, const lyr::Point2D& vb)
{
    return exec(a->toHull(), va, b, vb);
}

ContactPairs FindContactPoints::getLtoC(Line* a, const lyr::Point2D& va, Circle* b, const lyr::Point2D& vb)
{
    return exec(a->toHull(), va, b, vb);
}

ContactPairs FindContactPoints::getCtoC(Circle* a, const lyr::Point2D& va, Circle* b, const lyr::Point2D& vb)
{
    return exec(a, va, b, vb);
}

// Casts both ends of every side of one hull along v onto every side of the other, in both
// directions, because first contact between polygons involves a corner of at least one of them. A
// corner belongs to two neighbouring sides and so turns up repeatedly, which is why insertUnique
// is used.
ContactPairs FindContactPoints::exec(const ConvexHull& a, const lyr::Point2D& va, const ConvexHull& b,
                                     const lyr::Point2D& vb)
{
    const lyr::Point2D v = va - vb;
    ContactPairs pairs;
    for (int i = 0; i < a.sides(); ++i) {
        const Cutter2D s1 = a.side(i);
        for (int j = 0; j < b.sides(); ++j) {
            const Cutter2D s2 = b.side(j);
            if (auto h = hit(s1.first, v, s2); h.exists()) {
                insertUnique(pairs, s1.first, h.value());
            }
            if (auto h = hit(s1.second, v, s2); h.exists()) {
                insertUnique(pairs, s1.second, h.value());
            }
            // Here the corner belongs to b, so the hit on a's side goes first. Swapping the two
            // would flip the sign of the distance that filterOptimalSet compares.
            if (auto h = hit(s2.first, v, s1); h.exists()) {
                insertUnique(pairs, h.value(), s2.first);
            }
            if (auto h = hit(s2.second, v, s1); h.exists()) {
                insertUnique(pairs, h.value(), s2.second);
            }
        }
    }
    filterOptimalSet(pairs, v);
    return pairs;
}

// Solves |o + v * t| = r1 + r2 for the time t, moves both centres there, finds the touching point
// and carries it back to each circle's starting position. With radii 1, centres (0, 0) and (5, 0),
// va = (1, 0) and vb = 0, the roots are 3 and 7; t = 3 gives the touching point (4, 0) and the
// pair (1, 0), (4, 0).
ContactPairs FindContactPoints::exec(const Circle* a, const lyr::Point2D& va, const Circle* b, const lyr::Point2D& vb)
{
    const lyr::Point2D c1 = a->center();
    const lyr::Point2D c2 = b->center();
    const double r1 = a->radius();
    const double r2 = b->radius();
    const lyr::Point2D v = va - vb;
    const lyr::Point2D o = c1 - c2;
    const double qa = scalar(v, v);
    const double qb = 2 * scalar(v, o);
    const double qc = scalar(o, o) - (r1 + r2) * (r1 + r2);
    // No relative motion and a gap or overlap that is not exact touching: the distance never
    // changes, so there is no time to solve for.
    if (std::fabs(qa) < 1e-6 && std::fabs(qb) < 1e-6 && !(std::fabs(qc) < 1e-6)) {
        return {};
    }
    // A negative discriminant means the centres never come as close as r1 + r2.
    const double d = qb * qb - 4 * qa * qc;
    if (d < 0) {
        return {};
    }
    // The smaller root is the moment the circles begin to touch; the larger is when they part
    // again.
    const double t = std::min((-std::sqrt(d) - qb) / (2 * qa), (std::sqrt(d) - qb) / (2 * qa));
    // Touching circles without relative motion give 0/0: they never meet in the step.
    if (!std::isfinite(t)) {
        return {};
    }
    const lyr::Point2D p1 = c1 + va * t;
    const lyr::Point2D p2 = c2 + vb * t;
    // Subtracting the two circle equations leaves the line (p1 - p2) * x + h = 0, which passes
    // through the touching point. The branches below take the foot of the perpendicular from p1 on
    // that line.
    const double h = 0.5 * (scalar(p2, p2) - scalar(p1, p1) - (r2 * r2 - r1 * r1));
    lyr::Point2D x;
    // The line is solved for y here and for x in the other branch, so that the divisor s is not a
    // difference close to zero when the centres are level.
    if (!(std::fabs(p1.y() - p2.y()) < 1e-7)) {
        const double s = p1.y() - p2.y();
        const double u = (p1.x() - p2.x()) / s;
        const double xx = (p1.x() - u * (p1.y() + h / s)) / (1 + u * u);
        x = lyr::Point2D(xx, -h / s - u * xx);
    } else {
        const double s = p1.x() - p2.x();
        const double u = (p1.y() - p2.y()) / s;
        const double xy = (p1.y() - u * (p1.x() + h / s)) / (1 + u * u);
        x = lyr::Point2D(-h / s - u * xy, xy);
    }
    // If the moved centres coincide, s is 0 and the divisions yield no finite point.
    if (!std::isfinite(x.x()) || !std::isfinite(x.y())) {
        return {};
    }
    // The touching point is where both shapes are at time t; subtracting each shape's own travel
    // gives the point on it before the move.
    return {Cutter2D{x - va * t, x - vb * t}};
}

ContactPairs FindContactPoints::exec(const ConvexHull& hull, const lyr::Point2D& va, const Circle* circle,
                                     const lyr::Point2D& vb)
{
    const lyr::Point2D v = va - vb;
    if (std::fabs(scalar(circle->center() - hull.center(), v)) < 1e-6) {
        return {};
    }
    ContactPairs pairs;
    for (int i = 0; i < hull.sides(); ++i) {
        for (const Cutter2D& pair : findContacts(hull.side(i), v, circle)) {
            insertUnique(pairs, pair);
        }
    }
    // findContacts has kept the earliest pairs of each side separately; this pass compares the
    // sides with each other.
    filterOptimalSet(pairs, v);
    return pairs;
}

// Tries the flat of the side against the circle, then its two ends, and keeps the earliest. For a
// side from (0, -1) to (0, 1), v = (1, 0) and a circle of radius 2 at (5, 0), the flat gives (0,
// 0), (3, 0) at distance 3, and the ends meet the circle later, at about x = 3.27.
ContactPairs findContacts(const Cutter2D& side, const lyr::Point2D& v, const Circle* circle)
{
    ContactPairs pairs;
    if (modulo(v) < 1e-6) {
        return pairs;
    }
    const lyr::Point2D c = circle->center();
    const double r = circle->radius();
    const InfiniteLine sideLine = InfiniteLine::fromCutter(side);
    const lyr::Point2D f = intersectionWithNormalFrom(c, side);
    lyr::Point2D q;
    lyr::Point2D g;
    if (!samePoint(f, c)) {
        bool found = false;
        double best = 0;
        // The line through the centre and f cuts the circle at its nearest and farthest points
        // from the side's line. The one with the smaller distance along v is met first.
        for (const lyr::Point2D& candidate : intersection(InfiniteLine::fromCutter(Cutter2D{c, f}), circle)) {
            const lyr::Maybe<lyr::Point2D> h = alongTo(candidate, v, sideLine);
            if (!h.exists()) {
                continue;
            }
            const double d = scalar(candidate - h.value(), v);
            if (!found || d < best) {
                found = true;
                best = d;
                q = candidate;
                g = h.value();
            }
        }
        if (!found) {
            return pairs;
        }
    } else {
        // With the centre on the side's line, c and f give no direction for a perpendicular. The
        // line through the centre along v is used instead, and g becomes the circle point that
        // lies further back along v.
        const lyr::Vector<lyr::Point2D> cand = intersection(InfiniteLine::appliedVector(c, v), circle);
        if (cand.size() != 2) {
            return pairs;
        }
        const double d0 = scalar(cand[0] - f, v);
        const double d1 = scalar(cand[1] - f, v);
        g = d1 > d0 ? cand[0] : cand[1];
        q = f;
    }
    if (lyr::projectionIsWithin(g, side.first, side.second)) {
        const lyr::Point2D qc = q - c;
        // Tells the two cases apart: a q at distance r from the centre is the circle's point and
        // goes second, otherwise q is the centre itself, lying on the side's line, and g is the
        // circle's point.
        if (std::fabs(scalar(qc, qc) - r * r) < 1e-6) {
            pairs.push_back({g, q});
        } else {
            pairs.push_back({q, g});
        }
    }
    for (const lyr::Point2D& end : {side.first, side.second}) {
        // Both crossings are added; the filter below drops the later one.
        for (const lyr::Point2D& p : intersection(InfiniteLine::appliedVector(end, v), circle)) {
            pairs.push_back({end, p});
        }
    }
    filterOptimalSet(pairs, v);
    return pairs;
}

lyr::Vector<lyr::Point2D> intersection(const InfiniteLine& line, const Circle* circle)
{
    const double a = line.kx();
    const double b = line.ky();
    const double c = line.b();
    const double cx = circle->center().x();
    const double cy = circle->center().y();
    const double r = circle->radius();
    const bool aZero = std::fabs(a) < 1e-6;
    const bool bZero = std::fabs(b) < 1e-6;
    // The general case divides by b and would break down for a vertical line, so lines parallel to
    // an axis are solved directly.
    if (aZero && !bZero) {
        const double y0 = -c / b;
        const double rest = r * r - (y0 - cy) * (y0 - cy);
        if (rest < 0) {
            return {};
        }
        const double k = std::sqrt(rest);
        return {{cx + k, y0}, {cx - k, y0}};
    }
    if (!aZero && bZero) {
        const double x0 = -c / a;
        const double rest = r * r - (x0 - cx) * (x0 - cx);
        if (rest < 0) {
            return {};
        }
        const double k = std::sqrt(rest);
        return {{x0, cy + k}, {x0, cy - k}};
    }
    if (aZero && bZero) {
        return {};
    }
    // Puts y = -c / b - x * a / b into the circle's equation and solves for x. For a = 1, b = -1,
    // c = 0 and a circle at the origin with r * r = 2, the coefficients are 2, 0 and -2, giving
    // (1, 1) and (-1, -1).
    const double e2 = a * a / (b * b) + 1;
    const double e1 = 2 * a * c / (b * b) - 2 * cx + 2 * a * cy / b;
    const double e0 = 2 * c * cy / b + cx * cx + c * c / (b * b) + cy * cy - r * r;
    const double disc = e1 * e1 - 4 * e2 * e0;
    if (disc < 0) {
        return {};
    }
    const double xp = (std::sqrt(disc) - e1) / (2 * e2);
    const double xm = (-std::sqrt(disc) - e1) / (2 * e2);
    return {{xp, -c / b - xp * a / b}, {xm, -c / b - xm * a / b}};
}

lyr::Point2D intersectionWithNormalFrom(const lyr::Point2D& p, const Cutter2D& segment)
{
    const InfiniteLine l = InfiniteLine::fromCutter(segment);
    const lyr::Point2D n = ortho(l.direction(), OVI_DEG_90);
    const lyr::Maybe<lyr::Point2D> q = l.intersection(InfiniteLine::appliedVector(p, n));
    // Falling back to p makes findContacts see f equal to the centre and take its
    // centre-on-the-line branch.
    return q.exists() ? q.value() : p;
}

ContactPairs FindContactPoints::getBtoC(Bound* bound, const lyr::Point2D& va, Circle* circle, const lyr::Point2D& vb)
{
    const lyr::Point2D v = vb - va;
    const lyr::Point2D m = -bound->normal();
    if (!approaches(v, m)) {
        return {};
    }
    // The circle's point furthest toward the wall; it reaches the wall before the rest of the
    // circle.
    const lyr::Point2D t = circle->center() + m * circle->radius();
    const lyr::Maybe<lyr::Point2D> on = alongTo(t, v, bound->boundingLine());
    if (!on.exists()) {
        return {};
    }
    return {Cutter2D{on.value(), t}};
}

template <typename T>
ContactPairs FindContactPoints::getBtoP(Bound* bound, const lyr::Point2D& va, T* shape, const lyr::Point2D& vb)
{
    const lyr::Point2D v = vb - va;
    const lyr::Point2D m = -bound->normal();
    if (!approaches(v, m)) {
        return {};
    }
    const lyr::Vector<lyr::Point2D> points = shape->points();
    lyr::Vector<lyr::Point2D> deepest;
    // Starts at the lowest double because the products are often negative. For corners at heights
    // 2, 2, 4, 4 and m = (0, -1) they are -2, -2, -4, -4, so the two lower corners are kept and an
    // edge parallel to the wall yields two pairs.
    double best = -std::numeric_limits<double>::max();
    for (const lyr::Point2D& p : points) {
        const double d = scalar(p, m);
        if (std::fabs(d - best) < 1e-6) {
            deepest.push_back(p);
        } else if (d > best) {
            deepest.clear();
            deepest.push_back(p);
            best = d;
        }
    }
    const InfiniteLine line = bound->boundingLine();
    ContactPairs pairs;
    for (const lyr::Point2D& q : deepest) {
        if (const lyr::Maybe<lyr::Point2D> on = alongTo(q, v, line); on.exists()) {
            pairs.push_back({on.value(), q});
        }
    }
    return pairs;
}

// The template's body is visible only in this source file, so other files can link only against
// the types instantiated here.
template ContactPairs FindContactPoints::getBtoP<Rectangle>(Bound*, const lyr::Point2D&, Rectangle*,
                                                            const lyr::Point2D&);
template ContactPairs FindContactPoints::getBtoP<Line>(Bound*, const lyr::Point2D&, Line*, const lyr::Point2D&);

ContactPairs FindContactPoints::getBtoB(Bound* a, const lyr::Point2D& va, Bound* b, const lyr::Point2D& vb)
{
    const int t1 = a->type();
    const int t2 = b->type();
    const double p1 = a->position();
    const double p2 = b->position();
    const double lo = std::numeric_limits<double>::min();
    const double hi = std::numeric_limits<double>::max();
    // Matches the wall types in either order; p1 and p2 stay tied to a and b, so the pairs keep
    // a's point first.
    const auto is = [&](int x, int y) { return (t1 == x && t2 == y) || (t1 == y && t2 == x); };
    if (is(BT_LEFT, BT_RIGHT)) {
        if (std::fabs(vb.x() - va.x()) >= 1e-6) {
            return {Cutter2D{{p1, lo}, {p2, lo}}, Cutter2D{{p1, hi}, {p2, hi}}};
        }
        return {};
    }
    if (is(BT_DOWN, BT_UP)) {
        if (std::fabs(vb.y() - va.y()) >= 1e-6) {
            return {Cutter2D{{lo, p1}, {lo, p2}}, Cutter2D{{hi, p1}, {hi, p2}}};
        }
        return {};
    }
    throw CannotDetermineContactPoints();
}

void filterOptimalSet(ContactPairs& pairs, const lyr::Point2D& v)
{
    // With almost no motion every product below would be near 0, and all pairs would tie as
    // earliest.
    if (modulo(v) < 0.0001) {
        pairs.clear();
        return;
    }
    if (pairs.empty()) {
        return;
    }
    double mn = std::numeric_limits<double>::max();
    for (const Cutter2D& p : pairs) {
        // For a gap along v this product is the travel time multiplied by |v| squared, so the
        // smallest comes first. With v = (2, 0), gaps of (4, 0) and (6, 0) give 8 and 12, that is
        // times 2 and 3.
        mn = std::min(mn, scalar(p.second - p.first, v));
    }
    ContactPairs kept;
    for (const Cutter2D& p : pairs) {
        if (std::fabs(scalar(p.second - p.first, v) - mn) < 1e-6) {
            kept.push_back(p);
        }
    }
    pairs.swap(kept);
}

// Order matters: a pair with its two points exchanged is not a match.
bool hasPair(const ContactPairs& pairs, double x1, double y1, double x2, double y2)
{
    for (const Cutter2D& p : pairs) {
        if (samePoint(p.first, lyr::Point2D(x1, y1)) && samePoint(p.second, lyr::Point2D(x2, y2))) {
            return true;
        }
    }
    return false;
}

void insertUnique(ContactPairs& pairs, const Cutter2D& pair)
{
    if (!hasPair(pairs, pair.first.x(), pair.first.y(), pair.second.x(), pair.second.y())) {
        pairs.push_back(pair);
    }
}

void insertUnique(ContactPairs& pairs, const lyr::Point2D& p1, const lyr::Point2D& p2)
{
    insertUnique(pairs, Cutter2D{p1, p2});
}

void merge(ContactPairs& pairs, const ContactPairs& other)
{
    for (const Cutter2D& p : other) {
        insertUnique(pairs, p);
    }
}

} // namespace lyr::p2d
