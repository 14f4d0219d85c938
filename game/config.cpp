/*
 * Turns a parsed JSON document into the player's settings and back, and keeps a saved copy of them
 * to return to. Loading by path reads the file and hands its document to the other load, which
 * reads the members with defaults, corrects them into range, applies the chosen resolution to
 * ScreenResolution and lets the key mapping read last. Saving runs the other way, with the
 * resolution given by the caller. A configuration owns its backup, so copying, assigning and
 * destroying follow the whole chain of backups.
 */
#include "game/config.h"

#include "game/gamehelpers.h"
#include "game/jsonwriter.h"

#include "db/jsonreaders.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace game
{

namespace
{

constexpr const char* DefaultResolution = "800X600";

// A missing volume gives 0.5, which is within range, so the 0.3 and 0.8 in load answer a number
// outside 0 to 1, not a missing one.
double readVolume(const picojson::value& document, const char* key)
{
    return picojson::get_property_or_default<double>(document, key, 0.5);
}

// The standard decimal conversion: leading blanks skipped, trailing text ignored. Empty without a number or when
// the number does not fit in an int.
lyr::Maybe<int> toInt(const lyr::String& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoll leaves errno alone on success, so a value left by an earlier call would look like an
    // overflow.
    errno = 0;
    const long long number = std::strtoll(begin, &end, 10);
    // An end that did not move means no digits were found. "99999999999" fits in a long long and
    // leaves errno at 0, so the int bounds have to be tested as well.
    if (end == begin || errno == ERANGE || number < INT_MIN || number > INT_MAX) {
        return lyr::Maybe<int>();
    }
    return lyr::Maybe<int>(static_cast<int>(number));
}

void applyResolution(const lyr::String& chosen)
{
    // "1024X768" gives "1024" and "768". Empty pieces are dropped, so "1024XX768" gives the same
    // two, while "1024" gives one piece and falls back to 800 by 600.
    const lyr::Vector<lyr::String> parts = chosen.split('X', lyr::String::SkipEmpty);
    if (parts.size() != 2) {
        ScreenResolution::setActualResolution(800.0, 600.0);
        return;
    }
    const lyr::Maybe<int> width = toInt(parts[0]);
    const lyr::Maybe<int> height = toInt(parts[1]);
    if (!width.exists() || !height.exists()) {
        ScreenResolution::setActualResolution(800.0, 600.0);
        return;
    }
    // A zero or negative side keeps what the resolution script set.
    if (width.value() > 0 && height.value() > 0) {
        ScreenResolution::setActualResolution(width.value(), height.value());
    }
}

} // namespace

uint32_t readUnsigned(const picojson::value* value, uint32_t fallback)
{
    // A null value gives the fallback, so load can pass on what get_property returns without a
    // test of its own.
    if (!value || !value->is<double>()) {
        return fallback;
    }
    const double number = value->get<double>();
    // At or above 2^63 the truncation to 64 bits has no defined result: such a number is no count.
    if (!std::isfinite(number) || number < -0.000001 || number >= 9223372036854775808.0) {
        return fallback;
    }
    // The cast to int64_t drops the fraction and the mask keeps the low 32 bits: 5.9 gives 5,
    // -0.0000005 gives 0, and 4294967298 gives 2, which a caller's range test then accepts.
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(number)) & 0xFFFFFFFFu);
}

Config::Config() = default;

// Copies the chain of backups by recursion, so that two configurations never delete the same
// backup.
Config::Config(const Config& other)
    : m_music_volume(other.m_music_volume),
      m_sound_volume(other.m_sound_volume),
      m_fullscreen(other.m_fullscreen),
      m_life_count(other.m_life_count),
      m_bomb_count(other.m_bomb_count),
      m_language(other.m_language),
      m_key_mapping(other.m_key_mapping),
      m_backup(other.m_backup ? new Config(*other.m_backup) : nullptr)
{
}

Config& Config::operator=(const Config& other)
{
    if (this == &other) {
        return *this;
    }
    // Copied before the old backup goes: other may be that backup, or live inside it.
    Config* backup = other.m_backup ? new Config(*other.m_backup) : nullptr;
    m_music_volume = other.m_music_volume;
    m_sound_volume = other.m_sound_volume;
    m_fullscreen = other.m_fullscreen;
    m_life_count = other.m_life_count;
    m_bomb_count = other.m_bomb_count;
    m_language = other.m_language;
    m_key_mapping = other.m_key_mapping;
    delete m_backup;
    m_backup = backup;
    return *this;
}

Config::~Config()
{
    delete m_backup;
}

