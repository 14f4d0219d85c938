/*
 * The scripting context of the engine: it fills a fresh heap with the engine's bindings and the
 * built-in library, and it decides which files scripts may touch. Script paths are made absolute,
 * resolved through their links and compared with the file root before anything is read or written,
 * and the resolved path is what the callers then use. The root is shared by all contexts of the
 * process under one mutex. Reference counting has its own lock and is switched off during
 * destruction, when the dying heap gives references back.
 */
#include "plugins/jsglue/context.h"

#include "jsglue/callables.h"
#include "jsglue/classbinding.h"
#include "jsglue/values.h"
#include "jsglue/variants.h"
#include "plugins/jsglue/renderer.h"

#include "custom/customobject.h"
#include "db/classmetadata.h"

#include "io/files.h"
#include "io/paths.h"
#include "log/log.h"
#include "os/executablepath.h"
#include "os/regularfile.h"
#include "os/replacefile.h"
#include "render/renderer.h"
#include "scene/label.h"
#include "scene/sprite2d.h"
#include "scene/sprite3d.h"
#include "threads/mutex.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <utility>

namespace lyr::jsglue
{

namespace
{

// Guards custom_root, which contexts on different threads may read while it is being set.
lyr::Mutex root_mutex;
// Empty means that no root was set, and fileRoot() then derives one from the executable's folder.
lyr::String custom_root;

/// An absolute "/" path with "." and ".." resolved ("/.." stays "/"); backslashes read as "/".
lyr::String normalisedPath(const lyr::String& path)
{
    // Works on the text alone and never looks at the disk. For example "/a\b//../c/." gives
    // "/a/c". A relative path comes out absolute too ("a/b" gives "/a/b"), so callers put a folder
    // in front first.
    std::string text = path;
    for (char& c : text) {
        if (c == '\\') {
            c = '/';
        }
    }
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, '/')) {
        // Empty parts come from a leading slash or from doubled ones.
        if (part.empty() || part == ".") {
            continue;
        }
        // Going up from the top is ignored, so no number of ".." can leave "/".
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
            continue;
        }
        parts.push_back(part);
    }
    std::string result;
    for (const std::string& p : parts) {
        result += "/" + p;
    }
    // No parts left means the top folder itself. Every other result has no slash at its end, which
    // isInside relies on.
    return result.empty() ? lyr::String("/") : lyr::String(result);
}

/// The absolute path with its symbolic links, "." and ".." resolved as far as it exists (the rest as written);
/// empty when that fails.
lyr::String resolvedPath(const lyr::String& path)
{
    std::error_code code;
    // The error code form reports trouble, such as a loop of links, through code instead of
    // throwing. Parts that do not exist yet are allowed, which lets files about to be created be
    // judged as well.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(std::string(path), code);
    return code ? lyr::String() : normalisedPath(resolved.generic_string());
}

/// The file root as it lies on disk; empty when there is none to confine to (the root folder confines nothing).
lyr::String resolvedRoot()
{
    // The root is resolved like the paths compared with it; otherwise a game folder reached
    // through a link would not match its own files. Callers treat an empty result as a refusal of
    // every path.
    const lyr::String root = Context::fileRoot();
    const lyr::String resolved = root.empty() ? lyr::String() : resolvedPath(root);
    return resolved == "/" ? lyr::String() : resolved;
}

// Both paths must be normalised. The slash after the root is what tells a subfolder from a longer
// name: with root "/game", "/game/a" is inside and "/game2/a" is not, though both start with the
// same text.
bool isInside(const lyr::String& path, const lyr::String& root)
{
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            path[root.size()] == '/');
}

std::string workingFolder()
{
    std::error_code code;
    std::string folder = std::filesystem::current_path(code).string();
    // Falls back to the top folder when the working folder cannot be read, for example after it
    // was deleted. The resulting path is still tested against the root.
    return code ? std::string("/") : folder;
}

/// Logs a refused path at WARNING.
void refuse(const lyr::String& path)
{
    lyr::log::Log::ref()->warning(("Scripts may not reach the path \"" + path + "\": it lies outside the game folder")
                                      .c_str(),
                                  __FILE__, __LINE__);
}

