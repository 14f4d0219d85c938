/*
 * Binds resource trees and their files, databases, tables and ways to scripts, mostly as thin
 * lambdas over native methods. Resource files are the exception: scripts hold a
 * ResourceFileHandle, and each use looks the file up in its tree again through live(). Paths that
 * scripts give to the tree and database methods pass Context::readsInside or Context::writeInside
 * first. Each expose function fills one Binding and hands it to addBinding as its last step,
 * together with the class name.
 */
#include "plugins/jsglue/api.h"
#include "plugins/jsglue/context.h"
#include "plugins/jsglue/p2d.h"
#include "plugins/jsglue/renderer.h"

#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "log/log.h"
#include "render/renderer.h"
#include "resource/errors.h"
#include "resource/resourcefile.h"
#include "resource/tree.h"
#include "scene/way.h"

#include <algorithm>

namespace lyr::jsglue
{

/// What a script holds for a resource file: the file and a reference on the tree that owns it. The tree deletes
/// its files when it unloads them, so the file counts as live only while its tree still lists it.
struct ResourceFileHandle
{
    // Keeps the tree alive while a script holds the handle, so live() can still search it after
    // the script has dropped the tree itself.
    lyr::Ref<lyr::resource::Tree> tree;
    // Not owned, and left dangling once the tree deletes the file; follow it only after live() has
    // found it.
    lyr::resource::ResourceFile* file = nullptr;

    lyr::resource::ResourceFile* live() const
    {
        // A default-made handle has no tree to search, so it counts as unloaded.
        if (!tree) {
            return nullptr;
        }
        // The search compares addresses and does not dereference file, so a deleted file is not
        // touched. With files {a, b}, a handle on b yields b; once b is unloaded the list is {a}
        // and the result is null. The cost grows with the number of files in the tree.
        const auto& files = tree->files();
        return std::find(files.begin(), files.end(), file) != files.end() ? file : nullptr;
    }
};

} // namespace lyr::jsglue

// Placed at global scope between the struct and the bindings, which is why the namespace is closed
// and reopened around it. The same type name is passed to addBinding in exposeResourceFile, so
// change both together.
LYR_DB_TYPENAME("lyr::jsglue::ResourceFileHandle", false, lyr::jsglue::ResourceFileHandle);
// A nullable argument: null reads as an empty value.
LYR_DB_TYPENAME("lyr::db::Database*", false, lyr::Maybe<lyr::db::Database*>);

