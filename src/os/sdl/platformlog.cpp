#include "os/sdl/platformlog.h"

namespace lyr {
namespace os {

// The renderer's log is wired in once the log area exists; until then platform lines are dropped.
void logInternal(lyr::Renderer*, const lyr::String&, const char*, int) {}
void logFatal(lyr::Renderer*, const lyr::String&, const char*, int) {}

struct PlatformScope::Impl {};

PlatformScope::PlatformScope(lyr::Renderer*, const lyr::String&, const char*, int) {}
PlatformScope::~PlatformScope() = default;

}  // namespace os
}  // namespace lyr
