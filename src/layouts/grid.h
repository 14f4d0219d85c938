#pragma once

#include "core/color.h"
#include "core/maybe.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "db/json.h"
#include "layouts/arrangement.h"
#include "layouts/cell.h"
#include "layouts/serializablecell.h"
#include "scene/scenenode.h"

namespace lyr::layouts
{

/// A scene node that divides its area into rows and columns of slots, each covered by exactly one
/// cell (a cell may cover a block of slots). Every update sizes the columns and rows from what the
/// cells demand, fits them to the area (or the area to them, anchored at its top-left corner p3),
/// gives each cell its rectangle and lets each cell lay out its children. Drawing a grid draws its
/// cell outlines; the children are drawn by their own scenes. Used by one thread at a time.
class Grid : public lyr::SceneNode
{
public:
    LYR_CLASS_METADATA("lyr::layouts::Grid", lyr::SceneNode)

    /// Most slots (rows x columns) a grid holds; larger sizes are refused and logged.
    static constexpr unsigned long long MaximalSlotCount = 1ull << 20;

    Grid();
    /// Grids cannot be copied: both throw std::runtime_error("Not implemented").
    Grid(const Grid& other);
    Grid& operator=(const Grid& other);
    ~Grid() override;

    const lyr::Rect2D& area() const { return m_area; }
    /// Stores the area, then updates unless loading.
    void setArea(const lyr::Rect2D& area);

    unsigned int rows() const { return m_rows; }
    /// Adds 1 x 1 cells for new rows or trims and deletes cells of removed rows, then updates; the
    /// same number changes nothing. A size past MaximalSlotCount is refused.
    void setRows(unsigned int rows);
    unsigned int columns() const { return m_columns; }
    void setColumns(unsigned int columns);

    /// Default paddings of cells made later.
    double paddingTop() const { return m_default_paddings.top; }
    double paddingBottom() const { return m_default_paddings.bottom; }
    double paddingLeft() const { return m_default_paddings.left; }
    double paddingRight() const { return m_default_paddings.right; }
    void setDefaultPaddingTop(double padding) { m_default_paddings.top = padding; }
    void setDefaultPaddingBottom(double padding) { m_default_paddings.bottom = padding; }
    void setDefaultPaddingLeft(double padding) { m_default_paddings.left = padding; }
    void setDefaultPaddingRight(double padding) { m_default_paddings.right = padding; }
    /// Stores the default; with propagate also sets it on every cell and updates unless loading.
    void setPaddingTop(double padding, bool propagate);
    void setPaddingBottom(double padding, bool propagate);
    void setPaddingLeft(double padding, bool propagate);
    void setPaddingRight(double padding, bool propagate);

    bool fixedWidth() const { return m_fixed_width; }
    /// Stores the flag, then updates unless loading.
    void setFixedWidth(bool fixed);
    bool fixedHeight() const { return m_fixed_height; }
    void setFixedHeight(bool fixed);

    const lyr::AColor& renderColor() const { return m_render_color; }
    void setRenderColor(const lyr::AColor& color) { m_render_color = color; }

    /// The cell covering the slot; null outside the grid.
    Cell* cell(unsigned int row, unsigned int column) const;
    /// The index-th distinct cell; null out of range.
    Cell* cell(unsigned int index) const;
    unsigned int allocatedCellCount() const { return static_cast<unsigned int>(m_cells.size()); }

    /// (cell index, child position) of the last cell holding the node or id.
    lyr::Maybe<lyr::Pair<unsigned int, unsigned int>> find(lyr::SceneNode* node) const;
    lyr::Maybe<lyr::Pair<unsigned int, unsigned int>> find(unsigned long long majorId) const;
    /// Every cell's children in cell order (nulls kept).
    lyr::Vector<lyr::SceneNode*> children() const;
    lyr::Vector<unsigned long long> childrenMajorIds() const;

    /// Makes the block one cell holding every child of the cells it replaces. False, changing
    /// nothing, for a block reaching past the grid or an empty span.
    bool merge(unsigned int row, unsigned int column, unsigned int rowSpan, unsigned int columnSpan);
    /// Gives every slot of the block a cell of its own; the same failures as merge.
    bool split(unsigned int row, unsigned int column, unsigned int rowSpan, unsigned int columnSpan);

