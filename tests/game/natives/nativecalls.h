#pragma once

// What the story, screen and flow natives ask of the game's objects, recorded by the test program.
//
// The program is linked with --wrap for each operation in nativecalls.cpp (tests/game/CMakeLists.txt,
// ZELT_RECORDED_NATIVE_CALLS): a call from another object file reaches the recorder first, which notes it as one
// line ("Class::operation arguments") and then calls the operation itself. The game's own code is unchanged.

#include <functional>
#include <string>
#include <vector>

namespace gametesting
{

/// The calls noted so far, in order.
std::vector<std::string>& nativeCalls();
/// Runs with each line as it is noted, before the operation itself (empty: nothing runs).
std::function<void(const std::string&)>& nativeCallHook();

} // namespace gametesting
