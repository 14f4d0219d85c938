#include "game/menu/menu.h"

#include "game/game.h"
#include "game/menu/item.h"

#include "input/events.h"
#include "render/renderer.h"

namespace game::menu
{

Menu::~Menu()
{
    for (Item* item : m_items) {
        delete item;
    }
}

void Menu::setup()
{
    for (Item* item : m_items) {
        item->setup();
    }
}

void Menu::init()
{
    if (!m_set_up) {
        setup();
        m_set_up = true;
    }
    for (Item* item : m_items) {
        item->init();
        item->update();
        item->clearSelection();
    }
    m_current_index = m_first_index;
}

void Menu::start()
{
    if (m_first_index < itemCount()) {
        m_items[m_first_index]->playOpeningAnimation();
    }
}

lyr::db::Database* Menu::database()
{
    if (!m_game || !m_game->renderer()) {
        return nullptr;
    }
    return m_game->renderer()->database(m_database_name);
}

void Menu::selectNextItem()
{
    moveToNextItem(1);
}

void Menu::selectPreviousItem()
{
    moveToNextItem(-1);
}

void Menu::addItem(Item* item)
{
    item->setMenu(this);
    m_items.push_back(item);
    m_last_index = itemCount() - 1;
}

Item* Menu::item(unsigned int index) const
{
    return index < m_items.size() ? m_items[index] : nullptr;
}

void Menu::moveToNextItem(int delta)
{
    if (m_items.empty()) {
        return;
    }
    if (m_game) {
        m_game->playSound("sounds/click2", false, false);
    }
    unsigned int target = 0;
    if (delta < 0 && m_current_index == m_first_index) {
        target = m_last_index;
    } else {
        target = m_current_index + static_cast<unsigned int>(delta);
        if (target > m_last_index) {
            target = m_first_index;
        }
    }
    // setFirstItem and setLastItem may name indices past the items: those are skipped.
    if (Item* current = item(m_current_index)) {
        current->setCanBeHidden(true);
        current->playClosingAnimation();
    }
    if (Item* next = item(target)) {
        next->setCanBeHidden(false);
        next->playOpeningAnimation();
    }
    m_current_index = target;
}

void Menu::keyPressed(const lyr::input::KeyPressEvent& event)
{
    if (m_items.empty() || !m_game) {
        return;
    }
    const KeyMappingConfig& keys = m_game->config().m_key_mapping;
    const int up = keys.value(KMCE_Up);
    const int down = keys.value(KMCE_Down);
    Item* current = item(m_current_index);
    const bool editing = current && current->isEditing();
    if (editing || (event.key() != up && event.key() != down)) {
        if (current) {
            current->keyPressed(event);
        }
        return;
    }
    if (event.key() == down) {
        selectNextItem();
    } else {
        selectPreviousItem();
    }
}

} // namespace game::menu