// A different message from refuse(), since here the path itself may be fine and the root is what
// is missing.
void refuseWithoutRoot(const lyr::String& path)
{
    lyr::log::Log::ref()->warning(
        ("Scripts may not reach the path \"" + path + "\": the game folder is unknown").c_str(), __FILE__, __LINE__);
}

/// The path with backslashes read as "/".
std::string slashed(const lyr::String& path)
{
    // Unlike normalisedPath this leaves a relative path relative and keeps "..", so the caller can
    // still ask whether it is absolute.
    std::string text = path;
    for (char& c : text) {
        if (c == '\\') {
            c = '/';
        }
    }
    return text;
}

// The casts are not checked. They hold for the natives below because this class registers them on
// its own heap.
lyr::jsglue::Context* engineContext(duk_context* handle)
{
    return static_cast<lyr::jsglue::Context*>(
        static_cast<::jsglue::Context*>(::jsglue::AbstractContext::getContext(handle)));
}

duk_ret_t isNativeObject(duk_context* handle)
{
    bool result = false;
    // Asked first because Duktape throws a TypeError when a property is looked up on a value that
    // is not an object.
    if (duk_is_object(handle, 0)) {
        result = duk_has_prop_literal(handle, 0, JSGLUE_VARIANT_PROPERTY) != 0;
    }
    duk_push_boolean(handle, result);
    return 1;
}

// Gives the script the file's content, or null both for a refused path and for a file that could
// not be read. Only the refusal leaves a warning from confinedPath.
duk_ret_t slurpNative(duk_context* handle)
{
    Context* context = engineContext(handle);
    lyr::Maybe<lyr::String> path = ::jsglue::GetValue<lyr::String>::perform(context, 0);
    if (!path.exists()) {
        context->throwInvalidTypeError(1, "lyr::String");
        return 0;
    }
    lyr::Maybe<lyr::String> file = Context::confinedPath(path.value());
    lyr::Maybe<lyr::String> content;
    if (file.exists()) {
        content = lyr::slurp(file.value(), context->renderer());
    }
    if (content.exists()) {
        // Pushed with its length, so content with zero bytes is not cut short.
        duk_push_lstring(handle, content.value().data(), content.value().size());
    } else {
        duk_push_null(handle);
    }
    return 1;
}

// Checks both arguments before anything is written, so a call with a bad text leaves an existing
// file alone. The script gets true or false, and the reason for a failure goes to the log.
duk_ret_t spitNative(duk_context* handle)
{
    Context* context = engineContext(handle);
    lyr::Maybe<lyr::String> path = ::jsglue::GetValue<lyr::String>::perform(context, 0);
    if (!path.exists()) {
        context->throwInvalidTypeError(1, "lyr::String");
        return 0;
    }
    lyr::Maybe<lyr::String> text = ::jsglue::GetValue<lyr::String>::perform(context, 1);
    if (!text.exists()) {
        context->throwInvalidTypeError(2, "lyr::String");
        return 0;
    }
    duk_push_boolean(handle, Context::writeInside(path.value(), text.value()));
    return 1;
}

/// Evaluation in another context: argument 1 the context, argument 2 the code or path.
duk_ret_t evalInContext(duk_context* handle, bool from_file)
{
    Context* context = engineContext(handle);
    // The argument is tried as a plain Context pointer first and then as a pointer to one, since a
    // wrapped value may hold the context either way.
    lyr::Maybe<Context*> target = ::jsglue::GetValue<Context*>::perform(context, 0);
    if (!target.exists() || !target.value()) {
        lyr::Maybe<Context**> held = ::jsglue::GetValue<Context**>::perform(context, 0);
        if (held.exists() && held.value() && *held.value()) {
            target.setValue(*held.value());
        } else {
            context->throwInvalidTypeError(1, "lyr::jsglue::Context*");
            return 0;
        }
    }
    lyr::Maybe<lyr::String> text = ::jsglue::GetValue<lyr::String>::perform(context, 1);
    if (!text.exists()) {
        context->throwInvalidTypeError(2, "lyr::String");
        return 0;
    }
    // The code runs in the target context while the error is raised in the calling one, so the
    // message is carried between them as text.
    lyr::String error;
    const bool ok = from_file ? target.value()->evalFromFile(text.value(), true, &error)
                              : target.value()->eval(text.value(), true, &error);
    if (!ok) {
        context->throwError(error, ::jsglue::ErrorCodes::Error);
    }
    // Nothing is pushed, so a successful call gives undefined: the value of the code stays in the
    // other context.
    return 0;
}

