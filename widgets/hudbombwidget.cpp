#include "widgets/hudbombwidget.h"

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

namespace
{

const lyr::AColor OpaqueWhite(255, 255, 255, 0);

} // namespace

HUDBombWidget::HUDBombWidget(HUDLayoutSettings* settings)
    : m_settings(settings), m_caption(makeHUDLabel()), m_count_label(makeHUDLabel()), m_bomb(makeHUDSprite()),
      m_overlay(makeHUDSprite())
{
}

HUDBombWidget::~HUDBombWidget()
{
    lyr::RefCountable::delRefInstance(m_caption);
    lyr::RefCountable::delRefInstance(m_count_label);
    lyr::RefCountable::delRefInstance(m_bomb);
    lyr::RefCountable::delRefInstance(m_overlay);
    lyr::RefCountable::delRefInstance(m_animation);
}

void HUDBombWidget::setProperties(const lyr::Vector<lyr::String>& captions, const lyr::String& bomb,
                                  const lyr::String& overlay, lyr::animations::Animation* animation,
                                  const lyr::Vector<lyr::AColor>& colors)
{
    m_captions = hudTextList(captions);
    m_caption->setString(hudText(m_captions, 0));
    m_bomb->set(bomb);
    replaceHUDAnimation(m_animation, animation);
    m_overlay->set(overlay);
    m_colors = colors;
}

void HUDBombWidget::run(lyr::Renderer* renderer, uint32_t count, double top, double width, uint32_t language)
{
    m_count = count;
    styleHUDLabel(m_caption, *m_settings);
    styleHUDLabel(m_count_label, *m_settings);
    const HUDRowLayout layout = layOutHUDRow(renderer, *m_settings, m_caption, hudText(m_captions, language),
                                             m_bomb->optionsName(), top, width, true);
    m_icon_x = m_settings->value_x;
    m_icon_limit = layout.limit;
    placeIconAndCount(top, layout.icon);
    playHUDAnimation(renderer, m_animation, m_bomb);
}

void HUDBombWidget::onUpdated(uint32_t count)
{
    m_count = count;
    showHUDCount(m_count_label, *m_settings, m_count, m_icon_limit, m_bomb->area()[2].x(), m_caption->point().y());
}

void HUDBombWidget::onLanguageChanged(lyr::Renderer* renderer, double top, double width, uint32_t language)
{
    const HUDRowLayout layout = layOutHUDRow(renderer, *m_settings, m_caption, hudText(m_captions, language),
                                             m_bomb->optionsName(), top, width, false);
    m_icon_x = m_settings->value_x;
    m_icon_limit = layout.limit;
    placeIconAndCount(top, layout.icon);
}

void HUDBombWidget::placeIconAndCount(double top, const lyr::Size2D& icon)
{
    m_icon_base = top - icon.height;
    const double bottom = m_icon_base - m_settings->drop;
    m_bomb->setArea(lyr::Rect2D(m_icon_x, bottom, m_icon_x + icon.width, bottom + icon.height));
    m_overlay->setArea(m_bomb->area());
    onUpdated(m_count);
}

void HUDBombWidget::render()
{
    lyr::Scene* scene = this->scene();
    renderChild(scene, m_caption);
    if (m_icon_limit < m_count) {
        renderChild(scene, m_bomb);
        m_overlay->setColor(m_colors.empty() ? OpaqueWhite : m_colors[0]);
        renderChild(scene, m_overlay);
    } else {
        m_overlay->setColor(OpaqueWhite);
        const lyr::Rect2D area = m_bomb->area();
        const double width = area.width();
        const double height = area.height();
        const double bottom = m_icon_base - m_settings->drop;
        double x = m_icon_x;
        for (uint32_t i = 0; i < m_count; ++i) {
            m_bomb->setArea(lyr::Rect2D(x, bottom, x + width, bottom + height));
            x = m_bomb->area()[2].x() + m_settings->gap;
            renderChild(scene, m_bomb);
            if (!m_colors.empty()) {
                m_overlay->setColor(m_colors[i % m_colors.size()]);
            }
            m_overlay->setArea(m_bomb->area());
            renderChild(scene, m_overlay);
        }
        m_bomb->setArea(lyr::Rect2D(m_icon_x, bottom, m_icon_x + width, bottom + height));
        m_overlay->setArea(m_bomb->area());
    }
    if (m_count_label->active()) {
        renderChild(scene, m_count_label);
    }
}

void HUDBombWidget::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
    m_caption->setScene(scene);
    m_count_label->setScene(scene);
    m_bomb->setScene(scene);
    m_overlay->setScene(scene);
    if (scene) {
        m_bomb->setTreeName(scene->renderer(), "");
        m_overlay->setTreeName(scene->renderer(), "");
    }
}

void HUDBombWidget::rendererChanged()
{
    lyr::SceneNode::rendererChanged();
    m_caption->rendererChanged();
    m_count_label->rendererChanged();
    m_bomb->rendererChanged();
    m_overlay->rendererChanged();
}

void HUDBombWidget::onRemovedFromScene()
{
    lyr::SceneNode::onRemovedFromScene();
    m_caption->onRemovedFromScene();
    m_count_label->onRemovedFromScene();
    m_bomb->onRemovedFromScene();
    m_overlay->onRemovedFromScene();
}

} // namespace widgets
