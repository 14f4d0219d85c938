#pragma once

#include "core/lyrstring.h"

#include <memory>

namespace lyr {
namespace os {

class PlatformHost;

/// Writes an engine-internal line (priority 0) to the renderer's log; nothing without a renderer.
void logInternal(PlatformHost* host, const lyr::String& text, const char* file, int line);
/// Writes a FATAL line (priority 6) to the renderer's log; nothing without a renderer.
void logFatal(PlatformHost* host, const lyr::String& text, const char* file, int line);

/// An engine-internal log scope on the renderer's log ("Entering "/"Leaving " at priority 0);
/// does nothing without a renderer.
class PlatformScope {
public:
    PlatformScope(PlatformHost* host, const lyr::String& name, const char* file, int line);
    ~PlatformScope();
    PlatformScope(const PlatformScope&) = delete;
    PlatformScope& operator=(const PlatformScope&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace os
}  // namespace lyr
