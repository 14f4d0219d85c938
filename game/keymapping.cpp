/*
 * Holds the key bindings, carries a changed key to the key-hold conditions registered for that
 * binding, and turns key codes into on-screen names. A binding's enum value is the index shared by
 * the default table, the stored keys and the condition lists. Setting a single key stores it and
 * re-keys the linked conditions at once, whereas loading a document only replaces the stored keys,
 * so rekeyAll has to follow before existing conditions react to them. The mapping keeps plain
 * pointers, so a condition must be removed from it before it is destroyed.
 */
#include "game/keymapping.h"

#include "db/jsonreaders.h"

#include "core/hash.h"

#include <cmath>
#include <cstdint>

namespace game
{

namespace
{

struct EntryRow
{
    const char* name;
    lyr::KeyboardKey key;
};

// Row order must follow KeyMappingConfigEntry, since rows are picked by its value: KMCE_Bomb is 2
// and picks the third row, "bomb" with C. The names are also the member names in the saved
// document, so after renaming one, load no longer finds the old member and takes the default.
constexpr EntryRow Entries[KeyMappingConfigEntryCount] = {
    {"shoot", lyr::Z},          {"melee", lyr::X},           {"bomb", lyr::C},      {"apply_artefact", lyr::A},
    {"select_artefact", lyr::S}, {"up", lyr::KeyUp},          {"down", lyr::KeyDown}, {"left", lyr::KeyLeft},
    {"right", lyr::KeyRight},    {"pause", lyr::P},           {"quit", lyr::Esc},
};

bool inRange(KeyMappingConfigEntry entry)
{
    // Runs before an entry is used as an index; a negative one cast to size_t would become huge.
    return static_cast<int>(entry) >= 0 && static_cast<int>(entry) < KeyMappingConfigEntryCount;
}

} // namespace

KeyMapping::List& KeyMapping::list(KeyMappingConfigEntry entry)
{
    if (!inRange(entry)) {
        // Emptied on each call with a bad entry, so whatever was put in through an earlier
        // reference is gone; thread_local keeps threads from sharing it.
        static thread_local List none;
        none.clear();
        return none;
    }
    return m_lists[static_cast<size_t>(entry)];
}

const KeyMapping::List& KeyMapping::list(KeyMappingConfigEntry entry) const
{
    static const List none;
    return inRange(entry) ? m_lists[static_cast<size_t>(entry)] : none;
}

void KeyMapping::append(KeyMappingConfigEntry entry, lyr::KeyHoldCondition* condition)
{
    if (inRange(entry) && condition) {
        // The condition keeps the key it came with until setKey or rekeyAll gives it the
        // binding's.
        m_lists[static_cast<size_t>(entry)].push_back(condition);
    }
}

void KeyMapping::remove(lyr::KeyHoldCondition* condition)
{
    // Appending does not check for duplicates, so one condition may stand in several lists.
    for (List& list : m_lists) {
        list.removeAll(condition);
    }
}

void KeyMapping::setKey(KeyMappingConfigEntry entry, lyr::KeyboardKey key)
{
    if (!inRange(entry)) {
        return;
    }
    for (lyr::KeyHoldCondition* condition : m_lists[static_cast<size_t>(entry)]) {
        condition->setKey(key);
    }
}

KeyMappingConfig::KeyMappingConfig()
{
    for (int i = 0; i < KeyMappingConfigEntryCount; ++i) {
        m_keys[static_cast<size_t>(i)] = Entries[i].key;
    }
}

lyr::KeyboardKey KeyMappingConfig::value(KeyMappingConfigEntry entry) const
{
    return inRange(entry) ? m_keys[static_cast<size_t>(entry)] : lyr::KeyNone;
}

void KeyMappingConfig::setValue(KeyMappingConfigEntry entry, lyr::KeyboardKey key)
{
    if (!inRange(entry)) {
        return;
    }
    m_keys[static_cast<size_t>(entry)] = key;
    if (m_key_mapping) {
        m_key_mapping->setKey(entry, key);
    }
}

void KeyMappingConfig::load(const picojson::value& document)
{
    if (!document.is<picojson::object>()) {
        return;
    }
    // The fallback is always the built-in default, never the key held before.
    for (int i = 0; i < KeyMappingConfigEntryCount; ++i) {
        m_keys[static_cast<size_t>(i)] = propertyToKeyCode(document, Entries[i].name, Entries[i].key);
    }
}

void KeyMappingConfig::save(picojson::value& document) const
{
    for (int i = 0; i < KeyMappingConfigEntryCount; ++i) {
        // A changed key reaches the document only if the name is not in it yet.
        insertKeyCodeAsProperty(document, Entries[i].name, m_keys[static_cast<size_t>(i)]);
    }
}

void KeyMappingConfig::rekeyAll()
{
    if (!m_key_mapping) {
        return;
    }
    for (int i = 0; i < KeyMappingConfigEntryCount; ++i) {
        m_key_mapping->setKey(static_cast<KeyMappingConfigEntry>(i), m_keys[static_cast<size_t>(i)]);
    }
}

lyr::KeyboardKey KeyMappingConfig::propertyToKeyCode(const picojson::value& document, const lyr::String& name,
                                                     lyr::KeyboardKey fallback)
{
    const picojson::value* member = picojson::get_property(document, name);
    if (!member || !member->is<double>()) {
        return fallback;
    }
    const double number = member->get<double>();
    // The valid codes all lie below 296: anything larger (or not finite) is no key, whatever its truncation.
    if (!std::isfinite(number) || number < -0.000001 || number >= 296.0) {
        return fallback;
    }
    // The fraction is dropped: 65.9 gives 65 and 295.9 gives 295.
    const int code = static_cast<int>(number);
    return lyr::isValidKeyboardKey(code) ? static_cast<lyr::KeyboardKey>(code) : fallback;
}

void KeyMappingConfig::insertKeyCodeAsProperty(picojson::value& document, const lyr::String& name,
                                               lyr::KeyboardKey key)
{
    picojson::insert(document, name, picojson::value(static_cast<double>(key)));
}

lyr::String KeyMappingConfig::entryName(KeyMappingConfigEntry entry)
{
    return inRange(entry) ? lyr::String(Entries[entry].name) : lyr::String();
}

lyr::KeyboardKey KeyMappingConfig::defaultKey(KeyMappingConfigEntry entry)
{
    return inRange(entry) ? Entries[entry].key : lyr::KeyNone;
}

} // namespace game

