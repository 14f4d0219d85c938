#pragma once

#include "jsglue/context.h"

namespace lyr::db
{
class Variant;
}

namespace lyr::jsglue
{

/// Pushes one value for a variant: booleans, characters, numbers and strings as plain values (64-bit integers as
/// doubles, other integers by the 32-bit rule), points, sizes, rectangles and colours as wrapped copies, anything
/// else as a wrapped copy of the variant under its own type name.
void pushVariant(::jsglue::Context* context, const lyr::db::Variant& variant);

/// The value-wrapping policy of the engine's binding context: decorates the pushed object on top of the stack with
/// the binding of its real class, building that binding from the class's schema the first time the class is met.
struct WrapValue
{
    static void perform(void* context, void* variant, bool bound);
};

} // namespace lyr::jsglue
