#include "widgets/hudstyle.h"

namespace widgets
{

HUDStyle::~HUDStyle() = default;

} // namespace widgets
