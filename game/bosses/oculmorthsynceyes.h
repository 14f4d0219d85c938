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
/// its anchor sprite's middle plus the offset. A pipeline process marked "oculmorth_sync_eyes"; it neither owns
/// nor counts references to the pieces (the statics and the scenes keep them alive).
class OculMorthSyncEyes : public lyr::pipeline::AbstractProcess
{
public:
    /// One synchronised eye.
    struct Item
    {
        lyr::Sprite2D* anchor = nullptr;
        lyr::Sprite2D* eye = nullptr;
        lyr::Sprite2D* underlay = nullptr;
        lyr::Sprite2D* magic_circle = nullptr;
        lyr::p2d::Body* body = nullptr;
    };

    /// Enabled, marked, no items, offset (0, 0).
    OculMorthSyncEyes();
    ~OculMorthSyncEyes() override;

    /// The mark the process carries.
    static const lyr::String& markName();

    /// Appends one item per index for the shortest of the five lists; earlier items stay.
    void setList(const lyr::Vector<lyr::Sprite2D*>& anchors, const lyr::Vector<lyr::Sprite2D*>& eyes,
                 const lyr::Vector<lyr::Sprite2D*>& underlays, const lyr::Vector<lyr::Sprite2D*>& magicCircles,
                 const lyr::Vector<lyr::p2d::Body*>& bodies);
    /// Added to each anchor sprite's middle.
    void setOffset(double dx, double dy);

    const lyr::Vector<Item>& items() const { return m_items; }
    double offsetX() const { return m_offset_x; }
    double offsetY() const { return m_offset_y; }

    /// Moves every piece that is off its place by more than 1e-6 on a coordinate; pieces in place are not touched.
    void _process() override;

private:
    lyr::Vector<Item> m_items;
    double m_offset_x = 0.0;
    double m_offset_y = 0.0;
};

} // namespace game::bosses
