#include "sfx/movinghieroglyphs.h"

namespace sfx
{

MovingHieroglyphs::MovingHieroglyphs()
{
}

MovingHieroglyphs::~MovingHieroglyphs() = default;

void MovingHieroglyphs::render()
{
}

void MovingHieroglyphs::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
}

void MovingHieroglyphs::init(MovingHieroglyphsProcess* process, const lyr::Point2D& point,
                             const lyr::Vector<double>& values1, const lyr::Vector<double>& values2,
                             const lyr::Vector<lyr::Point2D>& points, const lyr::Vector<lyr::Sprite2D*>&,
                             const lyr::Vector<lyr::Sprite2D*>&)
{
    // The sprites are not kept: the stand-in holds no reference to them.
    m_process = process;
    m_point = point;
    m_values1 = values1;
    m_values2 = values2;
    m_points = points;
}

} // namespace sfx
