#pragma once

// What the style natives ask of the HUD and the HUD style registry, whose stand-ins keep only part of it, recorded
// by the test program.
//
// The program is linked with --wrap for each operation in gameplaynativecalls.cpp (tests/game/CMakeLists.txt,
// ZELT_RECORDED_GAMEPLAY_NATIVE_CALLS): a call from another object file reaches the recorder first, which notes it
// as one line ("Class::operation arguments") and then calls the operation itself.

#include <string>
#include <vector>

namespace gametesting
{

/// The calls noted so far, in order.
std::vector<std::string>& gameplayNativeCalls();
/// The renderer noted as "game renderer"; any other is "other renderer", none "null".
const void*& gameRendererForCalls();

} // namespace gametesting
