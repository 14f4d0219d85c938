#pragma once

#include "game/jsonwriter.h"

#include "core/lyrstring.h"
#include "core/vector.h"
#include "io/files.h"

#include <cstdint>

namespace lyr
{
class Renderer;
}

namespace game::console
{

/// The script lines entered in the debug console, oldest first: walked with Up and Down while the line being typed
/// is remembered, trimmed to a maximum count (0 until set: nothing is kept), and kept between runs in
/// "console_history.txt" next to the executable. Main thread only.
class ConsoleHistory
{
public:
    static constexpr const char* FileName = "console_history.txt";
    /// A larger file is not read.
    static constexpr uintmax_t MaxFileSize = lyr::SlurpLimit;

    void setRenderer(lyr::Renderer* renderer) { m_renderer = renderer; }
    /// Stores the maximum and drops the oldest commands beyond it.
    void setMaxCommands(unsigned int count);
    unsigned int maxCommands() const { return m_max_commands; }
    /// Drops the oldest commands beyond the maximum; the position stays within the commands.
    void trim();

    /// The input line before a step through the history: remembered as the line being typed when it is one (the
    /// position at the end, or a recalled command the player changed, which moves the position to the end).
    void setLastEditedCommand(const lyr::String& text);
    /// The position to the end and no line being typed (the console opens).
    void clearLastEditedCommand();
    /// The text to show one step back; the line being typed when there are no commands.
    lyr::String goPrevious();
    /// The text to show one step forward: the line being typed past the newest command, empty at the end.
    lyr::String goNext();
    /// Records an entered line: an empty one or a recalled command entered unchanged adds nothing.
    void pushCommand(const lyr::String& line);

    /// Writes the commands joined by line feeds; only the newest that fit in most bytes, what tryLoad reads, with a
    /// WARNING when older ones are left out. False, logged at DEBUG, when the file cannot be written; false with a
    /// WARNING, the file left as it is, when the newest command alone does not fit.
    bool save(uintmax_t most = MaxFileSize) const;
    /// Replaces the commands by the non-empty lines (carriage returns dropped) of the file in the working folder,
    /// else of the one next to the executable, trimmed; false, logged at DEBUG and the commands kept, when neither
    /// can be read (missing, not a regular file, more than most bytes, refused by the system). reading, when given,
    /// tells the file read and the files that could not be read, with why.
    bool tryLoad(GameFileReading* reading = nullptr, uintmax_t most = MaxFileSize);
    /// Why the file at exactly this path cannot be read as a history of at most most bytes; empty when it can or is
    /// missing.
    static lyr::String whyUnreadableFile(const lyr::String& path, uintmax_t most = MaxFileSize);

    const lyr::Vector<lyr::String>& commands() const { return m_commands; }
    const lyr::String& lastEditedCommand() const { return m_last_edited_command; }
    unsigned int position() const { return m_position; }

private:
    unsigned int count() const { return static_cast<unsigned int>(m_commands.size()); }

    lyr::Renderer* m_renderer = nullptr;
    lyr::Vector<lyr::String> m_commands;
    lyr::String m_last_edited_command;
    unsigned int m_max_commands = 0;
    unsigned int m_position = 0;
};

} // namespace game::console