duk_ret_t evalNative(duk_context* handle)
{
    return evalInContext(handle, false);
}

duk_ret_t evalFromFileNative(duk_context* handle)
{
    return evalInContext(handle, true);
}

/// A wrapped value as text: an object's serializable name, else the type name, then the address.
lyr::String dumpNativeObject(lyr::db::Variant variant)
{
    std::ostringstream stream;
    // Null pointers take the second branch, as there is no object to ask for its name.
    lyr::Maybe<lyr::db::Object*> object = variant.get<lyr::db::Object*>(false, nullptr);
    if (object.exists() && object.value()) {
        stream << object.value()->serializableName() << "(" << static_cast<const void*>(object.value()) << ")";
    } else {
        stream << variant.typeName() << "(" << variant.data() << ")";
    }
    return stream.str();
}

/// Builds the class records of the classes scripts create before any script touches them.
void createClassRecords()
{
    // The answers are thrown away; the calls are made for the records they need on the way.
    const lyr::String object("lyr::Object");
    (void)(lyr::Sprite2D::globalMetaData()->canBeCastedTo(object) &&
           lyr::Label::globalMetaData()->canBeCastedTo(object) &&
           lyr::db::custom::Object::globalMetaData()->canBeCastedTo(object) &&
           lyr::Sprite3D::globalMetaData()->canBeCastedTo(object));
}

} // namespace

// A bare context gets no engine bindings and no built-in library, and reset() keeps to the same
// choice.
Context::Context(bool bare, const lyr::os::Clock* clock) : ::jsglue::Context(clock), m_bare(bare)
{
    if (!m_bare) {
        initialize();
    }
}

Context::~Context()
{
    // Has to come before the heap goes: destroying it releases script objects that may hold
    // references on this context, and delRef ignores them from here on. Otherwise they could bring
    // the count down to the last reference again in the middle of the destruction. The renderer is
    // let go after the heap, when no script object can use it any more.
    m_destroying = true;
    destroyHeap();
    setRenderer(nullptr);
}

// Takes m_refs_lock because references may be taken and given back on several threads.
void Context::addRef()
{
    std::lock_guard<std::mutex> guard(m_refs_lock);
    lyr::RefCountable::addRef();
}

void Context::delRef()
{
    // The destructor is already running, so the count no longer decides anything.
    if (m_destroying) {
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_refs_lock);
        // Any count but one is lowered under the lock. At one the block is left first, so that the
        // guard unlocks the mutex while it still exists, and only then is the last reference
        // dropped.
        if (refsCount() != 1) {
            lyr::RefCountable::delRef();
            return;
        }
    }
    // The last reference: nobody else can take or give one back any more, and the lock dies with the context.
    lyr::RefCountable::delRef();
}

