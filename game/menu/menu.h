// Stand-in until subsystem 17: the base of the title and options menus (game, database name, key handling); it draws nothing.
#pragma once

#include "core/lyrstring.h"

class Game;

namespace lyr::input
{
class KeyPressEvent;
}

namespace game::menu
{

/// A screen menu driven by key presses.
class Menu
{
public:
    Menu() = default;
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;
    virtual ~Menu();

    virtual void keyPressed(const lyr::input::KeyPressEvent& event);

    void setGame(Game* game) { m_game = game; }
    Game* game() const { return m_game; }
    /// The database the menu's screen is populated from.
    void setDatabaseName(const lyr::String& name) { m_database_name = name; }
    const lyr::String& databaseName() const { return m_database_name; }

protected:
    Game* m_game = nullptr;
    lyr::String m_database_name;
};

} // namespace game::menu
