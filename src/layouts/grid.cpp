/*
 * Manages the cells of a grid and lays them out by gathering their size demands, fitting rows and
 * columns to the area and giving each cell its rectangle. m_cells owns the cells, while
 * m_cell_views is a row-major table of slots that only points at them, so it has to be rebuilt
 * whenever cells, spans or the size change. Resizing, merging and splitting follow one path:
 * change the cells, sort them, rebuild the views, then update. While m_loading is set, setters
 * only store what they are given, since size and cells may arrive in any order; load rebuilds the
 * views and validates at the end.
 */
#include "layouts/grid.h"

#include "db/dbproperty.h"
#include "db/defaultclasses.h"
#include "db/dbtable.h"
#include "db/schema.h"
#include "gl/primitiverenderer.h"
#include "log/log.h"
#include "render/renderer.h"
#include "scene/scene.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <string>

namespace lyr::layouts
{

namespace
{

// Row-major order by top-left slot: (0, 5) comes before (1, 0).
bool cellComparator(const Cell* a, const Cell* b)
{
    if (a->Row != b->Row) {
        return a->Row < b->Row;
    }
    return a->Col < b->Col;
}

Block blockOf(const Cell* cell)
{
    return Block{cell->Row, cell->Col, cell->rowSpan(), cell->colSpan()};
}

void logRefusedSize(unsigned int rows, unsigned int columns)
{
    const std::string text = "lyr::layouts::Grid: a grid of " + std::to_string(rows) + " x " +
                             std::to_string(columns) + " slots is too large; the size is left as it was";
    // There may be no log to write to; the message is then dropped.
    if (lyr::log::Log* log = lyr::log::Log::ref()) {
        log->critical(text.c_str(), __FILE__, __LINE__);
    }
}

// Restores the loading flag when load leaves, also by an exception of a value reader.
class LoadingScope
{
public:
    explicit LoadingScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~LoadingScope() { m_flag = false; }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

Grid::Grid() : m_render_color(255, 0, 0, 0) {}

Grid::Grid(const Grid&) : lyr::SceneNode()
{
    throw std::runtime_error("Not implemented");
}

Grid& Grid::operator=(const Grid&)
{
    throw std::runtime_error("Not implemented");
}

Grid::~Grid()
{
    // The views do not own their cells; the deletion goes through m_cells, which holds each cell
    // once.
    m_cell_views.clear();
    for (Cell* cell : m_cells) {
        delete cell;
    }
    m_cells.clear();
}

// The stored area need not stay as given: update resizes each side that is not fixed to its
// tracks.
void Grid::setArea(const lyr::Rect2D& area)
{
    m_area = area;
    if (!m_loading) {
        update();
    }
}

bool Grid::acceptsSize(unsigned int rows, unsigned int columns) const
{
    // Widened before multiplying: 65536 x 65536 in 32 bits would wrap to 0 and pass as a small
    // grid.
    return static_cast<unsigned long long>(rows) * columns <= MaximalSlotCount;
}

void Grid::setRows(unsigned int rows)
{
    setTrackCount(true, rows);
}

void Grid::setColumns(unsigned int columns)
{
    setTrackCount(false, columns);
}

// Shared by setRows and setColumns; the flag picks the side. A size that is refused leaves cells,
// views and counts untouched.
void Grid::setTrackCount(bool rows, unsigned int count)
{
    unsigned int& current = rows ? m_rows : m_columns;
    // While loading, only the number is stored: the cells come from the records, and load checks
    // the size afterwards.
    if (m_loading || count == current) {
        current = count;
        return;
    }
    const unsigned int newRows = rows ? count : m_rows;
    const unsigned int newColumns = rows ? m_columns : count;
    if (!acceptsSize(newRows, newColumns)) {
        logRefusedSize(newRows, newColumns);
        return;
    }
    if (count > current) {
        // New 1 x 1 cells for the new slots, row by row.
        for (unsigned int r = 0; r < newRows; ++r) {
            // Rows that exist already start at the first new column, new rows at column 0. Growing
            // 2 x 2 to three rows adds nothing in rows 0 and 1 and two cells in row 2.
            for (unsigned int c = r < m_rows ? m_columns : 0; c < newColumns; ++c) {
                m_cells.push_back(makeCell(r, c));
            }
        }
    } else {
        // Trimming looks slots up through the old views and counts, so it has to run before either
        // is replaced.
        deleteCells(trimTracks(rows, count));
    }
    sortCells();
    // From here the views have the new shape while the counts are still old; no slot may be looked
    // up until both counts are stored.
    makeCellViews(newRows, newColumns);
    m_rows = newRows;
    m_columns = newColumns;
    update();
}

// Shortens cells that reach into the removed tracks and returns those left with nothing, possibly
// listed several times. Example for four rows cut to two: a cell at row 1 with span 3 shrinks to 2
// and then 1 and stays; a cell at row 2 with span 2 shrinks to 1 at row 3 and is doomed at row 2.
lyr::Vector<Cell*> Grid::trimTracks(bool rows, unsigned int count)
{
    lyr::Vector<Cell*> doomed;
    // Views exist only for a grid of a size it accepts; without them no cell covers a slot.
    if (m_cell_views.size() != static_cast<size_t>(m_rows) * m_columns) {
        return doomed;
    }
    const unsigned int current = rows ? m_rows : m_columns;
    const unsigned int across = rows ? m_columns : m_rows;
    // Every removed track from the last one down: a cell reaching into it loses it, or goes when
    // that track is all it has.
    for (unsigned int i = current; i-- > count;) {
        for (unsigned int k = 0; k < across; ++k) {
            Cell* covering = rows ? cell(i, k) : cell(k, i);
            if (!covering) {
                continue;
            }
            const unsigned int start = rows ? covering->Row : covering->Col;
            const unsigned int span = rows ? covering->rowSpan() : covering->colSpan();
            // The cell was already shortened through another of its slots in this same track, so
            // it no longer reaches it.
            if (static_cast<unsigned long long>(start) + span <= i) {
                continue;
            }
            if (span == 1) {
                doomed.push_back(covering);
            } else if (rows) {
                covering->setRowSpan(i - start);
            } else {
                covering->setColSpan(i - start);
            }
        }
    }
    return doomed;
}

// Takes the cells out of m_cells before freeing them. The views may still point at them
// afterwards, so callers rebuild the views before any slot is looked up.
void Grid::deleteCells(const lyr::Vector<Cell*>& doomed)
{
    if (doomed.empty()) {
        return;
    }
    // A cell covering several slots is marked once per slot: delete it once.
    lyr::Vector<Cell*> unique = doomed;
    // Sorting by address brings duplicates together for std::unique and is also what binary_search
    // relies on.
    std::sort(unique.begin(), unique.end());
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    std::erase_if(m_cells, [&](Cell* cell) { return std::binary_search(unique.begin(), unique.end(), cell); });
    for (Cell* cell : unique) {
        delete cell;
    }
}

void Grid::sortCells()
{
    std::stable_sort(m_cells.begin(), m_cells.end(), cellComparator);
}

// Stores the default that makeCell gives to new cells and, when propagating, passes the padding to
// the existing ones too. The callbacks set it with notify false, so the grid is laid out once at
// the end instead of once per cell.
template <typename Visit>
void Grid::forEachPadding(double Paddings::*field, double padding, bool propagate, Visit setOnCell)
{
    m_default_paddings.*field = padding;
    if (!propagate) {
        return;
    }
    for (Cell* cell : m_cells) {
        setOnCell(cell);
    }
    if (!m_loading) {
        update();
    }
}

void Grid::setPaddingTop(double padding, bool propagate)
{
    forEachPadding(&Paddings::top, padding, propagate, [&](Cell* cell) { cell->setPaddingTop(padding, false); });
}

void Grid::setPaddingBottom(double padding, bool propagate)
{
    forEachPadding(&Paddings::bottom, padding, propagate,
                   [&](Cell* cell) { cell->setPaddingBottom(padding, false); });
}

void Grid::setPaddingLeft(double padding, bool propagate)
{
    forEachPadding(&Paddings::left, padding, propagate, [&](Cell* cell) { cell->setPaddingLeft(padding, false); });
}

void Grid::setPaddingRight(double padding, bool propagate)
{
    forEachPadding(&Paddings::right, padding, propagate,
                   [&](Cell* cell) { cell->setPaddingRight(padding, false); });
}

void Grid::setFixedWidth(bool fixed)
{
    m_fixed_width = fixed;
    if (!m_loading) {
        update();
    }
}

void Grid::setFixedHeight(bool fixed)
{
    m_fixed_height = fixed;
    if (!m_loading) {
        update();
    }
}

Cell* Grid::cell(unsigned int row, unsigned int column) const
{
    if (row >= m_rows || column >= m_columns) {
        return nullptr;
    }
    const size_t slot = static_cast<size_t>(row) * m_columns + column;
    // The counts can differ from the table's size, for instance during loading or when a size is
    // not accepted, so the slot is checked against the table too.
    return slot < m_cell_views.size() ? m_cell_views[slot] : nullptr;
}

Cell* Grid::cell(unsigned int index) const
{
    return index < m_cells.size() ? m_cells[index] : nullptr;
}

// Gives the cell's index in m_cells, as used by cell(index), and the position inside that cell.
// The last cell holding the node wins: with hits in cells 0 and 3 the first number is 3. The index
// can change when cells are sorted, added or removed.
lyr::Maybe<lyr::Pair<unsigned int, unsigned int>> Grid::find(lyr::SceneNode* node) const
{
    lyr::Maybe<lyr::Pair<unsigned int, unsigned int>> result;
    for (unsigned int i = 0; i < m_cells.size(); ++i) {
        const lyr::Maybe<unsigned int> position = m_cells[i]->find(node);
        if (position.exists()) {
            result.setValue({i, position.value()});
        }
    }
    return result;
}

lyr::Maybe<lyr::Pair<unsigned int, unsigned int>> Grid::find(unsigned long long majorId) const
{
    lyr::Maybe<lyr::Pair<unsigned int, unsigned int>> result;
    for (unsigned int i = 0; i < m_cells.size(); ++i) {
        const lyr::Maybe<unsigned int> position = m_cells[i]->find(majorId);
        if (position.exists()) {
            result.setValue({i, position.value()});
        }
    }
    return result;
}

lyr::Vector<lyr::SceneNode*> Grid::children() const
{
    lyr::Vector<lyr::SceneNode*> result;
    for (const Cell* cell : m_cells) {
        result << cell->children();
    }
    return result;
}

lyr::Vector<unsigned long long> Grid::childrenMajorIds() const
{
    lyr::Vector<unsigned long long> result;
    for (const Cell* cell : m_cells) {
        result << cell->childrenMajorIds();
    }
    return result;
}

lyr::db::Database* Grid::tableDatabase() const
{
    lyr::db::Table* t = table();
    return t ? t->database() : nullptr;
}

// Returns a cell the caller still has to add to m_cells. The padding setters run with notify
// false, so they do not start a grid layout; the cell has no children to place yet.
Cell* Grid::makeCell(unsigned int row, unsigned int column, unsigned int rowSpan, unsigned int columnSpan)
{
    Cell* cell = new Cell();
    cell->setGrid(this);
    cell->setDatabase(tableDatabase());
    cell->setPaddingBottom(m_default_paddings.bottom, false);
    cell->setPaddingTop(m_default_paddings.top, false);
    cell->setPaddingLeft(m_default_paddings.left, false);
    cell->setPaddingRight(m_default_paddings.right, false);
    cell->Row = row;
    cell->Col = column;
    cell->setRowSpan(rowSpan);
    cell->setColSpan(columnSpan);
    return cell;
}

// Fills the table from m_cells for the given size, which setTrackCount passes before storing it.
// For a size that is not accepted the table stays empty, and cell(row, column) then returns null.
void Grid::makeCellViews(unsigned int rows, unsigned int columns)
{
    m_cell_views.clear();
    if (!acceptsSize(rows, columns)) {
        return;
    }
    const size_t slots = static_cast<size_t>(rows) * columns;
    // A slot covered by no cell or by several has no cell: its view is null.
    m_cell_views.assign(slots, nullptr);
    lyr::Vector<unsigned char> covers(slots, 0);
    for (Cell* cell : m_cells) {
        // Spans from records can be any number, so the sum is taken in 64 bits and cut at the
        // grid's edge.
        const unsigned long long rowEnd = std::min<unsigned long long>(
            static_cast<unsigned long long>(cell->Row) + cell->rowSpan(), rows);
        const unsigned long long columnEnd = std::min<unsigned long long>(
            static_cast<unsigned long long>(cell->Col) + cell->colSpan(), columns);
        for (unsigned long long r = cell->Row; r < rowEnd; ++r) {
            for (unsigned long long c = cell->Col; c < columnEnd; ++c) {
                const size_t slot = static_cast<size_t>(r * columns + c);
                // Stops at 2 so that the byte cannot wrap round to 1 after many overlaps. A third
                // cell on a slot leaves the count at 2 and the view null.
                if (covers[slot] < 2) {
                    ++covers[slot];
                }
                m_cell_views[slot] = covers[slot] == 1 ? cell : nullptr;
            }
        }
    }
}

// Checks that the slots are each covered exactly once and that the cells covering them stay inside
// the grid. A grid without rows passes whatever its cells are.
bool Grid::validate() const
{
    if (m_rows == 0) {
        return true;
    }
    if (!acceptsSize(m_rows, m_columns)) {
        return false;
    }
    const size_t slots = static_cast<size_t>(m_rows) * m_columns;
    lyr::Vector<const Cell*> coverage(slots, nullptr);
    lyr::Vector<unsigned char> covers(slots, 0);
    for (const Cell* cell : m_cells) {
        const unsigned long long rowEnd = std::min<unsigned long long>(
            static_cast<unsigned long long>(cell->Row) + cell->rowSpan(), m_rows);
        const unsigned long long columnEnd = std::min<unsigned long long>(
            static_cast<unsigned long long>(cell->Col) + cell->colSpan(), m_columns);
        for (unsigned long long r = cell->Row; r < rowEnd; ++r) {
            for (unsigned long long c = cell->Col; c < columnEnd; ++c) {
                const size_t slot = static_cast<size_t>(r * m_columns + c);
                // Fails on the second cover at once, so the counter never goes past 2.
                if (covers[slot]++ > 0) {
                    return false;
                }
                coverage[slot] = cell;
            }
        }
    }
    for (size_t slot = 0; slot < slots; ++slot) {
        const Cell* cell = coverage[slot];
        // The loops above cut blocks at the edge, so an overhang shows up only here: row 2 with
        // span 3 in a grid of 4 rows ends at 5 and fails.
        if (!cell || static_cast<unsigned long long>(cell->Row) + cell->rowSpan() > m_rows ||
            static_cast<unsigned long long>(cell->Col) + cell->colSpan() > m_columns) {
            return false;
        }
    }
    return true;
}

bool Grid::blockFits(unsigned int row, unsigned int column, unsigned int rowSpan, unsigned int columnSpan) const
{
    // Summed in 64 bits, so a huge span cannot wrap round to a small number. Once this holds, row
    // + rowSpan and column + columnSpan also fit in 32 bits.
    return rowSpan > 0 && columnSpan > 0 && static_cast<unsigned long long>(row) + rowSpan <= m_rows &&
           static_cast<unsigned long long>(column) + columnSpan <= m_columns;
}

lyr::Vector<Cell*> Grid::cellsAffectedByRegion(const Block& region) const
{
    lyr::Vector<Cell*> affected;
    for (Cell* cell : m_cells) {
        if (overlaps(blockOf(cell), region)) {
            affected.push_back(cell);
        }
    }
    // Keyed by top-left slot.
    std::stable_sort(affected.begin(), affected.end(), cellComparator);
    return affected;
}

// Applies carve to each listed cell and adds cells for the strips left outside the region. The
// affected list is separate from m_cells, so appending here does not disturb the loop. Removed
// cells are only collected, because their children still have to be moved; split passes null, as
// carve removes cells in merge mode only.
void Grid::recalculateSpansOfAffectedCells(const lyr::Vector<Cell*>& affected, const Block& region, CarveMode mode,
                                           lyr::Vector<Cell*>* removed)
{
    for (Cell* cell : affected) {
        const Carving carving = carve(blockOf(cell), region, mode);
        if (carving.remove) {
            removed->push_back(cell);
        } else {
            cell->setRowSpan(carving.rowSpan);
            cell->setColSpan(carving.colSpan);
        }
        for (unsigned int i = 0; i < carving.stripCount; ++i) {
            const Block& strip = carving.strips[i];
            m_cells.push_back(makeCell(strip.row, strip.col, strip.rowSpan, strip.colSpan));
        }
    }
}

// Turns the region into one cell that starts at its top-left slot and takes over the children of
// the cells that go. A cell already starting there is kept with its settings. False means the
// block does not fit, and nothing has changed.
bool Grid::merge(unsigned int row, unsigned int column, unsigned int rowSpan, unsigned int columnSpan)
{
    if (!blockFits(row, column, rowSpan, columnSpan)) {
        return false;
    }
    const Block region{row, column, rowSpan, columnSpan};
    const lyr::Vector<Cell*> affected = cellsAffectedByRegion(region);
    Cell* target = nullptr;
    for (Cell* cell : affected) {
        if (cell->Row == row && cell->Col == column) {
            target = cell;
        }
    }
    if (!target) {
        // The top-left slot belongs to a cell that starts above or to the left, or to none. The
        // new target is not in the affected list, so it is not carved.
        target = makeCell(row, column);
        m_cells.push_back(target);
    }
    lyr::Vector<Cell*> removed;
    recalculateSpansOfAffectedCells(affected, region, CarveMode::Merge, &removed);
    // Decides the order of the moved children: by row, then by column of the cell they come from,
    // after those the target already had.
    std::stable_sort(removed.begin(), removed.end(), cellComparator);
    for (Cell* cell : removed) {
        // Must happen before deleteCells, as a cell's destructor frees the links it still holds.
        cell->moveChildrenTo(*target);
    }
    deleteCells(removed);
    // Set after carving, which also writes the spans of a target that was already there.
    target->setRowSpan(rowSpan);
    target->setColSpan(columnSpan);
    sortCells();
    makeCellViews();
    update();
    return true;
}

// Breaks the region into 1 x 1 cells. Splitting a single 2 x 2 cell at (0, 0) adds cells at (0,
// 1), (1, 0) and (1, 1); the old cell shrinks to its own slot and keeps all its children.
bool Grid::split(unsigned int row, unsigned int column, unsigned int rowSpan, unsigned int columnSpan)
{
    if (!blockFits(row, column, rowSpan, columnSpan)) {
        return false;
    }
    const Block region{row, column, rowSpan, columnSpan};
    const lyr::Vector<Cell*> affected = cellsAffectedByRegion(region);
    for (unsigned int r = row; r < row + rowSpan; ++r) {
        for (unsigned int c = column; c < column + columnSpan; ++c) {
            // Tests only the cells that were there before the split. Where one of them starts it
            // keeps its slot; a second cell there would leave the slot without a view.
            const bool startsHere = std::any_of(affected.begin(), affected.end(),
                                                [&](const Cell* cell) { return cell->Row == r && cell->Col == c; });
            if (!startsHere) {
                m_cells.push_back(makeCell(r, c));
            }
        }
    }
    recalculateSpansOfAffectedCells(affected, region, CarveMode::Split, nullptr);
    sortCells();
    makeCellViews();
    update();
    return true;
}

lyr::Vector<SerializableCell> Grid::cells() const
{
    lyr::Vector<SerializableCell> records(m_cells.size());
    for (size_t i = 0; i < m_cells.size(); ++i) {
        m_cells[i]->toSerializable(records[i]);
    }
    return records;
}

// Builds the new cells beside the old ones and keeps them only if they form a valid grid for the
// current size; otherwise the old cells return. While loading they are taken unchecked, since rows
// and columns may not have been read yet.
void Grid::setCells(const lyr::Vector<SerializableCell>& records)
{
    lyr::Vector<Cell*> previous;
    previous.swap(m_cells);
    lyr::db::Database* database = tableDatabase();
    for (const SerializableCell& record : records) {
        Cell* cell = new Cell();
        cell->setDatabase(database);
        cell->fromSerializable(record, database);
        cell->setGrid(this);
        m_cells.push_back(cell);
    }
    if (m_loading || validate()) {
        // The views point at the cells put aside: they are rebuilt now (load rebuilds them again
        // once it has read the size).
        for (Cell* cell : previous) {
            delete cell;
        }
        makeCellViews();
        if (!m_loading) {
            update();
        }
        return;
    }
    for (Cell* cell : m_cells) {
        delete cell;
    }
    // Puts the old cells back. The views were not rebuilt on this path, so they still match.
    m_cells.swap(previous);
}

// Lays the whole grid out: demands first, then the fitted tracks, then the cells' rectangles and
// last their children. Each pass needs the one before it complete, because a single cell's demand
// can change the tracks, and so the places, of the others.
void Grid::update()
{
    if (!acceptsSize(m_rows, m_columns)) {
        logRefusedSize(m_rows, m_columns);
        return;
    }
    m_sizer.reset(m_rows, m_columns);
    for (Cell* cell : m_cells) {
        const lyr::Size2D computed = cell->computedSize();
        // An automatic length takes the size of the content. Any other unit takes the computed
        // length, even when the content is larger.
        const lyr::Size2D preferred = cell->preferredSize();
        const double w = cell->width().unit == LU_Auto ? preferred.width : computed.width;
        const double h = cell->height().unit == LU_Auto ? preferred.height : computed.height;
        m_sizer.demand(cell->Row, cell->Col, cell->rowSpan(), cell->colSpan(), w, h);
    }
    // Can change m_area on a free side, so the rectangles below are taken from the fitted area.
    m_sizer.fit(m_area, m_fixed_width, m_fixed_height);
    for (Cell* cell : m_cells) {
        cell->AssignedArea = m_sizer.cellArea(m_area, cell->Row, cell->Col, cell->rowSpan(), cell->colSpan());
    }
    for (Cell* cell : m_cells) {
        cell->update();
    }
}

bool Grid::load(const picojson::value& value)
{
    bool read = false;
    {
        // The inner block ends the loading state before the views are rebuilt and the result is
        // checked.
        LoadingScope loading(m_loading);
        read = lyr::SceneNode::load(value);
    }
    // Views of what was read, even when it is not a valid grid: they never point at freed cells.
    makeCellViews();
    // False can also mean that everything was read but the cells do not form a valid grid; what
    // was read stays in place then.
    return read && validate();
}

void Grid::setTable(lyr::db::Table* table)
{
    // The base goes first, because tableDatabase asks for the table it stores. Without a table the
    // cells get a null database.
    lyr::SceneNode::setTable(table);
    lyr::db::Database* database = tableDatabase();
    for (Cell* cell : m_cells) {
        cell->setDatabase(database);
    }
}

lyr::db::schema::Schema* Grid::schema() const
{
    return basicSchema();
}

lyr::db::schema::Schema* Grid::basicSchema()
{
    using lyr::db::MethodPair;
    // Built on the first call and shared by all grids from then on. Each entry ties a stored name
    // to a getter and setter, so loading passes through the same setters as direct calls, which is
    // why they test m_loading.
    static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
        lyr::SceneNode::basicSchema(),
        {
            {"area", new MethodPair<Grid, lyr::Rect2D>(&Grid::area, &Grid::setArea)},
            {"rows", new MethodPair<Grid, unsigned int>(&Grid::rows, &Grid::setRows)},
            {"columns", new MethodPair<Grid, unsigned int>(&Grid::columns, &Grid::setColumns)},
            {"padding_top", new MethodPair<Grid, double>(&Grid::paddingTop, &Grid::setDefaultPaddingTop)},
            {"padding_bottom", new MethodPair<Grid, double>(&Grid::paddingBottom, &Grid::setDefaultPaddingBottom)},
            {"padding_left", new MethodPair<Grid, double>(&Grid::paddingLeft, &Grid::setDefaultPaddingLeft)},
            {"padding_right", new MethodPair<Grid, double>(&Grid::paddingRight, &Grid::setDefaultPaddingRight)},
            {"fixed_width", new MethodPair<Grid, bool>(&Grid::fixedWidth, &Grid::setFixedWidth)},
            {"fixed_height", new MethodPair<Grid, bool>(&Grid::fixedHeight, &Grid::setFixedHeight)},
            {"render_color", new MethodPair<Grid, lyr::AColor>(&Grid::renderColor, &Grid::setRenderColor)},
            {"cells", new MethodPair<Grid, lyr::Vector<SerializableCell>>(&Grid::cells, &Grid::setCells)},
        });
    return schema;
}

// Keeps the renderer for the time when the node has none of its own, as renderer() tries the base
// class first. The name is not used.
void Grid::setTreeName(lyr::Renderer* renderer, const lyr::String&)
{
    m_renderer = renderer;
}

lyr::Renderer* Grid::renderer() const
{
    lyr::Renderer* own = lyr::SceneNode::renderer();
    return own ? own : m_renderer;
}

void Grid::render()
{
    renderWithColor(m_render_color);
}

// Appends the whole area as one region, so a grid placed in another grid's cell is measured by its
// full rectangle.
void Grid::regions(lyr::Vector<lyr::Rect2D>& regions)
{
    regions.push_back(m_area);
}

// Shifts the area and the cells without a new layout. The flag stops the call from running again
// when it comes back to this grid through one of its own children.
void Grid::moveBy(const lyr::Point2D& offset)
{
    if (m_moving) {
        return;
    }
    m_moving = true;
    lyr::moveBy(offset, m_area);
    for (Cell* cell : m_cells) {
        cell->moveBy(offset);
    }
    m_moving = false;
}

void Grid::renderWithColor(const lyr::AColor& color)
{
    for (Cell* cell : m_cells) {
        cell->Rendered = false;
    }
    lyr::Renderer* r = renderer();
    if (!r || !r->render()) {
        return;
    }
    // Walks the slots, so a merged 2 x 2 cell turns up four times; Rendered lets only the first
    // draw its outline. Slots without a single covering cell are null and are skipped.
    for (Cell* cell : m_cell_views) {
        if (cell && !cell->Rendered) {
            cell->Rendered = true;
            r->render()->rectangle(scene(), cell->AssignedArea, color, shaderFunction());
        }
    }
}

void registerLayoutClasses()
{
    static std::once_flag once;
    // Repeated or simultaneous calls register the class a single time.
    std::call_once(once, [] { lyr::db::provideDefaultClass<Grid>("lyr::layouts::Grid", &Grid::basicSchema); });
}

} // namespace lyr::layouts
