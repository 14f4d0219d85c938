/*
 * Stands in for a physics body: scheduled positions are only stored and counted, position()
 * changes only through moveTo, and the owned shape is released on replacement or destruction.
 */
#pragma once

#include "p2d/abstractbody.h"
#include "p2d/collisionshapes.h"

namespace animtest
{

/// A body that records what the animations ask of it; its shape is a rectangle at its position.
class FakeBody : public lyr::p2d::AbstractBody
{
public:
    explicit FakeBody(const lyr::Rect2D& rect) : m_shape(lyr::p2d::Rectangle(rect).clone(1))
    {
        const lyr::Point2D c = m_shape->center();
        m_position = c;
    }
    ~FakeBody() override { m_shape->deleteBlock(m_shape); }

    lyr::Point2D position() const override { return m_position; }
    void shedulePosition(const lyr::Point2D& p) override
    {
        scheduled = p;
        ++schedules;
    }
    lyr::p2d::CollisionShape* currentShape() override { return m_shape; }
    void setShape(lyr::p2d::CollisionShape* shape) override
    {
        m_shape->deleteBlock(m_shape);
        m_shape = shape;
        // move takes an offset, so a shape built around the origin lands on the body's position.
        m_shape->move(m_position);
        ++shapesSet;
    }

    void moveTo(const lyr::Point2D& p)
    {
        const lyr::Point2D c = m_shape->center();
        m_shape->move(lyr::Point2D(p.x() - c.x(), p.y() - c.y()));
        m_position = p;
    }
    // Valid only while the current shape is a Rectangle, as the cast is unchecked.
    lyr::Rect2D rect() const { return static_cast<lyr::p2d::Rectangle*>(m_shape)->rect(); }

    lyr::Point2D scheduled;
    int schedules = 0;
    int shapesSet = 0;

private:
    lyr::p2d::CollisionShape* m_shape;
    lyr::Point2D m_position;
};

} // namespace animtest
