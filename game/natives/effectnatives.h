#pragma once

#include "core/lyrstring.h"
#include "core/vector.h"

class Game;

namespace jsglue
{
class Callable;
}

namespace lyr::resource
{
class Folder;
}

/// Builders of the game's natives for the background effects.
namespace game::natives
{

::jsglue::Callable* initFireTextureCoordinateList(Game* game);
::jsglue::Callable* initParticleFieldTextureCoordinateList(Game* game);

/// The frame names of a folder: each sprite options resource is numbered by all the decimal digits of its name
/// read as one number (none gives 0; a number beyond 32 bits leaves the resource out), a later one replacing an
/// earlier one of the same number; the names of numbers 0, 1, 2 ... up to the first number without one.
lyr::Vector<lyr::String> numberedFrames(const lyr::resource::Folder& folder);

} // namespace game::natives
