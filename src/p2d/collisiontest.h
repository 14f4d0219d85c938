#pragma once

#include "p2d/collisionmultimethod.h"

namespace lyr::p2d
{

/// Whether two shapes overlap (touching counts), dispatched on their kinds.
class CollisionTest : public CollisionMultiMethod<bool>
{
public:
    void init() override;

    static bool collidesRtoR(Rectangle* a, Rectangle* b);
    static bool collidesRtoC(Rectangle* a, Circle* b);
    static bool collidesRtoL(Rectangle* a, Line* b);
    static bool collidesCtoC(Circle* a, Circle* b);
    static bool collidesCtoL(Circle* a, Line* b);
    static bool collidesLtoL(Line* a, Line* b);
    static bool collidesBtoR(Bound* a, Rectangle* b);
    static bool collidesBtoC(Bound* a, Circle* b);
    static bool collidesBtoL(Bound* a, Line* b);
    static bool collidesBtoB(Bound* a, Bound* b);
    /// A bound against any shape, through the shape's projection on the bound's axis.
    static bool collidesBtoS(Bound* a, CollisionShape* b);
};

} // namespace lyr::p2d
