/*
 * Keeps the entered lines in a vector, oldest first, with a position that runs from 0 to the
 * number of commands; that last value means the player is on the line being typed. Stepping moves
 * the position, while entering a line, loading or trimming moves it so that it stays in this
 * range. The caller hands over the input text with setLastEditedCommand before each step, or an
 * unfinished line is lost. Saving and loading share one size limit, so that a saved file can be
 * read back.
 */
#include "game/console/consolehistory.h"

#include "game/jsonwriter.h"

#include "io/files.h"
#include "io/paths.h"
#include "log/log.h"
#include "os/executablepath.h"
#include "render/renderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace game::console
{

namespace
{

/// What the file holds, in the reason a file too large to read gives.
const char* const Kind = "a console history";

lyr::log::Log* logOf(lyr::Renderer* renderer)
{
    return renderer ? renderer->log() : lyr::log::Log::ref();
}

} // namespace

// A lower maximum takes effect at once; raising it later does not bring dropped commands back.
void ConsoleHistory::setMaxCommands(unsigned int count)
{
    m_max_commands = count;
    trim();
}

void ConsoleHistory::trim()
{
    if (count() <= m_max_commands) {
        return;
    }
    // With 5 commands and a maximum of 3, 2 are dropped: position 4 becomes 2, position 1 becomes
    // 0, and the end, 5, becomes the new end, 3. The test above keeps this unsigned subtraction
    // from wrapping.
    const unsigned int dropped = count() - m_max_commands;
    m_commands.erase(m_commands.begin(), m_commands.begin() + dropped);
    // The same command stays shown; one that was dropped gives way to the oldest left.
    m_position = m_position > dropped ? m_position - dropped : 0;
    // When tryLoad calls trim, the position still belongs to the replaced list and can lie past
    // the new end.
    m_position = std::min(m_position, count());
}

void ConsoleHistory::setLastEditedCommand(const lyr::String& text)
{
    // An emptied input does not overwrite the remembered line, so stepping forward past the newest
    // command can still bring it back.
    if (text.empty()) {
        return;
    }
    if (m_position >= count()) {
        m_last_edited_command = text;
        return;
    }
    if (text != m_commands[m_position]) {
        m_last_edited_command = text;
        m_position = count();
    }
}

void ConsoleHistory::clearLastEditedCommand()
{
    m_position = count();
    m_last_edited_command.clear();
}

lyr::String ConsoleHistory::goPrevious()
{
    if (m_commands.empty()) {
        return m_last_edited_command;
    }
    // At the oldest command the position stays at 0, so further steps back show the same text.
    if (m_position > 0) {
        --m_position;
    }
    return m_commands[std::min(m_position, count() - 1)];
}

lyr::String ConsoleHistory::goNext()
{
    if (m_position >= count()) {
        return lyr::String();
    }
    // With 2 commands, a step from position 1 reaches 2, the end, and shows the line being typed
    // instead of reading past the vector.
    ++m_position;
    return m_position == count() ? m_last_edited_command : m_commands[m_position];
}

void ConsoleHistory::pushCommand(const lyr::String& line)
{
    if (line.empty()) {
        return;
    }
    const bool recalledUnchanged = m_position < count() && line == m_commands[m_position];
    m_last_edited_command.clear();
    // The position stays on the recalled command, so the next step back shows the one before it.
    if (recalledUnchanged) {
        return;
    }
    m_commands.push_back(line);
    trim();
    m_position = count();
}

bool ConsoleHistory::save(uintmax_t most) const
{
    // The newest commands that fit in what tryLoad reads: a larger file would be refused at the next start.
    size_t kept = 0;
    uintmax_t size = 0;
    for (size_t i = m_commands.size(); i > 0; --i) {
        // The extra byte is the line feed that joins this command to a newer one; the newest needs
        // none.
        const uintmax_t added = m_commands[i - 1].size() + (kept > 0 ? 1u : 0u);
        // Since size never exceeds most, the subtraction cannot wrap, as adding first could. With
        // a limit of 5, "aa", "bbb", "c" take 1 byte, then 4, and "aa" no longer fits: the file
        // holds "bbb" and "c".
        if (added > most - size) {
            break;
        }
        size += added;
        ++kept;
    }
    const size_t first = m_commands.size() - kept;
    if (kept == 0 && first > 0) {
        // An empty file would lose what the last one holds for nothing kept.
        logOf(m_renderer)->warning(fmt::format("{0}: not saved: the newest command alone takes {1} bytes, more than "
                                               "the {2} the file can hold; the file is left as it is",
                                               FileName, m_commands.back().size(), most));
        return false;
    }
    if (first > 0) {
        logOf(m_renderer)->warning(fmt::format("{0}: the oldest {1} of {2} commands are not saved: the file can hold "
                                               "at most {3} bytes",
                                               FileName, first, m_commands.size(), most));
    }
    std::string text;
    text.reserve(static_cast<size_t>(size));
    for (size_t i = first; i < m_commands.size(); ++i) {
        if (i > first) {
            text += '\n';
        }
        text += m_commands[i];
    }
    if (!lyr::spit(FileName, lyr::String(std::move(text)), m_renderer)) {
        logOf(m_renderer)->debug("Unable to save console_history.txt");
        return false;
    }
    return true;
}

bool ConsoleHistory::tryLoad(GameFileReading* reading, uintmax_t most)
{
    std::string content;
    GameFileReading found = readFromFirstPlace(FileName, [&](const lyr::String& place, lyr::String* why) {
        GameText file = readGameText(place, most, Kind);
        *why = file.why;
        content = std::move(file.text);
        return file.found && file.why.empty();
    });
    // Has to be read before found is moved into reading, which may leave it empty.
    const bool read = !found.read.empty();
    if (reading) {
        *reading = std::move(found);
    }
    if (!read) {
        logOf(m_renderer)->debug("Unable to load console_history.txt");
        return false;
    }
    content.erase(std::remove(content.begin(), content.end(), '\r'), content.end());
    m_commands = lyr::String(std::move(content)).split('\n', lyr::String::SkipEmpty);
    // The maximum is 0 until setMaxCommands is called, so it has to be set before loading or all
    // the lines just read are dropped here.
    trim();
    m_position = count();
    return true;
}

// Uses the same reader, limit and kind as tryLoad, so the reason given here is the one a load
// would meet.
lyr::String ConsoleHistory::whyUnreadableFile(const lyr::String& path, uintmax_t most)
{
    return readGameText(path, most, Kind).why;
}

} // namespace game::console
