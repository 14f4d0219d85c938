/*
 * Lets a count through when both comparisons hold; NaN fails them too and so takes the logged
 * refusal.
 */
#include "game/countbound.h"

#include "log/log.h"

#include <fmt/format.h>

namespace game
{

bool countWithinBound(const std::string& source, double value, double bound)
{
    if (value >= 0 && value <= bound) {
        return true;
    }
    lyr::log::Log::ref()->warning(fmt::format("{0}: a count of {1} is outside 0 to {2}: refused", source, value, bound));
    return false;
}

} // namespace game