    /// One record per cell, in cell order.
    lyr::Vector<SerializableCell> cells() const;
    /// Replaces every cell. Outside loading, records that do not form a valid grid are refused and
    /// the grid stays as it was.
    void setCells(const lyr::Vector<SerializableCell>& records);

    /// Sizes columns and rows, fits the area, gives each cell its rectangle and lays it out.
    void update();
    /// Every slot covered by exactly one cell lying wholly inside the grid.
    bool validate() const;

    /// Reads the grid without updating it: cells keep their stored rectangles and children their
    /// stored positions. False for a missing or bad key or cells that do not form a valid grid
    /// (what was read stays).
    bool load(const picojson::value& value) override;
    /// Also gives every cell the table's database (null without a table).
    void setTable(lyr::db::Table* table) override;
    lyr::db::schema::Schema* schema() const override;
    /// Stores the renderer for drawing outside a scene; the tree name is not used.
    void setTreeName(lyr::Renderer* renderer, const lyr::String& treeName) override;
    void render() override;
    /// The grid's area, one region.
    void regions(lyr::Vector<lyr::Rect2D>& regions) override;
    /// The scene's renderer, else the one given through setTreeName.
    lyr::Renderer* renderer() const override;
    /// Moves the area and every cell with its children.
    void moveBy(const lyr::Point2D& offset) override;
    /// Draws the outline of every cell once, merged cells included.
    virtual void renderWithColor(const lyr::AColor& color);

    static lyr::db::schema::Schema* basicSchema();

private:
    Cell* makeCell(unsigned int row, unsigned int column, unsigned int rowSpan = 1, unsigned int columnSpan = 1);
    void makeCellViews(unsigned int rows, unsigned int columns);
    void makeCellViews() { makeCellViews(m_rows, m_columns); }
    // Changes the number of rows (or columns): new slots get 1 x 1 cells; removed tracks trim the
    // cells reaching into them and delete the cells lying only there.
    void setTrackCount(bool rows, unsigned int count);
    // The cells to delete when the rows (columns) from count on go; trims the others.
    lyr::Vector<Cell*> trimTracks(bool rows, unsigned int count);
    void deleteCells(const lyr::Vector<Cell*>& doomed);
    void sortCells();
    bool acceptsSize(unsigned int rows, unsigned int columns) const;
    bool blockFits(unsigned int row, unsigned int column, unsigned int rowSpan, unsigned int columnSpan) const;
    lyr::Vector<Cell*> cellsAffectedByRegion(const Block& region) const;
    void recalculateSpansOfAffectedCells(const lyr::Vector<Cell*>& affected, const Block& region, CarveMode mode,
                                         lyr::Vector<Cell*>* removed);
    template <typename Visit>
    void forEachPadding(double Paddings::*field, double padding, bool propagate, Visit setOnCell);
    lyr::db::Database* tableDatabase() const;

    lyr::Rect2D m_area;
    unsigned int m_rows = 0;
    unsigned int m_columns = 0;
    // Owned; sorted by row, then column, after every structural change.
    lyr::Vector<Cell*> m_cells;
    // rows x columns, row-major: the cell covering each slot (not owned).
    lyr::Vector<Cell*> m_cell_views;
    Paddings m_default_paddings;
    bool m_fixed_width = false;
    bool m_fixed_height = false;
    lyr::AColor m_render_color;
    lyr::Renderer* m_renderer = nullptr;
    bool m_loading = false;
    // Set while the grid moves: a grid that is (indirectly) a child of its own cell moves once.
    bool m_moving = false;
    GridSizer m_sizer;
};

/// Provides "lyr::layouts::Grid" as a default class of every object factory made afterwards. Call it
/// once at start-up, before any database is made; later calls do nothing.
void registerLayoutClasses();

} // namespace lyr::layouts

LYR_DB_TYPENAME("lyr::layouts::Grid", true, lyr::layouts::Grid);
