#include "game/optionsmenu.h"

#include "game/game.h"
#include "utils/cp1251.h"
#include "widgets/childnodes.h"

#include "log/log.h"
#include "render/renderer.h"
#include "scene/label.h"
#include "scene/scene.h"

#include <cctype>
#include <climits>
#include <string>

namespace game
{

namespace
{

const char* const LineFont = "DejaVu Sans";
const lyr::AColor LineColor(255, 255, 255);
const lyr::AColor DimColor(0, 0, 0, 120);
// English, then Russian as UTF-8 (converted when shown).
const char* const LineTexts[2] = {"The options are not here yet. Press any key.",
                                  "Настроек пока нет. Нажмите любую клавишу."};

// A 32-bit integer after optional blanks and a sign, what follows the digits ignored; false when the text does not
// begin so or the number does not fit.
bool readInteger(const std::string& text, long long* value)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) {
        return false;
    }
    long long number = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        number = number * 10 + (text[i] - '0');
        if (number > static_cast<long long>(INT_MAX) + 1) {
            return false;
        }
    }
    number = negative ? -number : number;
    if (number > INT_MAX || number < INT_MIN) {
        return false;
    }
    *value = number;
    return true;
}

} // namespace

OptionsMenu::OptionsMenu() = default;

OptionsMenu::~OptionsMenu()
{
    if (m_scene) {
        m_scene->delRef();
    }
}

bool OptionsMenu::parseResolution(const lyr::String& text, lyr::Size2I* size)
{
    const lyr::Vector<lyr::String> parts = text.split('X', lyr::String::SkipEmpty);
    if (parts.size() != 2) {
        return false;
    }
    long long width = 0;
    long long height = 0;
    if (!readInteger(parts[0], &width) || !readInteger(parts[1], &height)) {
        lyr::log::Log::ref()->debug("Invalid resolution provided");
        return false;
    }
    if (width < 1 || height < 1) {
        return false;
    }
    if (size) {
        *size = lyr::Size2I(static_cast<unsigned int>(width), static_cast<unsigned int>(height));
    }
    return true;
}

void OptionsMenu::setPossibleResolutionsWithoutChecking(const lyr::Vector<lyr::String>& resolutions)
{
    m_possible_resolutions = resolutions;
}

void OptionsMenu::setCurrentResolution(const lyr::String& resolution)
{
    if (parseResolution(resolution, nullptr)) {
        m_current_resolution = resolution;
    }
}

lyr::String OptionsMenu::currentResolution() const
{
    if (!m_current_resolution.empty() || !m_renderer) {
        return m_current_resolution;
    }
    const lyr::Size2D window = widgets::windowSize(m_renderer);
    return lyr::String(std::to_string(static_cast<long long>(window.width)) + "X" +
                       std::to_string(static_cast<long long>(window.height)));
}

lyr::Size2I OptionsMenu::parsedCurrentResolution() const
{
    lyr::Size2I size(0, 0);
    if (!parseResolution(m_current_resolution, &size)) {
        return lyr::Size2I(0, 0);
    }
    return size;
}

void OptionsMenu::keyPressed(const lyr::input::KeyPressEvent&)
{
    if (!m_shown || !m_game) {
        return;
    }
    if (m_location == CCL_InGame) {
        m_game->hideOptionsMenu(true);
    } else {
        // The transition to the title clears the screen.
        m_shown = false;
        m_game->enterMainMenuScreen();
    }
}

void OptionsMenu::show(lyr::Renderer* renderer)
{
    if (renderer) {
        m_renderer = renderer;
    }
    if (m_game) {
        m_game->config().backup();
    }
    if (!m_renderer) {
        return;
    }
    if (!m_scene) {
        m_scene = new lyr::Scene();
        m_scene->addRef();
    }
    build();
    m_scene->setActive(true);
    if (m_location == CCL_TitleScreen && m_game) {
        lyr::Scene* background = m_game->mainMenuBackgroundScene();
        if (background && m_renderer->layer(background) < 0) {
            m_renderer->add(background);
        }
    }
    if (m_renderer->layer(m_scene) < 0) {
        m_renderer->add(m_scene);
    }
    m_shown = true;
}

void OptionsMenu::hide(lyr::Renderer* renderer)
{
    m_shown = false;
    lyr::Renderer* from = renderer ? renderer : m_renderer;
    if (!from) {
        return;
    }
    // A transition may have cleared them already: only what the renderer still holds is removed.
    if (m_game) {
        if (lyr::Scene* background = m_game->mainMenuBackgroundScene(); background && from->layer(background) >= 0) {
            from->remove(background);
        }
    }
    if (m_scene) {
        m_scene->setActive(false);
        if (from->layer(m_scene) >= 0) {
            from->remove(m_scene);
        }
    }
}

void OptionsMenu::build()
{
    m_scene->clear();
    m_line = nullptr;
    const lyr::Size2D window = widgets::windowSize(m_renderer);
    const double k = widgets::layoutScale(m_renderer);
    const unsigned int language = m_game ? m_game->currentLanguage() : 0;

    widgets::ChildNodes pieces;
    if (m_location == CCL_InGame) {
        pieces.addSprite(m_renderer, "white", lyr::Rect2D(0, 0, window.width, window.height), DimColor);
    }
    widgets::ChildNodes text;
    m_line = text.addLabel(m_renderer, LineFont, static_cast<unsigned int>(26 * k), LineColor,
                           language == 1 ? utf8_to_cp1251(LineTexts[1]) : lyr::String(LineTexts[0]),
                           lyr::Point2D(0, 0));
    const double width = (m_line ? m_line->renderedSize().width : 0.0) + 64 * k;
    const double height = 80 * k;
    const double left = widgets::centred(window.width, width);
    const double bottom = widgets::centred(window.height, height);
    pieces.addPanel(m_renderer, "interface/panel", lyr::Rect2D(left, bottom, left + width, bottom + height), 16 * k);
    if (m_line) {
        const lyr::Size2D size = m_line->renderedSize();
        m_line->setPoint(widgets::centred(window.width, size.width),
                         bottom + height - widgets::centred(height, size.height));
    }
    pieces.append(text);
    pieces.moveTo(m_scene);
}

void OptionsMenu::onLanguageChanged()
{
    if (m_shown && m_scene && m_renderer) {
        build();
    }
}

void OptionsMenu::reset()
{
}

void OptionsMenu::saveAndReturn()
{
}

void OptionsMenu::resetResolutionAndHidePopup()
{
}

void OptionsMenu::saveAndRestartGame()
{
    if (!m_game) {
        return;
    }
    if (m_location == CCL_InGame) {
        m_game->save();
    }
    m_game->trySaveConfig(parsedCurrentResolution());
    m_game->toggleRestartRequired(true);
    m_game->quit();
}

bool OptionsMenu::tryInitContext(lyr::jsglue::Context&, std::string&)
{
    return true;
}

} // namespace game
