/*
 * Puts a tinted overlay on top of each bomb icon of a count row. The row's own work stays in
 * HUDCountRow; this class adds one overlay sprite, reused for every bomb, and passes scene and
 * renderer changes on to it after the base has handled them.
 */
#include "widgets/hudbombwidget.h"

#include "widgets/hudrowparts.h"
#include "widgets/renderchild.h"

#include "core/refcountable.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

namespace widgets
{

namespace
{

const lyr::AColor OpaqueWhite(255, 255, 255, 0);

} // namespace

HUDBombWidget::HUDBombWidget(HUDLayoutSettings* settings) : HUDCountRow(settings), m_overlay(makeHUDSprite())
{
}

HUDBombWidget::~HUDBombWidget()
{
    lyr::RefCountable::delRefInstance(m_overlay);
}

void HUDBombWidget::setProperties(const lyr::Vector<lyr::String>& captions, const lyr::String& bomb,
                                  const lyr::String& overlay, lyr::animations::Animation* animation,
                                  const lyr::Vector<lyr::AColor>& colors)
{
    setRowProperties(captions, bomb, animation);
    m_overlay->set(overlay);
    m_colors = colors;
}

void HUDBombWidget::onIconPlaced()
{
    m_overlay->setArea(m_icon->area());
}

void HUDBombWidget::renderIcon(lyr::Scene* scene, uint32_t index)
{
    renderChild(scene, m_icon);
    // The empty test guards the modulo, as dividing by zero is undefined. With three colours,
    // index 4 takes colour 1.
    m_overlay->setColor(m_colors.empty() ? OpaqueWhite : m_colors[index % m_colors.size()]);
    // The area is copied again for each draw, so the overlay follows an icon moved since
    // onIconPlaced.
    m_overlay->setArea(m_icon->area());
    renderChild(scene, m_overlay);
}

void HUDBombWidget::setScene(lyr::Scene* scene)
{
    HUDCountRow::setScene(scene);
    m_overlay->setScene(scene);
    // The tree name needs a renderer, which is reached only through a scene.
    if (scene) {
        m_overlay->setTreeName(scene->renderer(), "");
    }
}

void HUDBombWidget::rendererChanged()
{
    HUDCountRow::rendererChanged();
    m_overlay->rendererChanged();
}

void HUDBombWidget::onRemovedFromScene()
{
    HUDCountRow::onRemovedFromScene();
    m_overlay->onRemovedFromScene();
}

} // namespace widgets
