/*
 * Wraps a four-part frame as a popup look: scene, renderer and time changes are passed on to the
 * frame, while drawing also depends on the look being active. The frame is given the base's
 * opening and closing groups at construction. Sprite options go straight to the frame, but the
 * horizontal offsets are kept here and handed over with each layout. A clone gets its own frame
 * and groups, then takes over the state of its source.
 */
#include "game/menu/columnbpmenuappearance.h"

#include "animations/animationsgroup.h"

namespace game::menu
{

ColumnBPMenuAppearance::ColumnBPMenuAppearance()
{
    m_frame.fillGroups(openingGroup(), closingGroup());
}

ColumnBPMenuAppearance::~ColumnBPMenuAppearance() = default;

void ColumnBPMenuAppearance::render()
{
    if (active()) {
        m_frame.render();
    }
}

void ColumnBPMenuAppearance::setScene(lyr::Scene* scene)
{
    m_frame.setScene(scene);
}

void ColumnBPMenuAppearance::rendererChanged()
{
    m_frame.rendererChanged();
}

void ColumnBPMenuAppearance::onAddedToScene()
{
    m_frame.onAddedToScene();
}

void ColumnBPMenuAppearance::setTime(double time)
{
    BPMenuAppearance::setTime(time);
    m_frame.setTime(time);
}

void ColumnBPMenuAppearance::setColumnOptions(lyr::Renderer* renderer, const lyr::String& o1, const lyr::String& o2,
                                              const lyr::String& o3, const lyr::String& o4, const lyr::String& o5,
                                              const lyr::String& o6) const
{
    // The same three names serve the top and the bottom bar, so the short form equals the long
    // form with names 1 to 3 repeated as 4 to 6.
    const lyr::String bars[] = {o1, o2, o3};
    const lyr::String sides[] = {o4, o5, o6};
    m_frame.setOptions(renderer, bars, bars, sides);
}

void ColumnBPMenuAppearance::setColumnOptions(lyr::Renderer* renderer, const lyr::String& o1, const lyr::String& o2,
                                              const lyr::String& o3, const lyr::String& o4, const lyr::String& o5,
                                              const lyr::String& o6, const lyr::String& o7, const lyr::String& o8,
                                              const lyr::String& o9) const
{
    const lyr::String top[] = {o1, o2, o3};
    const lyr::String bottom[] = {o4, o5, o6};
    const lyr::String sides[] = {o7, o8, o9};
    m_frame.setOptions(renderer, top, bottom, sides);
}

void ColumnBPMenuAppearance::setHorizontalOffsets(double first, double second)
{
    // Only stored: the frame sees new offsets at the next updateLayout().
    m_first_offset = first;
    m_second_offset = second;
}

void ColumnBPMenuAppearance::updateLayout(const lyr::Rect2D& rect)
{
    m_frame.updateLayout(rect, m_first_offset, m_second_offset, false);
}

BPMenuAppearance* ColumnBPMenuAppearance::clone() const
{
    // The constructor has already filled the copy's own groups, and the frame's state is copied
    // against those, not against the groups of the source.
    auto* copy = new ColumnBPMenuAppearance();
    copy->copyState(this);
    copy->m_frame.copyState(m_frame, copy->openingGroup(), copy->closingGroup());
    copy->m_first_offset = m_first_offset;
    copy->m_second_offset = m_second_offset;
    // Comes after the state copies and goes through the override, so the base and the frame of the
    // copy both end up at the source's time.
    copy->setTime(time());
    return copy;
}

} // namespace game::menu
