/*
 * Gives scripts the layout grids, their cells and the value types the two exchange. Registration
 * first runs a snippet that creates lyr.layouts and its constants, then attaches one group of
 * bindings after another to that object. Grids, lengths and serializable cells are bound directly,
 * while a cell reaches a script as a handle with a liveness token, because a change to its grid
 * can end it; cell methods therefore ask the handle for the living cell before they do anything
 * else. Small converters between variants and enumerations let scripts work with plain numbers.
 */
#include "plugins/jsglue/layoutbindings.h"

#include "jsglue/callables.h"
#include "jsglue/classbinding.h"
#include "plugins/jsglue/context.h"
#include "plugins/jsglue/enginevalues.h"
#include "plugins/jsglue/nodebindings.h"
#include "plugins/jsglue/p2d.h"

#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "layouts/grid.h"
#include "log/log.h"
#include "render/renderer.h"

#include <functional>
#include <type_traits>

// Nullable arguments: null reads as an empty value.
LYR_DB_TYPENAME("lyr::Renderer*", false, lyr::Maybe<lyr::Renderer*>);
LYR_DB_TYPENAME("lyr::layouts::Grid*", false, lyr::Maybe<lyr::layouts::Grid*>);
LYR_DB_TYPENAME("lyr::db::Database*", false, lyr::Maybe<lyr::db::Database*>);
LYR_DB_TYPENAME("lyr::db::Table*", false, lyr::Maybe<lyr::db::Table*>);

// A cell goes to the script as a CellHandle inside a new Variant, not as a bare pointer: the
// handle pairs the address with the cell's liveness token, which CellMethod consults on each call.
void jsglue::PushValue<lyr::layouts::Cell*>::perform(jsglue::Context* context, lyr::layouts::Cell* cell)
{
    // This test must come first, since building the handle below calls liveness() on the cell.
    if (!cell) {
        duk_push_null(context->handle());
        return;
    }
    context->pushUntypedVariant("lyr::layouts::Cell",
                                new lyr::db::Variant(lyr::jsglue::CellHandle{cell, cell->liveness()}),
                                Finalizer::finalize);
}

