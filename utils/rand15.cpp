/*
 * Takes a C runtime random number and keeps its low 15 bits.
 */
#include "utils/rand15.h"

#include <cstdlib>

namespace utils
{

int rand15()
{
    return std::rand() & 0x7FFF;
}

} // namespace utils