// Runs at construction and again after each reset. The order matters: the converters and class
// records come first, the classes and functions are registered next, and the built-in library is
// evaluated after them. The last five groups are added when the library is already there.
void Context::initialize()
{
    addRendererConverters();
    createClassRecords();
    registerNativeFunction("LyrInternalIsNativeObject", isNativeObject, 1);
    registerCallable("LyrInternalDumpNativeObject",
                     new ::jsglue::RetFunction1<lyr::String, lyr::db::Variant>(dumpNativeObject), true);

    exposePoint2D();
    exposePoint3D();
    exposePoint2I();
    exposePoint3I();
    exposeP2DVector();
    exposeSize2D();
    exposeSize2I();
    exposeRect2D();
    exposeRect2I();
    exposeLyrRectPoint3D();
    exposeColor();
    exposeAColor();
    exposeUtilFS();
    exposeSlurpSpit();
    exposeContext();
    exposeRenderer();
    exposeCamera();
    exposeOrthographicCamera();
    exposeScene();
    exposeSceneNode();
    exposeSprite3D();
    exposeLabel();
    exposeSprite2D();
    exposeSprite2DOptions();
    exposeCustomObject();
    exposeClipboard();

    exposeAPI(this);
    // The result is not used: a failing library is logged as critical and the remaining groups are
    // still added.
    evalBuiltinLibrary();

    exposeHFSM(this);
    exposeP2D(this);
    exposeDialogue(this);
    exposeLayouts(this);
    exposeAnimations(this);
}

bool Context::evalBuiltinLibrary()
{
    lyr::String error;
    if (!eval(builtinLibrary(), true, &error)) {
        lyr::log::Log::ref()->critical(("The built-in script library failed: " + error).c_str(), __FILE__,
                                       __LINE__);
        return false;
    }
    return true;
}

// Runs a piece of script that belongs to a group of bindings; the group's name goes in front of
// the error so that the log shows whose code failed. critical only picks the log level, and the
// result is false either way.
bool evalSnippet(Context* context, const std::string& code, const char* bindings, bool critical)
{
    lyr::String error;
    if (context->eval(code.c_str(), true, &error)) {
        return true;
    }
    const std::string text = std::string(bindings) + ": " + error.c_str();
    if (critical) {
        lyr::log::Log::ref()->critical(text.c_str(), __FILE__, __LINE__);
    } else {
        lyr::log::Log::ref()->warning(text.c_str(), __FILE__, __LINE__);
    }
    return false;
}

// Starts over with the base class and puts the engine's bindings back unless the context is bare.
// The renderer that was set is left in place.
void Context::reset()
{
    ::jsglue::Context::reset();
    if (!m_bare) {
        initialize();
    }
}

// The new renderer is counted before the old one is released, so setting the same renderer again
// cannot drop its last reference in between. Only a lyr::jsglue::Renderer is counted; any other
// renderer has to outlive its use here. Null is allowed and leaves the context without one of its
// own.
void Context::setRenderer(lyr::Renderer* renderer)
{
    if (auto* counted = dynamic_cast<lyr::jsglue::Renderer*>(renderer)) {
        counted->addRef();
    }
    // Released last: its adapters may give back references on this context.
    lyr::Renderer* previous = std::exchange(m_renderer, renderer);
    if (auto* counted = dynamic_cast<lyr::jsglue::Renderer*>(previous)) {
        counted->delRef();
    }
}

lyr::Renderer* Context::renderer() const
{
    // Never stores the fallback, so a context without its own renderer follows whatever
    // Renderer::ref() gives at the time.
    return m_renderer ? m_renderer : lyr::Renderer::ref();
}

lyr::String Context::fileRoot()
{
    // The text is returned by value, so the caller's copy stays valid when another thread sets a
    // new root after the lock is released.
    lyr::ScopedLock lock(&root_mutex);
    if (!custom_root.empty()) {
        return custom_root;
    }
    // Without the executable's folder (an unreadable /proc/self/exe) there is no game folder.
    const std::string folder = lyr::os::executable_folder();
    // Also turns down a folder that is not absolute, since normalisedPath would quietly read it as
    // one below "/".
    if (folder.empty() || folder[0] != '/') {
        return lyr::String();
    }
    // The game folder is the parent of the executable's folder: "/games/demo/bin" gives
    // "/games/demo".
    return normalisedPath(lyr::String(folder) + "/..");
}

void Context::setFileRoot(const lyr::String& root)
{
    lyr::ScopedLock lock(&root_mutex);
    // An empty root brings the derived one back. Pass an absolute path: "data" would be stored as
    // "/data", not as a folder below the working folder.
    custom_root = root.empty() ? lyr::String() : normalisedPath(root);
}