namespace lyr::jsglue
{

// Layout grids and cells for scripts.
void exposeLayouts(Context* context)
{
    registerLayoutBindings(context);
}

namespace
{

using PlainBinding = ::jsglue::ClassBinding;
using lyr::String;
using lyr::layouts::Cell;
using lyr::layouts::Grid;
using lyr::layouts::LengthValue;
using lyr::layouts::SerializableCell;
using p2dapi::method;
using Ids = lyr::Vector<unsigned long long>;
using Nodes = lyr::Vector<lyr::SceneNode*>;

// Runs registration snippets under one common label. The snippets take effect at once, so any
// global or object they name must have been registered before the call.
void evaluate(Context* context, const std::string& code)
{
    lyr::jsglue::evalSnippet(context, code, "Layout bindings", true);
}

// Turns a nullable script argument into the plain pointer the engine methods take. An empty value
// gives nullptr, so null from a script ends up as a null grid, database, table or renderer.
template <typename T>
T* orNull(const lyr::Maybe<T*>& value)
{
    return value.exists() ? value.value() : nullptr;
}

// Compares addresses over all allocated cells of the grid, so the cost grows with their number.
// The cell is not dereferenced, and a grid without cells gives false.
bool holdsCell(const Grid* grid, const Cell* cell)
{
    for (unsigned int i = 0; i < grid->allocatedCellCount(); ++i) {
        if (grid->cell(i) == cell) {
            return true;
        }
    }
    return false;
}

/// A method of a cell: `this` must be a handle to a cell that still lives; a stale handle raises a script error
/// and the cell is not touched.
template <typename R, typename... A>
class CellMethod : public ::jsglue::FunctionCallable
{
public:
    using Function = std::function<R(Cell*, A...)>;
    explicit CellMethod(Function f) : m_f(std::move(f)) {}
    // Counts the script's arguments without the cell, which comes from `this`. A CellMethod<void,
    // unsigned int, bool> thus requires two.
    int requiredArguments() override { return sizeof...(A); }
    ::jsglue::Callable* clone() override { return new CellMethod(m_f); }
    // The handle type is scored together with the argument types, which is how overloads of one
    // name, such as addChild with a node or with an id, are told apart. Whether the cell still
    // lives is not part of the score; _call finds that out.
    std::pair<int, bool> canBeCalled(::jsglue::Context* c) override
    {
        return ::jsglue::internal::score<true, CellHandle*, A...>(c);
    }
    int _call(::jsglue::Context* c) override
    {
        // `this` is pushed only to be read at the top of the stack (index -1) and is popped again
        // before the arguments are converted, which leaves the stack as the script's call had it.
        duk_push_this(c->handle());
        const lyr::Maybe<CellHandle*> handle = ::jsglue::GetValue<CellHandle*>::perform(c, -1);
        duk_pop(c->handle());
        // Covers both a `this` of another type and a handle pointer that is null. The C++
        // exception leaves _call here, so the handle is not dereferenced.
        if (!handle.exists() || !handle.value()) {
            c->throwInvalidTypeForThisError("lyr::layouts::Cell");
            throw ::jsglue::ArgumentException();
        }
        // The living cell is fetched anew on every call and not kept in the callable, since a
        // script may hold its handle across changes of the grid.
        Cell* cell = handle.value()->live();
        if (!cell) {
            c->throwError("The layout cell is gone: its grid changed or was destroyed", ::jsglue::ErrorCodes::Error);
            throw ::jsglue::ArgumentException();
        }
        ::jsglue::internal::Arguments<A...> args(c);
        // The converted arguments stay in args while m_f runs, because apply passes references to
        // them. The explicit return type R on both lambdas keeps what m_f returns from being
        // deduced as something else, so pushResult gets exactly the type it was asked to push,
        // void included.
        return ::jsglue::internal::pushResult<R>(
            c, [&]() -> R { return args.apply([&](auto&... a) -> R { return m_f(cell, a...); }); });
    }

private:
    Function m_f;
};

// type_identity_t keeps the parameter out of template deduction. A lambda can then convert to the
// std::function, and callers must spell out R and the argument types, as in cellMethod<void, F>.
template <typename R, typename... A>
::jsglue::Callable* cellMethod(std::type_identity_t<std::function<R(Cell*, A...)>> f)
{
    return new CellMethod<R, A...>(std::move(f));
}

/// A setter taking the update flag last, bound twice under one name: with the flag from the script, and without
/// it, passing true. The flagged form comes first unless unflagged_first.
template <typename... A>
void addFlagged(PlainBinding* b, const char* name, std::type_identity_t<std::function<void(Cell*, A..., bool)>> set,
                bool unflagged_first = false)
{
    ::jsglue::Callable* flagged = cellMethod<void, A..., bool>(set);
    ::jsglue::Callable* unflagged = cellMethod<void, A...>([set](Cell* cell, A... a) { set(cell, a..., true); });
    // Both callables hold their own copy of the setter. For removeChild, the flagged one takes an
    // index and a bool, while the unflagged one takes the index alone: removeChild(2) ends in
    // c->removeChild(2, true). The last parameter changes nothing but the order of registration.
    b->addMethod(name, unflagged_first ? unflagged : flagged);
    b->addMethod(name, unflagged_first ? flagged : unflagged);
}

// Binds a public field of the cell as a script property. Both directions go through cellMethod and
// not GetField and SetField, since `this` is a handle here; reading or writing through a stale
// handle raises the script error too.
template <typename F>
void addCellField(PlainBinding* b, const char* name, F Cell::*field)
{
    b->addAccessor(name, cellMethod<F>([field](Cell* cell) { return cell->*field; }),
                   cellMethod<void, F>([field](Cell* cell, F value) { cell->*field = value; }));
}

// The counterpart of addCellField for types whose script value stands for the object itself, such
// as LengthValue and SerializableCell, where no liveness has to be checked.
template <typename K, typename F>
void addField(PlainBinding* b, const char* name, F K::*field)
{
    b->addAccessor(name, new ::jsglue::GetField<K, F>(field), new ::jsglue::SetField<K, F>(field));
}

// Scripts give alignments and stacking types as numbers; the cell takes them only as the enumerations.
template <typename E>
lyr::db::Variant enumerationFrom(const lyr::db::Variant& value)
{
    const lyr::Maybe<double> number = value.get<double>();
    // The number is compared before the cast, so just the three values shared by these
    // enumerations are converted: 2 becomes the enumerator with value 2, while 1.5, 3 or a value
    // that is no number falls through and is returned unchanged.
    if (number.exists() && (number.value() == 0 || number.value() == 1 || number.value() == 2)) {
        return lyr::db::Variant(static_cast<E>(static_cast<int>(number.value())));
    }
    return value;
}

// Picks the enumeration by property name before a script's value reaches Cell::setProperty. The
// three names listed are the ones whose numbers need converting; a value for another name passes
// through as it came.
lyr::db::Variant propertyValue(const String& name, const lyr::db::Variant& value)
{
    if (name == "valign") {
        return enumerationFrom<lyr::layouts::VerticalAlignment>(value);
    }
    if (name == "halign") {
        return enumerationFrom<lyr::layouts::HorizontalAlignment>(value);
    }
    if (name == "stacking_type") {
        return enumerationFrom<lyr::layouts::StackingType>(value);
    }
    return value;
}

// Reads a variant as the number behind an E. Returns false and leaves number unset when the
// variant holds something else, so that several types can be tried in a row.
template <typename E>
bool asNumber(const lyr::db::Variant& value, lyr::Maybe<int>& number)
{
    // The cast below reads raw data, so the variant must hold an E by value: an empty variant has
    // nothing to read, the star count rules out a pointer to E, and the name comparison rules out
    // other types.
    if (value.empty() || value.pointerStarsCount() != 0 || value.typeName() != lyr::db::TypeName<E>::name()) {
        return false;
    }
    number.setValue(static_cast<int>(*static_cast<const E*>(value.data())));
    return true;
}

// What getProperty gives scripts: null for an unknown name (the empty value), the enumerations as numbers like
// their getters give them.
lyr::Maybe<lyr::db::Variant> scriptProperty(const lyr::db::Variant& value)
{
    lyr::Maybe<lyr::db::Variant> result;
    lyr::Maybe<int> number;
    // The chain stops at the first type that matches, and that call has already filled number. A
    // vertical alignment with the value 2 comes back as the int 2, and a property of another type
    // is passed on as it is by the branch below.
    if (asNumber<lyr::layouts::VerticalAlignment>(value, number) ||
        asNumber<lyr::layouts::HorizontalAlignment>(value, number) ||
        asNumber<lyr::layouts::StackingType>(value, number)) {
        result.setValue(lyr::db::Variant(number.value()));
    } else if (!value.empty()) {
        result.setValue(value);
    }
    return result;
}

// Binds the methods that manage a cell's children. Most of them exist for a scene node and for a
// major id under the same name, so argument types select the overload. With the optional update
// flag, setChildren alone consists of four callables: nodes or ids, each with and without the
// flag.
void exposeCellChildren(PlainBinding* b)
{
    using lyr::SceneNode;
    addFlagged<const Nodes&>(b, "setChildren", [](Cell* c, const Nodes& n, bool f) { c->setChildren(n, f); });
    addFlagged<const Ids&>(b, "setChildren", [](Cell* c, const Ids& ids, bool f) { c->setChildren(ids, f); });
    b->addMethod("children", cellMethod<Nodes>([](Cell* c) { return c->children(); }));
    b->addMethod("childrenMajorIds", cellMethod<Ids>([](Cell* c) { return c->childrenMajorIds(); }));
    addFlagged<SceneNode*>(b, "addChild", [](Cell* c, SceneNode* n, bool f) { c->addChild(n, f); });
    addFlagged<unsigned long long>(b, "addChild", [](Cell* c, unsigned long long id, bool f) { c->addChild(id, f); });
    // The index comes before the child. insertChild(0, node) runs c->insertChild(0, node, true),
    // and a third argument of false replaces that true.
    addFlagged<unsigned int, SceneNode*>(b, "insertChild", [](Cell* c, unsigned int i, SceneNode* n, bool f) {
        c->insertChild(i, n, f);
    });
    addFlagged<unsigned int, unsigned long long>(
        b, "insertChild", [](Cell* c, unsigned int i, unsigned long long id, bool f) { c->insertChild(i, id, f); });
    addFlagged<unsigned int>(b, "removeChild", [](Cell* c, unsigned int i, bool f) { c->removeChild(i, f); });
    // With an empty type list the unflagged form takes no arguments at all: clear() runs
    // c->clear(true), and clear(false) passes the script's flag.
    addFlagged<>(b, "clear", [](Cell* c, bool f) { c->clear(f); });
    addFlagged<unsigned int, unsigned int>(
        b, "swapChildren", [](Cell* c, unsigned int i, unsigned int j, bool f) { c->swapChildren(i, j, f); });
    b->addMethod("childrenCount", cellMethod<unsigned int>([](Cell* c) { return c->childrenCount(); }));
    b->addMethod("child", cellMethod<SceneNode*, unsigned int>([](Cell* c, unsigned int i) { return c->child(i); }));
    b->addMethod("childMajorId", cellMethod<unsigned long long, unsigned int>(
                                     [](Cell* c, unsigned int i) { return c->childMajorId(i); }));
    // The result is a Maybe, so that a search without a result stays distinct from index 0.
    b->addMethod("find", cellMethod<lyr::Maybe<unsigned int>, SceneNode*>(
                             [](Cell* c, SceneNode* node) { return c->find(node); }));
    b->addMethod("find", cellMethod<lyr::Maybe<unsigned int>, unsigned long long>(
                             [](Cell* c, unsigned long long id) { return c->find(id); }));
}

// Binds the cell class. There is no constructor: scripts get cells from a grid, and the methods
// are built with cellMethod because `this` is a handle.
void exposeCell(Context* context)
{
    using namespace lyr::layouts;
    auto* b = new PlainBinding();
    // The result passes through scriptProperty, so an alignment read here is a number that can be
    // given straight back to setProperty, which turns it into the enumeration again.
    b->addMethod("getProperty", cellMethod<lyr::Maybe<lyr::db::Variant>, String>([](Cell* c, const String& name) {
                     return scriptProperty(c->getProperty(name));
                 }));
    addFlagged<const String&, const lyr::db::Variant&>(
        b, "setProperty",
        [](Cell* c, const String& name, const lyr::db::Variant& value, bool f) {
            c->setProperty(name, propertyValue(name, value), f);
        },
        true);
    // Only the grid that holds the cell (or none): another grid never tells the cell it is gone.
    b->addMethod("setGrid", cellMethod<void, lyr::Maybe<Grid*>>([](Cell* c, const lyr::Maybe<Grid*>& grid) {
                     Grid* g = orNull(grid);
                     // A null grid skips the search, so a script can detach the cell. The refusal
                     // below logs a warning and returns normally: the script sees no error, and
                     // the cell keeps the grid it had.
                     if (g && !holdsCell(g, c)) {
                         lyr::log::Log::ref()->warning("A layout cell can only be given the grid that holds it",
                                                       __FILE__, __LINE__);
                         return;
                     }
                     c->setGrid(g);
                 }));
    b->addMethod("grid", cellMethod<Grid*>([](Cell* c) { return c->grid(); }));
    // The engine method fills a record passed by reference; the binding supplies an empty one and
    // returns it as the script's result.
    b->addMethod("toSerializable", cellMethod<SerializableCell>([](Cell* c) {
                     SerializableCell record;
                     c->toSerializable(record);
                     return record;
                 }));
    b->addMethod("fromSerializable",
                 cellMethod<void, SerializableCell, lyr::Maybe<lyr::db::Database*>>(
                     [](Cell* c, const SerializableCell& record, const lyr::Maybe<lyr::db::Database*>& database) {
                         c->fromSerializable(record, orNull(database));
                     }));
    b->addMethod("update", cellMethod<void>([](Cell* c) { c->update(); }));
    addFlagged<const LengthValue&>(b, "setWidth", [](Cell* c, const LengthValue& l, bool f) { c->setWidth(l, f); });
    addFlagged<const LengthValue&>(b, "setHeight", [](Cell* c, const LengthValue& l, bool f) { c->setHeight(l, f); });
    b->addMethod("width", cellMethod<LengthValue>([](Cell* c) { return c->width(); }));
    b->addMethod("height", cellMethod<LengthValue>([](Cell* c) { return c->height(); }));
    b->addMethod("rowSpan", cellMethod<unsigned int>([](Cell* c) { return c->rowSpan(); }));
    b->addMethod("colSpan", cellMethod<unsigned int>([](Cell* c) { return c->colSpan(); }));
    addFlagged<VerticalAlignment>(b, "setVerticalAlignment",
                                  [](Cell* c, VerticalAlignment a, bool f) { c->setVerticalAlignment(a, f); });
    b->addMethod("verticalAlignment", cellMethod<VerticalAlignment>([](Cell* c) { return c->verticalAlignment(); }));
    addFlagged<HorizontalAlignment>(b, "setHorizontalAlignment",
                                    [](Cell* c, HorizontalAlignment a, bool f) { c->setHorizontalAlignment(a, f); });
    b->addMethod("horizontalAlignment",
                 cellMethod<HorizontalAlignment>([](Cell* c) { return c->horizontalAlignment(); }));
    addFlagged<StackingType>(b, "setStackingType", [](Cell* c, StackingType s, bool f) { c->setStackingType(s, f); });
    b->addMethod("stackingType", cellMethod<StackingType>([](Cell* c) { return c->stackingType(); }));
    // One row per side: the script names with the member functions they stand for. A new padding
    // needs a row here and nothing in the loops.
    struct Padding
    {
        const char* setter;
        const char* getter;
        void (Cell::*set)(double, bool);
        double (Cell::*get)() const;
    };
    const Padding paddings[] = {
        {"setPaddingTop", "paddingTop", &Cell::setPaddingTop, &Cell::paddingTop},
        {"setPaddingBottom", "paddingBottom", &Cell::setPaddingBottom, &Cell::paddingBottom},
        {"setPaddingLeft", "paddingLeft", &Cell::setPaddingLeft, &Cell::paddingLeft},
        {"setPaddingRight", "paddingRight", &Cell::setPaddingRight, &Cell::paddingRight},
    };
    for (const Padding& p : paddings) {
        // The member pointer is copied into the lambda. Capturing p by reference would leave the
        // callable pointing into the local table, which is gone when this function returns, long
        // before a script calls the method.
        addFlagged<double>(b, p.setter, [set = p.set](Cell* c, double v, bool f) { (c->*set)(v, f); });
    }
    for (const Padding& p : paddings) {
        b->addMethod(p.getter, cellMethod<double>([get = p.get](Cell* c) { return (c->*get)(); }));
    }
    exposeCellChildren(b);
    b->addMethod("database", cellMethod<lyr::db::Database*>([](Cell* c) { return c->database(); }));
    b->addMethod("setDatabase", cellMethod<void, lyr::Maybe<lyr::db::Database*>>(
                                    [](Cell* c, const lyr::Maybe<lyr::db::Database*>& database) {
                                        c->setDatabase(orNull(database));
                                    }));
    b->addMethod("moveBy", cellMethod<void, lyr::Point2D>([](Cell* c, const lyr::Point2D& d) { c->moveBy(d); }));
    b->addMethod("preferredSize", cellMethod<lyr::Size2D>([](Cell* c) { return c->preferredSize(); }));
    b->addMethod("computedSize", cellMethod<lyr::Size2D>([](Cell* c) { return c->computedSize(); }));
    b->addMethod("maximalSize", cellMethod<lyr::Size2D>([](Cell* c) { return c->maximalSize(); }));
    addCellField(b, "AssignedArea", &Cell::AssignedArea);
    addCellField(b, "Rendered", &Cell::Rendered);
    addCellField(b, "Row", &Cell::Row);
    addCellField(b, "Col", &Cell::Col);
    b->setPrototypeFunction("lyr.layouts.Cell");
    // The context takes over the binding only if it accepts it; after a refusal it still belongs
    // to this function and has to be deleted here.
    if (!context->addClassBinding("lyr::layouts::Cell", b)) {
        delete b;
    }
    // Creates the function that the binding names as its prototype function. It is an empty one,
    // so calling it from a script makes no engine cell.
    evaluate(context, "lyr.layouts.Cell = function() {};");
}

void exposeLengthValue(Context* context)
{
    using lyr::layouts::Unit;
    auto* b = new PlainBinding();
    b->addConstructor("LyrLayoutsLengthValue", new ::jsglue::Constructor<LengthValue>());
    b->addConstructor("LyrLayoutsLengthValue", new ::jsglue::Constructor<LengthValue, Unit, double>());
    addField(b, "Unit", &LengthValue::unit);
    addField(b, "Value", &LengthValue::value);
    // Must come before the snippet, which reads the global LyrLayoutsLengthValue to make the alias
    // in lyr.layouts.
    p2dapi::addBinding(context, "lyr::layouts::LengthValue", "LyrLayoutsLengthValue", b);
    // toString uses the unit as an index into its list of names, so the order of that list must
    // follow the LU_ constants 0, 1 and 2. A length with unit 1 and value 20 prints as
    // lyr::layouts::LengthValue(lyr::layouts::LU_Pixels,20).
    evaluate(context, "lyr.layouts.LengthValue = LyrLayoutsLengthValue;lyr.layouts.LengthValue.prototype.toString = "
                      "function() {  var o = [\"lyr::layouts::LU_Auto\", \"lyr::layouts::LU_Pixels\", "
                      "\"lyr::layouts::LU_Percents\"]; return \"lyr::layouts::LengthValue(\"  + o[this.Unit] + "
                      "\",\"  + this.Value +  \")\"; }");
}

// Binds the plain record form of a cell, which toSerializable, fromSerializable and the grid's
// cells and setCells exchange. It holds values and has no tie to a living cell, so a script can
// keep and edit it after the grid has changed.
void exposeSerializableCell(Context* context)
{
    using S = SerializableCell;
    auto* b = new PlainBinding();
    b->addConstructor("LyrLayoutsSerializableCell", new ::jsglue::Constructor<S>());
    addField(b, "Width", &S::width);
    addField(b, "Height", &S::height);
    addField(b, "RowSpan", &S::rowSpan);
    addField(b, "ColSpan", &S::colSpan);
    addField(b, "VAlign", &S::verticalAlignment);
    addField(b, "HAlign", &S::horizontalAlignment);
    addField(b, "Children", &S::children);
    addField(b, "StackingType", &S::stackingType);
    addField(b, "PaddingTop", &S::paddingTop);
    addField(b, "PaddingBottom", &S::paddingBottom);
    addField(b, "PaddingLeft", &S::paddingLeft);
    addField(b, "PaddingRight", &S::paddingRight);
    addField(b, "AssignedArea", &S::assignedArea);
    addField(b, "Row", &S::row);
    addField(b, "Col", &S::col);
    p2dapi::addBinding(context, "lyr::layouts::SerializableCell", "LyrLayoutsSerializableCell", b);
    // The toString function is read by its global name while the snippet runs, so
    // LyrLayoutsSerializableCellToString must be defined by then.
    evaluate(context, "lyr.layouts.SerializableCell = LyrLayoutsSerializableCell;"
                      "lyr.layouts.SerializableCell.prototype.toString = LyrLayoutsSerializableCellToString");
}

void exposeGridPaddings(PlainBinding* b)
{
    // Like the table for cells, with a third column for the defaults. The signatures differ: a
    // side's setter takes a propagate flag, its default setter takes the value alone.
    struct Padding
    {
        const char* setter;
        const char* default_setter;
        const char* getter;
        void (Grid::*set)(double, bool);
        void (Grid::*set_default)(double);
        double (Grid::*get)() const;
    };
    const Padding paddings[] = {
        {"setPaddingTop", "setDefaultPaddingTop", "paddingTop", &Grid::setPaddingTop, &Grid::setDefaultPaddingTop,
         &Grid::paddingTop},
        {"setPaddingBottom", "setDefaultPaddingBottom", "paddingBottom", &Grid::setPaddingBottom,
         &Grid::setDefaultPaddingBottom, &Grid::paddingBottom},
        {"setPaddingLeft", "setDefaultPaddingLeft", "paddingLeft", &Grid::setPaddingLeft, &Grid::setDefaultPaddingLeft,
         &Grid::paddingLeft},
        {"setPaddingRight", "setDefaultPaddingRight", "paddingRight", &Grid::setPaddingRight,
         &Grid::setDefaultPaddingRight, &Grid::paddingRight},
    };
    for (const Padding& p : paddings) {
        // The flag is a required argument here. Unlike the cell setters made by addFlagged, there
        // is no short form that passes true.
        b->addMethod(p.setter, method<void, Grid, double, bool>(
                                   [set = p.set](Grid* g, double v, bool propagate) { (g->*set)(v, propagate); }));
    }
    for (const Padding& p : paddings) {
        b->addMethod(p.default_setter,
                     method<void, Grid, double>([set = p.set_default](Grid* g, double v) { (g->*set)(v); }));
    }
    for (const Padding& p : paddings) {
        b->addMethod(p.getter, method<double, Grid>([get = p.get](Grid* g) { return (g->*get)(); }));
    }
}

void exposeGrid(Context* context)
{
    using Found = lyr::Maybe<lyr::Pair<unsigned int, unsigned int>>;
    auto* b = new PlainBinding();
    // Grids are scene nodes, so the node methods are attached to this binding first; the grid's
    // own methods are added on top of them.
    nodebindings::addSceneNodeParent(context, b);
    b->addConstructor("LyrLayoutsGrid", new ::jsglue::PtrConstructor<Grid>());
    p2dapi::addObjectMembers<Grid>(b);
    // Two overloads told apart by argument count: cell(1, 2) looks up row 1 and column 2, cell(5)
    // takes a plain cell index. Both results are pushed as handles, so a script may keep one, but
    // using it after the grid dropped the cell raises an error.
    b->addMethod("cell", method<Cell*, Grid, unsigned int, unsigned int>(
                             [](Grid* g, unsigned int row, unsigned int column) { return g->cell(row, column); }));
    b->addMethod("cell", method<Cell*, Grid, unsigned int>([](Grid* g, unsigned int index) { return g->cell(index); }));
    // The grid keeps the renderer: the grid's script value keeps a script renderer alive.
    using nodebindings::KeepsRendererArgumentsAlive;
    // A factory, because the same overload is registered under two names and each registration
    // gets a callable of its own, not a shared pointer.
    auto setTreeName = [] {
        return new KeepsRendererArgumentsAlive(method<void, Grid, lyr::Maybe<lyr::Renderer*>, String>(
            [](Grid* g, const lyr::Maybe<lyr::Renderer*>& renderer, const String& tree) {
                g->setTreeName(orNull(renderer), tree);
            }));
    };
    b->addMethod("_setTreeName", setTreeName());
    // The scene node binding puts its two-argument setTreeName on every node, which hides the snippet's on the
    // prototype: the grid's own overloads do what the snippet does (no tree name: the empty one).
    b->addMethod("setTreeName", setTreeName());
    // The form without a tree name: setTreeName(renderer) passes the empty string, just as the
    // script wrapper below does.
    b->addMethod("setTreeName", new KeepsRendererArgumentsAlive(method<void, Grid, lyr::Maybe<lyr::Renderer*>>(
                                    [](Grid* g, const lyr::Maybe<lyr::Renderer*>& renderer) {
                                        g->setTreeName(orNull(renderer), "");
                                    })));
    b->addMethod("renderer", method<lyr::Renderer*, Grid>([](Grid* g) { return g->renderer(); }));
    b->addMethod("render", method<void, Grid>([](Grid* g) { g->render(); }));
    b->addMethod("renderWithColor",
                 method<void, Grid, lyr::AColor>([](Grid* g, const lyr::AColor& c) { g->renderWithColor(c); }));
    // Two script names for the same engine call; each pass of the loop creates its own callable.
    for (const char* name : {"regions", "getRegions"}) {
        b->addMethod(name, method<lyr::Vector<lyr::Rect2D>, Grid>([](Grid* g) { return g->getRegions(); }));
    }
    b->addMethod("setArea", method<void, Grid, lyr::Rect2D>([](Grid* g, const lyr::Rect2D& a) { g->setArea(a); }));
    b->addMethod("area", method<lyr::Rect2D, Grid>([](Grid* g) { return g->area(); }));
    b->addMethod("setRows", method<void, Grid, unsigned int>([](Grid* g, unsigned int n) { g->setRows(n); }));
    b->addMethod("rows", method<unsigned int, Grid>([](Grid* g) { return g->rows(); }));
    b->addMethod("setColumns", method<void, Grid, unsigned int>([](Grid* g, unsigned int n) { g->setColumns(n); }));
    b->addMethod("columns", method<unsigned int, Grid>([](Grid* g) { return g->columns(); }));
    exposeGridPaddings(b);
    b->addMethod("setFixedWidth", method<void, Grid, bool>([](Grid* g, bool fixed) { g->setFixedWidth(fixed); }));
    b->addMethod("fixedWidth", method<bool, Grid>([](Grid* g) { return g->fixedWidth(); }));
    b->addMethod("setFixedHeight", method<void, Grid, bool>([](Grid* g, bool fixed) { g->setFixedHeight(fixed); }));
    b->addMethod("fixedHeight", method<bool, Grid>([](Grid* g) { return g->fixedHeight(); }));
    b->addMethod("setRenderColor",
                 method<void, Grid, lyr::AColor>([](Grid* g, const lyr::AColor& c) { g->setRenderColor(c); }));
    b->addMethod("renderColor", method<lyr::AColor, Grid>([](Grid* g) { return g->renderColor(); }));
    // The cells travel as records, not handles: changing an element of the returned list does not
    // touch the grid until the list is given to setCells.
    b->addMethod("cells", method<lyr::Vector<SerializableCell>, Grid>([](Grid* g) { return g->cells(); }));
    b->addMethod("setCells", method<void, Grid, lyr::Vector<SerializableCell>>(
                                 [](Grid* g, const lyr::Vector<SerializableCell>& cells) { g->setCells(cells); }));
    b->addMethod("moveBy", method<void, Grid, lyr::Point2D>([](Grid* g, const lyr::Point2D& d) { g->moveBy(d); }));
    b->addMethod("find", method<Found, Grid, lyr::SceneNode*>([](Grid* g, lyr::SceneNode* n) { return g->find(n); }));
    b->addMethod("find",
                 method<Found, Grid, unsigned long long>([](Grid* g, unsigned long long id) { return g->find(id); }));
    // merge and split take the same four numbers in the same order, row and column first and then
    // the two spans. The bool from the engine is handed to the script, which has to look at it to
    // learn the outcome.
    b->addMethod("merge", method<bool, Grid, unsigned int, unsigned int, unsigned int, unsigned int>(
                              [](Grid* g, unsigned int r, unsigned int c, unsigned int rs, unsigned int cs) {
                                  return g->merge(r, c, rs, cs);
                              }));
    b->addMethod("split", method<bool, Grid, unsigned int, unsigned int, unsigned int, unsigned int>(
                              [](Grid* g, unsigned int r, unsigned int c, unsigned int rs, unsigned int cs) {
                                  return g->split(r, c, rs, cs);
                              }));
    b->addMethod("update", method<void, Grid>([](Grid* g) { g->update(); }));
    b->addMethod("children", method<Nodes, Grid>([](Grid* g) { return g->children(); }));
    b->addMethod("childrenMajorIds", method<Ids, Grid>([](Grid* g) { return g->childrenMajorIds(); }));
    b->addMethod("allocatedCellCount", method<unsigned int, Grid>([](Grid* g) { return g->allocatedCellCount(); }));
    b->addMethod("setTable", method<void, Grid, lyr::Maybe<lyr::db::Table*>>(
                                 [](Grid* g, const lyr::Maybe<lyr::db::Table*>& t) {
                                     // The table is checked against this grid before it is set.
                                     // When the check refuses, the call does nothing further and
                                     // the grid keeps its present table.
                                     if (nodebindings::acceptsTable(orNull(t), g)) {
                                         g->setTable(orNull(t));
                                     }
                                 }));
    p2dapi::addBinding(context, "lyr::layouts::Grid", "LyrLayoutsGrid", b);
    // The wrapper tells the two forms apart by whether the second argument is undefined, and calls
    // _setTreeName with both arguments in either case; that is why the native method is also bound
    // under the underscored name.
    evaluate(context, "lyr.layouts.Grid = LyrLayoutsGrid;lyr.layouts.Grid.prototype.setTreeName = function(o, a) {    "
                      "if (typeof a == \"undefined\") this._setTreeName(o, \"\"); else this._setTreeName(o, a);}");
}

// Lets scripts build the pair type that the grid's find returns. Without arguments make gives (0,
// 0), and make(1, 2) gives the pair of 1 and 2; both are overloads of one global function.
void exposeSearchResult(Context* context)
{
    using Result = lyr::Pair<unsigned int, unsigned int>;
    context->registerCallable(
        "LyrLayoutsGridSearchResultMake",
        p2dapi::overloads({p2dapi::fn<Result>([] { return Result(0, 0); }),
                           p2dapi::fn<Result, unsigned int, unsigned int>(
                               [](unsigned int row, unsigned int column) { return Result(row, column); })}),
        true);
    // Attaches to the lyr.layouts.Grid object, so it has to run after exposeGrid: that function
    // assigns lyr.layouts.Grid and would drop a SearchResult set earlier.
    evaluate(context, "lyr.layouts.Grid.SearchResult = {};lyr.layouts.Grid.SearchResult.make = "
                      "LyrLayoutsGridSearchResultMake;");
}

} // namespace

// Entry point for all bindings above. The order of the calls matters, because later steps add to
// script objects that earlier ones create.
void registerLayoutBindings(Context* context)
{
    // Must be the first step: it assigns a new object to lyr.layouts, and anything already
    // attached there would be lost. Each constant exists twice, inside its enumeration's object
    // and directly in lyr.layouts, and both must keep the same number. The alignment and stacking
    // numbers are cast straight to the engine's enumerations by enumerationFrom, and the unit
    // numbers index the name list in LengthValue's toString, so a changed value here would break
    // those as well.
    evaluate(context,
             "lyr.layouts = {};lyr.layouts.HorizontalAlignment = {};lyr.layouts.HorizontalAlignment.LHA_Left = 0;"
             "lyr.layouts.HorizontalAlignment.LHA_Middle = 1;lyr.layouts.HorizontalAlignment.LHA_Right = 2;"
             "lyr.layouts.LHA_Left = 0;lyr.layouts.LHA_Middle = 1;lyr.layouts.LHA_Right = 2;"
             "lyr.layouts.VerticalAlignment = {};lyr.layouts.VerticalAlignment.LVA_Top = 0;"
             "lyr.layouts.VerticalAlignment.LVA_Middle = 1;lyr.layouts.VerticalAlignment.LVA_Bottom = 2;"
             "lyr.layouts.LVA_Top = 0;lyr.layouts.LVA_Middle = 1;lyr.layouts.LVA_Bottom = 2;"
             "lyr.layouts.StackingType = {};lyr.layouts.StackingType.LST_Horizontal = 0;"
             "lyr.layouts.StackingType.LST_Vertical = 1;lyr.layouts.StackingType.LST_NoStacking = 2;"
             "lyr.layouts.LST_Horizontal = 0;lyr.layouts.LST_Vertical = 1;lyr.layouts.LST_NoStacking = 2;"
             "lyr.layouts.Unit = {};lyr.layouts.Unit.LU_Auto = 0;lyr.layouts.Unit.LU_Pixels = 1;"
             "lyr.layouts.Unit.LU_Percents = 2;lyr.layouts.LU_Auto = 0;lyr.layouts.LU_Pixels = 1;"
             "lyr.layouts.LU_Percents = 2;");
    // The first four calls depend on lyr.layouts alone; the search result, registered last, also
    // needs lyr.layouts.Grid.
    exposeLengthValue(context);
    exposeSerializableCell(context);
    exposeGrid(context);
    exposeCell(context);
    exposeSearchResult(context);
}

} // namespace lyr::jsglue
