#include "os/sdl/platformlog.h"

#include "log/log.h"
#include "log/scope.h"
#include "render/renderer.h"

namespace lyr {
namespace os {

void logInternal(lyr::Renderer* renderer, const lyr::String& text, const char* file, int line)
{
    if (renderer != nullptr && renderer->log() != nullptr) {
        renderer->log()->lyrixInternal(text.c_str(), file, line);
    }
}

void logFatal(lyr::Renderer* renderer, const lyr::String& text, const char* file, int line)
{
    if (renderer != nullptr && renderer->log() != nullptr) {
        renderer->log()->fatal(text.c_str(), file, line);
    }
}

struct PlatformScope::Impl {
    lyr::log::Scope scope;
    Impl(const lyr::String& name, const char* file, int line, lyr::log::Log* log)
        : scope(name, file, line, log, true)
    {
    }
};

PlatformScope::PlatformScope(lyr::Renderer* renderer, const lyr::String& name, const char* file, int line)
{
    if (renderer != nullptr && renderer->log() != nullptr) {
        m_impl = std::make_unique<Impl>(name, file, line, renderer->log());
    }
}

PlatformScope::~PlatformScope() = default;

}  // namespace os
}  // namespace lyr
