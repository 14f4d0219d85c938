#pragma once

#include "game/console/consolehistory.h"
#include "game/console/consoletarget.h"
#include "widgets/textedit.h"

#include "core/lyrstring.h"
#include "core/vector.h"
#include "threads/timer.h"

class Game;

namespace lyr
{
class Label;
class Scene;
class Sprite2D;
namespace input
{
class KeyPressEvent;
}
} // namespace lyr

namespace game::console
{

/// The panel that slides down from the top of the window on Tilde: the newest log lines over a row of tiles that
/// scrolls sideways without end, and an input line in a yellow frame whose Enter evaluates the line in the game's
/// script context. The game is paused from the opening until the closing slide ends; while the panel is shown the
/// game's other key handlers stand still. Up and Down walk the command history. Main thread only, but for its log
/// target, which takes messages from any thread.
class DebugConsole
{
public:
    static constexpr unsigned int TOTAL_DISPLAYED_LINES = ConsoleTarget::TOTAL_DISPLAYED_LINES;
    static constexpr const char* BackgroundOptions = "console/background";
    static constexpr const char* StepMark = "game::console::DebugConsole::renderConsole";

    /// Makes the scene, the twelve labels (ten log lines, the input text and its cursor) and the log target.
    DebugConsole();
    DebugConsole(const DebugConsole&) = delete;
    DebugConsole& operator=(const DebugConsole&) = delete;
    /// Takes the target out of the game's log and releases the scene, labels and tiles; the renderer must still
    /// exist.
    ~DebugConsole();

    /// Hands the game's renderer to the scene, the history and the input line and adds the target to its log.
    void setGame(Game* game);
    /// Puts the drawing step into the renderer's pipeline after the animations (through the game, which takes it
    /// out again when it is torn down).
    void init();

    /// False also closes the panel at once; nothing else changes.
    void setCanBeDisplayed(bool value);
    bool canBeDisplayed() const { return m_can_be_displayed; }
    /// Open (or opening or closing) and allowed to be shown.
    bool isDisplayed() const { return m_can_be_displayed && m_displayed; }

    /// Starts the opening slide (from where a closing slide is, if one runs) and pauses the game; nothing when the
    /// background tile or the font is missing.
    void open();
    /// Starts the closing slide from where the panel is; nothing unless it is shown and not closing.
    void close();
    /// Opens (pausing a running level) or closes (resuming it); a game that was paused before the panel opened is
    /// left paused.
    void toggle();
    /// Up and Down walk the history, Enter evaluates the line, other keys edit it; only while fully open.
    void handleKeyPress(const lyr::input::KeyPressEvent& event);
    /// The drawing step: slides, scrolls and draws the panel while it is shown.
    void renderConsole();
    /// Shows the target's lines in the log labels while the panel is shown.
    void updateLog();
    /// The tiles' x for now: from minus one tile width up to 0, once per rotation time.
    double computeXOffset();
    /// The panel's bottom edge t milliseconds into an opening or a closing slide.
    double computeYOffset(double t, bool opening) const;

    /// Reads the history from "console_history.txt"; false when nothing was read. reading, when given, tells
    /// the file read and the files that could not be read, with why (ConsoleHistory::tryLoad).
    bool tryLoad(GameFileReading* reading = nullptr);
    /// Writes the history to "console_history.txt"; false when nothing was written.
    bool save() const;
    /// Keeps at most that many commands, dropping the oldest.
    void setHistoryMaxCommands(unsigned int count);
    unsigned int historyMaxCommands() const { return m_history.maxCommands(); }

    // Class-wide settings of every console. Font, size, padding, line width and blinking time apply at the next
    // opening; the opening and rotation times at once. A negative or non-finite time is refused (logged).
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

    // Read by tests.
    bool isOpening() const { return m_opening; }
    bool isClosing() const { return m_closing; }
    double panelHeight() const { return m_height; }
    double tileWidth() const { return m_tile_width; }
    double characterWidth() const { return m_character_width; }
    double lineHeight() const { return m_line_height; }
    unsigned int lineLength() const;
    /// The panel's bottom edge at the last opening or frame drawn.
    double bottomEdge() const { return m_y0; }
    const lyr::Vector<lyr::Sprite2D*>& tiles() const { return m_tiles; }
    const lyr::Vector<lyr::Label*>& labels() const { return m_labels; }
    ConsoleHistory& history() { return m_history; }
    const ConsoleHistory& history() const { return m_history; }
    ConsoleTarget* target() const { return m_target; }
    lyr::Scene* scene() const { return m_scene; }
    const widgets::TextEdit& textEdit() const { return m_text_edit; }

private:
    /// Places the labels for the panel's bottom edge.
    void placeLabels(double y0);
    /// Places the tiles from x for the panel's bottom edge.
    void placeTiles(double x, double y0);
    double windowWidth() const;
    double windowHeight() const;

    bool m_can_be_displayed = true;
    bool m_displayed = false;
    bool m_opening = false;
    bool m_closing = false;
    Game* m_game = nullptr;
    lyr::Scene* m_scene = nullptr;
    lyr::Vector<lyr::Sprite2D*> m_tiles;
    lyr::Vector<lyr::Label*> m_labels;
    ConsoleTarget* m_target = nullptr;
    double m_tile_width = 0.0;
    double m_height = 0.0;
    lyr::Timer m_rotation_timer;
    lyr::Timer m_opening_timer;
    lyr::Timer m_closing_timer;
    double m_rotation_offset = 0.0;
    double m_transition_offset = 0.0;
    double m_character_width = 0.0;
    double m_line_height = 0.0;
    widgets::TextEdit m_text_edit;
    ConsoleHistory m_history;

    /// Whether the game was paused already when the panel last opened afresh: its closing then leaves the pause.
    bool m_game_was_paused = false;
    double m_y0 = 0.0;
    /// The log lines copied for the labels; reused from frame to frame.
    lyr::String m_line_texts[TOTAL_DISPLAYED_LINES];
};

} // namespace game::console
