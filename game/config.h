#pragma once

#include "game/keymapping.h"

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "db/json.h"

#include <cstdint>

class Game;

namespace game
{

/// The two settings the options menu shows as a number in a range.
enum RangeConfigEntry
{
    RCE_LifeCount = 0,
    RCE_BombCount = 1
};

/// The player's settings, read from and written to "config.json". The screen resolution is not kept here:
/// reading applies it to ScreenResolution, writing takes it from the caller.
class Config
{
public:
    Config();
    /// Every setting, the key mapping (keys and link) and a deep copy of the backup.
    Config(const Config& other);
    Config& operator=(const Config& other);
    ~Config();

    /// (1, 8) for the life count, (0, 8) for the bomb count; (0, 0) for any other entry.
    lyr::Pair<unsigned int, unsigned int> range(RangeConfigEntry entry) const;
    /// The life or bomb count; 0 for any other entry.
    unsigned int value(RangeConfigEntry entry) const;
    /// Stores the life or bomb count without checking its range; any other entry is ignored.
    void setValue(RangeConfigEntry entry, unsigned int value);

    /// Replaces the backup by a copy of the configuration as it is now.
    void backup();
    /// Restores the settings from the backup: toggles the renderer's full-screen mode when the flag differs,
    /// makes the playing theme follow the music volume and re-keys the handlers. Without a backup nothing
    /// changes.
    void reset(Game* game);

    /// Applies a parsed "config.json": each setting read, with its default when missing or of another kind, and
    /// corrected into its range; the resolution is looked up in supported (width "X" height) and applied to
    /// ScreenResolution; then the key bindings. A value that is not an object changes nothing.
    void load(const picojson::value& document, const lyr::Vector<lyr::String>& supported);
    /// Adds the eighteen settings to a JSON object, the resolution as width "X" height; keys already there stay.
    void save(picojson::value& document, const lyr::Size2<unsigned int>& resolution) const;
    /// Reads the file at exactly this path; false (nothing changed) when it is missing or cannot be read, is not a
    /// regular file, holds more than MaxFileSize bytes, is blank or is not exactly one JSON value: why, when given,
    /// then tells the reason of a file that is there (left as it is without a file). True also when the value is not
    /// an object.
    bool load(const lyr::String& path, const lyr::Vector<lyr::String>& supported, lyr::String* why = nullptr);
    /// Writes the settings on one line, members in byte order, numbers "%f"; false when the file could not be
    /// written (the old file then stays as it was).
    bool save(const lyr::String& path, const lyr::Size2<unsigned int>& resolution) const;

    /// A larger file is not read: the game writes about 500 bytes.
    static constexpr uintmax_t MaxFileSize = 1024u * 1024u;

    /// The copy taken by backup(), or null.
    const Config* backupCopy() const { return m_backup; }

    double m_music_volume = 0.3;
    double m_sound_volume = 0.8;
    bool m_fullscreen = false;
    uint32_t m_life_count = 5;
    uint32_t m_bomb_count = 3;
    /// 0 English, 1 Russian.
    uint32_t m_language = 0;
    KeyMappingConfig m_key_mapping;

private:
    Config* m_backup = nullptr;
};

/// A JSON number read as an unsigned 32-bit value as the game's files are read: a number not below -1e-6, below
/// 2^63, truncated toward zero, its low 32 bits; anything else gives fallback.
uint32_t readUnsigned(const picojson::value* value, uint32_t fallback);

} // namespace game
