// Stand-in until subsystem 17: the debug console that may or may not be displayed, with its class-wide settings; it is never displayed, keys and toggling do nothing, it reads no history and writes none.
#pragma once

#include "core/lyrstring.h"

class Game;

namespace lyr::input
{
class KeyPressEvent;
}

namespace game::console
{

/// The panel that slides down to evaluate script lines; while shown, the game's other key handlers stand still.
class DebugConsole
{
public:
    DebugConsole();
    DebugConsole(const DebugConsole&) = delete;
    DebugConsole& operator=(const DebugConsole&) = delete;
    ~DebugConsole();

    void setGame(Game* game) { m_game = game; }
    /// Adds the console's drawing step to the renderer's pipeline.
    void init();
    /// False also closes the console at once.
    void setCanBeDisplayed(bool value);
    bool canBeDisplayed() const { return m_can_be_displayed; }
    /// Open (or opening or closing) and allowed to be shown.
    bool isDisplayed() const;
    /// Opens the console (pausing a playing level) or closes it; nothing unless it may be displayed.
    void toggle();
    /// Edits and runs the command line while the console is open.
    void handleKeyPress(const lyr::input::KeyPressEvent& event);

    /// Reads the command history from "console_history.txt"; false when nothing was read.
    bool tryLoad();
    /// Writes the command history to "console_history.txt"; false when nothing was written.
    bool save() const;
    /// Keeps at most that many commands, dropping the oldest.
    void setHistoryMaxCommands(unsigned int count);
    unsigned int historyMaxCommands() const { return m_history_max_commands; }

    // Class-wide settings of every console.
    static void setOpeningTime(double time);
    static void setRotationTime(double time);
    static void setFont(const lyr::String& name, unsigned int size);
    static void setPadding(unsigned int padding);
    static void setLineWidth(unsigned int width);
    static void setBlinkingTime(unsigned int time);

    static double openingTime();
    static double rotationTime();
    static const lyr::String& font();
    static unsigned int fontSize();
    static unsigned int padding();
    static unsigned int lineWidth();
    static double blinkingTime();

private:
    Game* m_game = nullptr;
    bool m_can_be_displayed = true;
    bool m_displayed = false;
    unsigned int m_history_max_commands = 0;
};

} // namespace game::console
