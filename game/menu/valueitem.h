#pragma once

#include "db/dblink.h"
#include "scene/label.h"

class Game;

namespace game::menu
{

class Item;

/// What a key asks of an item that shows and edits a value.
struct ValueKey
{
    /// Editing was switched on (or off) by this key.
    bool started = false;
    bool finished = false;
    /// The key steps the value while editing ("left"/"down", "right"/"up"); both when bound both ways.
    bool decrease = false;
    bool increase = false;
    /// Some other key while editing: it clicked and changes nothing unless it steps.
    bool step = false;
};

/// The value after a stepping key, given what a decrease and an increase make of the value before it: the decrease
/// applies, then the increase, so a key bound both ways ends where the increase takes the value (at the top, where
/// it was).
template <typename T>
T steppedValue(const ValueKey& key, T before, T decreased, T increased)
{
    return key.increase ? increased : key.decrease ? decreased : before;
}

/// The value items' keys: "bomb", "shoot" or "melee" switch editing with "sounds/click"; while editing every other
/// key plays "sounds/click2" and "left" or "down" decreases, "right" or "up" increases. Other keys while idle do
/// nothing. Flips `editing` for the switching keys.
ValueKey readValueKey(Game* game, int key, bool& editing);
/// One of "bomb", "shoot" or "melee".
bool isToggleKey(Game* game, int key);
/// Plays a menu sound once at the sound volume; nothing without a game.
void playMenuSound(Game* game, const char* name);
/// Points a status link at the menu's database, table "scenenodes".
void linkToNodes(lyr::db::Link& link, Item& item);

} // namespace game::menu
