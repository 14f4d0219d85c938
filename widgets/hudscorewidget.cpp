/*
 * Shows a score as decimal text beside a caption, where run styles and places both labels,
 * onLanguageChanged renews the caption, and onUpdated changes only the number.
 */
#include "widgets/hudscorewidget.h"

#include "widgets/hudlayoutsettings.h"
#include "widgets/hudrowparts.h"

#include "scene/label.h"

namespace widgets
{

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
    // The score text and the label styles stay as they were.
    m_value->setPoint(m_settings->value_x, m_caption->point().y());
}

void HUDScoreWidget::onUpdated(uint32_t score) const
{
    m_value->setString(hudDecimal(static_cast<uint64_t>(score)));
    // Reuses the y set by run or onLanguageChanged, so the row has to be placed before new scores
    // come in.
    m_value->setPoint(m_settings->value_x, m_value->point().y());
}

} // namespace widgets
