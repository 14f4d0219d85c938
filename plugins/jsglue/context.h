#pragma once

#include "jsglue/context.h"

#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/refcountable.h"
#include "db/dbtypename.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace lyr
{
class Renderer;
}

namespace lyr::jsglue
{

/// The engine's script context: the binding context with the engine's value-wrapping policy, class bindings
/// stored under the type name and the pointer type name, and a reference count that listeners and adapters hold.
/// Unless bare, it receives the engine's script natives, the exposures and the built-in script library.
class Context : public ::jsglue::Context, public lyr::RefCountable
{
public:
    /// bare: a plain binding context that never receives the engine API (not even at reset).
    explicit Context(bool bare = false, const lyr::os::Clock* clock = nullptr);
    /// Destroys the heap first; references released meanwhile (by finalizers) are ignored.
    ~Context() override;

    /// The count changes under a lock of its own: script threads, their finalizers' jobs, adapters and native code
    /// take and give back references on any thread, with or without the heap.
    void addRef() override;
    /// Ignored while the context is being destroyed.
    void delRef() override;

    /// Registers the engine natives and exposures and evaluates the built-in library.
    void initialize();
    /// Evaluates the built-in library (initialize() does it after exposeAPI); a failure is logged at CRITICAL.
    bool evalBuiltinLibrary();
    /// A fresh heap, then initialize() unless bare. The renderer setting survives.
    void reset() override;

    bool isBare() const { return m_bare; }
    /// Expires when the context is destroyed: what outlives it (an owner may destroy it while adapters made on it
    /// are still installed) can tell, and must neither call into it nor release it.
    std::weak_ptr<const void> liveness() const { return m_alive; }
    /// A renderer scripts created is held (one reference) while it is set: it outlives every script value.
    void setRenderer(lyr::Renderer* renderer);
    /// The renderer set, or the process-wide one.
    lyr::Renderer* renderer() const;

    /// Evaluates a script file: the path as given, else (relative) under the executable's folder. Only files
    /// inside the file root are read. False with the error text (naming path) on failure; never throws.
    bool evalFromFile(const lyr::String& path, bool clean_heap, lyr::String* error);
    /// The value on top of the stack as text through console.dump; nothing is popped.
    bool dumpTopToString(lyr::String& error, lyr::String& result);
    /// Evaluates code, dumps its value to result and empties the stack.
    bool evalAndDumpToString(const lyr::String& code, lyr::String& error, lyr::String& result);
    bool evalAndDumpToString(const lyr::String& code, const lyr::String& name, lyr::String& error,
                             lyr::String& result);

    /// Also stores a copy under the pointer type name (name followed by " *") when that is free.
    bool addClassBinding(const std::string& name, ::jsglue::ClassBinding* binding) override;

    /// The folder tree scripts may read and write: the folder above the executable's unless set; empty when the
    /// executable's folder is unknown. A root that is "/" (or resolves to it) confines nothing: every path is refused.
    static lyr::String fileRoot();
    /// Replaces the file root (tests); an empty text restores the default.
    static void setFileRoot(const lyr::String& root);
    /// The first candidate for path (as given from the working folder, then under the executable's folder)
    /// whose resolved form (symbolic links followed) lies inside the file root and exists; that resolved form.
    /// Logs a warning when no candidate is inside.
    static lyr::Maybe<lyr::String> confinedPath(const lyr::String& path);
    /// Where a script's write of path (a relative one under the executable's folder) lands: the links at its end
    /// followed as the writers follow them (a dangling one too), its folders resolved. Empty, with a warning naming
    /// path and why, when that lies outside the file root or holds a FIFO, a device, a socket or a folder.
    static lyr::Maybe<lyr::String> writablePath(const lyr::String& path);
    /// Replaces the file at writablePath(path) with text the way the saves are written, never through a link that
    /// took its place since. False, with a warning, when refused or not written.
    static bool writeInside(const lyr::String& path, const lyr::String& text);
    /// For natives that hand path to an engine reader resolving it itself (as given from the working folder,
    /// then, with fallback, under the executable's folder): false, with a warning, when any of those that exists
    /// lies outside the file root once its links are followed. True when none exists: the reader then fails.
    static bool readsInside(const lyr::String& path, bool fallback);

    void exposePoint2D();
    void exposePoint3D();
    void exposePoint2I();
    void exposePoint3I();
    void exposeP2DVector();
    void exposeSize2D();
    void exposeSize2I();
    void exposeRect2D();
    void exposeRect2I();
    void exposeLyrRectPoint3D();
    void exposeColor();
    void exposeAColor();
    void exposeUtilFS();
    void exposeSlurpSpit();
    void exposeContext();
    void exposeRenderer();
    void exposeCamera();
    void exposeOrthographicCamera();
    void exposeScene();
    void exposeSceneNode();
    void exposeSprite3D();
    void exposeLabel();
    void exposeSprite2D();
    void exposeSprite2DOptions();
    void exposeCustomObject();
    void exposeClipboard();

protected:
    void wrapValue(lyr::db::Variant* variant, bool bound) override;

private:
    std::atomic<bool> m_destroying{false};
    std::mutex m_refs_lock;  // guards the reference count
    bool m_bare = false;
    lyr::Renderer* m_renderer = nullptr;
    std::shared_ptr<const void> m_alive = std::make_shared<char>(0);
};

/// The area exposures of the engine script API, called by Context::initialize(): exposeAPI before the built-in
/// library, the others after it in this order.
void exposeAPI(Context* context);
void exposeHFSM(Context* context);
void exposeP2D(Context* context);
void exposeDialogue(Context* context);
void exposeLayouts(Context* context);
void exposeAnimations(Context* context);

/// Evaluates a binding's snippet; a failure is logged with its text, after `bindings` (which bindings ran it), at
/// WARNING, or at CRITICAL when `critical`.
bool evalSnippet(Context* context, const std::string& code, const char* bindings, bool critical = false);

/// The built-in script library's text.
const char* builtinLibrary();

} // namespace lyr::jsglue

LYR_DB_TYPENAME("lyr::jsglue::Context", false, lyr::jsglue::Context);
