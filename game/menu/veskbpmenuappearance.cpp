/*
 * Draws a menu panel's border by passing scene, time, layout and render calls on to a single
 * FourBarFrame. The constructor hands the frame this object's opening and closing groups to fill,
 * which ties the frame's animations to the appearance that owns it.
 */
#include "game/menu/veskbpmenuappearance.h"

#include "animations/animationsgroup.h"

namespace game::menu
{

VeskBPMenuAppearance::VeskBPMenuAppearance()
{
    m_frame.fillGroups(openingGroup(), closingGroup());
}

VeskBPMenuAppearance::~VeskBPMenuAppearance() = default;

void VeskBPMenuAppearance::render()
{
    if (active()) {
        m_frame.render();
    }
}

void VeskBPMenuAppearance::setScene(lyr::Scene* scene)
{
    m_frame.setScene(scene);
}

void VeskBPMenuAppearance::rendererChanged()
{
    m_frame.rendererChanged();
}

void VeskBPMenuAppearance::onAddedToScene()
{
    m_frame.onAddedToScene();
}

void VeskBPMenuAppearance::setTime(double time)
{
    BPMenuAppearance::setTime(time);
    m_frame.setTime(time);
}

void VeskBPMenuAppearance::setColumnOptions(lyr::Renderer* renderer, const lyr::String& o1, const lyr::String& o2,
                                            const lyr::String& o3, const lyr::String& o4, const lyr::String& o5,
                                            const lyr::String& o6) const
{
    const lyr::String bars[] = {o1, o2, o3};
    const lyr::String sides[] = {o4, o5, o6};
    m_frame.setOptions(renderer, bars, bars, sides);
}

void VeskBPMenuAppearance::updateLayout(const lyr::Rect2D& rect)
{
    m_frame.updateLayout(rect, 0, 0, true);
}

BPMenuAppearance* VeskBPMenuAppearance::clone() const
{
    auto* copy = new VeskBPMenuAppearance();
    copy->copyState(this);
    // The frame is given the copy's own groups, not the original's, so each appearance keeps its
    // animations to itself. The time is set last, once the base and the frame both have their
    // state, and reaches both through setTime.
    copy->m_frame.copyState(m_frame, copy->openingGroup(), copy->closingGroup());
    copy->setTime(time());
    return copy;
}

} // namespace game::menu