// Finds an existing file for reading. A relative path is looked for under the working folder first
// and then under the executable's folder, and the first file that exists inside the root wins. The
// result is the resolved path, so the caller opens exactly what was tested.
lyr::Maybe<lyr::String> Context::confinedPath(const lyr::String& path)
{
    const lyr::String root = resolvedRoot();
    if (root.empty()) {
        refuseWithoutRoot(path);
        return lyr::Maybe<lyr::String>();
    }
    const std::string given = slashed(path);
    std::vector<lyr::String> candidates;
    if (lyr::util::isAbsolutePath(given)) {
        candidates.push_back(given);
    } else {
        candidates.push_back(workingFolder() + "/" + given);
        candidates.push_back(lyr::os::executable_folder() + "/" + given);
    }
    // Tells a forbidden path from one that is merely missing: only when every candidate lies
    // outside is a warning logged, while a missing file inside just gives an empty result.
    bool any_inside = false;
    for (const lyr::String& candidate : candidates) {
        // Symbolic links are followed before the test: a link inside may lead out.
        const lyr::String real = resolvedPath(candidate);
        // A candidate outside the root is passed over, not refused at once, because the next one
        // may still lie inside.
        if (real.empty() || !isInside(real, root)) {
            continue;
        }
        any_inside = true;
        if (lyr::util::fileExists(real.c_str())) {
            return lyr::Maybe<lyr::String>(real);
        }
    }
    if (!any_inside) {
        refuse(path);
    }
    return lyr::Maybe<lyr::String>();
}

// The file need not exist yet, and unlike reading there is no second place to look. With the
// executable in "/games/demo/bin" and the default root "/games/demo", "../save/a.txt" lands in
// "/games/demo/save/a.txt" and is accepted, while "../../a.txt" would land in "/games/a.txt" and
// is refused.
lyr::Maybe<lyr::String> Context::writablePath(const lyr::String& path)
{
    const lyr::String root = resolvedRoot();
    if (root.empty()) {
        refuseWithoutRoot(path);
        return lyr::Maybe<lyr::String>();
    }
    const std::string given = slashed(path);
    // Writing always goes under the executable's folder.
    const std::string candidate =
        lyr::util::isAbsolutePath(given) ? given : lyr::os::executable_folder() + "/" + given;
    // Judged where the write lands: a dangling link's target is where a new file would appear, and the resolving
    // of a path alone stops at a link to nothing.
    const lyr::String landing = resolvedPath(lyr::os::written_file(candidate));
    if (landing.empty() || !isInside(landing, root)) {
        refuse(path);
        return lyr::Maybe<lyr::String>();
    }
    // A place inside the root may still hold something other than a regular file; the function
    // names its kind for the log and gives null when writing may go on.
    if (const char* kind = lyr::os::kind_of_irregular_file(landing)) {
        lyr::log::Log::ref()->warning(
            ("Scripts may not write the path \"" + path + "\": it is " + kind + ", left as it is").c_str(), __FILE__,
            __LINE__);
        return lyr::Maybe<lyr::String>();
    }
    return lyr::Maybe<lyr::String>(landing);
}

// Replaces the whole content of the file with text. Each way to fail has logged its reason by the
// time false is returned.
bool Context::writeInside(const lyr::String& path, const lyr::String& text)
{
    const lyr::Maybe<lyr::String> file = writablePath(path);
    if (!file.exists()) {
        return false;
    }
    // Cleared so that an error left over from an earlier call is not reported as the reason of
    // this one. A failure that sets no errno gets the general message.
    errno = 0;
    // The landing was judged with its links followed: a link put in its place since is replaced, not followed.
    if (lyr::os::replace_file(file.value(), text, false)) {
        return true;
    }
    // Saved before the logging below, whose own system calls could overwrite it.
    const int error = errno;
    lyr::log::Log::ref()->warning(("Scripts could not write the path \"" + path + "\": " +
                                   (error != 0 ? std::strerror(error) : "the file could not be written"))
                                      .c_str(),
                                  __FILE__, __LINE__);
    return false;
}

