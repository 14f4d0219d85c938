#pragma once

#include "core/hash.h"
#include "core/vector.h"
#include "gl/geometries.h"
#include "gl/glhost.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

// The pools have no lock: they belong to the thread of the renderer's context. The sanitizer builds check it on
// every use, so that a test finds any path that reaches them from another thread.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LYR_SPRITE_POOL_THREAD_CHECK 1
#include <sanitizer/common_interface_defs.h>
#endif

namespace lyr::os
{

/// A pool of four-point geometries of one kind. Takes are last-in first-out; an empty pool makes a new
/// geometry. The pool owns every geometry it made or was given, taken or not. A geometry's entry moves between the
/// taken and the free set, so taking and giving back allocate nothing once the pool has made the geometry.
template <typename T>
class GLSpriteGeometryStorage
{
public:
    GLSpriteGeometryStorage() = default;
    GLSpriteGeometryStorage(const GLSpriteGeometryStorage&) = delete;
    GLSpriteGeometryStorage& operator=(const GLSpriteGeometryStorage&) = delete;
    ~GLSpriteGeometryStorage() { clear(); }

    /// Uses the renderer for new geometries and makes `count` free ones (no GL call).
    void setRenderer(lyr::GLHost* renderer, unsigned int count)
    {
        checkThread("setRenderer");
        m_renderer = renderer;
        for (unsigned int i = 0; i < count; ++i) {
            pushFree(new T(renderer, 4));
        }
    }
    lyr::GLHost* renderer() const { return m_renderer; }

    /// The most recently given-back geometry, or a new one.
    T* take()
    {
        checkThread("take");
        T* geometry = nullptr;
        if (m_free.empty()) {
            geometry = new T(m_renderer, 4);
            m_taken.insert(geometry, true);
        } else {
            geometry = m_free.back();
            m_free.pop_back();
            moveEntry(m_free_set, m_taken, geometry);
        }
        return geometry;
    }

    /// Gives a geometry back. Null, or a geometry that is already free, is refused (logged) so that it
    /// is never handed to two holders. Returns whether it was stored.
    bool store(T* geometry)
    {
        checkThread("store");
        if (!geometry) {
            return false;
        }
        if (m_free_set.contains(geometry)) {
            lyr::hostOrDefault(m_renderer)->logLine(lyr::GLHost::LogWarning,
                                                    "lyr::os::GLSpriteGeometryStorage::store: geometry given back twice",
                                                    __FILE__, __LINE__);
            return false;
        }
        m_free.push_back(geometry);
        moveEntry(m_taken, m_free_set, geometry);
        return true;
    }

    /// Calls f on every geometry, taken ones first.
    template <typename F>
    void forEach(F f) const
    {
        checkThread("forEach");
        for (const auto& entry : m_taken) {
            f(entry.first);
        }
        for (T* geometry : m_free) {
            f(geometry);
        }
    }

    /// Deletes every geometry (GL objects are not released).
    void clear()
    {
        checkThread("clear");
        for (const auto& entry : m_taken) {
            delete entry.first;
        }
        m_taken.clear();
        for (T* geometry : m_free) {
            delete geometry;
        }
        m_free.clear();
        m_free_set.clear();
    }

    size_t takenCount() const { return m_taken.size(); }
    size_t freeCount() const { return m_free.size(); }

    /// From now on the pool belongs to the calling thread (the renderer's context moved to it).
    void adoptCurrentThread() { m_owner = std::this_thread::get_id(); }
    void adoptThread(std::thread::id owner) { m_owner = owner; }
    std::thread::id owner() const { return m_owner; }

private:
    /// In the sanitizer builds: aborts, naming the operation, when called on a thread other than the owner.
    void checkThread([[maybe_unused]] const char* operation) const
    {
#ifdef LYR_SPRITE_POOL_THREAD_CHECK
        if (std::this_thread::get_id() != m_owner) {
            std::fprintf(stderr,
                         "lyr::os::GLSpriteGeometryStorage::%s: called on a thread other than the one that owns the "
                         "pool (the renderer's thread); hand the work to that thread\n",
                         operation);
            __sanitizer_print_stack_trace();
            std::fflush(stderr);
            std::abort();
        }
#endif
    }

    void pushFree(T* geometry)
    {
        m_free.push_back(geometry);
        m_free_set.insert(geometry, true);
    }

    /// Moves the geometry's entry from one set to the other with its storage (a new entry when it has none there).
    static void moveEntry(lyr::Hash<T*, bool>& from, lyr::Hash<T*, bool>& to, T* geometry)
    {
        const auto entry = from.find(geometry);
        if (entry == from.end()) {
            to.insert(geometry, true);
        } else {
            to.insert(from.extract(entry));
        }
    }

    lyr::Hash<T*, bool> m_taken;
    lyr::Vector<T*> m_free;
    lyr::Hash<T*, bool> m_free_set;  // membership of m_free, to refuse a second give-back
    lyr::GLHost* m_renderer = nullptr;
    std::atomic<std::thread::id> m_owner{std::this_thread::get_id()};
};

/// The four quad pools of a renderer's sprites.
class GLSpriteGeometryStorages
{
public:
    static constexpr unsigned int InitialCount = 100;

    ~GLSpriteGeometryStorages()
    {
        m_untextured3d.clear();
        m_untextured2d.clear();
        m_textured3d.clear();
        m_textured2d.clear();
    }

    /// Fills each pool with InitialCount geometries for the renderer.
    void setRenderer(lyr::GLHost* renderer, unsigned int count = InitialCount)
    {
        m_textured2d.setRenderer(renderer, count);
        m_textured3d.setRenderer(renderer, count);
        m_untextured2d.setRenderer(renderer, count);
        m_untextured3d.setRenderer(renderer, count);
    }

    /// The four pools belong to the calling thread from now on.
    void adoptCurrentThread() { adoptThread(std::this_thread::get_id()); }
    void adoptThread(std::thread::id owner)
    {
        m_textured2d.adoptThread(owner);
        m_textured3d.adoptThread(owner);
        m_untextured2d.adoptThread(owner);
        m_untextured3d.adoptThread(owner);
    }
    std::thread::id owner() const { return m_textured2d.owner(); }

    GLSpriteGeometryStorage<GLTexturedGeometry2D> m_textured2d;
    GLSpriteGeometryStorage<GLTexturedGeometry3D> m_textured3d;
    GLSpriteGeometryStorage<GLUntexturedGeometry2D> m_untextured2d;
    GLSpriteGeometryStorage<GLUntexturedGeometry3D> m_untextured3d;
};

} // namespace lyr::os
