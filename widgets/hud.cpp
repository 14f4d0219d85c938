#include "widgets/hud.h"

#include "game/game.h"
#include "utils/cp1251.h"

#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace widgets
{

namespace
{

const char* const HUDFont = "DejaVu Sans";
const lyr::AColor BandColor(14, 10, 30, 50);
const lyr::AColor CaptionColor(206, 190, 230);
const lyr::AColor ValueColor(255, 255, 255);

// Per part: English, then Russian as UTF-8 (converted when shown).
const char* const Captions[HUD::PartCount][2] = {
    {"Lives", "Жизни"}, {"Bombs", "Бомбы"}, {"Score", "Счёт"}, {"Enemy", "Враг"}, {"Time", "Время"},
};
const char* const IconNames[2] = {"hud/life", "hud/bomb"};
// Where each part starts, as a share of the window's width.
const double PartLeft[HUD::PartCount] = {0.02, 0.17, 0.34, 0.60, 0.80};

lyr::String caption(unsigned int part, unsigned int language)
{
    return language == 1 ? utf8_to_cp1251(Captions[part][1]) : lyr::String(Captions[part][0]);
}

} // namespace

HUD::HUD() = default;

HUD::~HUD() = default;

void HUD::render()
{
    m_pieces.render();
}

void HUD::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
    m_pieces.setScene(scene);
}

void HUD::rendererChanged()
{
    m_pieces.rendererChanged();
}

void HUD::onRemovedFromScene()
{
    m_pieces.onRemovedFromScene();
}

void HUD::run(lyr::Renderer* renderer, const PlayerInfo& info)
{
    m_renderer = renderer;
    m_shown = info;
    m_total_time = info.time;
    build();
}

unsigned int HUD::currentLanguage() const
{
    return m_game ? m_game->currentLanguage() : 0;
}

void HUD::build()
{
    m_pieces.clear();
    for (unsigned int part = 0; part < PartCount; ++part) {
        m_values[part] = nullptr;
        m_captions[part] = nullptr;
    }
    m_icons[LifePart] = nullptr;
    m_icons[BombPart] = nullptr;
    if (!m_renderer) {
        return;
    }
    const lyr::Size2D window = widgets::windowSize(m_renderer);
    const double k = widgets::layoutScale(m_renderer);
    const double bandHeight = 48 * k;
    const double middle = window.height - bandHeight / 2;
    const unsigned int language = currentLanguage();

    m_pieces.addSprite(m_renderer, "white", lyr::Rect2D(0, window.height - bandHeight, window.width, window.height),
                       BandColor);
    for (unsigned int part = 0; part < PartCount; ++part) {
        double x = std::round(window.width * PartLeft[part]);
        const double iconSize = 30 * k;
        lyr::Sprite2D* icon = nullptr;
        if (part == LifePart || part == BombPart) {
            icon = m_pieces.addSprite(m_renderer, IconNames[part],
                                      lyr::Rect2D(x, middle - iconSize / 2, x + iconSize, middle + iconSize / 2));
            m_icons[part] = icon;
        }
        if (icon) {
            x += iconSize + 6 * k;
        } else {
            m_captions[part] = m_pieces.addLabel(m_renderer, HUDFont, static_cast<unsigned int>(20 * k),
                                                 CaptionColor, caption(part, language), lyr::Point2D(x, 0));
            if (m_captions[part]) {
                const lyr::Size2D size = m_captions[part]->renderedSize();
                m_captions[part]->setPoint(x, std::round(middle + size.height / 2));
                x += size.width + 8 * k;
            }
        }
        m_values[part] = m_pieces.addLabel(m_renderer, HUDFont, static_cast<unsigned int>(26 * k), ValueColor, "0",
                                           lyr::Point2D(x, 0));
        if (m_values[part]) {
            m_values[part]->setPoint(x, std::round(middle + m_values[part]->renderedSize().height / 2));
        }
    }
    showValues();
}

void HUD::showValues()
{
    const lyr::String values[PartCount] = {
        lyr::String((m_icons[LifePart] ? "x " : "") + std::to_string(m_shown.life)),
        lyr::String((m_icons[BombPart] ? "x " : "") + std::to_string(m_shown.bombs)),
        lyr::String(std::to_string(m_shown.score)),
        lyr::String(std::to_string(m_shown.enemy_life)),
        timeText(m_shown.time),
    };
    for (unsigned int part = 0; part < PartCount; ++part) {
        if (m_values[part]) {
            m_values[part]->setString(values[part]);
        }
    }
}

lyr::String HUD::timeText(double milliseconds)
{
    // Whole seconds, rounded up, so that 0:00 shows only when the time is up; a day at most.
    double seconds = std::isnan(milliseconds) ? 0.0 : std::ceil(milliseconds / 1000.0);
    seconds = std::clamp(seconds, 0.0, 86400.0);
    const long long whole = static_cast<long long>(seconds);
    const long long rest = whole % 60;
    return lyr::String(std::to_string(whole / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest));
}

void HUD::onLifeUpdated(unsigned int lives)
{
    m_shown.life = lives;
    showValues();
}

void HUD::onBombsUpdated(unsigned int bombs)
{
    m_shown.bombs = bombs;
    showValues();
}

void HUD::onScoreUpdated(unsigned int score)
{
    m_shown.score = score;
    showValues();
}

void HUD::onEnemyLifeUpdated(unsigned int life)
{
    m_shown.enemy_life = life;
    showValues();
}

void HUD::onRemainingTimeUpdated(double remaining, double total)
{
    m_shown.time = remaining;
    m_total_time = total;
    showValues();
}

void HUD::onLanguageChanged()
{
    if (!m_pieces.empty()) {
        build();
    }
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