// Judges a path without choosing a file, for code that does its own lookup. Every existing
// candidate must lie inside the root, because it is not known here which of them will be read.
// This is stricter than confinedPath, which skips an outside candidate when the next one fits.
bool Context::readsInside(const lyr::String& path, bool fallback)
{
    const lyr::String root = resolvedRoot();
    if (root.empty()) {
        refuseWithoutRoot(path);
        return false;
    }
    const std::string given = slashed(path);
    std::vector<std::string> candidates;
    if (lyr::util::isAbsolutePath(given)) {
        candidates.push_back(given);
    } else {
        candidates.push_back(workingFolder() + "/" + given);
        // Set when the executable's folder is searched as well; otherwise only the working folder
        // counts.
        if (fallback) {
            candidates.push_back(lyr::os::executable_folder() + "/" + given);
        }
    }
    for (const std::string& candidate : candidates) {
        std::error_code code;
        // A candidate that is missing, or whose existence cannot be found out, has no say in the
        // answer.
        if (!std::filesystem::exists(candidate, code)) {
            continue;
        }
        const lyr::String real = resolvedPath(candidate);
        if (real.empty() || !isInside(real, root)) {
            refuse(path);
            return false;
        }
    }
    // Also reached when no candidate exists, so true means that nothing forbidden was found and
    // not that there is a file.
    return true;
}

bool Context::evalFromFile(const lyr::String& path, bool clean_heap, lyr::String* error)
{
    // Scripts get the same error for a refused path as for a missing one; the log has the
    // difference. error may be null.
    lyr::Maybe<lyr::String> file = confinedPath(path);
    if (!file.exists()) {
        if (error) {
            *error = "File \"" + path + "\" does not exist";
        }
        return false;
    }
    return evalFile(file.value(), clean_heap, error);
}

bool Context::dumpTopToString(lyr::String& error, lyr::String& result)
{
    result.clear();
    duk_context* c = handle();
    // An empty stack is not an error: there is no value, so the result stays empty.
    if (duk_get_top(c) == 0) {
        return true;
    }
    ::jsglue::AbstractContext::Entry lock(this, false, false);
    duk_get_global_literal(c, "console");
    if (!duk_is_object(c, -1)) {
        duk_pop(c);
        error = "console is not an object: cannot dump the value";
        return false;
    }
    // Stack steps: value, console, dump; then console is removed, and a second copy of the value
    // goes on top as the argument. The original stays below for the caller to clear. With console
    // gone, dump runs without it as its this.
    duk_get_prop_literal(c, -1, "dump");
    duk_remove(c, -2);
    duk_dup(c, -2);
    // The protected call leaves one value in place of the function and its argument: the text on
    // success, the thrown error otherwise.
    if (duk_pcall(c, 1) == DUK_EXEC_SUCCESS) {
        result = duk_safe_to_string(c, -1);
        return true;
    }
    // An error object's stack property is preferred, as it tells where the error arose. Anything
    // else that was thrown, such as a plain string, is turned into text itself.
    if (duk_is_object(c, -1) && duk_has_prop_literal(c, -1, "stack")) {
        duk_get_prop_literal(c, -1, "stack");
        error = duk_safe_to_string(c, -1);
        duk_pop(c);
    } else {
        error = duk_safe_to_string(c, -1);
    }
    return false;
}

bool Context::evalAndDumpToString(const lyr::String& code, lyr::String& error, lyr::String& result)
{
    result.clear();
    // The second argument is false so that the value of the code is still on the stack for
    // dumpTopToString. When eval fails the dump is skipped and its error is kept.
    const bool ok = eval(code, false, &error) && dumpTopToString(error, result);
    // Done after success and failure alike, as the value, the dumped text or an error may still
    // lie on the stack.
    duk_set_top(handle(), 0);
    return ok;
}

bool Context::evalAndDumpToString(const lyr::String& code, const lyr::String& name, lyr::String& error,
                                  lyr::String& result)
{
    result.clear();
    // Works like the form above, with the name handed on to eval along with the code.
    const bool ok = eval(code, name, false, &error) && dumpTopToString(error, result);
    duk_set_top(handle(), 0);
    return ok;
}

