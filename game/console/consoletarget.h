#pragma once

#include "core/lyrstring.h"
#include "core/vector.h"
#include "log/target.h"

#include <mutex>
#include <thread>

namespace game::console
{

class DebugConsole;

/// The log target behind the debug console: keeps the newest lines of every message, "[" priority "]" and the
/// text, cut into pieces of at most the line length. Messages arrive on whichever thread logs; the console is
/// refreshed at once on the thread that made the target (the main thread), otherwise the lines are only marked as
/// changed for the console's next frame.
class ConsoleTarget : public lyr::log::Target
{
public:
    static constexpr unsigned int TOTAL_DISPLAYED_LINES = 10;
    static constexpr unsigned int DefaultLineLength = 100;

    /// Iterates over the kept lines, oldest first; not guarded: for the main thread while no other thread logs.
    class Iterator
    {
    public:
        Iterator(const ConsoleTarget* target, unsigned int index) : m_target(target), m_index(index) {}
        const lyr::String& operator*() const { return m_target->at(m_index); }
        const lyr::String* operator->() const { return &m_target->at(m_index); }
        Iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_index == other.m_index; }
        bool operator!=(const Iterator& other) const { return m_index != other.m_index; }

    private:
        const ConsoleTarget* m_target;
        unsigned int m_index;
    };

    ConsoleTarget();
    ~ConsoleTarget() override;

    /// The console to refresh; null for none. Main thread.
    void setConsole(DebugConsole* console) { m_console = console; }
    DebugConsole* console() const { return m_console; }

    /// Keeps the message's pieces, the oldest dropped beyond TOTAL_DISPLAYED_LINES. Any thread.
    void receive(const lyr::log::Message& message) override;
    /// A new line length cuts every kept line again into pieces of at most that many characters (0 counts as 1)
    /// and keeps the newest TOTAL_DISPLAYED_LINES pieces. Any thread.
    void update(unsigned int lineLength);
    unsigned int lineLength() const;

    /// Copies the kept lines into the first slots of lines, oldest first, and returns how many there are; clears
    /// the mark of lines changed by another thread. Any thread.
    unsigned int copyLines(lyr::String (&lines)[TOTAL_DISPLAYED_LINES]);
    /// Whether another thread changed the lines since the last copy. Any thread.
    bool changedElsewhere() const;
    unsigned int lineCount() const;

    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, m_count); }

private:
    /// Appends the text's pieces, keeping the newest lines (m_mutex held).
    void appendPieces(const lyr::String& text);
    /// The i-th kept line, oldest first (m_mutex held, or no other thread logging).
    const lyr::String& at(unsigned int i) const { return m_lines[(m_first + i) % TOTAL_DISPLAYED_LINES]; }

    // The kept lines in a ring whose slots keep their storage, so that a message allocates little once the ring
    // is warm: m_count lines from slot m_first on. Guarded by m_mutex.
    lyr::String m_lines[TOTAL_DISPLAYED_LINES];
    unsigned int m_first = 0;
    unsigned int m_count = 0;
    /// Where a message's line is put together before it is cut (m_mutex held).
    lyr::String m_scratch;
    DebugConsole* m_console = nullptr;       // main thread
    unsigned int m_line_length = DefaultLineLength;  // guarded by m_mutex
    bool m_changed_elsewhere = false;        // guarded by m_mutex
    mutable std::mutex m_mutex;
    std::thread::id m_main_thread;
};

} // namespace game::console
