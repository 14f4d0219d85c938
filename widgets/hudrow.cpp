/*
 * Draws HUD rows made of a caption, something in between and a value, and builds on that a row
 * showing a count as repeated icons. The counting row measures in layOut, which run and
 * onLanguageChanged share, and keeps the icon's place and the limit for later draws. onUpdated and
 * renderBetween both weigh the count against that limit, so run has to come before new counts are
 * shown.
 */
#include "widgets/hudrow.h"

#include "widgets/hudlayoutsettings.h"
#include "widgets/hudrowparts.h"
#include "widgets/renderchild.h"

#include "animations/animationsanimation.h"
#include "core/refcountable.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

namespace widgets
{

HUDRow::HUDRow(HUDLayoutSettings* settings) : m_settings(settings), m_caption(makeHUDLabel()), m_value(makeHUDLabel())
{
}

HUDRow::~HUDRow()
{
    lyr::RefCountable::delRefInstance(m_caption);
    lyr::RefCountable::delRefInstance(m_value);
}

void HUDRow::renderBetween(lyr::Scene*)
{
}

void HUDRow::render()
{
    lyr::Scene* scene = this->scene();
    renderChild(scene, m_caption);
    renderBetween(scene);
    // A count row relies on this test to hide its text while the icons fit.
    if (m_value->active()) {
        renderChild(scene, m_value);
    }
}

void HUDRow::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
    m_caption->setScene(scene);
    m_value->setScene(scene);
}

void HUDRow::rendererChanged()
{
    lyr::SceneNode::rendererChanged();
    m_caption->rendererChanged();
    m_value->rendererChanged();
}

void HUDRow::onRemovedFromScene()
{
    lyr::SceneNode::onRemovedFromScene();
    m_caption->onRemovedFromScene();
    m_value->onRemovedFromScene();
}

HUDCountRow::HUDCountRow(HUDLayoutSettings* settings) : HUDRow(settings), m_icon(makeHUDSprite())
{
}

HUDCountRow::~HUDCountRow()
{
    lyr::RefCountable::delRefInstance(m_icon);
    lyr::RefCountable::delRefInstance(m_animation);
}

void HUDCountRow::setRowProperties(const lyr::Vector<lyr::String>& captions, const lyr::String& icon,
                                   lyr::animations::Animation* animation)
{
    m_captions = hudTextList(captions);
    m_caption->setString(hudText(m_captions, 0));
    m_icon->set(icon);
    replaceHUDAnimation(m_animation, animation);
}

void HUDCountRow::run(lyr::Renderer* renderer, uint32_t count, double top, double width, uint32_t language)
{
    // Stored before the layout, which ends in onUpdated(m_count) and so shows this count.
    m_count = count;
    styleHUDLabel(m_caption, *m_settings);
    styleHUDLabel(m_value, *m_settings);
    layOut(renderer, top, width, language, true);
    // Comes last, so the animation starts on an icon already in its place.
    playHUDAnimation(renderer, m_animation, m_icon);
}

void HUDCountRow::onUpdated(uint32_t count)
{
    m_count = count;
    // The text is placed from the icon's right edge, read from corner 2, so the icon must stand at
    // the row's first place here.
    showHUDCount(m_value, *m_settings, m_count, m_icon_limit, m_icon->area()[2].x(), m_caption->point().y());
}

void HUDCountRow::onLanguageChanged(lyr::Renderer* renderer, double top, double width, uint32_t language)
{
    layOut(renderer, top, width, language, false);
}

void HUDCountRow::layOut(lyr::Renderer* renderer, double top, double width, uint32_t language, bool gapOffWidth)
{
    const HUDRowLayout layout = layOutHUDRow(renderer, *m_settings, m_caption, hudText(m_captions, language),
                                             m_icon->optionsName(), top, width, gapOffWidth);
    m_icon_x = m_settings->value_x;
    m_icon_limit = layout.limit;
    placeIconAndCount(top, layout.icon);
}

void HUDCountRow::placeIconAndCount(double top, const lyr::Size2D& icon)
{
    // y grows upwards, so the icon hangs below the top: with top 500, height 20 and drop 3, the
    // base is 480 and the icon spans 477 to 497.
    m_icon_base = top - icon.height;
    const double bottom = m_icon_base - m_settings->drop;
    m_icon->setArea(lyr::Rect2D(m_icon_x, bottom, m_icon_x + icon.width, bottom + icon.height));
    onIconPlaced();
    onUpdated(m_count);
}

void HUDCountRow::renderIcon(lyr::Scene* scene, uint32_t)
{
    renderChild(scene, m_icon);
}

void HUDCountRow::renderBetween(lyr::Scene* scene)
{
    // The same test as in showHUDCount, so the single icon and the count text appear together. A
    // count equal to the limit still gets all its icons.
    if (m_icon_limit < m_count) {
        renderIcon(scene, 0);
        return;
    }
    const lyr::Rect2D area = m_icon->area();
    const double width = area.width();
    const double height = area.height();
    const double bottom = m_icon_base - m_settings->drop;
    double x = m_icon_x;
    // One sprite is moved and drawn once per count: from x 100 with width 16 and gap 4, three
    // icons start at 100, 120 and 140. A count of 0 draws none.
    for (uint32_t i = 0; i < m_count; ++i) {
        m_icon->setArea(lyr::Rect2D(x, bottom, x + width, bottom + height));
        renderIcon(scene, i);
        x += width + m_settings->gap;
    }
    // Back to the first place, because onUpdated reads the icon's right edge and the single-icon
    // case draws it where it stands.
    m_icon->setArea(lyr::Rect2D(m_icon_x, bottom, m_icon_x + width, bottom + height));
    onIconPlaced();
}

void HUDCountRow::setScene(lyr::Scene* scene)
{
    HUDRow::setScene(scene);
    m_icon->setScene(scene);
    if (scene) {
        m_icon->setTreeName(scene->renderer(), "");
    }
}

void HUDCountRow::rendererChanged()
{
    HUDRow::rendererChanged();
    m_icon->rendererChanged();
}

void HUDCountRow::onRemovedFromScene()
{
    HUDRow::onRemovedFromScene();
    m_icon->onRemovedFromScene();
}

} // namespace widgets
