#include "game/console/consoletarget.h"

#include "game/console/debugconsole.h"

#include "log/message.h"

#include <algorithm>

namespace game::console
{

ConsoleTarget::ConsoleTarget() : m_main_thread(std::this_thread::get_id()) {}

ConsoleTarget::~ConsoleTarget() = default;

void ConsoleTarget::appendPieces(const lyr::String& text)
{
    // A window narrower than one character still gets pieces of one, so cutting always ends.
    const size_t length = std::max(1u, m_line_length);
    for (size_t start = 0; start < text.size(); start += length) {
        unsigned int slot = 0;
        if (m_count < TOTAL_DISPLAYED_LINES) {
            slot = (m_first + m_count) % TOTAL_DISPLAYED_LINES;
            ++m_count;
        } else {
            // The oldest line gives its slot to the newest.
            slot = m_first;
            m_first = (m_first + 1) % TOTAL_DISPLAYED_LINES;
        }
        m_lines[slot].assign(text, start, length);
    }
}

void ConsoleTarget::receive(const lyr::log::Message& message)
{
    const bool onMainThread = std::this_thread::get_id() == m_main_thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_scratch.clear();
        m_scratch.push_back('[');
        m_scratch.append(message.priorityAsString());
        m_scratch.push_back(']');
        m_scratch.append(message.message());
        appendPieces(m_scratch);
        if (!onMainThread) {
            m_changed_elsewhere = true;
        }
    }
    // Labels are touched on the main thread only; another thread leaves them to the console's next frame.
    if (onMainThread && m_console) {
        m_console->updateLog();
    }
}

void ConsoleTarget::update(unsigned int lineLength)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (lineLength == m_line_length) {
        return;
    }
    m_line_length = lineLength;
    lyr::Vector<lyr::String> kept;
    for (unsigned int i = 0; i < m_count; ++i) {
        kept.push_back(at(i));
    }
    m_first = 0;
    m_count = 0;
    for (const lyr::String& line : kept) {
        appendPieces(line);
    }
}

unsigned int ConsoleTarget::lineLength() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_line_length;
}

unsigned int ConsoleTarget::copyLines(lyr::String (&lines)[TOTAL_DISPLAYED_LINES])
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_changed_elsewhere = false;
    for (unsigned int i = 0; i < m_count; ++i) {
        // Assigned, not rebuilt: the copies keep their storage from frame to frame.
        lines[i].assign(at(i));
    }
    return m_count;
}

bool ConsoleTarget::changedElsewhere() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_changed_elsewhere;
}

unsigned int ConsoleTarget::lineCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}

} // namespace game::console
