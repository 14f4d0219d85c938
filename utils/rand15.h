#pragma once

namespace utils
{

/// A number from 0 to 32767 from the C runtime's generator (rand() & 0x7FFF): the range that code dividing by
/// 32767 expects, whatever the platform's RAND_MAX.
int rand15();

} // namespace utils
