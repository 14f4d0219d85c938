/*
 * Turns keys, wheel and mouse into scrolling, link choice and leaving the roll. Every scroll
 * request ends in updateOffset, which clamps the line number, moves the thumb and refills the same
 * row labels with other lines, so no label is created or moved. Presses set the held and dragged
 * flags, processEventFrame repeats a held arrow from them, and releasePressedButtons clears them.
 * Links are found through the line index, either from the chosen entry of m_link_lines or from the
 * row under the cursor plus the scroll offset.
 */
#include "game/credits.h"

#include "game/game.h"
#include "game/leveltransition.h"

#include "core/geometry2d.h"
#include "gl/primitiverenderer.h"
#include "input/events.h"
#include "log/log.h"
#include "os/sdl/browser.h"
#include "render/renderer.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

namespace game
{

namespace
{

/// Shows another graphic in the same place.
void showGraphic(lyr::Sprite2D* sprite, const char* graphic)
{
    // The area is read before the swap and written back after it, so the sprite keeps its place
    // and size whatever rectangle the new graphic brings.
    const lyr::Rect2D area = sprite->area();
    sprite->set(graphic);
    sprite->setArea(area);
}

double bottomOf(const lyr::Rect2D& r)
{
    // Takes the lowest of all four corners, so the result does not depend on the order in which
    // the rectangle stores them.
    return std::min({r[0].y(), r[1].y(), r[2].y(), r[3].y()});
}

double topOf(const lyr::Rect2D& r)
{
    return std::max({r[0].y(), r[1].y(), r[2].y(), r[3].y()});
}

} // namespace

void Credits::playClick() const
{
    if (m_game) {
        m_game->playSound("sounds/click", false, false);
    }
}

unsigned int Credits::positions() const
{
    // The highest offset that still fills every row: 30 lines on 12 rows give 18. The comparison
    // comes first because the unsigned difference would wrap when the lines are fewer than the
    // rows.
    return m_lines.size() > m_line_labels.size() ? static_cast<unsigned int>(m_lines.size() - m_line_labels.size())
                                                 : 0u;
}

double Credits::thumbStep() const
{
    const unsigned int n = positions();
    // Negative, since y grows upwards and the thumb goes down. With the track's top at 500, the
    // text's bottom at 100, a thumb 40 high and 10 positions, the step is (40 + 100 - 500) / 10 =
    // -36. The middle then runs from 480 at offset 0 to 120 at offset 10, where the thumb's lower
    // edge meets the text's bottom.
    return n ? (m_thumb_height + m_text_bottom - m_track_top) / n : 0.0;
}

void Credits::updateOffset(int n)
{
    if (!m_scrollable) {
        return;
    }
    const int last = static_cast<int>(positions());
    // Callers may pass one line too far at either end, such as -1 from the first line; the clamp
    // turns that into no movement.
    const unsigned int target = static_cast<unsigned int>(std::clamp(n, 0, last));
    if (target == m_scroll_offset) {
        return;
    }
    m_scroll_offset = target;
    m_thumb->setMiddle(lyr::Point2D(m_scrollbar_centre_x,
                                    m_track_top - m_thumb_height / 2 + thumbStep() * m_scroll_offset));
    for (size_t i = 0; i < m_line_labels.size() && m_scroll_offset + i < m_lines.size(); ++i) {
        const CreditsLine& line = m_lines[m_scroll_offset + i];
        // The font is set on each refill because a row that showed a header line may now show a
        // plain one, and the other way round.
        m_line_labels[i]->setFontName(line.header ? m_header_line_font_name : m_roll_font_name);
        m_line_labels[i]->setString(line.text);
    }
}

void Credits::setOffsetByY(double y)
{
    if (!m_scrollable) {
        return;
    }
    // A thumb as tall as the track cannot move: no line to follow, and no division by zero.
    const double step = thumbStep();
    if (step == 0 || !std::isfinite(step) || !std::isfinite(y)) {
        return;
    }
    // Clamped before it becomes an integer: a cursor far outside gives a quotient beyond int's range.
    const double quotient =
        std::clamp((y - (m_track_top - m_thumb_height / 2)) / step, 0.0, static_cast<double>(positions()));
    updateOffset(static_cast<int>(std::round(quotient)));
}

void Credits::moveUp(const lyr::input::KeyPressEvent&)
{
    if (m_scrollable) {
        // Converted to int before the subtraction, because an unsigned offset of 0 would wrap
        // instead of reaching the clamp as -1.
        updateOffset(static_cast<int>(m_scroll_offset) - 1);
    }
}

void Credits::moveDown(const lyr::input::KeyPressEvent&)
{
    if (m_scrollable) {
        updateOffset(static_cast<int>(m_scroll_offset) + 1);
    }
}

void Credits::selectPrevious(const lyr::input::KeyPressEvent&)
{
    playClick();
    if (m_selection_active) {
        if (m_selected_link > 0) {
            --m_selected_link;
        }
    } else if (!m_link_lines.empty()) {
        // The first press only switches the choice on, at the first link; later presses move it.
        // It stops at both ends and does not wrap around.
        m_selection_active = true;
        m_selected_link = 0;
    }
}

void Credits::selectNext(const lyr::input::KeyPressEvent&)
{
    playClick();
    if (m_selection_active) {
        // Adding 1 on the left avoids size() - 1, which would wrap for an empty list.
        if (m_selected_link + 1 < m_link_lines.size()) {
            ++m_selected_link;
        }
    } else if (!m_link_lines.empty()) {
        m_selection_active = true;
        m_selected_link = 0;
    }
}

void Credits::clearSelection()
{
    m_selection_active = false;
    m_selected_link = 0;
}

void Credits::openLink(const lyr::String& address) const
{
    // Web addresses only; the opener takes the address as one argument, never through a shell.
    const auto startsWith = [&address](std::string_view scheme) {
        // The address must be longer than the scheme, so a bare scheme is refused. Only the
        // address is lowered, so the schemes passed in must be lowercase; the cast is needed
        // because tolower is undefined for negative char values.
        return address.size() > scheme.size() &&
               std::equal(scheme.begin(), scheme.end(), address.begin(),
                          [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    if (!startsWith("http://") && !startsWith("https://")) {
        lyr::log::Log::ref()->warning(fmt::format("The link \"{0}\" is no web address; it is not opened", address));
        return;
    }
    if (lyr::openInBrowser(address.c_str()) != 0) {
        lyr::log::Log::ref()->warning(fmt::format("Could not open the link \"{0}\" in the browser", address));
    }
}

void Credits::tryOpenLink(const lyr::input::KeyPressEvent&)
{
    if (!m_selection_active) {
        return;
    }
    playClick();
    if (m_selected_link < m_link_lines.size()) {
        // Two steps lead to the address: the choice counts links, m_link_lines turns it into a
        // line number, and that line holds the address.
        const unsigned int index = m_link_lines[m_selected_link];
        if (index < m_lines.size() && m_lines[index].link.exists()) {
            playClick();
            openLink(m_lines[index].link.value());
        }
    }
}

void Credits::exitScreen(const lyr::input::KeyPressEvent&)
{
    playClick();
    if (m_game) {
        m_game->stopTheme();
    }
    clearSelection();
    if (!m_game) {
        return;
    }
    Game* game = m_game;
    // Queued before the transition is requested, so that the unloading belongs to this transition.
    // The task captures the game pointer by value and does not touch this object.
    game->transition()->addAfterClearTask([game] { game->performUnloadingTree("credits_base"); });
    game->enterMainMenuScreen();
}

void Credits::onMouseWheelEvent(const lyr::input::MouseWheelEvent& event)
{
    if (!m_scrollable) {
        return;
    }
    // One line per event, whatever the size of Delta; a positive one goes back towards the first
    // line.
    updateOffset(static_cast<int>(m_scroll_offset) + (event.Delta > 0 ? -1 : 1));
}

void Credits::onMousePressEvent(const lyr::input::MousePressEvent& event)
{
    const lyr::Point2D p = event.pos2D();
    if (m_scrollable) {
        if (lyr::isWithin(p, m_up_arrow->area())) {
            playClick();
            updateOffset(static_cast<int>(m_scroll_offset) - 1);
            showGraphic(m_up_arrow, "title_controls/arrowup_pressed");
            m_up_held = true;
            m_repeat_timer.start();
            return;
        }
        if (lyr::isWithin(p, m_down_arrow->area())) {
            playClick();
            updateOffset(static_cast<int>(m_scroll_offset) + 1);
            showGraphic(m_down_arrow, "title_controls/arrowdown_pressed");
            m_down_held = true;
            m_repeat_timer.start();
            return;
        }
        // Tested before the track, which the thumb lies on: a press on the thumb starts a drag
        // instead of making the roll jump.
        if (lyr::isWithin(p, m_thumb->area())) {
            playClick();
            showGraphic(m_thumb, "title_controls/marker_pressed");
            m_thumb_dragged = true;
            return;
        }
        const lyr::Rect2D track = m_track->area();
        // The track answers across the width of the wider arrow, not only on its own graphic:
        // arrows 20 and 16 wide give 10 to each side of the centre.
        const double half = std::max(m_up_arrow->area().width(), m_down_arrow->area().width()) / 2;
        if (p.x() >= m_scrollbar_centre_x - half && p.x() <= m_scrollbar_centre_x + half && p.y() >= bottomOf(track) &&
            p.y() <= topOf(track)) {
            setOffsetByY(p.y());
            return;
        }
    }
    for (size_t i = 0; i < m_line_labels.size(); ++i) {
        if (!lyr::isWithin(p, m_line_labels[i]->area())) {
            continue;
        }
        const size_t index = m_scroll_offset + i;
        if (index < m_lines.size() && m_lines[index].link.exists()) {
            playClick();
            openLink(m_lines[index].link.value());
        }
        return;
    }
}

void Credits::onMouseMoveEvent(const lyr::input::MouseMoveEvent& event)
{
    if (m_scrollable && m_thumb_dragged) {
        setOffsetByY(event.pos2D().y());
    }
}

void Credits::onMouseReleaseEvent(const lyr::input::MouseReleaseEvent&)
{
    releasePressedButtons();
}

void Credits::onMouseLeave(const lyr::input::MouseLeaveEvent&)
{
    // Treated as a release, so an arrow does not go on repeating once the cursor has left.
    releasePressedButtons();
}

void Credits::releasePressedButtons()
{
    if (!m_scrollable) {
        return;
    }
    if (m_up_held) {
        showGraphic(m_up_arrow, "title_controls/arrowup");
        m_up_held = false;
        m_repeat_timer.stop();
    }
    if (m_down_held) {
        showGraphic(m_down_arrow, "title_controls/arrowdown");
        m_down_held = false;
        m_repeat_timer.stop();
    }
    if (m_thumb_dragged) {
        showGraphic(m_thumb, "title_controls/marker");
        m_thumb_dragged = false;
    }
}

void Credits::processEventFrame()
{
    if (!m_scrollable) {
        return;
    }
    if (m_up_held || m_down_held) {
        m_repeat_timer.stop();
        // The timer is started anew only after a step, so the time counts from the press or the
        // last step. A slow frame still scrolls by one line, not by several.
        if (m_repeat_timer.elapsed() > m_repeat_interval) {
            updateOffset(static_cast<int>(m_scroll_offset) + (m_up_held ? -1 : 1));
            m_repeat_timer.start();
        }
    }
    if (!m_selection_active || m_selected_link >= m_link_lines.size()) {
        return;
    }
    const unsigned int index = m_link_lines[m_selected_link];
    if (index < m_scroll_offset || index >= m_scroll_offset + m_line_labels.size()) {
        return;
    }
    lyr::Label* label = m_line_labels[index - m_scroll_offset];
    lyr::Scene* scene = label->scene();
    lyr::Renderer* renderer = m_game ? m_game->renderer() : nullptr;
    if (scene && renderer && renderer->render()) {
        renderer->render()->rectangle(scene, label->area(), lyr::AColor(0, 255, 255, 0), nullptr);
    }
}

} // namespace game
