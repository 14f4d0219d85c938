/*
 * Runs the options screen from opening to leaving: show backs up the configuration, lays the
 * screen out for the window and starts the menu, and saveAndReturn, saveAndRestartGame or reset
 * later keep or undo the edits. The chosen resolution is held as text in m_current_resolution,
 * empty while nothing is chosen, and decides whether leaving goes through the confirmation popup.
 * While m_resolution_popup_shown is set, keys go to that popup and not to the items. Labels are
 * found by object name in the menu's own database, which is how the stored texts reach them when
 * the language changes.
 */
#include "game/optionsmenu.h"

#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/menu/item.h"
#include "utils/cp1251.h"

#include "gl/camera.h"
#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "layouts/grid.h"
#include "log/log.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <cctype>
#include <climits>
#include <string>

namespace game
{

namespace
{

// The database's tables, in the order they are made.
const char* const TableNames[] = {"scenes",     "scenenodes",          "ways",            "dialogues",
                                  "animations", "animationinstances", "animationgroups", "layouts"};

// How long the options stay under the transition to the title before they leave.
const double HideDelay = 1400.0;

// A 32-bit integer after optional blanks and a sign, what follows the digits ignored; false when the text does not
// begin so or the number does not fit.
bool readInteger(const std::string& text, long long* value)
{
    // The unsigned char casts are needed because isspace and isdigit have undefined behaviour for
    // negative char values, which code page 1251 letters can be.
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
        // One above INT_MAX passes because the sign is not applied yet: "-2147483648" reaches
        // 2147483648 and fits once negated, while the same digits unsigned fail the check below.
        // Stopping here also keeps a long run of digits from overflowing number.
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

// Entry `language` of the texts; the first when the list is shorter; null when it is empty.
const lyr::String* textFor(const lyr::Vector<lyr::String>& texts, unsigned int language)
{
    if (texts.empty()) {
        return nullptr;
    }
    return language < texts.size() ? &texts[language] : &texts[0];
}

// Index 1 is given in UTF-8 and kept in code page 1251 for the bitmap fonts.
lyr::Vector<lyr::String> perLanguage(const lyr::Vector<lyr::String>& texts)
{
    lyr::Vector<lyr::String> result = texts;
    if (result.size() > 1) {
        result[1] = utf8_to_cp1251(result[1]);
    }
    return result;
}

} // namespace

OptionsMenu::OptionsMenu()
{
    // The menu holds one reference of its own to each of these four objects, and the destructor
    // gives it back.
    m_database = new lyr::db::Database();
    m_database->addRef();
    m_grid = new lyr::layouts::Grid();
    m_grid->addRef();
    m_overlay_scene = new lyr::Scene();
    m_overlay_scene->addRef();
    // Without a camera of its own the scene is drawn in the window's perspective, off screen.
    m_overlay_scene->setCamera(new lyr::OrthographicCamera());
    m_background = new lyr::Sprite2D();
    m_background->addRef();

    for (const char* name : TableNames) {
        m_database->addTable(name, new lyr::db::Table());
    }

    m_grid->setScene(m_overlay_scene);
    m_background->setScene(m_overlay_scene);
    m_background->setObjectName("Overlay");
    m_overlay_scene->addNode(m_background);

    m_database->table("scenes")->add(m_overlay_scene);
    m_database->table("layouts")->add(m_grid);
    m_database->table("scenenodes")->add(m_background);
}

OptionsMenu::~OptionsMenu()
{
    m_title_texts.clear();
    m_label_texts.clear();
    m_background->delRef();
    m_overlay_scene->delRef();
    m_grid->delRef();
    m_database->delRef();
}

void OptionsMenu::setRenderer(lyr::Renderer* renderer)
{
    m_database->setRenderer(renderer);
    m_database->setDefaultTreeName("");
    m_overlay_scene->setRenderer(renderer);
}

lyr::Renderer* OptionsMenu::renderer() const
{
    return m_database->renderer();
}

lyr::db::Database* OptionsMenu::database()
{
    return m_database;
}

void OptionsMenu::start()
{
    if (m_game) {
        m_game->disableDisplayDebugConsole();
    }
    Menu::start();
}

void OptionsMenu::keyPressed(const lyr::input::KeyPressEvent& event)
{
    // Returns even without a game, so that no key reaches the items behind the popup. The flag is
    // set by saveAndReturn and cleared by show and resetResolutionAndHidePopup.
    if (m_resolution_popup_shown) {
        if (m_game) {
            m_game->gameplayProcess()->forwardKeyPressedToResolutionChangeConfirmPopup(event);
        }
        return;
    }
    Menu::keyPressed(event);
}

void OptionsMenu::show(lyr::Renderer* renderer)
{
    // A null renderer keeps the one set earlier. The change has to precede update, which takes the
    // window's size from the database's renderer.
    if (renderer && renderer != this->renderer()) {
        setRenderer(renderer);
    }
    if (m_game) {
        // Taken before an item can be edited, since reset goes back to this copy.
        m_game->config().backup();
    }
    m_resolution_popup_shown = false;
    if (m_game) {
        m_game->gameplayProcess()->forceHideConfirmResolutionChangePopup(m_overlay_scene);
    }
    update();
    m_overlay_scene->setActive(true);
    lyr::Renderer* target = this->renderer();
    // A negative layer means that the renderer does not hold the scene, so showing twice adds
    // nothing twice.
    if (target) {
        lyr::Scene* background = m_game ? m_game->mainMenuBackgroundScene() : nullptr;
        if (background && target->layer(background) < 0) {
            target->add(background);
        }
        if (target->layer(m_overlay_scene) < 0) {
            target->add(m_overlay_scene);
        }
    }
    start();
}

void OptionsMenu::hide(lyr::Renderer* renderer)
{
    // Comes before the early return, so isShown turns false even when the renderer has already
    // dropped the scene.
    m_overlay_scene->setActive(false);
    lyr::Renderer* from = renderer ? renderer : this->renderer();
    // Gone already: the transition cleared the screen, and a background the renderer holds now is the title's.
    if (!from || from->layer(m_overlay_scene) < 0) {
        return;
    }
    if (m_game) {
        if (lyr::Scene* background = m_game->mainMenuBackgroundScene(); background && from->layer(background) >= 0) {
            from->remove(background);
        }
    }
    from->remove(m_overlay_scene);
}

bool OptionsMenu::isShown() const
{
    return m_overlay_scene->active();
}

void OptionsMenu::update()
{
    lyr::Renderer* renderer = m_database->renderer();
    m_overlay_scene->setRenderer(renderer);
    // Without a renderer or its settings the size stays 0 by 0, and the area shrinks to a point.
    double width = 0;
    double height = 0;
    if (renderer && renderer->settings()) {
        width = renderer->settings()->width();
        height = renderer->settings()->height();
    }
    const lyr::Rect2D area(lyr::Point2D(0, 0), lyr::Point2D(width, 0), lyr::Point2D(width, height),
                           lyr::Point2D(0, height));
    m_grid->setFixedHeight(true);
    m_grid->setFixedWidth(true);
    m_grid->setArea(area);
    m_grid->update();
    m_background->setArea(area);
    init();
    for (menu::Item* item : m_items) {
        item->updateResizeAnimations();
    }
}

void OptionsMenu::onLanguageChanged()
{
    const unsigned int language = m_game ? m_game->currentLanguage() : 0;
    if (const lyr::String* text = textFor(m_title_texts, language)) {
        if (auto* label = m_database->objectByName<lyr::Label>("TitleLabel")) {
            label->setString(*text);
        }
    }
    for (const auto& [name, texts] : m_label_texts) {
        // A name without a label in the database is skipped, so texts may be set before their
        // label is made.
        const lyr::String* text = textFor(texts, language);
        auto* label = text ? m_database->objectByName<lyr::Label>(name) : nullptr;
        if (label) {
            label->setString(*text);
        }
    }
    // The new texts can have other widths, so the underlays are redone once the labels have
    // theirs, and the grid last because its cells hold both.
    for (menu::Item* item : m_items) {
        item->updateUnderlay();
    }
    m_grid->update();
}

void OptionsMenu::fireOnLanguageChanged()
{
    if (m_game) {
        m_game->onLanguageChanged(m_config_change_location);
    }
}

void OptionsMenu::setLanguageNames(const lyr::Vector<lyr::String>& names)
{
    m_language_names.clear();
    for (const lyr::String& name : names) {
        m_language_names.push_back(utf8_to_cp1251(name));
    }
}

void OptionsMenu::setTitleTexts(const lyr::Vector<lyr::String>& texts)
{
    m_title_texts = perLanguage(texts);
}

void OptionsMenu::setLabelTexts(const lyr::String& name, const lyr::Vector<lyr::String>& texts)
{
    // The key has to be the label's object name, as onLanguageChanged searches the database by it.
    m_label_texts.insert(name, perLanguage(texts));
}

bool OptionsMenu::parseResolution(const lyr::String& text, lyr::Size2I* size)
{
    // "800X600" gives "800" and "600", and so does "800XX600". A lower-case "800x600" stays in one
    // piece and "800X600X32" makes three, so both fail here without a log line.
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
    // Refuses zero and negative numbers, so the casts below lose nothing. The size is written only
    // on success, and callers that merely test a text pass null.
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

void OptionsMenu::setPossibleResolutions(const lyr::Vector<lyr::String>& resolutions)
{
    lyr::Vector<lyr::String> valid;
    for (const lyr::String& resolution : resolutions) {
        if (parseResolution(resolution, nullptr)) {
            valid.push_back(resolution);
        }
    }
    m_possible_resolutions = valid;
}

void OptionsMenu::setCurrentResolution(const lyr::String& resolution)
{
    if (parseResolution(resolution, nullptr)) {
        m_current_resolution = resolution;
    }
}

lyr::String OptionsMenu::windowResolution() const
{
    lyr::Renderer* renderer = m_overlay_scene->renderer();
    if (!renderer || !renderer->settings()) {
        return lyr::String();
    }
    // The form is the one parseResolution reads, such as "800X600", so the text can be stored as
    // the current choice.
    return lyr::String(std::to_string(renderer->settings()->width()) + "X" +
                       std::to_string(renderer->settings()->height()));
}

lyr::String OptionsMenu::currentResolution() const
{
    if (!m_current_resolution.empty()) {
        return m_current_resolution;
    }
    return windowResolution();
}

lyr::Size2I OptionsMenu::parsedCurrentResolution() const
{
    lyr::Size2I size(0, 0);
    // Reads the member and not currentResolution, so that (0, 0) tells an unchosen resolution from
    // the window's own.
    if (!parseResolution(m_current_resolution, &size)) {
        return lyr::Size2I(0, 0);
    }
    return size;
}

void OptionsMenu::saveAndReturn()
{
    if (!m_game) {
        return;
    }
    if (!m_current_resolution.empty()) {
        const lyr::Size2I chosen = parsedCurrentResolution();
        lyr::Settings* settings = m_game->renderer() ? m_game->renderer()->settings() : nullptr;
        // "1280X720" over an 800 by 600 window differs, so the popup opens and nothing is saved
        // until saveAndRestartGame. A choice equal to the window, or no settings to compare with,
        // goes on to the save below.
        if (settings && (chosen.width != settings->width() || chosen.height != settings->height())) {
            m_resolution_popup_shown = true;
            m_game->gameplayProcess()->showConfirmResolutionChangePopup(m_overlay_scene);
            return;
        }
    }
    m_game->trySaveConfig(parsedCurrentResolution());
    if (m_config_change_location == CCL_TitleScreen) {
        // Copied so that the delayed task holds the game and not this menu.
        Game* game = m_game;
        // Made now, so its timer starts now; the game takes it out when torn down first.
        auto* task = new lyr::pipeline::DelayedTask(
            lyr::pipeline::makeFunction([game] { game->hideOptionsMenu(false); }), HideDelay);
        m_game->insertRendererStep(lyr::pipeline::PIT_End, task);
        m_game->enterMainMenuScreen();
    } else {
        m_game->hideOptionsMenu(true);
    }
}

void OptionsMenu::saveAndRestartGame()
{
    if (!m_game) {
        return;
    }
    // Both saves and the restart request come before quit, which ends the main loop.
    if (m_config_change_location == CCL_InGame) {
        m_game->save();
    }
    m_game->trySaveConfig(parsedCurrentResolution());
    m_game->toggleRestartRequired(true);
    m_game->quit();
}

void OptionsMenu::resetResolutionAndHidePopup()
{
    m_resolution_popup_shown = false;
    // Emptied first so that currentResolution falls back to the window while the item updates;
    // that text then becomes the choice. "1280X720" in an 800 by 600 window ends as "800X600", and
    // the next saveAndReturn saves without a popup.
    m_current_resolution.clear();
    if (m_resolution_setting) {
        m_resolution_setting->update();
    }
    m_current_resolution = currentResolution();
    if (m_game) {
        m_game->gameplayProcess()->startClosingConfirmResolutionPopup(m_overlay_scene);
    }
}

void OptionsMenu::reset()
{
    m_current_resolution.clear();
    if (m_resolution_setting) {
        m_resolution_setting->update();
    }
    m_current_resolution = currentResolution();
    if (!m_game) {
        return;
    }
    // The configuration is restored before the items update, so that they take the old values. The
    // language is announced last because the restored one may differ from the one on screen.
    m_game->config().reset(m_game);
    for (menu::Item* item : m_items) {
        item->update();
    }
    m_game->onLanguageChanged(m_config_change_location);
}

} // namespace game
