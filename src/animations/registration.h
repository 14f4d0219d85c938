#pragma once

namespace lyr::animations
{

/// Provides the animation classes to every database's object factory. Runs by itself whenever
/// the animations process is linked; safe to call again.
void registerDefaultClasses();

} // namespace lyr::animations
