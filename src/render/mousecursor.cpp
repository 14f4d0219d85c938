/*
 * Switches between the system cursor and an owned custom image, and converts the cursor's pixel
 * position to a scene point. Setting an image registers three mouse handlers with the renderer's
 * controls: entering the window hides the system cursor and places the image, moving shifts it,
 * and leaving shows the system cursor again. The pipeline then calls renderCursorIfNeedTo, which
 * draws the image only in the state those handlers have left.
 */
#include "render/mousecursor.h"

#include "input/conditions.h"
#include "input/controls.h"
#include "input/handlers.h"
#include "os/sdl/cursorimpl.h"
#include "render/glcontext.h"
#include "render/renderer.h"
#include "render/window.h"

namespace lyr {

MouseCursor::MouseCursor() = default;

MouseCursor::~MouseCursor()
{
    delete m_cursor_image;
}

void MouseCursor::setRenderer(lyr::Renderer* renderer)
{
    if (renderer == m_renderer) {
        return;
    }
    // The handlers belong to the controls of the renderer left.
    removeHandlersIfNeeded();
    m_renderer = renderer;
}
lyr::Renderer* MouseCursor::renderer() const { return m_renderer; }

lyr::Maybe<lyr::Point3D> MouseCursor::position() const
{
    if (m_renderer == nullptr || !m_renderer->hasValidContext()) {
        return lyr::Maybe<lyr::Point3D>();
    }
    int x = 0;
    int y = 0;
    if (!os::cursorClientPosition(m_renderer->window()->handles(), x, y)) {
        return lyr::Maybe<lyr::Point3D>();
    }
    // mapToViewport counts y up from the bottom edge of the window, so the pixel read above goes
    // through toClient first.
    const lyr::Point2D client = m_renderer->window()->toClient(lyr::Point2D(x, y));
    return lyr::Maybe<lyr::Point3D>(m_renderer->context()->mapToViewport(client, m_renderer->settings()->ztest()));
}

void MouseCursor::setPosition(const lyr::Point2D& p)
{
    if (m_renderer == nullptr || !m_renderer->hasValidContext()) {
        return;
    }
    os::warpCursor(m_renderer->window()->handles(), static_cast<int>(p.x()), static_cast<int>(p.y()));
}

// Acts on the image's flag while a custom image is in use, and on the system cursor otherwise. A
// hide() made with an image leaves the system cursor's state alone.
void MouseCursor::show()
{
    if (m_custom_cursor) {
        m_custom_cursor_hidden = false;
    } else {
        showDefaultCursor();
    }
}

void MouseCursor::hide()
{
    if (m_custom_cursor) {
        m_custom_cursor_hidden = true;
    } else {
        hideDefaultCursor();
    }
}

void MouseCursor::showDefaultCursor()
{
    // The system keeps a display counter: only a change of our own flag touches it.
    if (m_system_cursor_hidden) {
        m_system_cursor_hidden = false;
        os::showSystemCursor(true);
    }
}

void MouseCursor::hideDefaultCursor()
{
    if (!m_system_cursor_hidden) {
        m_system_cursor_hidden = true;
        os::showSystemCursor(false);
    }
}

MouseCursorImage* MouseCursor::cursorImage() const { return m_cursor_image; }

void MouseCursor::setImage(MouseCursorImage* image)
{
    if (image == nullptr || image == m_cursor_image) {
        return;
    }
    delete m_cursor_image;
    m_cursor_image = image;
    const bool was_in_use = m_custom_cursor;
    // Marked in use first, so that the handlers exist at once and only one set is registered.
    m_custom_cursor = true;
    insertHandlersIfNeeded();
    // If the mouse is already inside, no enter event may come to hide the system cursor, so first
    // use hides it here as soon as a position can be read. Replacing one image by another leaves
    // the current state.
    if (!was_in_use && position().exists()) {
        hideDefaultCursor();
    }
}

void MouseCursor::clearCursorImage()
{
    delete m_cursor_image;
    m_cursor_image = nullptr;
    // Without a custom image an earlier hideDefaultCursor() stays in force: the system cursor is
    // brought back only when an image was in use.
    if (m_custom_cursor) {
        removeHandlersIfNeeded();
        showDefaultCursor();
        m_system_cursor_hidden = false;
    }
    m_custom_cursor = false;
}

void MouseCursor::insertHandlersIfNeeded()
{
    // The enter handler stands for all three: they are added and removed together, so a non-null
    // pointer means the set is registered. With no renderer yet the call does nothing, and
    // initRendererBeforeLoop makes it again.
    if (!m_custom_cursor || m_renderer == nullptr || m_enter_handler != nullptr) {
        return;
    }
    lyr::input::Controls* controls = m_renderer->controls();
    m_enter_handler = controls->add(
        lyr::input::HandlerTypeAndConditions(lyr::input::ET_MouseEnter),
        lyr::input::makeMethodHandler<lyr::input::MouseEnterEvent>(this, &MouseCursor::showCustomCursorIfNeedTo));
    m_leave_handler = controls->add(lyr::input::HandlerTypeAndConditions(lyr::input::ET_MouseLeave),
                                    lyr::input::makeVoidMethodHandler(this, &MouseCursor::hideCustomCursorIfNeedTo));
    m_move_handler = controls->add(
        lyr::input::HandlerTypeAndConditions(lyr::input::ET_MouseMove),
        lyr::input::makeMethodHandler<lyr::input::MouseMoveEvent>(this, &MouseCursor::moveCustomCursor));
}

void MouseCursor::removeHandlersIfNeeded()
{
    if (m_renderer == nullptr || m_enter_handler == nullptr) {
        return;
    }
    lyr::input::Controls* controls = m_renderer->controls();
    controls->remove(m_enter_handler);
    controls->remove(m_leave_handler);
    controls->remove(m_move_handler);
    m_enter_handler = m_leave_handler = m_move_handler = nullptr;
}

void MouseCursor::applyCursorTransformations() {}

void MouseCursor::renderCursorIfNeedTo()
{
    // m_system_cursor_hidden doubles as the sign that the mouse is inside: leaving shows the
    // system cursor, which also stops the image from being drawn.
    if (m_custom_cursor && m_system_cursor_hidden && !m_custom_cursor_hidden && m_cursor_image != nullptr) {
        applyCursorTransformations();
        m_cursor_image->render(m_renderer);
    }
}

void MouseCursor::showCustomCursorIfNeedTo(const lyr::input::MouseEnterEvent& event)
{
    if (m_custom_cursor && m_cursor_image != nullptr) {
        hideDefaultCursor();
        m_cursor_image->setPos(lyr::Point2D(event.Point3D.x(), event.Point3D.y()));
    }
}

void MouseCursor::hideCustomCursorIfNeedTo()
{
    if (m_custom_cursor && m_cursor_image != nullptr) {
        showDefaultCursor();
    }
}

void MouseCursor::moveCustomCursor(const lyr::input::MouseMoveEvent& event)
{
    if (m_custom_cursor && m_cursor_image != nullptr) {
        m_cursor_image->setPos(lyr::Point2D(event.Point3D.x(), event.Point3D.y()));
    }
}

}  // namespace lyr