namespace
{

using NameTable = lyr::Hash<lyr::String, lyr::Vector<lyr::String>>;

void insertPair(NameTable& table, const lyr::String& engineName, const lyr::String& english, const lyr::String& russian)
{
    // The order is the index keyToString reads by: 0 English, 1 Russian.
    lyr::Vector<lyr::String> names;
    names.push_back(english);
    names.push_back(russian);
    table.insert(engineName, names);
}

// The Russian names are code page 1251 bytes, the bitmap fonts' code page.
NameTable makeKeyToKey()
{
    NameTable table;
    insertPair(table, "Backspace", "BkSpc", "\xC2\xEE\xE7\xE2\xF0\xE0\xF2");
    insertPair(table, "PrintScreen", "PrtScr", "PrtScr");
    insertPair(table, "PageUp", "PgUp", "PgUp");
    insertPair(table, "PageDown", "PgDwn", "PgDwn");
    insertPair(table, "NumLock", "NumLk", "NumLk");
    insertPair(table, "ScrollLock", "Scroll", "Scroll");
    insertPair(table, "WindowsKey", "Win", "Win");
    insertPair(table, "KeyLeft", "ALeft", "\xD1\xF2\xF0\xE5\xEB\xEA\xE0 \xE2\xEB\xE5\xE2\xEE");
    insertPair(table, "KeyRight", "ARight", "\xD1\xF2\xF0\xE5\xEB\xEA\xE0 \xE2\xEF\xF0\xE0\xE2\xEE");
    insertPair(table, "KeyUp", "AUp", "\xD1\xF2\xF0\xE5\xEB\xEA\xE0 \xE2\xE2\xE5\xF0\xF5");
    insertPair(table, "KeyDown", "ADown", "\xD1\xF2\xF0\xE5\xEB\xEA\xE0 \xE2\xED\xE8\xE7");
    // The dot also ends the hex escape; a hex digit in its place would be read as part of it.
    insertPair(table, "LeftControl", "LCtrl", "\xCB. Ctrl");
    insertPair(table, "RightControl", "RCtrl", "\xCF. Ctrl");
    insertPair(table, "LeftAlt", "LAlt", "\xCB. Alt");
    insertPair(table, "RightAlt", "RAlt", "\xCF. Alt");
    insertPair(table, "CapsLock", "CapsLk", "CapsLk");
    insertPair(table, "Enter", "Enter", "\xC2\xE2\xEE\xE4");
    return table;
}

} // namespace

lyr::String keyToString(lyr::KeyboardKey key, unsigned int language)
{
    // Built on first use; never changes afterwards.
    static const NameTable keyToKey = makeKeyToKey();
    // The engine names punctuation by its character; the game shows no key but the valid ones.
    const lyr::String engineName = lyr::isValidKeyboardKey(key) ? lyr::keyToString(key) : lyr::String("Unknown");
    const auto found = keyToKey.find(engineName);
    if (found == keyToKey.end()) {
        // "Unknown" has no row in the table, so an invalid code leaves here.
        return engineName;
    }
    // Language 1 picks the second name; 0, 2 or 7 pick the first, so the index stays within the
    // pair.
    return found->second[language == 1 ? 1 : 0];
}
