/*
 * Key handling shared by the menu items that show and edit a value. readValueKey turns a key into
 * a request, flips the caller's editing flag and plays the click; the item then applies the step
 * itself. Without a game no key has any effect.
 */
#include "game/menu/valueitem.h"

#include "game/game.h"
#include "game/keymapping.h"
#include "game/menu/item.h"
#include "game/menu/menu.h"

namespace game::menu
{

bool isToggleKey(Game* game, int key)
{
    if (!game) {
        return false;
    }
    const KeyMappingConfig& keys = game->config().m_key_mapping;
    return key == keys.value(KMCE_Bomb) || key == keys.value(KMCE_Shoot) || key == keys.value(KMCE_Melee);
}

void playMenuSound(Game* game, const char* name)
{
    if (game) {
        game->playSound(name, false, false);
    }
}

ValueKey readValueKey(Game* game, int key, bool& editing)
{
    ValueKey result;
    if (!game) {
        return result;
    }
    // Tested before the stepping keys, so a key bound to both "shoot" and "left" switches editing
    // and does not step.
    if (isToggleKey(game, key)) {
        playMenuSound(game, "sounds/click");
        editing = !editing;
        result.started = editing;
        result.finished = !editing;
        return result;
    }
    if (!editing) {
        return result;
    }
    playMenuSound(game, "sounds/click2");
    const KeyMappingConfig& keys = game->config().m_key_mapping;
    result.decrease = key == keys.value(KMCE_Left) || key == keys.value(KMCE_Down);
    result.increase = key == keys.value(KMCE_Right) || key == keys.value(KMCE_Up);
    result.step = result.decrease || result.increase;
    return result;
}

void linkToNodes(lyr::db::Link& link, Item& item)
{
    // Without a menu the link gets no database, so an item needs its menu before its setup links
    // the labels.
    link.setDatabase(item.menu() ? item.menu()->database() : nullptr);
    link.setTableName("scenenodes");
}

} // namespace game::menu
