/*
 * Shared checks for the p2d tests: points are compared coordinate by coordinate within a
 * tolerance, lists first by length and then element by element.
 */
#pragma once

#include "core/geometry2d.h"
#include "p2d/collisionshapes.h"

#include <gtest/gtest.h>

namespace p2dtest
{

inline void expectPoint(const lyr::Point2D& actual, const lyr::Point2D& expected, double tol = 1e-9)
{
    EXPECT_NEAR(actual.x(), expected.x(), tol);
    EXPECT_NEAR(actual.y(), expected.y(), tol);
}

inline void expectPoints(const lyr::Vector<lyr::Point2D>& actual, const lyr::Vector<lyr::Point2D>& expected,
                         double tol = 1e-9)
{
    // A length mismatch returns from this helper, so the loop never indexes past the shorter list;
    // the calling test itself carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        expectPoint(actual[i], expected[i], tol);
    }
}

/// Axis-aligned box (x1, y1) - (x2, y2), corners from the lower left counter-clockwise.
inline lyr::p2d::Rectangle box(double x1, double y1, double x2, double y2)
{
    return lyr::p2d::Rectangle(lyr::Rect2D(x1, y1, x2, y2));
}

} // namespace p2dtest
