#pragma once

#include "core/lyrstring.h"
#include "core/vector.h"

class Game;

namespace lyr
{
namespace db
{
class Database;
}
namespace input
{
class KeyPressEvent;
}
} // namespace lyr

namespace game::menu
{

class Item;

/// A keyboard menu: an ordered list of items with a current one. The "up" and "down" bindings move the selection
/// between the first and the last index, wrapping around; every other key goes to the current item.
class Menu
{
public:
    Menu() = default;
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;
    /// Deletes every item.
    virtual ~Menu();

    /// Runs every item's setup, in order.
    virtual void setup();
    /// Sets the menu up once, then initialises, updates and deselects every item and selects the first index.
    virtual void init();
    /// Opens the item at the first index, when there is one.
    virtual void start();
    /// The game renderer's database of the database name; null without one.
    virtual lyr::db::Database* database();
    virtual void selectNextItem();
    virtual void selectPreviousItem();
    /// "up" and "down" move the selection unless the current item is editing; other keys go to the current item.
    virtual void keyPressed(const lyr::input::KeyPressEvent& event);

    void setGame(Game* game) { m_game = game; }
    Game* game() const { return m_game; }
    void setDatabaseName(const lyr::String& name) { m_database_name = name; }
    const lyr::String& databaseName() const { return m_database_name; }
    void setFirstItem(unsigned int index) { m_first_index = index; }
    void setLastItem(unsigned int index) { m_last_index = index; }

    /// Takes the item (deleted with the menu) and makes it the last one navigation reaches.
    void addItem(Item* item);
    /// The item at the index; null past the items.
    Item* item(unsigned int index) const;
    unsigned int itemCount() const { return static_cast<unsigned int>(m_items.size()); }

    /// Clicks, closes the current item and opens the one delta away (wrapping between the first and last index).
    void moveToNextItem(int delta);

    unsigned int currentIndex() const { return m_current_index; }
    unsigned int firstIndex() const { return m_first_index; }
    unsigned int lastIndex() const { return m_last_index; }
    bool isSetUp() const { return m_set_up; }

protected:
    lyr::Vector<Item*> m_items;
    Game* m_game = nullptr;
    unsigned int m_current_index = 0;
    unsigned int m_first_index = 0;
    unsigned int m_last_index = 0;
    bool m_set_up = false;
    lyr::String m_database_name;
};

} // namespace game::menu
