#pragma once

#include "game/menu/bpmenuappearance.h"
#include "game/menu/fourbarframe.h"

#include "core/lyrstring.h"

namespace lyr
{
class Renderer;
}

namespace game::menu
{

/// The vesk look: the column look's four bars without offsets, the bars' middles always running across the whole
/// frame (from the left column's outer edge to the right one's).
class VeskBPMenuAppearance : public BPMenuAppearance
{
public:
    VeskBPMenuAppearance();
    ~VeskBPMenuAppearance() override;

    void render() override;
    void setScene(lyr::Scene* scene) override;
    void rendererChanged() override;
    void onAddedToScene() override;
    void setTime(double time) override;
    void updateLayout(const lyr::Rect2D& rect) override;
    BPMenuAppearance* clone() const override;

    /// Names 1 to 3 on both bars, 4 to 6 on both side columns.
    void setColumnOptions(lyr::Renderer* renderer, const lyr::String& o1, const lyr::String& o2,
                          const lyr::String& o3, const lyr::String& o4, const lyr::String& o5,
                          const lyr::String& o6) const;

    const FourBarFrame& frame() const { return m_frame; }
    ButtonMenuColumn* topBar() const { return m_frame.topBar(); }
    ButtonMenuColumn* bottomBar() const { return m_frame.bottomBar(); }
    ButtonMenuColumn* leftColumn() const { return m_frame.leftColumn(); }
    ButtonMenuColumn* rightColumn() const { return m_frame.rightColumn(); }

private:
    FourBarFrame m_frame;
};

} // namespace game::menu
