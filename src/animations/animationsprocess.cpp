/*
 * Defines the out-of-line virtual destructor of the abstract per-frame process base.
 */
#include "animations/animationsprocess.h"

namespace lyr::animations
{

Process::~Process() = default;

} // namespace lyr::animations
