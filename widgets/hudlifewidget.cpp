/*
 * Lays out and draws a caption followed by a count, shown as repeated icons or as one icon with a
 * number. run has to come first: it stores the icon's position and the limit that onUpdated and
 * render work from. onLanguageChanged repeats the layout with the last count, without restyling
 * the labels or restarting the animation. A single icon sprite is moved along the row for all the
 * icons.
 */
#include "widgets/hudlifewidget.h"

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

HUDLifeWidget::HUDLifeWidget(HUDLayoutSettings* settings)
    : m_settings(settings), m_caption(makeHUDLabel()), m_count_label(makeHUDLabel()), m_icon(makeHUDSprite())
{
}

HUDLifeWidget::~HUDLifeWidget()
{
    lyr::RefCountable::delRefInstance(m_caption);
    lyr::RefCountable::delRefInstance(m_count_label);
    lyr::RefCountable::delRefInstance(m_icon);
    lyr::RefCountable::delRefInstance(m_animation);
}

void HUDLifeWidget::setProperties(const lyr::Vector<lyr::String>& captions, const lyr::String& options,
                                  lyr::animations::Animation* animation)
{
    m_captions = hudTextList(captions);
    // The first caption stands in until run or onLanguageChanged picks one by language.
    m_caption->setString(hudText(m_captions, 0));
    m_icon->set(options);
    replaceHUDAnimation(m_animation, animation);
}

void HUDLifeWidget::run(lyr::Renderer* renderer, uint32_t count, double top, double width, uint32_t language)
{
    // The count is stored before the layout, because placeIconAndCount ends by showing m_count.
    m_count = count;
    styleHUDLabel(m_caption, *m_settings);
    styleHUDLabel(m_count_label, *m_settings);
    const HUDRowLayout layout = layOutHUDRow(renderer, *m_settings, m_caption, hudText(m_captions, language),
                                             m_icon->optionsName(), top, width, true);
    // Position and limit are set before placeIconAndCount, which reads the one itself and the
    // other through onUpdated.
    m_icon_x = m_settings->value_x;
    m_icon_limit = layout.limit;
    placeIconAndCount(top, layout.icon);
    playHUDAnimation(renderer, m_animation, m_icon);
}

void HUDLifeWidget::onUpdated(uint32_t count)
{
    m_count = count;
    // The number is placed from the icon's right edge, so the icon has to be at its first position
    // whenever this is called.
    showHUDCount(m_count_label, *m_settings, m_count, m_icon_limit, m_icon->area()[2].x(), m_caption->point().y());
}

void HUDLifeWidget::onLanguageChanged(lyr::Renderer* renderer, double top, double width, uint32_t language)
{
    const HUDRowLayout layout = layOutHUDRow(renderer, *m_settings, m_caption, hudText(m_captions, language),
                                             m_icon->optionsName(), top, width, false);
    m_icon_x = m_settings->value_x;
    m_icon_limit = layout.limit;
    placeIconAndCount(top, layout.icon);
}

void HUDLifeWidget::placeIconAndCount(double top, const lyr::Size2D& icon)
{
    // The base leaves out the drop, which is subtracted wherever the icon is placed. With top 600,
    // height 32 and drop 4, the base is 568 and the icon spans 564 to 596, its top 4 below the
    // row's.
    m_icon_base = top - icon.height;
    const double bottom = m_icon_base - m_settings->drop;
    m_icon->setArea(lyr::Rect2D(m_icon_x, bottom, m_icon_x + icon.width, bottom + icon.height));
    onUpdated(m_count);
}

void HUDLifeWidget::render()
{
    lyr::Scene* scene = this->scene();
    renderChild(scene, m_caption);
    // The limit itself still fits: with a limit of 5, a count of 5 draws five icons, and 6 draws
    // one icon beside the number.
    if (m_icon_limit < m_count) {
        renderChild(scene, m_icon);
    } else {
        const lyr::Rect2D area = m_icon->area();
        const double width = area.width();
        const double height = area.height();
        const double bottom = m_icon_base - m_settings->drop;
        double x = m_icon_x;
        for (uint32_t i = 0; i < m_count; ++i) {
            m_icon->setArea(lyr::Rect2D(x, bottom, x + width, bottom + height));
            renderChild(scene, m_icon);
            // Icons 32 wide with a gap of 4, starting at 100, stand at 100, 136 and 172.
            x += width + m_settings->gap;
        }
        // Puts the icon back at the first position; otherwise the next onUpdated would place the
        // number after the last icon drawn.
        m_icon->setArea(lyr::Rect2D(m_icon_x, bottom, m_icon_x + width, bottom + height));
    }
    if (m_count_label->active()) {
        renderChild(scene, m_count_label);
    }
}

void HUDLifeWidget::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
    m_icon->setScene(scene);
    m_caption->setScene(scene);
    m_count_label->setScene(scene);
    // Removing the scene passes null here, and then there is no renderer to take the tree from.
    if (scene) {
        m_icon->setTreeName(scene->renderer(), "");
    }
}

void HUDLifeWidget::rendererChanged()
{
    lyr::SceneNode::rendererChanged();
    m_icon->rendererChanged();
    m_count_label->rendererChanged();
    m_caption->rendererChanged();
}

void HUDLifeWidget::onRemovedFromScene()
{
    lyr::SceneNode::onRemovedFromScene();
    m_icon->onRemovedFromScene();
    m_caption->onRemovedFromScene();
    m_count_label->onRemovedFromScene();
}

} // namespace widgets
