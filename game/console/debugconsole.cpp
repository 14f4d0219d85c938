/*
 * Draws a console panel that slides in from the top edge of the window, shows the newest log lines
 * and runs typed lines as script. setGame must come before init, which hangs renderConsole into
 * the game's pipeline; from then on that step drives the animation. Opening and closing share a
 * timer scheme: time since the start plus m_transition_offset gives the progress, so a movement
 * can turn round halfway. The log target calls updateLog for messages on the main thread, while
 * renderConsole picks up those of other threads. Appearance settings are shared by all consoles
 * and partly read only when the panel opens.
 */
#include "game/console/debugconsole.h"

#include "game/findindefaulttree.h"
#include "game/game.h"

#include "font/font.h"
#include "gl/camera.h"
#include "gl/primitiverenderer.h"
#include "input/events.h"
#include "input/keys.h"
#include "log/log.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace game::console
{

namespace
{

// handleKeyPress picks its special keys by these names, so a changed code stops the build instead
// of silently moving a key.
static_assert(lyr::Tilde == 126 && lyr::KeyUp == 288 && lyr::KeyDown == 289 && lyr::Enter == 273,
              "the console's fixed key codes");

// Times are in milliseconds, sizes and widths in the units of the window.
struct Settings
{
    double opening_time = 500.0;
    double rotation_time = 3000.0;
    lyr::String font = "Deja Vu Sans Mono";
    unsigned int font_size = 20;
    unsigned int padding = 2;
    unsigned int line_width = 2;
    double blinking_time = 500.0;
};

Settings& settings()
{
    // Made on first use, so a setter can run before any console exists.
    static Settings value;
    return value;
}

const lyr::AColor White(255, 255, 255, 0);
// The fourth byte is transparency: opaque yellow.
const lyr::AColor FrameColor(255, 255, 0, 0);
const lyr::String ConsolePriority = "CONSOLE";

/// A time the settings may hold: finite and not negative; otherwise logged and refused.
bool acceptableTime(double time, const char* what)
{
    // A NaN fails the first test. A refused time leaves the setting as it was, which keeps the
    // divisions in the offset computations finite.
    if (std::isfinite(time) && time >= 0.0) {
        return true;
    }
    lyr::log::Log::ref()->warning(fmt::format("The debug console's {0} must be a finite time of 0 ms or more; {1} "
                                              "is ignored",
                                              what, time));
    return false;
}

} // namespace

DebugConsole::DebugConsole()
{
    m_scene = new lyr::Scene();
    m_scene->addRef();
    // Without a camera of its own the scene would be drawn with the window's perspective projection.
    m_scene->setCamera(new lyr::OrthographicCamera());
    // Labels 0 to 9 show the log, 10 the input line and 11 the cursor. The reference taken here
    // keeps them alive when open clears the scene.
    for (unsigned int i = 0; i < TOTAL_DISPLAYED_LINES + 2; ++i) {
        auto* label = new lyr::Label();
        label->addRef();
        label->setScene(m_scene);
        label->setColor(White);
        label->setString("");
        m_labels.push_back(label);
    }
    m_text_edit.setLabels(m_labels[TOTAL_DISPLAYED_LINES], m_labels[TOTAL_DISPLAYED_LINES + 1]);
    m_target = new ConsoleTarget();
    m_target->setConsole(this);
    m_target->addRef();
}

DebugConsole::~DebugConsole()
{
    // A message logged from here on must not reach a console half torn down.
    m_target->setConsole(nullptr);
    // The log must let go of the target before the console gives up its own reference below.
    if (m_game && m_game->renderer()) {
        m_game->renderer()->log()->removeTarget(m_target);
    }
    m_target->delRef();
    m_target = nullptr;
    m_scene->delRef();
    m_scene = nullptr;
    for (lyr::Label* label : m_labels) {
        label->delRef();
    }
    m_labels.clear();
    for (lyr::Sprite2D* tile : m_tiles) {
        tile->delRef();
    }
    m_tiles.clear();
}

void DebugConsole::setGame(Game* game)
{
    m_game = game;
    lyr::Renderer* renderer = game ? game->renderer() : nullptr;
    // Without a renderer the scene, history and text edit keep the one they had, and the target is
    // not added to a log.
    if (!renderer) {
        return;
    }
    m_scene->setRenderer(renderer);
    m_history.setRenderer(renderer);
    m_text_edit.setRenderer(renderer);
    renderer->log()->addTarget(m_target);
}

void DebugConsole::init()
{
    if (!m_game) {
        return;
    }
    // The step calls back through this, so it must not run once the console is gone.
    auto* step = new lyr::pipeline::Process(lyr::pipeline::makeFunction([this] { renderConsole(); }));
    step->mark(StepMark);
    step->setSource(lyr::pipeline::SS_User);
    m_game->insertRendererStep(lyr::pipeline::PIT_AfterMarkedStep, "lyr::animations::Animations::process", step);
}

void DebugConsole::setCanBeDisplayed(bool value)
{
    m_can_be_displayed = value;
    // Hides the panel at once, in the middle of a movement too, without playing the closing.
    if (!value) {
        m_displayed = false;
        m_opening = false;
        m_closing = false;
    }
}

double DebugConsole::windowWidth() const
{
    return m_game ? static_cast<double>(m_game->renderer()->settings()->width()) : 0.0;
}

double DebugConsole::windowHeight() const
{
    return m_game ? static_cast<double>(m_game->renderer()->settings()->height()) : 0.0;
}

unsigned int DebugConsole::lineLength() const
{
    return m_target->lineLength();
}

void DebugConsole::open()
{
    // A panel that is closing may be opened again; one that is open or opening is left alone.
    if (!m_can_be_displayed || (m_displayed && !m_closing) || !m_game) {
        return;
    }
    lyr::Renderer* renderer = m_game->renderer();
    const Settings& s = settings();
    auto* options = findInDefaultTree<lyr::Sprite2D::Options>(renderer, BackgroundOptions);
    lyr::Font* font = findInDefaultTree<lyr::Font>(renderer, s.font);
    // Written as a negation so that a NaN width is refused like 0: the width divides the window's
    // below to count the tiles.
    if (!options || !font || !(options->Rectangle.width() > 0.0)) {
        renderer->log()->debug(fmt::format("The debug console cannot open: no sprite options \"{0}\" or no font "
                                           "\"{1}\"",
                                           BackgroundOptions, s.font));
        return;
    }

    // Kept in a variable because m_closing is cleared before the end.
    const bool reopening = m_closing;
    // While the panel closes the game is still paused by the console itself. Asking again would
    // take that for the player's own pause, and the game would stay paused after the next closing.
    if (!reopening) {
        m_game_was_paused = m_game->isPaused();
    }
    m_game->pause();
    m_history.clearLastEditedCommand();

    font->setSize(s.font_size);
    const lyr::Size2D w = font->size("W", 0);
    m_character_width = std::ceil(w.width);
    m_line_height = std::ceil(w.height);

    const double width = windowWidth();
    const double padding = s.padding;
    const double lineWidth = s.line_width;
    // The width left for text between the frame and the padding: 800 with both at 2 leaves 792,
    // and a character 12 wide then gives lines of 66.
    const double room = width - 2 * padding - 2 * lineWidth;
    unsigned int lineLength = 0;
    if (m_character_width > 0.0 && room > 0.0) {
        // The limit keeps the value within an unsigned int, because converting a larger double has
        // no defined result.
        lineLength = static_cast<unsigned int>(std::min(room / m_character_width, 4294967295.0));
    }
    // Must come before copyLines below, so that the labels get the lines already cut to the new
    // length.
    m_target->update(lineLength);

    m_tile_width = options->Rectangle.width();
    const double tileHeight = options->Rectangle.height();
    // Eleven rows, ten for the log and one for the input: with a line height of 24 and padding and
    // line width of 2 that is 264 + 6 + 4 = 274, unless the background picture is taller.
    m_height = std::max(tileHeight, 11 * m_line_height + 3 * padding + 2 * lineWidth);

    double startX = 0.0;
    if (reopening) {
        m_closing_timer.stop();
        // Turns the progress of the closing into that of the opening, so the panel does not jump.
        // After 200 of 500 ms of closing, 300/500 of it still shows, and the opening goes on from
        // 300.
        m_transition_offset = s.opening_time - std::min(m_closing_timer.elapsed() + m_transition_offset,
                                                        s.opening_time);
        startX = computeXOffset();
    } else {
        // One tile more than fills the width, because the row starts up to a whole tile left of
        // the window: 800 with tiles of 256 needs 4, so 5 are kept.
        const size_t count = static_cast<size_t>(std::ceil(width / m_tile_width)) + 1;
        // Empties the scene first, so that the nodes added at the end are not in it twice and a
        // tile released below is no longer drawn.
        m_scene->clear();
        while (m_tiles.size() > count) {
            m_tiles.back()->delRef();
            m_tiles.pop_back();
        }
        while (m_tiles.size() < count) {
            auto* tile = new lyr::Sprite2D();
            tile->setScene(m_scene);
            tile->setTreeName("");
            tile->set(BackgroundOptions);
            tile->setColor(White);
            tile->rendererChanged();
            tile->addRef();
            m_tiles.push_back(tile);
        }
        m_transition_offset = 0.0;
        startX = -m_tile_width;
    }
    m_y0 = computeYOffset(m_transition_offset, true);

    const unsigned int lines = m_target->copyLines(m_line_texts);
    // Labels beyond the kept lines are emptied here; updateLog leaves those alone.
    for (unsigned int i = 0; i < TOTAL_DISPLAYED_LINES; ++i) {
        m_labels[i]->setString(i < lines ? m_line_texts[i] : lyr::String());
    }

    m_text_edit.clear();
    m_text_edit.setFont(s.font, s.font_size);
    m_text_edit.setBlinkingTime(s.blinking_time);
    // The input gets the same limit as a log line, so it fits the panel's width.
    m_text_edit.setTextLimit(lineLength);
    m_text_edit.setPositionX(padding + lineWidth);

    for (lyr::Label* label : m_labels) {
        // By name: the label finds the font again when its renderer changes.
        label->setFont(s.font, renderer, "");
        label->setSize(s.font_size);
        label->setTreeName(renderer, "");
    }
    placeLabels(m_y0);
    for (lyr::Label* label : m_labels) {
        label->rendererChanged();
    }
    placeTiles(startX, m_y0);
    // A reopened panel never left the scene, so its nodes are still there.
    if (!reopening) {
        for (lyr::Sprite2D* tile : m_tiles) {
            m_scene->addNode(tile);
        }
        for (lyr::Label* label : m_labels) {
            m_scene->addNode(label);
        }
    }

    m_rotation_timer.start();
    m_opening_timer.start();
    m_displayed = true;
    m_opening = true;
    m_closing = false;
}

void DebugConsole::close()
{
    if (!m_can_be_displayed || !m_displayed || m_closing) {
        return;
    }
    const double openingTime = settings().opening_time;
    if (m_opening) {
        m_opening_timer.stop();
        // The reverse of the step in open: closing after 150 of 500 ms of opening starts at 350,
        // where 150/500 of the panel shows.
        m_transition_offset = openingTime - std::min(m_opening_timer.elapsed() + m_transition_offset, openingTime);
    } else {
        m_transition_offset = 0.0;
    }
    m_opening = false;
    // The panel stays displayed and the game paused until renderConsole reaches the end of the
    // closing.
    m_closing = true;
    m_closing_timer.start();
}

void DebugConsole::toggle()
{
    if (!m_can_be_displayed || !m_game) {
        return;
    }
    // A closing panel counts as closed, so toggling quickly turns it round instead of waiting for
    // it to vanish.
    if (!m_displayed || m_closing) {
        open();
        // Only a panel that opened pauses the level; a game paused before it opened stays as it was.
        if (m_opening && !m_game_was_paused) {
            m_game->pauseIfGameplayPlaying();
        }
    } else {
        close();
        if (!m_game_was_paused) {
            m_game->resumeIfGameplayPlaying();
        }
    }
}

void DebugConsole::handleKeyPress(const lyr::input::KeyPressEvent& event)
{
    // Keys pressed while the panel moves are dropped, so nothing is typed before it is fully open.
    if (!isDisplayed() || m_opening || m_closing || !m_game) {
        return;
    }
    switch (event.Key) {
    // Swallowed, so that it does not reach the text edit as a character.
    case lyr::Tilde:
        return;
    case lyr::KeyUp:
        // The input has to be remembered before the step, since setText replaces it. A recalled
        // command the player changed also moves the position to the end first, so the step starts
        // from there.
        m_history.setLastEditedCommand(m_text_edit.text());
        m_text_edit.setText(m_history.goPrevious());
        return;
    case lyr::KeyDown:
        m_history.setLastEditedCommand(m_text_edit.text());
        m_text_edit.setText(m_history.goNext());
        return;
    case lyr::Enter: {
        // Copied, because the input is cleared before the line is evaluated.
        const lyr::String text = m_text_edit.text();
        m_history.pushCommand(text);
        m_text_edit.clear();
        if (!text.empty()) {
            m_game->evalWithResult(text, ConsolePriority);
        }
        return;
    }
    default:
        m_text_edit.handleKeyPress(event);
        return;
    }
}

double DebugConsole::computeXOffset()
{
    const double rotationTime = settings().rotation_time;
    if (!(rotationTime > 0.0)) {
        // Nothing to scroll by: the tiles stand, the first at the left edge.
        return 0.0;
    }
    m_rotation_timer.stop();
    double s = m_rotation_timer.elapsed() + m_rotation_offset;
    if (!std::isfinite(s) || s < 0.0) {
        // A negative or non-finite time would put the tiles at a meaningless place, so the turn
        // starts over.
        m_rotation_timer.start();
        m_rotation_offset = 0.0;
        s = 0.0;
    } else if (s > rotationTime) {
        m_rotation_timer.start();
        // As many whole turns as leave s in (0, rotation time], however long the panel was not drawn.
        s -= (std::ceil(s / rotationTime) - 1.0) * rotationTime;
        // The restarted timer counts from 0 again, so the rest is carried over here. With a
        // rotation time of 3000, 7500 is two whole turns and 1500 over, which puts the row half a
        // tile left of the edge.
        m_rotation_offset = s;
    }
    // Moves from one tile left of the edge to the edge itself. The tiles are alike, so starting
    // again from the left shows no jump.
    return -m_tile_width * (rotationTime - s) / rotationTime;
}

double DebugConsole::computeYOffset(double t, bool opening) const
{
    const double openingTime = settings().opening_time;
    const double h = windowHeight();
    // With no opening time there is nothing to divide by, so the panel goes straight to its end
    // position.
    if (!(openingTime > 0.0)) {
        return opening ? h - m_height : h;
    }
    // h is just above the view and h - m_height fully open. For a window of 600 and a panel of
    // 274, half of the opening gives 600 - 137 = 463; closing runs the same path backwards.
    if (opening) {
        return h - t * m_height / openingTime;
    }
    return h - (openingTime - t) * m_height / openingTime;
}

void DebugConsole::placeTiles(double x, double y0)
{
    for (size_t k = 0; k < m_tiles.size(); ++k) {
        // Computed from the index instead of summed up, so rounding errors do not open gaps along
        // the row.
        const double left = x + static_cast<double>(k) * m_tile_width;
        m_tiles[k]->setArea(lyr::Rect2D(left, y0, left + m_tile_width, y0 + m_height));
    }
}

void DebugConsole::placeLabels(double y0)
{
    const double l = settings().line_width;
    const double p = settings().padding;
    for (unsigned int i = 0; i < TOTAL_DISPLAYED_LINES; ++i) {
        // The oldest line stands highest: label 0 is 11 rows up and label 9 is 2, which leaves the
        // first row to the input. With a row of 24 and padding and line width of 2, label 0 lies
        // at y0 + 274, the panel's top edge.
        m_labels[i]->setPoint(p + l, y0 + 2 * l + 3 * p + (11 - i) * m_line_height);
    }
    const double inputY = y0 + l + p + m_line_height;
    m_labels[TOTAL_DISPLAYED_LINES]->setPoint(p + l, inputY);
    lyr::Label* cursor = m_labels[TOTAL_DISPLAYED_LINES + 1];
    // Keeps the cursor's own x, as only its height depends on the panel.
    cursor->setPoint(cursor->point().x(), inputY);
}

void DebugConsole::renderConsole()
{
    if (!isDisplayed() || !m_game) {
        return;
    }
    // Labels may be touched on the main thread only, so lines logged by other threads wait for
    // this frame.
    if (m_target->changedElsewhere()) {
        updateLog();
    }
    const double openingTime = settings().opening_time;
    // Taken before the blocks below clear the flags, otherwise the last frame of a movement would
    // leave the labels short of their final place.
    const bool wasOpening = m_opening;
    const bool wasClosing = m_closing;
    double y0 = windowHeight() - m_height;
    if (m_opening) {
        m_opening_timer.stop();
        double t = m_opening_timer.elapsed() + m_transition_offset;
        // Without this limit a late frame would push the panel past its open position. An opening
        // time of 0 ends here on the first frame.
        if (t >= openingTime) {
            t = openingTime;
            m_opening = false;
        }
        y0 = computeYOffset(t, true);
    }
    if (m_closing) {
        m_closing_timer.stop();
        double t = m_closing_timer.elapsed() + m_transition_offset;
        if (t >= openingTime) {
            // A game paused before the panel opened stays paused.
            if (!m_game_was_paused) {
                m_game->unpause();
            }
            m_closing = false;
            m_displayed = false;
            t = openingTime;
        }
        y0 = computeYOffset(t, false);
    }
    m_y0 = y0;

    m_text_edit.update();
    placeTiles(computeXOffset(), y0);
    // The frame that ends the closing places them too, out of view with the rest.
    if (wasOpening || wasClosing) {
        placeLabels(y0);
    }
    // Comes before the frame, so that the outlines are drawn over the tiles.
    m_scene->render();

    const double width = windowWidth();
    const double lineWidth = settings().line_width;
    // The frame surrounds the input row alone, and its top edge runs between that row and the log
    // lines.
    const double frameTop = y0 + 2 * lineWidth + 2 * settings().padding + m_line_height;
    lyr::PrimitiveRenderer* primitives = m_game->renderer()->render();
    // Outlines past the middle of the window would draw nothing new.
    const double outlines = std::min(lineWidth, std::ceil(width / 2));
    // A thick frame is built from nested rectangles, each 1 further in than the last: a line width
    // of 2 draws them at insets 0 and 1.
    for (double i = 0; i < outlines; ++i) {
        primitives->rectangle(m_scene, lyr::Rect2D(i, y0 + i, width - i, frameTop - i), FrameColor, nullptr);
    }
}

void DebugConsole::updateLog()
{
    // Nothing is lost while the panel is hidden: the target keeps the lines, and open copies them.
    if (!isDisplayed()) {
        return;
    }
    const unsigned int lines = m_target->copyLines(m_line_texts);
    for (unsigned int i = 0; i < lines; ++i) {
        // Comparing first spares the labels whose text did not change.
        if (m_labels[i]->string() != m_line_texts[i]) {
            m_labels[i]->setString(m_line_texts[i]);
        }
    }
}

bool DebugConsole::tryLoad(GameFileReading* reading)
{
    return m_history.tryLoad(reading);
}

bool DebugConsole::save() const
{
    return m_history.save();
}

// Has to be called before tryLoad, because the history drops all it reads while its maximum is 0.
void DebugConsole::setHistoryMaxCommands(unsigned int count)
{
    m_history.setMaxCommands(count);
}

void DebugConsole::setOpeningTime(double time)
{
    if (acceptableTime(time, "opening time")) {
        settings().opening_time = time;
    }
}

// 0 is accepted and stops the background's scrolling.
void DebugConsole::setRotationTime(double time)
{
    if (acceptableTime(time, "rotation time")) {
        settings().rotation_time = time;
    }
}

// Takes effect when the panel next opens, since the font is looked up and measured there.
void DebugConsole::setFont(const lyr::String& name, unsigned int size)
{
    settings().font = name;
    settings().font_size = size;
}

// The height and line length that depend on this are worked out again when the panel opens.
void DebugConsole::setPadding(unsigned int padding)
{
    settings().padding = padding;
}

void DebugConsole::setLineWidth(unsigned int width)
{
    settings().line_width = width;
}

// An unsigned time is neither negative nor infinite, so it needs no test like the other two.
void DebugConsole::setBlinkingTime(unsigned int time)
{
    settings().blinking_time = time;
}

double DebugConsole::openingTime()
{
    return settings().opening_time;
}

double DebugConsole::rotationTime()
{
    return settings().rotation_time;
}

// Refers to the shared setting itself, so a later setFont changes what the caller sees.
const lyr::String& DebugConsole::font()
{
    return settings().font;
}

unsigned int DebugConsole::fontSize()
{
    return settings().font_size;
}

unsigned int DebugConsole::padding()
{
    return settings().padding;
}

unsigned int DebugConsole::lineWidth()
{
    return settings().line_width;
}

double DebugConsole::blinkingTime()
{
    return settings().blinking_time;
}

} // namespace game::console
