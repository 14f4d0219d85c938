#pragma once

#include "game/menu/bpmenuappearance.h"
#include "game/menu/buttonmenucolumn.h"
#include "game/menu/fourbarframe.h"

#include "core/lyrstring.h"

namespace lyr
{
class Renderer;
}

namespace game::menu
{

/// The column look: a bar above and below the popup's rectangle (sliding in from its vertical centre) and a column
/// on each side (stretching out of its centre), each a ButtonMenuColumn.
class ColumnBPMenuAppearance : public BPMenuAppearance
{
public:
    ColumnBPMenuAppearance();
    ~ColumnBPMenuAppearance() override;

    /// Top bar, bottom bar, left column, right column; nothing while inactive.
    void render() override;
    void setScene(lyr::Scene* scene) override;
    void rendererChanged() override;
    void onAddedToScene() override;
    void setTime(double time) override;
    void updateLayout(const lyr::Rect2D& rect) override;
    BPMenuAppearance* clone() const override;

    /// Short form: names 1 to 3 on both bars, 4 to 6 on the side columns.
    void setColumnOptions(lyr::Renderer* renderer, const lyr::String& o1, const lyr::String& o2,
                          const lyr::String& o3, const lyr::String& o4, const lyr::String& o5,
                          const lyr::String& o6) const;
    /// Long form: 1 to 3 on the top bar, 4 to 6 on the bottom bar, 7 to 9 on the side columns.
    void setColumnOptions(lyr::Renderer* renderer, const lyr::String& o1, const lyr::String& o2,
                          const lyr::String& o3, const lyr::String& o4, const lyr::String& o5,
                          const lyr::String& o6, const lyr::String& o7, const lyr::String& o8,
                          const lyr::String& o9) const;
    void setHorizontalOffsets(double first, double second);

    const FourBarFrame& frame() const { return m_frame; }
    ButtonMenuColumn* topBar() const { return m_frame.topBar(); }
    ButtonMenuColumn* bottomBar() const { return m_frame.bottomBar(); }
    ButtonMenuColumn* leftColumn() const { return m_frame.leftColumn(); }
    ButtonMenuColumn* rightColumn() const { return m_frame.rightColumn(); }
    double firstOffset() const { return m_first_offset; }
    double secondOffset() const { return m_second_offset; }

private:
    FourBarFrame m_frame;
    double m_first_offset = 0;
    double m_second_offset = 0;
};

} // namespace game::menu
