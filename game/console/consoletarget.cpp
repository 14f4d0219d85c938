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
        m_lines.add(lyr::String(text.substr(start, length)));
    }
    while (m_lines.count() > static_cast<int32_t>(TOTAL_DISPLAYED_LINES)) {
        m_lines.popFront();
    }
}

void ConsoleTarget::receive(const lyr::log::Message& message)
{
    lyr::String text("[");
    text += message.priorityAsString();
    text += "]";
    text += message.message();
    const bool onMainThread = std::this_thread::get_id() == m_main_thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        appendPieces(text);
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
    lyr::LinkedList<lyr::String> old(std::move(m_lines));
    for (const auto* node = old.first(); node; node = node->next) {
        appendPieces(*node->value);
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
    unsigned int count = 0;
    for (const auto* node = m_lines.first(); node && count < TOTAL_DISPLAYED_LINES; node = node->next) {
        // Assigned, not rebuilt: the slots keep their storage from frame to frame.
        lines[count++].assign(*node->value);
    }
    return count;
}

bool ConsoleTarget::changedElsewhere() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_changed_elsewhere;
}

unsigned int ConsoleTarget::lineCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<unsigned int>(m_lines.count());
}

} // namespace game::console
