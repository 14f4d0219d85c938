/*
 * Converts a transparency byte to drawing opacity: 51 gives 0.8.
 */
#include "core/color.h"

namespace lyr
{

double AColor::opacity() const
{
    return (255.0 - m_a) / 255.0;
}

} // namespace lyr
