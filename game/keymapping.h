#pragma once

#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/json.h"
#include "input/conditions.h"
#include "input/keys.h"

#include <array>

class Game;

namespace game
{

/// The eleven key bindings, in the order of the configuration.
enum KeyMappingConfigEntry
{
    KMCE_Shoot = 0,
    KMCE_Melee = 1,
    KMCE_Bomb = 2,
    KMCE_ApplyArtefact = 3,
    KMCE_SelectArtefact = 4,
    KMCE_Up = 5,
    KMCE_Down = 6,
    KMCE_Left = 7,
    KMCE_Right = 8,
    KMCE_Pause = 9,
    KMCE_Quit = 10
};

/// How many bindings there are.
constexpr int KeyMappingConfigEntryCount = 11;

/// Per binding, the key-hold conditions of the key handlers that carry its key. Does not own them.
class KeyMapping
{
public:
    using List = lyr::Vector<lyr::KeyHoldCondition*>;

    /// The list of a binding; an entry outside 0..10 gives an empty list that is not kept.
    List& list(KeyMappingConfigEntry entry);
    const List& list(KeyMappingConfigEntry entry) const;
    /// Appends the condition to the binding's list; nothing for an entry outside 0..10 or a null condition.
    void append(KeyMappingConfigEntry entry, lyr::KeyHoldCondition* condition);
    /// Takes the condition out of every list (a handler that is going away).
    void remove(lyr::KeyHoldCondition* condition);
    /// Gives every condition of the binding's list the key.
    void setKey(KeyMappingConfigEntry entry, lyr::KeyboardKey key);

private:
    std::array<List, KeyMappingConfigEntryCount> m_lists;
};

/// The eleven key bindings of the configuration and the link to the key mapping whose conditions follow them.
class KeyMappingConfig
{
public:
    /// The default keys, no link.
    KeyMappingConfig();

    /// The bound key; an entry outside 0..10 gives KeyNone.
    lyr::KeyboardKey value(KeyMappingConfigEntry entry) const;
    /// Binds the key and gives it to every condition of the linked mapping's list for the entry (without a link
    /// only the key is stored). An entry outside 0..10 changes nothing.
    void setValue(KeyMappingConfigEntry entry, lyr::KeyboardKey key);
    /// Reads the bindings from a parsed "config.json"; a binding missing or invalid gets its built-in default.
    /// A document that is not an object changes nothing. Conditions are not re-keyed.
    void load(const picojson::value& document);
    /// Adds the bindings to a JSON object (keys already there are left alone).
    void save(picojson::value& document) const;
    /// Gives every condition of the linked mapping the key of its binding (nothing without a link).
    void rekeyAll();

    KeyMapping* keyMapping() const { return m_key_mapping; }
    void setKeyMapping(KeyMapping* mapping) { m_key_mapping = mapping; }

    /// The key code of the object's member name: a number not below -1e-6, truncated, that is a valid key code;
    /// otherwise fallback.
    static lyr::KeyboardKey propertyToKeyCode(const picojson::value& document, const lyr::String& name,
                                              lyr::KeyboardKey fallback);
    /// Adds the key code under name as a JSON number, unless the object already has that name.
    static void insertKeyCodeAsProperty(picojson::value& document, const lyr::String& name, lyr::KeyboardKey key);

    /// The "config.json" key of an entry ("shoot" ... "quit"); empty outside 0..10.
    static lyr::String entryName(KeyMappingConfigEntry entry);
    /// The built-in default key of an entry; KeyNone outside 0..10.
    static lyr::KeyboardKey defaultKey(KeyMappingConfigEntry entry);

    friend bool operator==(const KeyMappingConfig&, const KeyMappingConfig&) = default;

private:
    std::array<lyr::KeyboardKey, KeyMappingConfigEntryCount> m_keys;
    KeyMapping* m_key_mapping = nullptr;
};

/// The handler condition through which the game switches its key handlers off and on: holds while the game's
/// keyboard events are enabled.
class KeyboardEventsEnabled : public lyr::input::AbstractHandlerCondition
{
public:
    explicit KeyboardEventsEnabled(Game* game) : m_game(game) {}

    /// Game::isKeyboardEventsEnabled(); the event is not looked at.
    bool check(const lyr::input::AbstractEvent& event) override;
    /// A condition for the same game; the caller owns it.
    lyr::input::AbstractHandlerCondition* clone() override;
    ~KeyboardEventsEnabled() override = default;

    Game* game() const { return m_game; }

private:
    Game* m_game;
};

} // namespace game

/// The short name of a key shown on screen in a language (0 English, 1 Russian in code page 1251; any other
/// index is taken as 0): a name from the game's table, else the engine's name of the key ("Unknown" for a code
/// that is not a key).
lyr::String keyToString(lyr::KeyboardKey key, unsigned int language);
