/*
 * Forwards the back-end's log lines and scopes to the host's log, and drops them when the host or
 * its log is null.
 */
#include "os/sdl/platformlog.h"

#include "log/log.h"
#include "log/scope.h"
#include "os/sdl/platformhost.h"
#include "os/sdl/platformhost.h"

namespace lyr {
namespace os {

PlatformHost::~PlatformHost() = default;

void logInternal(PlatformHost* host, const lyr::String& text, const char* file, int line)
{
    if (host != nullptr && host->log() != nullptr) {
        host->log()->lyrixInternal(text.c_str(), file, line);
    }
}

void logFatal(PlatformHost* host, const lyr::String& text, const char* file, int line)
{
    if (host != nullptr && host->log() != nullptr) {
        host->log()->fatal(text.c_str(), file, line);
    }
}

// Holds the real scope, so that the header needs no log headers.
struct PlatformScope::Impl {
    lyr::log::Scope scope;
    Impl(const lyr::String& name, const char* file, int line, lyr::log::Log* log)
        : scope(name, file, line, log, true)
    {
    }
};

PlatformScope::PlatformScope(PlatformHost* host, const lyr::String& name, const char* file, int line)
{
    // Without a log m_impl stays null and the destructor logs nothing.
    if (host != nullptr && host->log() != nullptr) {
        m_impl = std::make_unique<Impl>(name, file, line, host->log());
    }
}

// Defaulted here because unique_ptr needs the complete Impl to delete it.
PlatformScope::~PlatformScope() = default;

}  // namespace os
}  // namespace lyr
