#pragma once

namespace lyr {
namespace os {

struct WindowHandles;

/// Shows or hides the system mouse cursor.
void showSystemCursor(bool show);
/// Whether the system cursor is shown.
bool systemCursorShown();
/// The cursor position in the window's client coordinates (y down); false without a window.
bool cursorClientPosition(WindowHandles* window, int& x, int& y);
/// Moves the cursor to a client point of the window (y down); nothing without a window.
void warpCursor(WindowHandles* window, int x, int y);

}  // namespace os
}  // namespace lyr
