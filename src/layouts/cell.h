#pragma once

#include "core/geometry2d.h"
#include "core/liveness.h"
#include "core/maybe.h"
#include "core/vector.h"
#include "db/dblink.h"
#include "db/dbvariant.h"
#include "layouts/arrangement.h"
#include "layouts/lengthvalue.h"
#include "layouts/serializablecell.h"

#include <memory>

namespace lyr
{
class SceneNode;
}

namespace lyr::db
{
class Database;
}

namespace lyr::layouts
{

class Grid;

/// One slot, or a merged block of slots, of a grid: lays its child scene nodes out inside the
/// rectangle the grid gives it. Children are held by database links (by major id, or a node given
/// directly), never owned. Setters that take a notify flag re-lay out afterwards: with true the
/// owning grid updates (no grid: nothing more), with false only this cell is laid out again.
/// Used by one thread at a time.
class Cell
{
public:
    Cell();
    virtual ~Cell();
    /// Cells cannot be copied: both throw std::runtime_error("Not implemented").
    Cell(const Cell& other);
    Cell& operator=(const Cell& other);

    /// The rectangle the grid gave the cell (p0 left bottom .. p3 left top).
    lyr::Rect2D AssignedArea;
    /// Marks the cell's outline as drawn during one outline pass of its grid.
    bool Rendered = false;
    /// Grid row and column of the cell's top-left slot.
    unsigned int Row = 0;
    unsigned int Col = 0;

    const LengthValue& width() const { return m_width; }
    void setWidth(const LengthValue& width, bool notify = true);
    const LengthValue& height() const { return m_height; }
    void setHeight(const LengthValue& height, bool notify = true);

    unsigned int rowSpan() const { return m_row_span; }
    /// 0 becomes 1; nothing is laid out again.
    void setRowSpan(unsigned int span);
    unsigned int colSpan() const { return m_col_span; }
    void setColSpan(unsigned int span);

    VerticalAlignment verticalAlignment() const { return m_vertical_alignment; }
    void setVerticalAlignment(VerticalAlignment alignment, bool notify = true);
    HorizontalAlignment horizontalAlignment() const { return m_horizontal_alignment; }
    void setHorizontalAlignment(HorizontalAlignment alignment, bool notify = true);
    StackingType stackingType() const { return m_stacking_type; }
    void setStackingType(StackingType stacking, bool notify = true);

    double paddingTop() const { return m_paddings.top; }
    void setPaddingTop(double padding, bool notify = true);
    double paddingBottom() const { return m_paddings.bottom; }
    void setPaddingBottom(double padding, bool notify = true);
    double paddingLeft() const { return m_paddings.left; }
    void setPaddingLeft(double padding, bool notify = true);
    double paddingRight() const { return m_paddings.right; }
    void setPaddingRight(double padding, bool notify = true);

    Grid* grid() const { return m_grid; }
    void setGrid(Grid* grid) { m_grid = grid; }
    /// Null also once the database is destroyed: the cell does not hold it.
    lyr::db::Database* database() const { return m_database.get(); }
    /// Every child link resolves in this database from now on; a child given as a node keeps only
    /// what its link can find there.
    void setDatabase(lyr::db::Database* database);

    unsigned int childrenCount() const { return static_cast<unsigned int>(m_children.size()); }
    /// The resolved child; null out of range or when the link finds no scene node.
    lyr::SceneNode* child(unsigned int index) const;
    /// The link's major id; 0 out of range.
    unsigned long long childMajorId(unsigned int index) const;
    /// One entry per link, null where the link finds no scene node.
    lyr::Vector<lyr::SceneNode*> children() const;
    lyr::Vector<unsigned long long> childrenMajorIds() const;
    /// The last position of the node among the resolved children.
    lyr::Maybe<unsigned int> find(lyr::SceneNode* node) const;
    /// The last position of a link with that major id.
    lyr::Maybe<unsigned int> find(unsigned long long majorId) const;

    void addChild(lyr::SceneNode* node, bool notify = true);
    void addChild(unsigned long long majorId, bool notify = true);
    /// Inserts before the index; an index at or past the end appends.
    void insertChild(unsigned int index, lyr::SceneNode* node, bool notify = true);
    void insertChild(unsigned int index, unsigned long long majorId, bool notify = true);
    void setChildren(const lyr::Vector<lyr::SceneNode*>& nodes, bool notify = true);
    void setChildren(const lyr::Vector<unsigned long long>& majorIds, bool notify = true);
    /// Out of range: nothing, not even a re-layout.
    void removeChild(unsigned int index, bool notify = true);
    /// Out of range: nothing, not even a re-layout.
    void swapChildren(unsigned int i, unsigned int j, bool notify = true);
    void clear(bool notify = true);

    /// Moves the assigned area and every resolved child.
    void moveBy(const lyr::Point2D& offset);

    /// The size the length values demand (percents need a grid with that side fixed).
    lyr::Size2D computedSize() const;
    /// The size the content needs: the stacked children plus paddings; (0, 0) without children.
    lyr::Size2D preferredSize();
    /// The larger of the computed and the preferred size, per side.
    lyr::Size2D maximalSize();
    /// Lays the children out inside the assigned area. Allocates nothing once the scratch lists
    /// have grown to the number of children.
    void update();

    void toSerializable(SerializableCell& record) const;
    /// Replaces data and children from the record (spans as they are, 0 included); no re-layout.
    void fromSerializable(const SerializableCell& record, lyr::db::Database* database);

    /// "width", "height", "valign", "halign", "stacking_type", "padding_top", "padding_left",
    /// "padding_right", "padding_bottom"; an empty variant for any other name.
    lyr::db::Variant getProperty(const lyr::String& name) const;
    /// Sets one of those by name, converting the value when its type differs; an unknown name or
    /// an unconvertible value changes nothing.
    void setProperty(const lyr::String& name, const lyr::db::Variant& value, bool notify = true);

    /// Moves every link to the end of another cell's children, in order.
    void moveChildrenTo(Cell& target);

    /// Expires when the cell is destroyed: holders of a cell pointer (script handles) check it instead
    /// of comparing addresses, which a new cell may reuse.
    std::weak_ptr<const void> liveness() const { return m_alive; }

private:
    // By major id in the cell's database, or a node given directly (kept until the database changes).
    using ChildLink = lyr::db::TypedLink<lyr::SceneNode>;

    void tryNotify(bool notify);
    void measureChildren();
    ChildLink* makeLink(lyr::SceneNode* node) const;
    ChildLink* makeLink(unsigned long long majorId) const;
    void insertLink(unsigned int index, ChildLink* link, bool notify);
    void deleteLinks();

    LengthValue m_width{LU_Auto, 0.0};
    LengthValue m_height{LU_Auto, 0.0};
    unsigned int m_row_span = 1;
    unsigned int m_col_span = 1;
    VerticalAlignment m_vertical_alignment = LVA_Middle;
    HorizontalAlignment m_horizontal_alignment = LHA_Middle;
    // Owned links, in layout order.
    lyr::Vector<ChildLink*> m_children;
    StackingType m_stacking_type = LST_Horizontal;
    Paddings m_paddings;
    // Scratch of every measurement: each measured child's box and the child itself.
    lyr::Vector<Box> m_child_boxes;
    lyr::Vector<lyr::SceneNode*> m_measured;
    lyr::Vector<lyr::Rect2D> m_regions;
    Grid* m_grid = nullptr;
    lyr::WatchedPtr<lyr::db::Database> m_database;
    std::shared_ptr<const void> m_alive = std::make_shared<char>(0);
};

} // namespace lyr::layouts
