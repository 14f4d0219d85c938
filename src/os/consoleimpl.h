#pragma once

#include "os/consolecolor.h"

namespace lyr::os
{

/// The console behind the log's console target: lines go to a file descriptor (standard output by default);
/// colours are ANSI escapes, written only when the descriptor is a terminal.
class ConsoleImpl
{
public:
    /// Takes standard output.
    ConsoleImpl();
    /// Takes the given descriptor (not owned), for example a pseudo-terminal in tests.
    explicit ConsoleImpl(int fd);
    virtual ~ConsoleImpl();
    ConsoleImpl(const ConsoleImpl&) = delete;
    ConsoleImpl& operator=(const ConsoleImpl&) = delete;

    /// Processes always have their console here: nothing to allocate.
    virtual void createConsole();
    /// Sets the text and background colours; NONE keeps the console's own colour.
    virtual void setColorMode(log::Color text, log::Color background);
    /// Back to the console's own colours.
    virtual void clearColorMode();
    /// Writes the text and one line feed; write errors are ignored.
    virtual void print(const char* text);

    bool valid() const { return m_output >= 0; }
    bool colored() const { return m_terminal; }

    /// The ANSI SGR code of a colour as text colour (30-37, 90-97), or 0 for NONE or an unknown value;
    /// add 10 for the background code.
    static int ansiCode(log::Color c);

private:
    void initConsole(int fd);
    void write(const char* data, unsigned long size);

    int m_output = -1;
    bool m_terminal = false;
    bool m_colors_set = false;
};

}
