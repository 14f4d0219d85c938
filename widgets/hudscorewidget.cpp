#include "widgets/hudscorewidget.h"

#include "widgets/hudlayoutsettings.h"
#include "widgets/hudrowparts.h"
#include "widgets/renderchild.h"

#include "core/refcountable.h"
#include "scene/label.h"
#include "scene/scene.h"

namespace widgets
{

HUDScoreWidget::HUDScoreWidget(HUDLayoutSettings* settings)
    : m_settings(settings), m_caption(makeHUDLabel()), m_value(makeHUDLabel())
{
}

HUDScoreWidget::~HUDScoreWidget()
{
    lyr::RefCountable::delRefInstance(m_caption);
    lyr::RefCountable::delRefInstance(m_value);
}

void HUDScoreWidget::setProperties(const lyr::Vector<lyr::String>& captions)
{
    m_captions = hudTextList(captions);
    m_caption->setString(hudText(m_captions, 0));
}

void HUDScoreWidget::run(lyr::Renderer*, uint32_t score, double top, uint32_t language) const
{
    styleHUDLabel(m_caption, *m_settings);
    m_caption->setString(hudText(m_captions, language));
    styleHUDLabel(m_value, *m_settings);
    m_caption->setPoint(m_settings->caption_x, top);
    m_value->setString(hudDecimal(static_cast<uint64_t>(score)));
    m_value->setPoint(m_settings->value_x, m_caption->point().y());
}

void HUDScoreWidget::onLanguageChanged(lyr::Renderer*, double top, uint32_t language)
{
    m_caption->setString(hudText(m_captions, language));
    m_caption->setPoint(m_settings->caption_x, top);
    m_value->setPoint(m_settings->value_x, m_caption->point().y());
}

void HUDScoreWidget::onUpdated(uint32_t score) const
{
    m_value->setString(hudDecimal(static_cast<uint64_t>(score)));
    m_value->setPoint(m_settings->value_x, m_value->point().y());
}

void HUDScoreWidget::render()
{
    renderChild(scene(), m_caption);
    renderChild(scene(), m_value);
}

void HUDScoreWidget::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
    m_caption->setScene(scene);
    m_value->setScene(scene);
}

void HUDScoreWidget::rendererChanged()
{
    lyr::SceneNode::rendererChanged();
    m_caption->rendererChanged();
    m_value->rendererChanged();
}

void HUDScoreWidget::onRemovedFromScene()
{
    lyr::SceneNode::onRemovedFromScene();
    m_caption->onRemovedFromScene();
    m_value->onRemovedFromScene();
}

} // namespace widgets
