#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/maybe.h"
#include "db/dbtypename.h"
#include "input/keys.h"

#include <cstdint>

namespace lyr::input
{

/// The event's type; also the index of its handler list in the controls.
enum EventType
{
    ET_Quit = 0,
    ET_Activate = 1,
    ET_Deactivate = 2,
    ET_MouseEnter = 3,
    ET_MouseLeave = 4,
    ET_KeyPress = 5,
    ET_KeyRelease = 6,
    ET_MouseMove = 7,
    ET_MousePress = 8,
    ET_MouseRelease = 9,
    ET_MouseDoubleClick = 10,
    ET_MouseWheel = 11,
    ET_Resize = 12
};

constexpr int EventTypeCount = 13;

class AbstractEvent
{
public:
    virtual ~AbstractEvent() = default;
};

/// An event without payload.
class NullEvent : public AbstractEvent
{
};

class QuitEvent : public NullEvent
{
};
class ActivateEvent : public NullEvent
{
};
class DeactivateEvent : public NullEvent
{
};
class MouseLeaveEvent : public NullEvent
{
};

class KeyEvent : public AbstractEvent
{
public:
    int key() const { return Key; }
    /// The readable text as code page 1251 when it is one of the 66 Russian letters; other text unchanged;
    /// no value without readable text.
    Maybe<String> toWin1251Key() const;

    int32_t Key = KeyNone;
    /// UTF-8 text the key produced under the active layout; no value when it produced none.
    Maybe<String> readableKey;
    bool altHeld = false;
    bool shiftHeld = false;
    bool ctrlHeld = false;
};

class KeyPressEvent : public KeyEvent
{
};
class KeyReleaseEvent : public KeyEvent
{
};

class MouseCursorEvent : public AbstractEvent
{
public:
    /// The x and y of Point3D (not Point).
    const Point2D& pos2D() const { return Point3D; }
    /// Replaces Point3D only.
    void setPoint(const lyr::Point3D& point) { Point3D = point; }

    /// Cursor position in scene coordinates.
    lyr::Point3D Point3D;
    /// Cursor position in the window's client coordinates.
    lyr::Point2D Point;
};

class MouseMoveEvent : public MouseCursorEvent
{
};
class MouseEnterEvent : public MouseCursorEvent
{
};

class MouseEvent : public MouseCursorEvent
{
public:
    int button() const { return Button; }

    int32_t Button = MouseNone;
};

class MousePressEvent : public MouseEvent
{
};
class MouseReleaseEvent : public MouseEvent
{
};
class MouseDoubleClickEvent : public MouseEvent
{
};

class MouseWheelEvent : public MouseCursorEvent
{
public:
    /// Wheel rotation in notches.
    double Delta = 0;
};

class ResizeEvent : public AbstractEvent
{
public:
    Size2I OldSize;
    Size2I NewSize;
};

} // namespace lyr::input

LYR_DB_TYPENAME("lyr::input::QuitEvent", false, lyr::input::QuitEvent);
LYR_DB_TYPENAME("lyr::input::ActivateEvent", false, lyr::input::ActivateEvent);
LYR_DB_TYPENAME("lyr::input::DeactivateEvent", false, lyr::input::DeactivateEvent);
LYR_DB_TYPENAME("lyr::input::KeyPressEvent", false, lyr::input::KeyPressEvent);
LYR_DB_TYPENAME("lyr::input::KeyReleaseEvent", false, lyr::input::KeyReleaseEvent);
LYR_DB_TYPENAME("lyr::input::MouseMoveEvent", false, lyr::input::MouseMoveEvent);
LYR_DB_TYPENAME("lyr::input::MouseEnterEvent", false, lyr::input::MouseEnterEvent);
LYR_DB_TYPENAME("lyr::input::MouseLeaveEvent", false, lyr::input::MouseLeaveEvent);
LYR_DB_TYPENAME("lyr::input::MousePressEvent", false, lyr::input::MousePressEvent);
LYR_DB_TYPENAME("lyr::input::MouseReleaseEvent", false, lyr::input::MouseReleaseEvent);
LYR_DB_TYPENAME("lyr::input::MouseDoubleClickEvent", false, lyr::input::MouseDoubleClickEvent);
LYR_DB_TYPENAME("lyr::input::MouseWheelEvent", false, lyr::input::MouseWheelEvent);
LYR_DB_TYPENAME("lyr::input::ResizeEvent", false, lyr::input::ResizeEvent);
