#pragma once

#include "core/vector.h"
#include "pipeline/step.h"

namespace lyr
{
class Sprite2D;
namespace p2d
{
class Body;
}
} // namespace lyr

namespace game::bosses
{

/// The second boss's eye sync: each frame moves every item's eye sprite, underlay, magic circle and eye body to
/// its anchor sprite's middle plus the offset. A pipeline process marked "oculmorth_sync_eyes".
class OculMorthSyncEyes : public lyr::pipeline::AbstractProcess
{
public:
    OculMorthSyncEyes();
    ~OculMorthSyncEyes() override;

    /// The mark the process carries.
    static const lyr::String& markName();

    /// Appends one item per index for the shortest of the anchor, eye, underlay and body lists.
    void setList(const lyr::Vector<lyr::Sprite2D*>& anchors, const lyr::Vector<lyr::Sprite2D*>& eyes,
                 const lyr::Vector<lyr::Sprite2D*>& underlays, const lyr::Vector<lyr::Sprite2D*>& magicCircles,
                 const lyr::Vector<lyr::p2d::Body*>& bodies);
    /// Added to each anchor sprite's middle.
    void setOffset(double dx, double dy);

    void _process() override;
};

} // namespace game::bosses
