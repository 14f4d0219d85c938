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

void MovingHieroglyphs::init(MovingHieroglyphsProcess* process, const lyr::Point2D&, const lyr::Vector<double>&,
                             const lyr::Vector<double>&, const lyr::Vector<lyr::Point2D>&,
                             const lyr::Vector<lyr::Sprite2D*>&, const lyr::Vector<lyr::Sprite2D*>&)
{
    m_process = process;
}

} // namespace sfx
