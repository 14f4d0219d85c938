#pragma once

#include "jsglue/values.h"
#include "plugins/jsglue/livehandle.h"

#include "db/dbtypename.h"
#include "layouts/cell.h"

namespace lyr::jsglue
{

class Context;

/// Makes layout grids and their cells available to scripts as lyr.layouts (the script object lyr must exist).
void registerLayoutBindings(Context* context);

/// What a script holds for a grid cell. The grid owns its cells and deletes them when its rows, columns, merges or
/// cells change, so a handle kept across such a change is refused rather than followed.
using CellHandle = LiveHandle<lyr::layouts::Cell>;

} // namespace lyr::jsglue

LYR_DB_TYPENAME("lyr::jsglue::CellHandle", false, lyr::jsglue::CellHandle);

namespace jsglue
{

// A cell reaches scripts as a handle decorated with the binding of "lyr::layouts::Cell"; null as null.
template <>
struct PushValue<lyr::layouts::Cell*>
{
    static void perform(jsglue::Context* context, lyr::layouts::Cell* cell);
};

} // namespace jsglue