// load does not ask for these bounds but repeats them as literals, so a change here has to be made
// there too.
lyr::Pair<unsigned int, unsigned int> Config::range(RangeConfigEntry entry) const
{
    switch (entry) {
    case RCE_LifeCount: return {1, 8};
    case RCE_BombCount: return {0, 8};
    }
    return {0, 0};
}

unsigned int Config::value(RangeConfigEntry entry) const
{
    switch (entry) {
    case RCE_LifeCount: return m_life_count;
    case RCE_BombCount: return m_bomb_count;
    }
    return 0;
}

void Config::setValue(RangeConfigEntry entry, unsigned int value)
{
    switch (entry) {
    case RCE_LifeCount: m_life_count = value; break;
    case RCE_BombCount: m_bomb_count = value; break;
    }
}

void Config::backup()
{
    delete m_backup;
    // The pointer must be null before the copy: the copy constructor follows m_backup and would
    // otherwise read the object just deleted. It also leaves the new backup without one of its
    // own, so repeated calls build no chain.
    m_backup = nullptr;
    m_backup = new Config(*this);
}

void Config::load(const picojson::value& document, const lyr::Vector<lyr::String>& supported)
{
    if (!document.is<picojson::object>()) {
        return;
    }
    m_music_volume = readVolume(document, "music_volume");
    if (m_music_volume < 0.0 || m_music_volume > 1.0) {
        m_music_volume = 0.3;
    }
    m_sound_volume = readVolume(document, "sound_volume");
    if (m_sound_volume < 0.0 || m_sound_volume > 1.0) {
        m_sound_volume = 0.8;
    }
    m_fullscreen = picojson::get_property_or_default<bool>(document, "fullscreen", false);
    m_life_count = readUnsigned(picojson::get_property(document, "life_count"), 5);
    // An out-of-range count goes back to the default instead of the nearest bound: 9 lives become
    // 5, not 8.
    if (m_life_count < 1 || m_life_count > 8) {
        m_life_count = 5;
    }
    m_bomb_count = readUnsigned(picojson::get_property(document, "bomb_count"), 3);
    // Zero bombs are allowed and the count is unsigned, so the upper bound is enough.
    if (m_bomb_count > 8) {
        m_bomb_count = 3;
    }
    m_language = readUnsigned(picojson::get_property(document, "language"), 0);
    // Here a number too large goes to the upper bound, not to the default: 7 becomes 1, while a
    // missing language gives 0.
    if (m_language > 1) {
        m_language = 1;
    }

    lyr::String resolution = picojson::get_property_or_default<lyr::String>(document, "resolution", DefaultResolution);
    resolution.trim();
    // The entries are compared exactly and applyResolution splits at a capital X, so "1024x768"
    // must become "1024X768" to match.
    for (char& c : resolution) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    // A resolution that matches no entry gives the first supported one, or the fixed default when
    // the list is empty.
    lyr::String chosen = supported.empty() ? lyr::String(DefaultResolution) : supported.front();
    for (const lyr::String& entry : supported) {
        if (entry == resolution) {
            chosen = entry;
            break;
        }
    }
    applyResolution(chosen);

    m_key_mapping.load(document);
}

void Config::save(picojson::value& document, const lyr::Size2<unsigned int>& resolution) const
{
    picojson::insert(document, "music_volume", jsonNumber(m_music_volume, "config.json music_volume"));
    picojson::insert(document, "sound_volume", jsonNumber(m_sound_volume, "config.json sound_volume"));
    picojson::insert(document, "fullscreen", picojson::value(m_fullscreen));
    // A double holds an unsigned 32-bit value exactly, so the counts lose nothing on the way to
    // JSON.
    picojson::insert(document, "life_count", picojson::value(static_cast<double>(m_life_count)));
    picojson::insert(document, "bomb_count", picojson::value(static_cast<double>(m_bomb_count)));
    picojson::insert(document, "language", picojson::value(static_cast<double>(m_language)));
    picojson::insert(document, "resolution",
                     picojson::value(std::to_string(resolution.width) + "X" + std::to_string(resolution.height)));
    m_key_mapping.save(document);
}

bool Config::load(const lyr::String& path, const lyr::Vector<lyr::String>& supported, lyr::String* why)
{
    const GameFile file = readGameFile(path, MaxFileSize, "a configuration");
    if (!file.found || !file.why.empty()) {
        if (why && file.found) {
            *why = file.why;
        }
        return false;
    }
    load(file.document, supported);
    return true;
}

bool Config::save(const lyr::String& path, const lyr::Size2<unsigned int>& resolution) const
{
    // Has to be an object from the start, because the other save inserts members into it.
    picojson::value document{picojson::object()};
    save(document, resolution);
    return saveJsonFile(path, document);
}

} // namespace game
