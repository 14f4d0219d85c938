// Stand-in until subsystem 17: the title menu "Zelt" with "New game", "Continue" (only while a saved game exists) and "Quit", moved by "up" and "down" and activated by any other bound key, and the title theme; it leaves out the real menu's decoration, animations and script API.
#pragma once

#include "game/menu/menu.h"

#include <string>

namespace lyr
{
class Scene;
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
    MainMenu();
    ~MainMenu() override;

    void keyPressed(const lyr::input::KeyPressEvent& event) override;

    /// Remembers the selected entry so that coming back to the title selects it again.
    void storeCurrentItem();
    /// Builds the title scene and adds it and the background scene to the renderer.
    void populate();
    /// Plays the title theme.
    virtual void start();
    /// The scene drawn under the title menu and the credits; null before populate.
    lyr::Scene* backgroundScene() const { return m_background_scene; }
    /// Re-reads the entries' texts in the configured language.
    void onLanguageChanged();
    /// Registers the menu's script API; false with a text in error on failure.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);

    /// The selected entry: 0 "New game", 1 "Continue", 2 "Quit".
    unsigned int currentItem() const { return m_current_item; }

private:
    lyr::Scene* m_background_scene = nullptr;
    unsigned int m_current_item = 0;
    unsigned int m_stored_item = 0;
};

} // namespace game
