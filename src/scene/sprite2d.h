#pragma once

namespace lyr
{

/// The textured quad node. For now only its sprite options resource exists (scene/sprite2doptions.h);
/// the node itself grows here with the scene graph.
class Sprite2D
{
public:
    class Options;
};

} // namespace lyr

#include "scene/sprite2doptions.h"
