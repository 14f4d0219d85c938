#pragma once

#include "core/geometry2d.h"
#include "core/maybe.h"

#include <functional>

namespace lyr {
namespace input {
class Controls;
}
namespace log {
class Log;
}
namespace os {

class WindowImpl;

/// What the SDL back-end needs of the renderer that owns its window: the log, the window, the main
/// loop's queue and state, the input controls and the viewport mapping. lyr::Renderer implements it,
/// so the back-end sits below the renderer and its tests can use a small host of their own.
class PlatformHost {
public:
    virtual ~PlatformHost();

    /// The log platform steps write to; may be null.
    virtual log::Log* log() const = 0;
    /// The platform part of the host's window; null when there is none.
    virtual WindowImpl* platformWindow() const = 0;
    /// Whether the main loop runs.
    virtual bool running() const = 0;
    /// Ends the main loop after the current pass.
    virtual void stopMainLoop() = 0;
    /// Queues a function for the main loop's next run of its queue (on the main thread).
    virtual void pushDispatch(const std::function<void()>& function) = 0;
    /// The controls input events are posted to.
    virtual input::Controls* controls() const = 0;
    /// The cursor position in scene coordinates, when known.
    virtual lyr::Maybe<lyr::Point3D> cursorPosition() const = 0;
    /// The scene point of a client point (y down); (0, 0, 0) without window and context.
    virtual lyr::Point3D mapToViewport(const lyr::Point2D& p) = 0;
    /// Viewport and projection for a new client size.
    virtual void reshape(int width, int height) = 0;
    /// Fills the model-view and projection matrices (16 floats each) used to unproject window points on
    /// the shader path; false (matrices untouched) when there are none.
    virtual bool cameraMatricesForMapping(float* model_view, float* projection) = 0;
    /// The offset subtracted from unprojected points on the fixed-function path.
    virtual lyr::Point3D translationOffset() const = 0;
};

}  // namespace os
}  // namespace lyr
