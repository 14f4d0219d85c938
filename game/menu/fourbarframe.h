#pragma once

#include "game/menu/buttonmenucolumn.h"

#include "core/arcuptr.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"

namespace lyr
{
class Renderer;
class Scene;
namespace animations
{
class Group;
}
} // namespace lyr

namespace game::menu
{

/// The four ButtonMenuColumns of the column and vesk looks: a bar above and below a rectangle (sliding in from its
/// vertical centre) and a column on each side (stretching out of its centre).
class FourBarFrame
{
public:
    FourBarFrame();
    FourBarFrame(const FourBarFrame&) = delete;
    FourBarFrame& operator=(const FourBarFrame&) = delete;

    ButtonMenuColumn* topBar() const { return m_top_bar.get(); }
    ButtonMenuColumn* bottomBar() const { return m_bottom_bar.get(); }
    ButtonMenuColumn* leftColumn() const { return m_left_column.get(); }
    ButtonMenuColumn* rightColumn() const { return m_right_column.get(); }

    /// Each column's opening instances to the opening group and closing ones to the closing group: top bar, bottom
    /// bar, left column, right column.
    void fillGroups(lyr::animations::Group* opening, lyr::animations::Group* closing) const;
    /// Top bar, bottom bar, left column, right column.
    void render() const;
    void setScene(lyr::Scene* scene) const;
    void rendererChanged() const;
    void onAddedToScene() const;
    /// Left column, top bar, bottom bar, right column.
    void setTime(double time) const;
    /// Triples (top-left cap, middle piece, bottom-right cap) of the top bar, bottom bar and side columns.
    void setOptions(lyr::Renderer* renderer, const lyr::String* top, const lyr::String* bottom,
                    const lyr::String* sides) const;
    /// The columns' copies of the other frame's, its groups refilled.
    void copyState(const FourBarFrame& other, lyr::animations::Group* opening, lyr::animations::Group* closing) const;
    /// Places the four bars around the rectangle (p0 left-bottom, p2 right-top); first and second shift the top and
    /// bottom bars' caps outwards. The bars' middles run between their caps, or from L − WL to R + WR with
    /// barsAcrossTheFrame.
    void updateLayout(const lyr::Rect2D& rect, double first, double second, bool barsAcrossTheFrame) const;

private:
    ButtonMenuColumn* column(int index) const;

    // Scene nodes live on the heap: each column is held by one reference.
    lyr::ARCUPtr<ButtonMenuColumn> m_top_bar;
    lyr::ARCUPtr<ButtonMenuColumn> m_bottom_bar;
    lyr::ARCUPtr<ButtonMenuColumn> m_left_column;
    lyr::ARCUPtr<ButtonMenuColumn> m_right_column;
};

} // namespace game::menu
