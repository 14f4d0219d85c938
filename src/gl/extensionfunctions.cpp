/*
 * Fills a table of OpenGL entry points by name and forwards calls through it. The function list is
 * included repeatedly under different definitions of LYR_GL_FUNCTION, so pointers, lookups and
 * wrappers come from the same entries. tryInit() has to run before a wrapper can succeed.
 */
#include "gl/extensionfunctions.h"

#include "gl/glhost.h"
#include "gl/opengl.h"

#include <atomic>
#include <stdexcept>

namespace lyr::os
{

namespace
{

// A function-local static is built on first use, so a lookup can be installed even during static
// initialisation.
GLProcLookup& defaultLookupSlot()
{
    static GLProcLookup lookup;
    return lookup;
}

lyr::Mutex& defaultLookupLock()
{
    static lyr::Mutex lock;
    return lock;
}

} // namespace

ExtensionFunctions::ExtensionFunctions() = default;

void ExtensionFunctions::setDefaultLookup(GLProcLookup lookup)
{
    lyr::ScopedLock guard(&defaultLookupLock());
    defaultLookupSlot() = std::move(lookup);
}

GLProcLookup ExtensionFunctions::defaultLookup()
{
    lyr::ScopedLock guard(&defaultLookupLock());
    return defaultLookupSlot();
}

void ExtensionFunctions::tryInit()
{
    // The atomic read lets later calls return without the lock; the second check stops a thread
    // that waited from repeating the work.
    if (std::atomic_ref<bool>(m_initialized).load()) {
        return;
    }
    lyr::ScopedLock guard(&m_lock);
    if (m_initialized) {
        return;
    }
    const GLProcLookup lookup = m_lookup ? m_lookup : defaultLookup();
    bool all_found = true;
#define LYR_GL_FUNCTION(ret, name, params, args)                                      \
    p_##name = reinterpret_cast<decltype(p_##name)>(lookup ? lookup(#name) : nullptr); \
    if (!p_##name) {                                                                  \
        all_found = false;                                                            \
        showGetProcAddressFailedError(#name);                                         \
    }
#include "gl/glfunctionlist.h"
#undef LYR_GL_FUNCTION
    // Stored after the pointers, so a thread that reads true also sees them filled in. One missing
    // name keeps it false, though the pointers that were found remain usable.
    std::atomic_ref<bool>(m_initialized).store(all_found);
}

void ExtensionFunctions::showGetProcAddressFailedError(const lyr::String& name) const
{
    lyr::GLHost* host = m_parent ? m_parent->renderer() : nullptr;
    hostOrDefault(host)->logLine(GLHost::LogFatal, "glGetProcAddress: function\"" + name + "\" not found", __FILE__,
                                 __LINE__);
}

void ExtensionFunctions::unavailable(const char* name)
{
    throw std::logic_error(std::string(name) + "() is unavailable on this platform");
}

#define LYR_GL_FUNCTION(ret, name, params, args) \
    ret ExtensionFunctions::name params          \
    {                                            \
        if (!p_##name) {                         \
            unavailable(#name);                  \
        }                                        \
        return p_##name args;                    \
    }
#include "gl/glfunctionlist.h"
#undef LYR_GL_FUNCTION

} // namespace lyr::os
