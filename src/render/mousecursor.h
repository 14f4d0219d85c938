#pragma once

#include "core/geometry2d.h"
#include "core/maybe.h"
#include "core/refcountable.h"
#include "db/dbtypename.h"

namespace lyr {
class Renderer;
class Sprite2D;
namespace input {
class AbstractHandler;
class MouseEnterEvent;
class MouseMoveEvent;
}  // namespace input

/// A custom cursor image drawn in place of the system cursor.
class MouseCursorImage {
public:
    virtual void setPos(const lyr::Point2D& p) = 0;
    virtual void render(lyr::Renderer* renderer) = 0;
    virtual ~MouseCursorImage() = default;
};

/// The renderer's mouse cursor: position, visibility, and an optional custom image that follows the
/// mouse while it is inside the window (the system cursor is then hidden).
class MouseCursor : public lyr::RefCountable {
public:
    MouseCursor();
    ~MouseCursor() override;

    /// Another renderer (or none) takes the cursor's handlers out of the previous renderer's controls first.
    virtual void setRenderer(lyr::Renderer* renderer);
    virtual lyr::Renderer* renderer() const;
    /// The scene point under the cursor; absent without a renderer or a valid context.
    virtual lyr::Maybe<lyr::Point3D> position() const;
    /// Moves the cursor to a client pixel of the window (y down); nothing without a valid context.
    virtual void setPosition(const lyr::Point2D& p);
    virtual void show();
    virtual void hide();
    virtual MouseCursorImage* cursorImage() const;
    /// Installs a custom image (owned); null changes nothing.
    virtual void setImage(MouseCursorImage* image);
    /// Registers the enter, leave and move handlers once while a custom image is in use.
    virtual void insertHandlersIfNeeded();
    virtual void removeHandlersIfNeeded();
    /// Hook called before the image is drawn.
    virtual void applyCursorTransformations();
    virtual void showDefaultCursor();
    virtual void hideDefaultCursor();
    /// Draws the image while a custom image is in use, the mouse is inside and hide() was not called.
    virtual void renderCursorIfNeedTo();
    virtual void showCustomCursorIfNeedTo(const lyr::input::MouseEnterEvent& event);
    virtual void hideCustomCursorIfNeedTo();
    virtual void moveCustomCursor(const lyr::input::MouseMoveEvent& event);

    /// setImage with a new lyr::MouseCursorSprite of the sprite; null changes nothing. Defined by the scene
    /// graph (scene/mousecursorsprite.cpp): callers link lyr_scene.
    void setImage(lyr::Sprite2D* sprite);
    /// Removes the custom image and brings the system cursor back.
    void clearCursorImage();

    bool customCursor() const { return m_custom_cursor; }
    bool customCursorHidden() const { return m_custom_cursor_hidden; }
    bool systemCursorHidden() const { return m_system_cursor_hidden; }
    bool handlersInserted() const { return m_enter_handler != nullptr; }

private:
    bool m_custom_cursor = false;
    bool m_custom_cursor_hidden = false;
    bool m_system_cursor_hidden = false;
    MouseCursorImage* m_cursor_image = nullptr;
    lyr::Renderer* m_renderer = nullptr;
    lyr::input::AbstractHandler* m_enter_handler = nullptr;
    lyr::input::AbstractHandler* m_leave_handler = nullptr;
    lyr::input::AbstractHandler* m_move_handler = nullptr;
};

}  // namespace lyr

LYR_DB_TYPENAME("lyr::MouseCursor", false, lyr::MouseCursor);