// Registers a class for its values and, under the same name with " *" added, for pointers to it:
// "lyr::Timer" also gives "lyr::Timer *". A false result leaves the binding with the caller, who
// has to delete it.
bool Context::addClassBinding(const std::string& name, ::jsglue::ClassBinding* binding)
{
    if (!::jsglue::Context::addClassBinding(name, binding)) {
        return false;
    }
    const std::string pointer_name = name + " *";
    if (name.find('*') == std::string::npos) {
        // A pointer binding registered earlier under its own name is kept, not replaced.
        if (!getClassBinding(pointer_name)) {
            // A separate copy, so that the two names do not own the same object. If it cannot be
            // added it is deleted here, and the call still succeeds because the class itself was
            // registered.
            auto* copy = new ::jsglue::ClassBinding(*binding);
            if (!::jsglue::Context::addClassBinding(pointer_name, copy)) {
                delete copy;
            }
        }
    }
    return true;
}

void Context::exposeUtilFS()
{
    registerCallable("LyrUtilPathDelimiter", new ::jsglue::RetFunction0<lyr::String>(lyr::util::pathDelimiter),
                     true);
    registerCallable("LyrUtilCanonicalizePath",
                     new ::jsglue::RetFunction1<lyr::String, const lyr::String&>(lyr::util::canonicalizePath), true);
    registerCallable("LyrUtilIsAbsolutePath",
                     new ::jsglue::RetFunction1<bool, const lyr::String&>(lyr::util::isAbsolutePath), true);
    registerCallable(
        "LyrUtilConcatPaths",
        new ::jsglue::RetFunction2<lyr::String, const lyr::String&, const lyr::String&>(lyr::util::concatPaths),
        true);
    registerCallable("LyrUtilFolder",
                     new ::jsglue::RetFunction1<lyr::String, const lyr::String&>(lyr::util::folder), true);
    registerCallable("LyrUtilFileExists", new ::jsglue::RetLambda1<bool, lyr::String>([](const lyr::String& path) {
                         // Goes through confinedPath, so a file outside the game folder counts as
                         // missing and the question is logged as a refusal.
                         return confinedPath(path).exists();
                     }),
                     true);
}

// These are raw Duktape functions, not typed callables, because they choose their result
// themselves: text or null for reading, a boolean for writing.
void Context::exposeSlurpSpit()
{
    registerNativeFunction("LyrSlurp", slurpNative, 1);
    registerNativeFunction("LyrSpit", spitNative, 2);
}

void Context::exposeContext()
{
    // Evaluation is offered as global functions that take the target context as their first
    // argument. They run in the calling context, which is where an error has to be raised.
    registerNativeFunction("LyrContextEval", evalNative, 2);
    registerNativeFunction("LyrContextEvalFromFile", evalFromFileNative, 2);

    auto* binding = new ::jsglue::ClassBinding();
    binding->addConstructor("LyrContext", new ::jsglue::PtrConstructor0<Context>());
    binding->addMethod("renderer", new ::jsglue::ThisConstRetMethod0<Context, lyr::Renderer*>(&Context::renderer));
    binding->addMethod("setRenderer", new ::jsglue::ThisVoidMethod1<Context, lyr::Renderer*>(&Context::setRenderer));
    binding->setPrototypeFunction("LyrContext");
    // On failure the binding is still ours and has to be deleted.
    if (!addClassBinding("lyr::jsglue::Context", binding)) {
        delete binding;
    }

    duk_context* c = handle();
    ::jsglue::PushValue<Context*>::perform(this, this);
    // Takes the wrapped context off the stack again and makes it the global "context", through
    // which a script reaches the context it runs in.
    duk_put_global_literal(c, "context");
}

void Context::wrapValue(lyr::db::Variant* variant, bool bound)
{
    WrapValue::perform(this, variant, bound);
}

} // namespace lyr::jsglue
