#pragma once

#include <string>
#include <vector>

class Game;

namespace jsglue
{
class Callable;
}

namespace lyr::jsglue
{
class Context;
}

namespace game::natives
{

/// One native of the game's script API: its place in the registration order, its script name and the builder of
/// the callable that carries it (bound to the game it is given).
struct NativeRow
{
    int number;
    const char* name;
    ::jsglue::Callable* (*build)(Game* game);
};

/// The game's natives, in numbered order.
const std::vector<NativeRow>& nativeTable();
/// The row of that script name, or null.
const NativeRow* findNative(const std::string& name);

/// Makes the row's callable the global function of its name on the context, which owns it.
void registerNative(Game* game, lyr::jsglue::Context* context, const NativeRow& row);
/// Registers the rows numbered first to last (both included), in numbered order.
void registerNatives(Game* game, lyr::jsglue::Context* context, int first, int last);
/// Registers the rows of those script names, in the order given; false (nothing registered) when a name is not in
/// the table.
bool registerNatives(Game* game, lyr::jsglue::Context* context, const std::vector<std::string>& names);

/// Defines the global "scripting_context": the context itself as a wrapped lyr::jsglue::Context pointer.
void defineScriptingContext(lyr::jsglue::Context* context);

} // namespace game::natives
