/*
 * Shows one number of the configuration on a label and steps it with the keys. The number itself
 * stays in the configuration; the item keeps its range, which setup has to read before a key is
 * handled.
 */
#include "game/menu/rangevalue.h"

#include "game/game.h"
#include "game/menu/menu.h"
#include "game/menu/valueitem.h"

#include "input/events.h"

#include <string>

namespace game::menu
{

RangeValue::RangeValue(RangeConfigEntry entry) : m_entry(entry)
{
}

void RangeValue::setup()
{
    Item::setup();
    linkToNodes(m_status_label, *this);
    if (Game* game = m_menu ? m_menu->game() : nullptr) {
        const lyr::Pair<unsigned int, unsigned int> range = game->config().range(m_entry);
        m_minimum = range.first;
        m_maximum = range.second;
    }
}

void RangeValue::init()
{
    update();
}

void RangeValue::update()
{
    Game* game = m_menu ? m_menu->game() : nullptr;
    lyr::Label* status = m_status_label.value();
    if (!game || !status) {
        return;
    }
    status->setString(lyr::String(std::to_string(game->config().value(m_entry))));
}

void RangeValue::updateUnderlay()
{
    fitUnderlayToLabel();
}

void RangeValue::keyPressed(const lyr::input::KeyPressEvent& event)
{
    Game* game = m_menu ? m_menu->game() : nullptr;
    const ValueKey key = readValueKey(game, event.key(), m_editing);
    // Without a game step stays false, so the game is not null from here on.
    if (!key.step) {
        return;
    }
    const unsigned int before = game->config().value(m_entry);
    // The comparisons stop at the ends of the range and keep the unsigned count from wrapping
    // below 0: in a range of 1 to 9, decreasing 1 leaves 1 and increasing 8 gives 9.
    game->config().setValue(m_entry, steppedValue(key, before, before > m_minimum ? before - 1 : before,
                                                  before < m_maximum ? before + 1 : before));
    update();
}

} // namespace game::menu
