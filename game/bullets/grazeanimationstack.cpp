#include "game/bullets/grazeanimationstack.h"

namespace game::bullets
{

GrazeAnimationStack::GrazeAnimationStack() = default;

GrazeAnimationStack::~GrazeAnimationStack() = default;

void GrazeAnimationStack::reset()
{
}

} // namespace game::bullets
