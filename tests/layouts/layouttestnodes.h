#pragma once

// A scene node of fixed rectangles for cell and grid tests: it reports its rectangles as regions
// and moves them by moveBy.

#include "core/geometry2d.h"
#include "core/vector.h"
#include "scene/scenenode.h"

#include <ostream>

namespace lyr
{
// Readable rectangles in test failures.
inline void PrintTo(const Rect2D& r, std::ostream* out)
{
    *out << "(" << r.p0().x() << ", " << r.p0().y() << ") (" << r.p1().x() << ", " << r.p1().y() << ") ("
         << r.p2().x() << ", " << r.p2().y() << ") (" << r.p3().x() << ", " << r.p3().y() << ")";
}
} // namespace lyr

namespace layoutstest
{

class BoxNode : public lyr::SceneNode
{
public:
    LYR_CLASS_METADATA("layoutstest::BoxNode", lyr::SceneNode)

    BoxNode() = default;
    /// One region: left, bottom, width, height.
    BoxNode(double left, double bottom, double width, double height)
    {
        areas.push_back(lyr::Rect2D(left, bottom, left + width, bottom + height));
    }

    void render() override {}
    void regions(lyr::Vector<lyr::Rect2D>& out) override
    {
        for (const lyr::Rect2D& area : areas) {
            out.push_back(area);
        }
    }
    void moveBy(const lyr::Point2D& offset) override
    {
        for (lyr::Rect2D& area : areas) {
            lyr::moveBy(offset, area);
        }
        ++moves;
    }

    double left() const { return areas[0].p0().x(); }
    double top() const { return areas[0].p2().y(); }

    lyr::Vector<lyr::Rect2D> areas;
    int moves = 0;
};

} // namespace layoutstest
