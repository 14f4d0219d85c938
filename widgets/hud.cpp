/*
 * Lays out and drives the rows of the level's display over a look borrowed from the game. Settings
 * come first, then run measures the window, the look and the captions, and gives each row its
 * place and value; after that single values change through the update calls without a new layout.
 * The rows are not nodes of the scene by themselves, so the HUD passes drawing and scene events on
 * to them by hand. The column positions live in the shared m_settings, which placeColumns has to
 * fill before the rows below the time are run.
 */
#include "widgets/hud.h"

#include "widgets/hudartifactwidget.h"
#include "widgets/hudbombwidget.h"
#include "widgets/hudlifewidget.h"
#include "widgets/hudportraitwidget.h"
#include "widgets/hudrowparts.h"
#include "widgets/hudscorewidget.h"
#include "widgets/hudtimewidget.h"

#include "game/game.h"
#include "game/natives/treelookup.h"

#include "core/refcountable.h"
#include "font/font.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"

#include <cmath>

namespace widgets
{

namespace
{

// Adds the reference the HUD keeps and returns the same pointer, so that a row can be created and
// held within the initializer list. The destructor gives this reference back.
template <typename T>
T* held(T* node)
{
    node->addRef();
    return node;
}

/// The window's size; 0 x 0 without a renderer.
lyr::Size2D windowOf(lyr::Renderer* renderer)
{
    lyr::Settings* settings = renderer ? renderer->settings() : nullptr;
    return settings ? lyr::Size2D(settings->width(), settings->height()) : lyr::Size2D();
}

} // namespace

// Time, life, bombs and score get the address of m_settings, not a copy, so what the setters and
// placeColumns write later needs no further call to reach them. Life and enemy life are two
// objects of one class and differ only in the properties and values they are given.
HUD::HUD()
    : m_portrait(held(new HUDPortraitWidget())), m_time(held(new HUDTimeWidget(&m_settings))),
      m_artifacts(held(new HUDArtifactWidget())), m_life(held(new HUDLifeWidget(&m_settings))),
      m_bombs(held(new HUDBombWidget(&m_settings))), m_score(held(new HUDScoreWidget(&m_settings))),
      m_enemy_life(held(new HUDLifeWidget(&m_settings)))
{
    m_portrait->setParent(this);
}

HUD::~HUD()
{
    // The casts give the list a single element type, since the rows are of different classes. A
    // row added to the constructor needs its entry here, or its reference is not given back.
    for (lyr::SceneNode* row : {static_cast<lyr::SceneNode*>(m_portrait), static_cast<lyr::SceneNode*>(m_time),
                                static_cast<lyr::SceneNode*>(m_artifacts), static_cast<lyr::SceneNode*>(m_life),
                                static_cast<lyr::SceneNode*>(m_bombs), static_cast<lyr::SceneNode*>(m_score),
                                static_cast<lyr::SceneNode*>(m_enemy_life)}) {
        lyr::RefCountable::delRefInstance(row);
    }
}

// Without a game the index is 0, so a layout made before setGame uses the first language.
unsigned int HUD::language() const
{
    return m_game ? m_game->currentLanguage() : 0;
}

// Takes the look but neither gives it a scene nor runs it; setScene and run do that later. A null
// game drops the look too.
void HUD::setGame(Game* game)
{
    m_game = game;
    m_appearance = game ? game->getHUDAppearance() : nullptr;
}

void HUD::setStyle(const lyr::String& name)
{
    if (!m_game) {
        return;
    }
    m_game->requestHUDAppearanceChange(name);
    m_appearance = m_game->getHUDAppearance();
    lyr::Scene* scene = this->scene();
    // A look taken up while the HUD is in a scene has missed the HUD's own setScene,
    // rendererChanged and run, so they are made up for here in that order. Outside a scene they
    // reach the look when the HUD gets them.
    if (scene && m_appearance) {
        lyr::Renderer* renderer = scene->renderer();
        m_appearance->setScene(scene);
        m_appearance->rendererChanged();
        m_appearance->run(renderer);
        m_appearance->runPortraitOverlayAnimation(renderer);
    }
    // Told in any case, with a null scene when the HUD is in none.
    m_portrait->onStyleChanged(scene);
}

// The look is held by a bare pointer without a reference, so it has to be dropped while it still
// exists. The game stays set, and setStyle can fetch another look afterwards.
void HUD::resetStyle()
{
    m_appearance = nullptr;
    m_portrait->onStyleChanged(nullptr);
}

const lyr::Vector<lyr::AColor>& HUD::portraitColors() const
{
    // Static because the result is a reference, which has to outlive the call.
    static const lyr::Vector<lyr::AColor> none;
    return m_appearance ? m_appearance->portraitColors() : none;
}

HUDAppearance::PortraitOverlay HUD::stylePortraitOverlay() const
{
    return m_appearance ? m_appearance->stylePortraitOverlay() : HUDAppearance::PortraitOverlay{};
}

void HUD::setPortraitProperties(lyr::Renderer* renderer, const lyr::Point2D& position,
                                const lyr::Vector<int>& lifeThresholds, const lyr::Vector<lyr::String>& options) const
{
    m_portrait->setProperties(renderer, position, lifeThresholds, options);
}

void HUD::setFontProperties(lyr::Renderer* renderer, const lyr::String& font, unsigned int size, double lineSpacing,
                            double drop)
{
    lyr::Font* found = game::natives::findResource<lyr::Font>(renderer, font);
    if (!found) {
        return;
    }
    m_settings.font = found;
    m_settings.font_size = size;
    m_settings.line_spacing = lineSpacing;
    m_settings.drop = drop;
}

void HUD::setTimeProperties(double warningFraction, const lyr::Vector<lyr::String>& captions) const
{
    m_time->setTimeProperties(warningFraction, captions);
}

void HUD::setArtifactProperties(lyr::Renderer* renderer, const lyr::String& frame, const lyr::Point2D& frameOffset,
                                const lyr::Point2D& spacing, const lyr::AColor& veilColor,
                                const lyr::AColor& barColor) const
{
    m_artifacts->setProperties(renderer, frame, frameOffset, spacing, veilColor, barColor);
}

void HUD::setLifeProperties(const lyr::Vector<lyr::String>& captions, const lyr::String& options,
                            lyr::animations::Animation* animation) const
{
    m_life->setProperties(captions, options, animation);
}

void HUD::setEnemyLifeProperties(const lyr::Vector<lyr::String>& captions, const lyr::String& options,
                                 lyr::animations::Animation* animation) const
{
    m_enemy_life->setProperties(captions, options, animation);
}

void HUD::setFirstColumnProperties(const lyr::String& countPrefix, double gap)
{
    m_settings.count_prefix = countPrefix;
    m_settings.gap = gap;
}

void HUD::setMetricsProperties(double topOffset, const lyr::Vector<lyr::String>& first,
                               const lyr::Vector<lyr::String>& second)
{
    m_top_offset = topOffset;
    // Both lists are stored by language; placeColumns picks the entry of the current one from the
    // second.
    m_first_metrics = hudTextList(first);
    m_second_metrics = hudTextList(second);
}

void HUD::setTextColorProperties(const lyr::AColor& textColor, const lyr::AColor& warningColor)
{
    m_settings.text_color = textColor;
    m_settings.warning_color = warningColor;
}

void HUD::setBombProperties(const lyr::Vector<lyr::String>& captions, const lyr::String& bomb,
                            const lyr::String& overlay, lyr::animations::Animation* animation,
                            const lyr::Vector<lyr::AColor>& colors) const
{
    m_bombs->setProperties(captions, bomb, overlay, animation, colors);
}

void HUD::setScoreProperties(const lyr::Vector<lyr::String>& captions) const
{
    m_score->setProperties(captions);
}

// With CW 100, COx 10 and a text 60 wide, captions start at 112 and values at 172. Without a font
// the width is 0 and both start at the same x.
double HUD::placeColumns(double CW, double COx, unsigned int language)
{
    double width = 0.0;
    if (m_settings.font) {
        // The size is state of the font object, so it is set right before measuring; otherwise the
        // width could belong to another size.
        m_settings.font->setSize(m_settings.font_size);
        width = m_settings.font->size(hudText(m_second_metrics, language), 0).width;
    }
    m_settings.caption_x = CW + COx + 2;
    m_settings.value_x = m_settings.caption_x + width;
    // Four rows share the portrait's height, in whole units: a height of 130 gives a step of 32.
    return std::floor(m_portrait->height() / 4);
}

void HUD::run(lyr::Renderer* renderer, const PlayerInfo& info)
{
    if (m_appearance) {
        m_appearance->run(renderer);
        m_appearance->runPortraitOverlayAnimation(renderer);
    }
    m_portrait->run(renderer, info.life);
    const lyr::Size2D window = windowOf(renderer);
    const double W = window.width;
    const double H = window.height;
    // Without a look all three measures are 0 and the rows spread over the whole window.
    const double CW = m_appearance ? m_appearance->columnWidth() : 0.0;
    const double COx = m_appearance ? m_appearance->columnOffset().x() : 0.0;
    const double RW = m_appearance ? m_appearance->rightWidth() : 0.0;
    // Two thirds of the room between the column and the look's right part. With W 800, CW 100, COx
    // 10 and RW 90 that is 2 * 600 / 3 = 400.
    const double A = std::floor(2 * (W - (CW + COx) - RW) / 3);
    const double top = H - m_top_offset;
    // The time goes halfway between A + COx and the start of the right part: (410 + 710) / 2 = 560
    // with the numbers above.
    m_time->run(renderer, info.time, lyr::Point2D((A + COx + (W - RW)) / 2, top), language());
    // Has to come before R, which reads the caption x set here, and before the rows that follow.
    const double step = placeColumns(CW, COx, language());
    // The width left from the caption x to the end of the two thirds: 100 + 10 + 400 - 112 = 398.
    const double R = std::floor(CW + COx + A - m_settings.caption_x);
    // y grows upwards, so each row lies one step lower by subtraction: with top 580 and step 32
    // the rows are at 580, 548, 516 and 484.
    m_life->run(renderer, info.life, top, R, language());
    m_bombs->run(renderer, info.bombs, top - step, R, language());
    m_score->run(renderer, info.score, top - 2 * step, language());
    m_enemy_life->run(renderer, info.enemy_life, top - 3 * step, R, language());
}

// No player values are passed, so the rows go on with those they were last given. The renderer and
// the language both come from the game, hence nothing happens without one. Portrait and artifacts
// are not touched; the artifacts take the new language at the next updateArtifactHUD.
void HUD::onLanguageChanged()
{
    if (!m_game) {
        return;
    }
    lyr::Renderer* renderer = m_game->renderer();
    const lyr::Size2D window = windowOf(renderer);
    const double W = window.width;
    const double H = window.height;
    const double CW = m_appearance ? m_appearance->columnWidth() : 0.0;
    const double COx = m_appearance ? m_appearance->columnOffset().x() : 0.0;
    const double RW = m_appearance ? m_appearance->rightWidth() : 0.0;
    const double A = 2 * (W - (CW + COx) - RW) / 3;
    const double top = H - m_top_offset;
    m_time->onLanguageChanged(renderer, lyr::Point2D((A + COx + (W - RW)) / 2, top), language());
    // Captions differ in width between languages, so the value x is measured anew before the rows
    // use it.
    const double step = placeColumns(CW, COx, language());
    m_life->onLanguageChanged(renderer, top, A, language());
    m_bombs->onLanguageChanged(renderer, top - step, A, language());
    m_score->onLanguageChanged(renderer, top - 2 * step, language());
    m_enemy_life->onLanguageChanged(renderer, top - 3 * step, A, language());
}

// Life is shown twice, by the portrait and by its row, and both have to be told.
void HUD::onLifeUpdated(unsigned int life) const
{
    m_portrait->onLifeUpdated(life);
    m_life->onUpdated(life);
}

void HUD::onBombsUpdated(unsigned int bombs) const
{
    m_bombs->onUpdated(bombs);
}

void HUD::onScoreUpdated(unsigned int score) const
{
    m_score->onUpdated(score);
}

void HUD::onEnemyLifeUpdated(unsigned int life) const
{
    m_enemy_life->onUpdated(life);
}

void HUD::onRemainingTimeUpdated(double remaining, double total) const
{
    m_time->onRemainingTimeUpdated(remaining, total);
}

// Reads where the time is now, so the time has to be laid out by run first. If the time moves
// later, the artifacts follow only when this is called again.
void HUD::updateArtifactHUD(lyr::Renderer* renderer, unsigned int selected, const ArtifactInfo& info) const
{
    // Beside the time, level with its top, halfway from its right edge to the look's right part: under the time
    // the two rows would hang out of the band into the field.
    const lyr::Rect2D time = m_time->area();
    const double right = windowOf(renderer).width - (m_appearance ? m_appearance->rightWidth() : 0.0);
    // With the corner at (600, 580) and the right part starting at 710, the anchor is (655, 580).
    const lyr::Point2D anchor((time[2].x() + right) / 2, time[2].y());
    m_artifacts->update(renderer, selected, info, anchor, language());
}

void HUD::notifyArtifactUpdated(unsigned int index, bool ready, double fraction) const
{
    m_artifacts->notifyArtifactUpdated(index, ready, fraction);
}

void HUD::notifyArtifactApplied(unsigned int index, double fraction) const
{
    m_artifacts->notifyArtifactApplied(index, fraction);
}

void HUD::notifyArtifactSelectionChanged(unsigned int index) const
{
    m_artifacts->notifyArtifactSelectionChanged(index);
}

void HUD::render()
{
    lyr::Scene* scene = this->scene();
    if (!scene || !scene->renderer()) {
        return;
    }
    // Drawn first, so that the rows come out on top of the band.
    if (m_appearance) {
        m_appearance->render();
    }
    m_portrait->render();
    m_time->render();
    m_artifacts->render();
    m_life->render();
    m_bombs->render();
    m_score->render();
    m_enemy_life->render();
}

// A new row has to be added here and in rendererChanged, onRemovedFromScene and render, since
// nothing else passes these calls on to it.
void HUD::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
    if (m_appearance) {
        m_appearance->setScene(scene);
    }
    m_portrait->setScene(scene);
    m_time->setScene(scene);
    m_artifacts->setScene(scene);
    m_life->setScene(scene);
    m_bombs->setScene(scene);
    m_score->setScene(scene);
    m_enemy_life->setScene(scene);
}

void HUD::rendererChanged()
{
    lyr::SceneNode::rendererChanged();
    if (m_appearance) {
        m_appearance->rendererChanged();
    }
    m_time->rendererChanged();
    m_artifacts->rendererChanged();
    m_portrait->rendererChanged();
    m_life->rendererChanged();
    m_bombs->rendererChanged();
    m_score->rendererChanged();
    m_enemy_life->rendererChanged();
}

void HUD::onRemovedFromScene()
{
    lyr::SceneNode::onRemovedFromScene();
    m_portrait->onRemovedFromScene();
    m_time->onRemovedFromScene();
    m_artifacts->onRemovedFromScene();
    m_life->onRemovedFromScene();
    m_bombs->onRemovedFromScene();
    m_score->onRemovedFromScene();
    m_enemy_life->onRemovedFromScene();
}

} // namespace widgets
