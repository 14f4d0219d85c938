#pragma once

#include <string>
#include <vector>

class GameplayProcess;

namespace jsglue
{
class Callable;
}

namespace lyr::jsglue
{
class Context;
}

namespace game::gameplaynatives
{

/// One native of the gameplay's script API: its place in the registration order, its script name and the builder
/// of the callable that carries it (bound to the gameplay process it is given, or to one of its objects).
struct NativeRow
{
    int number;
    const char* name;
    ::jsglue::Callable* (*build)(GameplayProcess* process);
};

/// The gameplay's natives, in numbered order.
const std::vector<NativeRow>& nativeTable();
/// The row of that script name, or null.
const NativeRow* findNative(const std::string& name);

/// Makes the row's callable the global function of its name on the context, which owns it.
void registerNative(GameplayProcess* process, lyr::jsglue::Context* context, const NativeRow& row);
/// Registers the rows numbered first to last (both included), in numbered order.
void registerNatives(GameplayProcess* process, lyr::jsglue::Context* context, int first, int last);
/// Registers the rows of those script names, in the order given; false (nothing registered) when a name is not in
/// the table.
bool registerNatives(GameplayProcess* process, lyr::jsglue::Context* context, const std::vector<std::string>& names);

} // namespace game::gameplaynatives
