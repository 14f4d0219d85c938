#include "game/console/consolehistory.h"

#include "io/files.h"
#include "io/paths.h"
#include "log/log.h"
#include "os/executablepath.h"
#include "render/renderer.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace game::console
{

namespace
{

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

bool ConsoleHistory::tryLoad()
{
    const lyr::Maybe<lyr::String> text = lyr::slurp(FileName, m_renderer);
    if (!text.exists()) {
        // Something that is no file in its place (a device would never end) is never read, and said so.
        for (const lyr::String& path : {lyr::String(FileName), lyr::util::concatPaths(lyr::os::executable_folder(),
                                                                                      FileName)}) {
            std::error_code error;
            const std::filesystem::file_status status =
                std::filesystem::status(static_cast<const std::string&>(path), error);
            if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
                logOf(m_renderer)->warning("console_history.txt cannot be read (it is not a regular file)");
                break;
            }
        }
        logOf(m_renderer)->debug("Unable to load console_history.txt");
        return false;
    }
    std::string content(text.value());
    content.erase(std::remove(content.begin(), content.end(), '\r'), content.end());
    m_commands = lyr::String(content).split('\n', lyr::String::SkipEmpty);
    trim();
    m_position = count();
    return true;
}

} // namespace game::console
