// The screen on the numbers the game's and the gameplay's natives take from scripts.
#pragma once

#include <functional>
#include <string>

namespace jsglue
{
class Callable;
}

namespace game::natives
{

/// The native wrapped so that its numbers are screened before it runs: a number argument that is not finite (also
/// inside a plain array or object, or a wrapped point or rectangle) is refused with a WARNING naming the native,
/// which then does nothing and gives undefined; a duration or delay that is not finite is taken as 0 with the
/// WARNING; a font size outside 1 to 4 times the window's height (windowHeight, read at the call) is refused the
/// same way, and so is a count (a number that sizes an allocation or bounds a loop) beyond the native's bound. Pure
/// maths natives pass unscreened. Owns the native.
::jsglue::Callable* screenNumbers(const std::string& name, ::jsglue::Callable* native,
                                  std::function<double()> windowHeight);

/// The native wrapped so that only its counts are screened, as above; the native itself when it takes none. Owns the
/// native.
::jsglue::Callable* screenCounts(const std::string& name, ::jsglue::Callable* native);

} // namespace game::natives
