#include "game/console/consolehistory.h"

#include "game/jsonwriter.h"

#include "io/files.h"
#include "io/paths.h"
#include "log/log.h"
#include "os/executablepath.h"
#include "render/renderer.h"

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
    const unsigned int dropped = count() - m_max_commands;
    m_commands.erase(m_commands.begin(), m_commands.begin() + dropped);
    // The same command stays shown; one that was dropped gives way to the oldest left.
    m_position = m_position > dropped ? m_position - dropped : 0;
    m_position = std::min(m_position, count());
}

void ConsoleHistory::setLastEditedCommand(const lyr::String& text)
{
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
    if (recalledUnchanged) {
        return;
    }
    m_commands.push_back(line);
    trim();
    m_position = count();
}

bool ConsoleHistory::save() const
{
    if (!lyr::spit(FileName, lyr::join(m_commands, "\n"), m_renderer)) {
        logOf(m_renderer)->debug("Unable to save console_history.txt");
        return false;
    }
    return true;
}

bool ConsoleHistory::tryLoad(Reading* reading, uintmax_t most)
{
    const lyr::String paths[] = {FileName, lyr::util::concatPaths(lyr::os::executable_folder(), FileName)};
    if (reading) {
        *reading = Reading{};
    }
    GameText file;
    for (const lyr::String& path : paths) {
        file = readGameText(path, most, Kind);
        // What is told: the first file that cannot be read, else the file read, else the last tried.
        if (reading && reading->why.empty()) {
            reading->path = path;
            reading->why = file.why;
        }
        if (file.found && file.why.empty()) {
            break;
        }
    }
    if (!file.found || !file.why.empty()) {
        logOf(m_renderer)->debug("Unable to load console_history.txt");
        return false;
    }
    std::string& content = file.text;
    content.erase(std::remove(content.begin(), content.end(), '\r'), content.end());
    m_commands = lyr::String(std::move(content)).split('\n', lyr::String::SkipEmpty);
    trim();
    m_position = count();
    return true;
}

lyr::String ConsoleHistory::whyUnreadableFile(const lyr::String& path, uintmax_t most)
{
    return readGameText(path, most, Kind).why;
}

} // namespace game::console
