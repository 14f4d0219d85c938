#pragma once

#include "game/menu/bpmenuappearance.h"
#include "game/menu/buttonmenucolumn.h"

#include "core/arcuptr.h"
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

    ButtonMenuColumn* topBar() const { return m_top_bar.get(); }
    ButtonMenuColumn* bottomBar() const { return m_bottom_bar.get(); }
    ButtonMenuColumn* leftColumn() const { return m_left_column.get(); }
    ButtonMenuColumn* rightColumn() const { return m_right_column.get(); }
    double firstOffset() const { return m_first_offset; }
    double secondOffset() const { return m_second_offset; }

private:
    /// The columns in the order their instances join the groups: top, bottom, left, right.
    ButtonMenuColumn* columns(int index) const;
    void fillGroups();

    // Scene nodes live on the heap: each column is held by a reference of the appearance's.
    lyr::ARCUPtr<ButtonMenuColumn> m_top_bar;
    lyr::ARCUPtr<ButtonMenuColumn> m_bottom_bar;
    lyr::ARCUPtr<ButtonMenuColumn> m_left_column;
    lyr::ARCUPtr<ButtonMenuColumn> m_right_column;
    double m_first_offset = 0;
    double m_second_offset = 0;
};

} // namespace game::menu
