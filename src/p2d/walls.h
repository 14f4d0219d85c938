#pragma once

#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "p2d/bodylink.h"
#include "p2d/collisionshapes.h"

namespace lyr::p2d
{

class Body;

/// One wall of a playing area: a fixed body with a bound shape, linked with the opposite wall's body.
/// The wall points at both bodies without holding references (its body holds the wall as user object).
class Wall : public lyr::Object
{
public:
    explicit Wall(double margin) : m_margin(margin) {}

    double margin() const { return m_margin; }
    void setBody(Body* body) { m_body.reset(body); }
    Body* body() const { return m_body.get(); }
    void setOppositeBody(Body* body) { m_opposite_body.reset(body); }
    Body* oppositeBody() const { return m_opposite_body.get(); }
    /// The bound type of the body's shape; BT_LEFT without a body.
    BoundType type() const;
    int typeAsIntegralValue() const { return static_cast<int>(type()); }
    /// Schedules the body's position just beyond the opposite wall, on the line through its centre.
    void tryTeleport(Body* body);

    LYR_CLASS_METADATA("lyr::p2d::Wall", lyr::Object)

private:
    double m_margin;
    BodyLink m_opposite_body;
    BodyLink m_body;
};

/// The four walls around a width x height area, a margin outside it: left, right, up, down.
class Walls : public lyr::Object
{
public:
    /// Walls around the window of the renderer singleton.
    explicit Walls(double margin);
    Walls(double width, double height, double margin);
    ~Walls() override;
    Walls(const Walls&) = delete;
    Walls& operator=(const Walls&) = delete;

    void makeWalls(double width, double height);
    lyr::Vector<Body*> bodies() const { return m_bodies; }
    const lyr::Vector<Wall*>& walls() const { return m_walls; }
    double margin() const { return m_margin; }

    LYR_CLASS_METADATA("lyr::p2d::Walls", lyr::Object)

private:
    void release();

    lyr::Vector<Wall*> m_walls;
    lyr::Vector<Body*> m_bodies;
    double m_margin;
};

} // namespace lyr::p2d

LYR_DB_TYPENAME("lyr::p2d::Wall", true, lyr::p2d::Wall);
LYR_DB_TYPENAME("lyr::p2d::Walls", true, lyr::p2d::Walls);