// Resource trees and files, databases, tables and ways for scripts.
namespace lyr::jsglue
{

using Binding = ::jsglue::ClassBinding;
using lyr::String;
using lyr::db::Database;
using lyr::db::Table;
using lyr::resource::ResourceFile;
using lyr::resource::Tree;
using Id = unsigned long long;
using namespace p2dapi;

namespace
{

// Makes a new Ref from the raw pointer, so each handle holds its own reference on the tree. The
// file should be one that tree->files() lists; otherwise live() treats the handle as unloaded from
// the start.
ResourceFileHandle handleOf(Tree* tree, ResourceFile* file)
{
    return ResourceFileHandle{lyr::Ref<Tree>(tree), file};
}

/// The file while its tree lists it; otherwise raises a script error and ends the call.
ResourceFile* liveFile(Context* context, const ResourceFileHandle& handle)
{
    // Callers use the result without a null check, because this function either returns a listed
    // file or leaves by exception.
    if (ResourceFile* file = handle.live()) {
        return file;
    }
    // The script error carries the message, and the C++ exception then unwinds out of the calling
    // lambda, so no method runs on an unloaded file. Both steps are needed: throwError alone would
    // not satisfy callers that expect a file back.
    context->throwError("The resource file was unloaded from its tree");
    throw ::jsglue::ArgumentException();
}

/// What a tree answers for a list file it cannot read.
lyr::Maybe<String> missingFile(const String& path)
{
    // Turns one FileLoadError carrying the path into the Maybe<String> that tryLoadFromFile is
    // bound to return, so a refused path reaches the script as error text and not as an exception.
    return lyr::resource::errorsToString({new lyr::resource::FileLoadError(path)});
}

// Compares table pointers and ignores the names, so a table counts as held whatever name it was
// added under. A database without tables gives false.
bool holdsTable(Database* database, Table* table)
{
    for (const auto& entry : database->tableList()) {
        if (entry.second == table) {
            return true;
        }
    }
    return false;
}

} // namespace

// Trees are where scripts get file handles: file and files build them, and one form of unload
// takes them back. Methods registered twice under one name, such as unload, differ in their
// argument types.
void exposeResourceTree(Context* context)
{
    using Errors = lyr::Maybe<String>;
    auto* b = new Binding();
    // Three constructors share one global: without arguments, with a lyr::Renderer, or with a
    // lyr::jsglue::Renderer.
    b->addConstructor("LyrResourceTree", new ::jsglue::PtrConstructor<Tree>());
    b->addConstructor("LyrResourceTree", new ::jsglue::PtrConstructor<Tree, lyr::Renderer*>());
    b->addConstructor("LyrResourceTree", new ::jsglue::PtrConstructor<Tree, lyr::jsglue::Renderer*>());
    b->addMethod("tryLoadFromString",
                 method<Errors, Tree, String>([](Tree* tree, String text) { return tree->tryLoadFromString(text); }));
    // Lists scripts name are read only inside the game folder; a refused one reads as missing.
    b->addMethod("tryLoadFromFile", method<Errors, Tree, String>([](Tree* tree, String path) {
                     return Context::readsInside(path, true) ? tree->tryLoadFromFile(path) : missingFile(path);
                 }));
    b->addMethod("unload", method<bool, Tree, String>([](Tree* tree, String name) { return tree->unload(name); }));
    b->addMethod("unload", method<bool, Tree, ResourceFileHandle>([](Tree* tree, ResourceFileHandle handle) {
                     // The order of the tests matters: the handle must belong to this tree, its
                     // file must still be listed, and only then is the pointer passed on. A handle
                     // from another tree gives false, and so does a second unload through the same
                     // handle after the first succeeded.
                     return handle.tree.get() == tree && handle.live() && tree->unload(handle.file);
                 }));
    b->addMethod("file", method<lyr::Maybe<ResourceFileHandle>, Tree, String>([](Tree* tree, String name) {
                     lyr::Maybe<ResourceFileHandle> result;
                     // When the tree returns no file for the name, the result stays empty; a
                     // handle with a null file is not made.
                     if (ResourceFile* file = tree->file(name)) {
                         result.setValue(handleOf(tree, file));
                     }
                     return result;
                 }));
    b->addMethod("files", method<lyr::Vector<ResourceFileHandle>, Tree>([](Tree* tree) {
                     lyr::Vector<ResourceFileHandle> result;
                     // The result is a snapshot. A file unloaded later keeps its entry in the
                     // script's list, and calling a method on that handle raises the error from
                     // liveFile.
                     for (ResourceFile* file : tree->files()) {
                         result.push_back(handleOf(tree, file));
                     }
                     return result;
                 }));
    b->addMethod("renderer", method<lyr::Renderer*, Tree>([](Tree* tree) { return tree->renderer(); }));
    b->addMethod("setRenderer", method<void, Tree, lyr::Renderer*>(
                                    [](Tree* tree, lyr::Renderer* renderer) { tree->setRenderer(renderer); }));
    b->addMethod("shouldStoreLinks", method<bool, Tree>([](Tree* tree) { return tree->shouldStoreLinks(); }));
    b->addMethod("setStoreLinks", method<void, Tree, bool>([](Tree* tree, bool store) { tree->setStoreLinks(store); }));
    b->addMethod("subtrees", method<lyr::Vector<Tree*>, Tree>([](Tree* tree) { return tree->subtrees(); }));
    b->addMethod("addSubtree", method<void, Tree, Tree*>([](Tree* tree, Tree* subtree) { tree->addSubtree(subtree); }));
    b->addMethod("removeSubtree",
                 method<void, Tree, Tree*>([](Tree* tree, Tree* subtree) { tree->removeSubtree(subtree); }));
    addBinding(context, "lyr::resource::Tree", "LyrResourceTree", b);
}

// Each method fetches the file through liveFile before using it, and a new one should do the same.
// The lambdas capture context because liveFile needs it to raise the script error. No constructor
// is bound, since a handle only makes sense when it comes from a tree's file or files.
void exposeResourceFile(Context* context)
{
    using H = ResourceFileHandle;
    auto* b = new Binding();
    // A file without a name came from no list entry.
    b->addMethod("isAnonymous", method<bool, H>([context](H* h) { return liveFile(context, *h)->name().empty(); }));
    b->addMethod("name", method<String, H>([context](H* h) { return liveFile(context, *h)->name(); }));
    // The call acts on the file itself, not on the handle, so it concerns all handles that point
    // to the same file.
    b->addMethod("setName",
                 method<void, H, String>([context](H* h, String name) { liveFile(context, *h)->setName(name); }));
    b->addMethod("tryLoad", method<lyr::Maybe<String>, H, Tree*>(
                                [context](H* h, Tree* tree) { return liveFile(context, *h)->tryLoad(tree); }));
    b->addMethod("tryReload",
                 method<lyr::Maybe<String>, H>([context](H* h) { return liveFile(context, *h)->tryReload(); }));
    addBinding(context, "lyr::jsglue::ResourceFileHandle", "", b);
}

// The methods forward directly to the native Database, except that the file methods check the path
// first and snapshotsCount converts its result.
void exposeDatabase(Context* context)
{
    using Objects = lyr::Vector<lyr::db::Object*>;
    auto* b = new Binding();
    b->addConstructor("LyrDBDatabase", new ::jsglue::PtrConstructor<Database>());
    b->addMethod("save", method<String, Database>([](Database* db) { return db->save(); }));
    // Scripts write only inside the game's folder tree, like the file natives.
    b->addMethod("saveToFile", method<bool, Database, String>(
                                   [](Database* db, String path) { return Context::writeInside(path, db->save()); }));
    b->addMethod("load", method<bool, Database, String>([](Database* db, String text) { return db->load(text); }));
    // Both names get the same behaviour; registering them in one loop keeps them from drifting
    // apart.
    for (const char* name : {"loadFromFile", "tryLoadFrom"}) {
        b->addMethod(name, method<bool, Database, String, lyr::Renderer*>(
                               [](Database* db, String path, lyr::Renderer* renderer) {
                                   // The && stops before loadFromFile when the path is refused, so
                                   // the database is left as it was. The script sees false in that
                                   // case and also when loadFromFile itself returns false.
                                   return Context::readsInside(path, true) && db->loadFromFile(path, renderer);
                               }));
    }
    b->addMethod("addPropertyOfType", method<void, Database, String, String>(
                                          [](Database* db, String name, String type) {
                                              db->addPropertyOfType(name, type);
                                          }));
    b->addMethod("removeProperty",
                 method<void, Database, String>([](Database* db, String name) { db->removeProperty(name); }));
    b->addMethod("setDBProperty", method<bool, Database, String, lyr::db::Variant>(
                                      [](Database* db, String name, lyr::db::Variant value) {
                                          return db->setDBProperty(name, value);
                                      }));
    // The Maybe gives the result a way to say that there is no value, separate from any Variant.
    b->addMethod("getDBProperty", method<lyr::Maybe<lyr::db::Variant>, Database, String>(
                                      [](Database* db, String name) { return db->getDBProperty(name); }));
    b->addMethod("hasDBProperty",
                 method<bool, Database, String>([](Database* db, String name) { return db->hasDBProperty(name); }));
    b->addMethod("addTable", method<bool, Database, String, Table*>(
                                 [](Database* db, String name, Table* table) { return db->addTable(name, table); }));
    b->addMethod("removeTable",
                 method<void, Database, String>([](Database* db, String name) { db->removeTable(name); }));
    b->addMethod("table", method<Table*, Database, String>([](Database* db, String name) { return db->table(name); }));
    b->addMethod("queryByName",
                 method<Objects, Database, String>([](Database* db, String name) { return db->queryByName(name); }));
    // The two id queries differ in shape: a minor id gives a list of objects, a major id a single
    // object pointer.
    b->addMethod("queryByMinorId",
                 method<Objects, Database, Id>([](Database* db, Id id) { return db->queryByMinorId(id); }));
    b->addMethod("queryByMajorId", method<lyr::db::Object*, Database, Id>(
                                       [](Database* db, Id id) { return db->queryByMajorId(id); }));
    // Each pair is a table's name and the table itself, from the same list that holdsTable walks.
    b->addMethod("tableList", method<lyr::Vector<lyr::Pair<String, Table*>>, Database>(
                                  [](Database* db) { return db->tableList(); }));
    b->addMethod("setRenderer", method<void, Database, lyr::Renderer*>(
                                    [](Database* db, lyr::Renderer* renderer) { db->setRenderer(renderer); }));
    b->addMethod("renderer", method<lyr::Renderer*, Database>([](Database* db) { return db->renderer(); }));
    b->addMethod("setDefaultTreeName", method<void, Database, String>(
                                           [](Database* db, String name) { db->setDefaultTreeName(name); }));
    b->addMethod("defaultTreeName", method<String, Database>([](Database* db) { return db->defaultTreeName(); }));
    b->addMethod("saveSnapshot", method<void, Database>([](Database* db) { db->saveSnapshot(); }));
    // Converted to unsigned int, the type restoreSnapshot takes for its index, so counts and
    // indexes have one type in scripts.
    b->addMethod("snapshotsCount", method<unsigned int, Database>(
                                       [](Database* db) { return static_cast<unsigned int>(db->snapshotsCount()); }));
    b->addMethod("restoreSnapshot", method<bool, Database, unsigned int>(
                                        [](Database* db, unsigned int index) { return db->restoreSnapshot(index); }));
    b->addMethod("tablesAreEmpty", method<bool, Database>([](Database* db) { return db->tablesAreEmpty(); }));
    b->addMethod("propertyNames",
                 method<lyr::Vector<String>, Database>([](Database* db) { return db->propertyNames(); }));
    b->addMethod("objectByName", method<lyr::db::Object*, Database, String>(
                                     [](Database* db, String name) { return db->objectByName(name); }));
    addBinding(context, "lyr::db::Database", "LyrDBDatabase", b);
}

// The methods forward directly to the native Table, except setDatabase, which adds a rule of its
// own.
void exposeTable(Context* context)
{
    using Object = lyr::db::Object;
    using Objects = lyr::Vector<Object*>;
    auto* b = new Binding();
    b->addConstructor("LyrDBTable", new ::jsglue::PtrConstructor<Table>());
    b->addMethod("add", method<void, Table, Object*>([](Table* t, Object* o) { t->add(o); }));
    b->addMethod("remove", method<void, Table, Object*>([](Table* t, Object* o) { t->remove(o); }));
    // The major id comes first and the minor id second. Both have the type Id, so swapping them
    // would compile without a warning.
    b->addMethod("queryById", method<Object*, Table, Id, Id>(
                                  [](Table* t, Id major, Id minor) { return t->queryById(major, minor); }));
    // Gives a single object, whereas the database method of the same name returns a list.
    b->addMethod("queryByMinorId", method<Object*, Table, Id>([](Table* t, Id id) { return t->queryByMinorId(id); }));
    b->addMethod("queryByName",
                 method<Objects, Table, String>([](Table* t, String name) { return t->queryByName(name); }));
    b->addMethod("objectByName",
                 method<Object*, Table, String>([](Table* t, String name) { return t->objectByName(name); }));
    b->addMethod("queryByMajorId", method<Object*, Table, Id>([](Table* t, Id id) { return t->queryByMajorId(id); }));
    b->addMethod("database", method<Database*, Table>([](Table* t) { return t->database(); }));
    // The table holds no reference on its database: only null or a database that keeps the table is accepted,
    // so that the table never points at a database that is gone.
    b->addMethod("setDatabase", method<void, Table, lyr::Maybe<Database*>>([](Table* t, lyr::Maybe<Database*> db) {
                     // A null from the script arrives as an empty Maybe and becomes nullptr, which
                     // skips the membership test and clears the table's database.
                     Database* database = db.exists() ? db.value() : nullptr;
                     // A script has to add the table to the database first. If t is held by A
                     // only, setDatabase(B) logs the warning and returns before the native call,
                     // so t keeps the database it had.
                     if (database && !holdsTable(database, t)) {
                         lyr::log::Log::ref()->warning("A table can only be given a database that holds it",
                                                       __FILE__, __LINE__);
                         return;
                     }
                     t->setDatabase(database);
                 }));
    b->addMethod("objectList", method<Objects, Table>([](Table* t) { return t->objectList(); }));
    b->addMethod("objectListOfType",
                 method<Objects, Table, String>([](Table* t, String type) { return t->objectListOfType(type); }));
    b->addMethod("clear", method<void, Table>([](Table* t) { t->clear(); }));
    b->addMethod("empty", method<bool, Table>([](Table* t) { return t->empty(); }));
    addBinding(context, "lyr::db::Table", "LyrDBTable", b);
}

// Apart from what addObjectMembers adds, the methods pass their arguments to the native Way
// unchanged. Any rule on index ranges or times therefore belongs in Way, not here.
void exposeWay(Context* context)
{
    using lyr::Point2D;
    using lyr::Way;
    auto* b = new Binding();
    b->addConstructor("LyrWay", new ::jsglue::PtrConstructor<Way>());
    addObjectMembers<Way>(b);
    // time comes first and delta second; both are doubles, so the compiler would not notice a
    // swap.
    b->addMethod("getPointInTime", method<Point2D, Way, double, double>([](Way* w, double time, double delta) {
                     return w->getPointInTime(time, delta);
                 }));
    b->addMethod("setPoint", method<void, Way, int, Point2D>([](Way* w, int i, Point2D p) { w->setPoint(i, p); }));
    b->addMethod("addPoint", method<void, Way, Point2D>([](Way* w, Point2D p) { w->addPoint(p); }));
    b->addMethod("insertPoint",
                 method<void, Way, int, Point2D>([](Way* w, int i, Point2D p) { w->insertPoint(i, p); }));
    b->addMethod("removePoint", method<void, Way, int>([](Way* w, int i) { w->removePoint(i); }));
    b->addMethod("closed", method<bool, Way>([](Way* w) { return w->closed(); }));
    b->addMethod("setClosed", method<void, Way, bool>([](Way* w, bool closed) { w->setClosed(closed); }));
    b->addMethod("makeClosed", method<void, Way>([](Way* w) { w->makeClosed(); }));
    b->addMethod("makeOpen", method<void, Way>([](Way* w) { w->makeOpen(); }));
    b->addMethod("setTotalTime", method<void, Way, double>([](Way* w, double ms) { w->setTotalTime(ms); }));
    b->addMethod("totalTime", method<double, Way>([](Way* w) { return w->totalTime(); }));
    // The lambda returns the vector by value, so the script works on a copy. Editing that copy
    // leaves the way as it was; changes go through setPoint, addPoint, insertPoint and
    // removePoint.
    b->addMethod("wayPoints", method<lyr::Vector<Point2D>, Way>([](Way* w) { return w->wayPoints(); }));
    b->addMethod("construct", method<void, Way>([](Way* w) { w->construct(); }));
    b->addMethod("startConstruction", method<void, Way>([](Way* w) { w->startConstruction(); }));
    b->addMethod("serializableName", method<String, Way>([](Way* w) { return w->serializableName(); }));
    addBinding(context, "lyr::Way", "LyrWay", b);
}

} // namespace lyr::jsglue
