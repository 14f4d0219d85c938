// Stand-in until subsystem 17: the title menu "Zelt" with "New game", "Continue" (selectable only while a saved game exists) and "Quit" over a backdrop, moved by "up" and "down" without wrapping and activated by any other key, and the title theme; it leaves out the real menu's seven entries, gate, stars, key tables, animations and script API.
#pragma once

#include "game/menu/menu.h"

#include <string>

namespace lyr
{
class Label;
class Scene;
class Sprite2D;
namespace jsglue
{
class Context;
}
} // namespace lyr

namespace game
{

/// The title menu.
class MainMenu : public menu::Menu
{
public:
    /// The entries, top to bottom.
    enum Item : unsigned int
    {
        NewGame = 0,
        Continue = 1,
        Quit = 2,
        ItemCount = 3
    };

    MainMenu();
    ~MainMenu() override;

    /// The "down" binding selects the next entry, "up" the previous one (no wrapping; "down" wins when one key
    /// has both); any other key activates the selected entry.
    void keyPressed(const lyr::input::KeyPressEvent& event) override;

    /// Remembers the selected entry so that coming back to the title selects it again.
    void storeCurrentItem();
    /// Builds the title scene and the background scene for the window and the language and adds both to the
    /// renderer (background first); selects the stored entry.
    void populate();
    /// Selects the stored entry and plays "sounds/themes/title".
    virtual void start();
    /// The scene drawn under the title menu and the credits; null before populate.
    lyr::Scene* backgroundScene() const { return m_background_scene; }
    /// The scene of the title and the entries; null before populate.
    lyr::Scene* menuScene() const { return m_scene; }
    /// Re-reads the entries' texts in the configured language.
    void onLanguageChanged();
    /// Registers nothing; true.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);

    /// The selected entry.
    unsigned int currentItem() const { return m_current_item; }
    /// "Continue" only while the game can be continued; the others always.
    bool isSelectable(unsigned int item) const;
    /// What populate built; null when its font or graphic was missing.
    lyr::Label* titleLabel() const { return m_title; }
    lyr::Label* entryLabel(unsigned int item) const { return item < ItemCount ? m_entries[item] : nullptr; }
    lyr::Sprite2D* highlight() const { return m_highlight; }

private:
    void selectNextItem();
    void selectPreviousItem();
    void activate();
    /// The stored entry, or the first selectable one when it cannot be selected.
    void restoreStoredItem();
    /// Builds the pieces of both scenes anew.
    void build();
    /// Entry colours and the highlight follow the selection.
    void showSelection();

    lyr::Scene* m_background_scene = nullptr;
    lyr::Scene* m_scene = nullptr;
    unsigned int m_current_item = NewGame;
    unsigned int m_stored_item = NewGame;
    // Held by the title scene while it is built.
    lyr::Label* m_title = nullptr;
    lyr::Label* m_entries[ItemCount] = {nullptr, nullptr, nullptr};
    lyr::Sprite2D* m_highlight = nullptr;
    double m_highlight_width = 0.0;
    double m_highlight_height = 0.0;
};

} // namespace game
