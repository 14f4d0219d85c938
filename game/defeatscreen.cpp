#include "game/defeatscreen.h"

#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/leveltransition.h"
#include "utils/cp1251.h"
#include "widgets/childnodes.h"

#include "render/renderer.h"
#include "scene/label.h"
#include "scene/scene.h"

#include <string>

namespace game
{

namespace
{

const char* const TitleFont = "Barcade Brawl Regular";
const char* const TextFont = "DejaVu Sans";
const lyr::AColor BackdropColor(90, 18, 40);
const lyr::AColor TitleColor(255, 150, 160);
const lyr::AColor TextColor(255, 255, 255);
const lyr::AColor HintColor(206, 190, 230);

// English, then Russian as UTF-8 (converted when shown).
const char* const TitleTexts[2] = {"Defeat", "Поражение"};
const char* const ScoreTexts[2] = {"Score: {0}", "Счёт: {0}"};
const char* const HintTexts[2] = {"Press any key", "Нажмите любую клавишу"};

lyr::String inLanguage(const char* const texts[2], unsigned int language)
{
    return language == 1 ? utf8_to_cp1251(texts[1]) : lyr::String(texts[0]);
}

} // namespace

DefeatScreen::DefeatScreen() = default;

DefeatScreen::~DefeatScreen()
{
    if (m_scene) {
        m_scene->delRef();
    }
}

void DefeatScreen::enterScreen()
{
    if (!m_game) {
        return;
    }
    m_game->transition()->startTransition([this]() { onPopulated(); }, []() {}, "defeat", LTT_Fade);
}

void DefeatScreen::onPopulated()
{
    m_leaving = false;
    lyr::Renderer* renderer = m_game ? m_game->renderer() : nullptr;
    if (!renderer) {
        return;
    }
    if (m_scene) {
        m_scene->delRef();
    }
    m_scene = new lyr::Scene();
    m_scene->addRef();

    const lyr::Size2D window = widgets::windowSize(renderer);
    const double k = widgets::layoutScale(renderer);
    const unsigned int language = m_game->currentLanguage();
    const unsigned int score = m_game->gameplayProcess() ? m_game->gameplayProcess()->lastPlayerScore() : 0;
    lyr::String scoreText = inLanguage(ScoreTexts, language);
    scoreText.replaceOccurrence("{0}", lyr::String(std::to_string(score)), 0);

    widgets::ChildNodes pieces;
    pieces.addSprite(renderer, "white", lyr::Rect2D(0, 0, window.width, window.height), BackdropColor);
    m_title = pieces.addLabel(renderer, TitleFont, static_cast<unsigned int>(96 * k), TitleColor,
                              inLanguage(TitleTexts, language), lyr::Point2D(0, window.height * 0.68));
    m_score = pieces.addLabel(renderer, TextFont, static_cast<unsigned int>(36 * k), TextColor, scoreText,
                              lyr::Point2D(0, window.height * 0.44));
    lyr::Label* hint = pieces.addLabel(renderer, TextFont, static_cast<unsigned int>(24 * k), HintColor,
                                       inLanguage(HintTexts, language), lyr::Point2D(0, window.height * 0.16));
    for (lyr::Label* label : {m_title, m_score, hint}) {
        if (label) {
            label->setPoint(widgets::centred(window.width, label->renderedSize().width), label->point().y());
        }
    }
    pieces.moveTo(m_scene);
    renderer->add(m_scene);
}

void DefeatScreen::keyPressed(const lyr::input::KeyPressEvent&)
{
    if (m_leaving || !m_game) {
        return;
    }
    m_leaving = true;
    m_game->enterMainMenuScreen();
}

bool DefeatScreen::tryInitContext(lyr::jsglue::Context&, std::string&)
{
    return true;
}

} // namespace game
