#include "widgets/hud.h"

namespace widgets
{

HUD::HUD() = default;

HUD::~HUD() = default;

void HUD::render()
{
}

void HUD::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
}

void HUD::run(lyr::Renderer*, const PlayerInfo& info)
{
    m_shown = info;
    m_total_time = info.time;
}

void HUD::onLifeUpdated(unsigned int lives)
{
    m_shown.life = lives;
}

void HUD::onBombsUpdated(unsigned int bombs)
{
    m_shown.bombs = bombs;
}

void HUD::onScoreUpdated(unsigned int score)
{
    m_shown.score = score;
}

void HUD::onEnemyLifeUpdated(unsigned int life)
{
    m_shown.enemy_life = life;
}

void HUD::onRemainingTimeUpdated(double remaining, double total)
{
    m_shown.time = remaining;
    m_total_time = total;
}

void HUD::onLanguageChanged()
{
}

void HUD::setStyle(const lyr::String& style)
{
    m_style = style;
}

void HUD::resetStyle()
{
}

void HUD::setPortraitProperties(lyr::Renderer*, const lyr::Point2D&, const lyr::Vector<int>&,
                                const lyr::Vector<lyr::String>&)
{
}

void HUD::setFontProperties(lyr::Renderer*, const lyr::String& font, unsigned int size, double, double)
{
    m_font = font;
    m_font_size = size;
}

void HUD::setTimeProperties(double, const lyr::Vector<lyr::String>& labels)
{
    m_time_labels = labels;
}

void HUD::setArtifactProperties(lyr::Renderer*, const lyr::String&, const lyr::Point2D&, const lyr::Point2D&,
                                const lyr::AColor&, const lyr::AColor&)
{
}

void HUD::setLifeProperties(const lyr::Vector<lyr::String>& labels, const lyr::String&, lyr::animations::Animation*)
{
    m_life_labels = labels;
}

void HUD::setEnemyLifeProperties(const lyr::Vector<lyr::String>& labels, const lyr::String&,
                                 lyr::animations::Animation*)
{
    m_enemy_life_labels = labels;
}

void HUD::setFirstColumnProperties(const lyr::String&, double)
{
}

void HUD::setMetricsProperties(double topOffset, const lyr::Vector<lyr::String>&, const lyr::Vector<lyr::String>&)
{
    m_top_offset = topOffset;
}

void HUD::setTextColorProperties(const lyr::AColor&, const lyr::AColor&)
{
}

void HUD::setBombProperties(const lyr::Vector<lyr::String>& labels, const lyr::String&, const lyr::String&,
                            lyr::animations::Animation*, const lyr::Vector<lyr::AColor>&)
{
    m_bomb_labels = labels;
}

void HUD::setScoreProperties(const lyr::Vector<lyr::String>& labels)
{
    m_score_labels = labels;
}

} // namespace widgets
