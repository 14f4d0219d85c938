// The bound on a count that a script or a content file gives and that sizes an allocation or a loop.
#pragma once

#include <string>

namespace game
{

/// Whether value lies from 0 to bound; otherwise (NaN too) one WARNING "<source>: a count of <value> is outside 0
/// to <bound>: refused" is logged and false is returned, and the caller changes nothing.
bool countWithinBound(const std::string& source, double value, double bound);

} // namespace game
