#pragma once

#include "gl/glheaders.h"
#include "core/lyrstring.h"
#include "threads/mutex.h"

#include <functional>

namespace lyr
{
class OpenGL;

namespace os
{

/// Looks an OpenGL entry point up by name; null when the driver has none.
using GLProcLookup = std::function<void*(const char*)>;

/// The OpenGL 2 and 3 entry points the engine calls (glBindAttribLocation last, for fixed attribute
/// locations). tryInit fills the table through the lookup; each
/// wrapper calls its entry point, or throws std::logic_error("<name>() is unavailable on this platform")
/// when that entry point was not found.
class ExtensionFunctions
{
public:
    ExtensionFunctions();
    ExtensionFunctions(const ExtensionFunctions&) = delete;
    ExtensionFunctions& operator=(const ExtensionFunctions&) = delete;

    void setParent(lyr::OpenGL* parent) { m_parent = parent; }
    lyr::OpenGL* parent() const { return m_parent; }

    /// Looks every entry point up once; a missing one is logged at FATAL and the table stays
    /// uninitialised, so the next call looks all of them up again.
    void tryInit();
    /// True after a tryInit that found every entry point.
    bool initialized() const { return m_initialized; }

    /// Logs that the named entry point was not found (FATAL).
    void showGetProcAddressFailedError(const lyr::String& name) const;

    /// Replaces this table's lookup; an empty one falls back to the default lookup.
    void setLookup(GLProcLookup lookup) { m_lookup = std::move(lookup); }
    /// The lookup tables use unless given their own (the SDL back-end installs SDL_GL_GetProcAddress).
    static void setDefaultLookup(GLProcLookup lookup);
    static GLProcLookup defaultLookup();

    /// Number of entry points in the table.
    static constexpr int functionCount() { return 72; }

#define LYR_GL_FUNCTION(ret, name, params, args) ret name params;
#include "gl/glfunctionlist.h"
#undef LYR_GL_FUNCTION

private:
    [[noreturn]] static void unavailable(const char* name);

#define LYR_GL_FUNCTION(ret, name, params, args) ret(APIENTRY* p_##name) params = nullptr;
#include "gl/glfunctionlist.h"
#undef LYR_GL_FUNCTION

    bool m_initialized = false;
    lyr::OpenGL* m_parent = nullptr;
    lyr::Mutex m_lock;
    GLProcLookup m_lookup;
};

} // namespace os
} // namespace lyr
