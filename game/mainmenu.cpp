#include "game/mainmenu.h"

#include "game/game.h"
#include "utils/cp1251.h"
#include "widgets/childnodes.h"

#include "gl/camera.h"
#include "input/events.h"
#include "render/renderer.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

namespace game
{

namespace
{

const char* const TitleFont = "Barcade Brawl Regular";
const char* const EntryFont = "DejaVu Sans";

const lyr::AColor BackdropColor(22, 15, 44);
const lyr::AColor TitleColor(255, 214, 236);
const lyr::AColor EntryColor(255, 255, 255);
const lyr::AColor SelectedEntryColor(48, 26, 84);
const lyr::AColor GreyedEntryColor(112, 104, 132);

// Per language: English, then Russian as UTF-8 (converted when shown).
const char* const EntryTexts[MainMenu::ItemCount][2] = {
    {"New game", "Новая игра"},
    {"Continue", "Продолжить"},
    {"Quit", "Выход"},
};

lyr::String entryText(unsigned int item, unsigned int language)
{
    return language == 1 ? utf8_to_cp1251(EntryTexts[item][1]) : lyr::String(EntryTexts[item][0]);
}

// Adds the scene unless the renderer already lists it.
void show(lyr::Renderer* renderer, lyr::Scene* scene)
{
    if (renderer->layer(scene) < 0) {
        renderer->add(scene);
    }
}

} // namespace

MainMenu::MainMenu() = default;

MainMenu::~MainMenu()
{
    if (m_scene) {
        m_scene->delRef();
    }
    if (m_background_scene) {
        m_background_scene->delRef();
    }
}

bool MainMenu::isSelectable(unsigned int item) const
{
    if (item >= ItemCount) {
        return false;
    }
    return item != Continue || (m_game && m_game->canBeContinued());
}

void MainMenu::keyPressed(const lyr::input::KeyPressEvent& event)
{
    if (!m_game) {
        return;
    }
    const KeyMappingConfig& keys = m_game->config().m_key_mapping;
    if (event.key() == keys.value(KMCE_Down)) {
        selectNextItem();
    } else if (event.key() == keys.value(KMCE_Up)) {
        selectPreviousItem();
    } else {
        activate();
    }
}

void MainMenu::selectNextItem()
{
    m_game->playSound("sounds/click2", false, false);
    for (unsigned int item = m_current_item + 1; item < ItemCount; ++item) {
        if (isSelectable(item)) {
            m_current_item = item;
            break;
        }
    }
    showSelection();
}

void MainMenu::selectPreviousItem()
{
    m_game->playSound("sounds/click2", false, false);
    for (unsigned int item = m_current_item; item > 0; --item) {
        if (isSelectable(item - 1)) {
            m_current_item = item - 1;
            break;
        }
    }
    showSelection();
}

void MainMenu::activate()
{
    // The saved game may have gone since the entry was selected.
    if (!isSelectable(m_current_item)) {
        return;
    }
    m_game->playSound("sounds/click", false, false);
    switch (m_current_item) {
    case NewGame:
        m_game->enterGameplayScreen();
        break;
    case Continue:
        m_game->enterContinueScreen();
        break;
    case Quit:
        m_game->quit();
        break;
    default:
        break;
    }
}

void MainMenu::storeCurrentItem()
{
    m_stored_item = m_current_item;
}

void MainMenu::restoreStoredItem()
{
    m_current_item = isSelectable(m_stored_item) ? m_stored_item : NewGame;
}

void MainMenu::populate()
{
    if (!m_game || !m_game->renderer()) {
        return;
    }
    if (!m_scene) {
        m_background_scene = new lyr::Scene();
        m_background_scene->addRef();
        m_scene = new lyr::Scene();
        m_scene->addRef();
    }
    restoreStoredItem();
    build();
    lyr::Renderer* renderer = m_game->renderer();
    show(renderer, m_background_scene);
    show(renderer, m_scene);
}

void MainMenu::build()
{
    lyr::Renderer* renderer = m_game->renderer();
    m_background_scene->clear();
    m_scene->clear();
    m_title = nullptr;
    m_highlight = nullptr;
    for (lyr::Label*& entry : m_entries) {
        entry = nullptr;
    }

    const lyr::Size2D window = widgets::windowSize(renderer);
    const double k = widgets::layoutScale(renderer);
    const unsigned int language = m_game->currentLanguage();

    widgets::ChildNodes backdrop;
    backdrop.addSprite(renderer, "white", lyr::Rect2D(0, 0, window.width, window.height), BackdropColor);
    backdrop.moveTo(m_background_scene);

    widgets::ChildNodes pieces;
    m_title = pieces.addLabel(renderer, TitleFont, static_cast<unsigned int>(150 * k), TitleColor, "Zelt",
                              lyr::Point2D(0, window.height * 0.90));
    if (m_title) {
        m_title->setPoint(widgets::centred(window.width, m_title->renderedSize().width), window.height * 0.90);
    }

    // Three rows of the panel, the first at the top.
    const double rowHeight = 66 * k;
    const double panelWidth = 380 * k;
    const double panelHeight = rowHeight * static_cast<double>(ItemCount) + 44 * k;
    const double panelLeft = widgets::centred(window.width, panelWidth);
    const double panelTop = window.height * 0.58;
    pieces.addPanel(renderer, "interface/panel",
                    lyr::Rect2D(panelLeft, panelTop - panelHeight, panelLeft + panelWidth, panelTop), 16 * k);
    m_highlight_width = panelWidth - 36 * k;
    m_highlight_height = rowHeight * 0.9;
    m_highlight = pieces.addSprite(renderer, "interface/highlight", lyr::Rect2D(0, 0, 1, 1));

    const double firstRowTop = panelTop - 22 * k;
    for (unsigned int item = 0; item < ItemCount; ++item) {
        lyr::Label* label = pieces.addLabel(renderer, EntryFont, static_cast<unsigned int>(34 * k), EntryColor,
                                            entryText(item, language), lyr::Point2D(0, 0));
        if (label) {
            const lyr::Size2D size = label->renderedSize();
            const double rowTop = firstRowTop - rowHeight * item;
            label->setPoint(widgets::centred(window.width, size.width),
                            rowTop - widgets::centred(rowHeight, size.height));
        }
        m_entries[item] = label;
    }
    pieces.moveTo(m_scene);
    showSelection();
}

void MainMenu::showSelection()
{
    for (unsigned int item = 0; item < ItemCount; ++item) {
        if (lyr::Label* label = m_entries[item]) {
            label->setColor(!isSelectable(item)         ? GreyedEntryColor
                            : item == m_current_item ? SelectedEntryColor
                                                     : EntryColor);
        }
    }
    lyr::Label* selected = m_current_item < ItemCount ? m_entries[m_current_item] : nullptr;
    if (!m_highlight) {
        return;
    }
    m_highlight->setVisible(selected != nullptr);
    if (selected) {
        const lyr::Point2D centre = selected->center();
        m_highlight->setArea(lyr::Rect2D(centre.x() - m_highlight_width / 2, centre.y() - m_highlight_height / 2,
                                         centre.x() + m_highlight_width / 2, centre.y() + m_highlight_height / 2));
    }
}

void MainMenu::start()
{
    restoreStoredItem();
    showSelection();
    if (m_game) {
        m_game->playTheme("sounds/themes/title");
    }
}

void MainMenu::onLanguageChanged()
{
    if (m_scene && m_game) {
        build();
    }
}

bool MainMenu::tryInitContext(lyr::jsglue::Context&, std::string&)
{
    return true;
}

} // namespace game
