/*
 * Holds the child links of one grid cell and places the scene nodes they resolve to inside the
 * cell's assigned rectangle. A change to lengths, alignments, stacking, paddings or children goes
 * through tryNotify, which runs either the grid's layout or this cell's own update. A layout
 * starts in preferredSize, where measureChildren fills scratch lists with the child boxes and
 * nodes; update then hands those boxes to a ChildPlacer and moves each node by the offset it
 * returns. The scratch lists describe the last measurement only, so update measures again before
 * it uses them. Records carry the same state to and from storage, with the children as major ids.
 */
#include "layouts/cell.h"

#include "db/dbdatabase.h"
#include "layouts/grid.h"
#include "scene/scenenode.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace lyr::layouts
{

namespace
{
// Null is handled apart because liveness() is called on the database itself; the result is then an
// empty watched pointer.
lyr::WatchedPtr<lyr::db::Database> watched(lyr::db::Database* database)
{
    return database ? lyr::WatchedPtr<lyr::db::Database>(database, database->liveness())
                    : lyr::WatchedPtr<lyr::db::Database>();
}
} // namespace

Cell::Cell() = default;

Cell::~Cell()
{
    deleteLinks();
}

Cell::Cell(const Cell&)
{
    throw std::runtime_error("Not implemented");
}

Cell& Cell::operator=(const Cell&)
{
    throw std::runtime_error("Not implemented");
}

// Frees the links, not the scene nodes they refer to. The list is emptied as well, so a later
// call, such as the one in the destructor, finds nothing to delete twice.
void Cell::deleteLinks()
{
    for (ChildLink* link : m_children) {
        delete link;
    }
    m_children.clear();
}

// Grid::update ends by calling update on each of its cells, so the first branch also lays this
// cell out again. The grid passes false when it changes many cells in a row and then runs one
// layout of its own.
void Cell::tryNotify(bool notify)
{
    if (notify) {
        if (m_grid) {
            m_grid->update();
        }
    } else {
        update();
    }
}

void Cell::setWidth(const LengthValue& width, bool notify)
{
    m_width = width;
    tryNotify(notify);
}

void Cell::setHeight(const LengthValue& height, bool notify)
{
    m_height = height;
    tryNotify(notify);
}

void Cell::setRowSpan(unsigned int span)
{
    // A span of 0 would cover no slot. The grid's slot table is not touched here, so whoever
    // changes a span has to rebuild it, as Grid does with makeCellViews.
    m_row_span = span == 0 ? 1 : span;
}

void Cell::setColSpan(unsigned int span)
{
    m_col_span = span == 0 ? 1 : span;
}

void Cell::setVerticalAlignment(VerticalAlignment alignment, bool notify)
{
    m_vertical_alignment = alignment;
    tryNotify(notify);
}

void Cell::setHorizontalAlignment(HorizontalAlignment alignment, bool notify)
{
    m_horizontal_alignment = alignment;
    tryNotify(notify);
}

void Cell::setStackingType(StackingType stacking, bool notify)
{
    m_stacking_type = stacking;
    tryNotify(notify);
}

void Cell::setPaddingTop(double padding, bool notify)
{
    m_paddings.top = padding;
    tryNotify(notify);
}

void Cell::setPaddingBottom(double padding, bool notify)
{
    m_paddings.bottom = padding;
    tryNotify(notify);
}

void Cell::setPaddingLeft(double padding, bool notify)
{
    m_paddings.left = padding;
    tryNotify(notify);
}

void Cell::setPaddingRight(double padding, bool notify)
{
    m_paddings.right = padding;
    tryNotify(notify);
}

// The new database is stored for links made later by makeLink, and the links that exist already
// are switched over one by one.
void Cell::setDatabase(lyr::db::Database* database)
{
    m_database = watched(database);
    for (ChildLink* link : m_children) {
        link->setDatabase(database);
    }
}

lyr::SceneNode* Cell::child(unsigned int index) const
{
    return index < m_children.size() ? m_children[index]->value() : nullptr;
}

unsigned long long Cell::childMajorId(unsigned int index) const
{
    return index < m_children.size() ? m_children[index]->majorId() : 0;
}

// Unresolved links keep their place as null, so index i here matches index i of childrenMajorIds
// and child.
lyr::Vector<lyr::SceneNode*> Cell::children() const
{
    lyr::Vector<lyr::SceneNode*> result;
    result.reserve(m_children.size());
    for (ChildLink* link : m_children) {
        result.push_back(link->value());
    }
    return result;
}

lyr::Vector<unsigned long long> Cell::childrenMajorIds() const
{
    lyr::Vector<unsigned long long> result;
    result.reserve(m_children.size());
    for (const ChildLink* link : m_children) {
        result.push_back(link->majorId());
    }
    return result;
}

// The loop runs to the end and overwrites earlier hits: with the same node at 0 and 2 the result
// is 2. Searching for null gives the last link that resolves to no node.
lyr::Maybe<unsigned int> Cell::find(lyr::SceneNode* node) const
{
    lyr::Maybe<unsigned int> result;
    for (unsigned int i = 0; i < m_children.size(); ++i) {
        if (m_children[i]->value() == node) {
            result.setValue(i);
        }
    }
    return result;
}

lyr::Maybe<unsigned int> Cell::find(unsigned long long majorId) const
{
    lyr::Maybe<unsigned int> result;
    for (unsigned int i = 0; i < m_children.size(); ++i) {
        if (m_children[i]->majorId() == majorId) {
            result.setValue(i);
        }
    }
    return result;
}

// The caller takes ownership of the link. The database must be set before the node, since a link
// keeps a directly given node only until its database changes.
Cell::ChildLink* Cell::makeLink(lyr::SceneNode* node) const
{
    ChildLink* link = new ChildLink();
    link->setDatabase(database());
    link->setObject(node);
    return link;
}

Cell::ChildLink* Cell::makeLink(unsigned long long majorId) const
{
    ChildLink* link = new ChildLink();
    link->setDatabase(database());
    link->setMajorId(majorId);
    return link;
}

// Takes ownership of the link; addChild and insertChild both end here, addChild with the current
// count as its index.
void Cell::insertLink(unsigned int index, ChildLink* link, bool notify)
{
    m_children.insert(link, index);
    tryNotify(notify);
}

void Cell::addChild(lyr::SceneNode* node, bool notify)
{
    insertLink(childrenCount(), makeLink(node), notify);
}

void Cell::addChild(unsigned long long majorId, bool notify)
{
    insertLink(childrenCount(), makeLink(majorId), notify);
}

void Cell::insertChild(unsigned int index, lyr::SceneNode* node, bool notify)
{
    insertLink(index, makeLink(node), notify);
}

void Cell::insertChild(unsigned int index, unsigned long long majorId, bool notify)
{
    insertLink(index, makeLink(majorId), notify);
}

// Replaces the old links with new ones in the order given and lays out once at the end, not once
// per child.
void Cell::setChildren(const lyr::Vector<lyr::SceneNode*>& nodes, bool notify)
{
    deleteLinks();
    for (lyr::SceneNode* node : nodes) {
        m_children.push_back(makeLink(node));
    }
    tryNotify(notify);
}

void Cell::setChildren(const lyr::Vector<unsigned long long>& majorIds, bool notify)
{
    deleteLinks();
    for (unsigned long long id : majorIds) {
        m_children.push_back(makeLink(id));
    }
    tryNotify(notify);
}

void Cell::removeChild(unsigned int index, bool notify)
{
    if (index >= m_children.size()) {
        return;
    }
    // Only the link is freed; the scene node stays where it was last placed.
    delete m_children[index];
    m_children.removeAt(index);
    tryNotify(notify);
}

void Cell::swapChildren(unsigned int i, unsigned int j, bool notify)
{
    // Testing the larger index covers both. Equal indexes pass and still cause a layout.
    if (std::max(i, j) >= m_children.size()) {
        return;
    }
    std::swap(m_children[i], m_children[j]);
    tryNotify(notify);
}

void Cell::clear(bool notify)
{
    deleteLinks();
    tryNotify(notify);
}

// Hands over the link pointers themselves, so each keeps its database. Neither cell is laid out
// here; Grid::merge does that after all the moves.
void Cell::moveChildrenTo(Cell& target)
{
    // Without this check the loop would append to the very list it walks.
    if (&target == this) {
        return;
    }
    for (ChildLink* link : m_children) {
        target.m_children.push_back(link);
    }
    // Cleared without deleting, because the target owns the links now.
    m_children.clear();
}

// Shifts the rectangle and the children by the same offset, so their places relative to each other
// hold and no measuring is needed.
void Cell::moveBy(const lyr::Point2D& offset)
{
    lyr::moveBy(offset, AssignedArea);
    for (unsigned int i = 0; i < m_children.size(); ++i) {
        if (lyr::SceneNode* node = m_children[i]->value()) {
            node->moveBy(offset);
        }
    }
}

// Fills two parallel lists: m_measured[i] is the node whose box is m_child_boxes[i]. Unresolved
// links and nodes without regions enter neither list, so these indexes can differ from those of
// m_children.
void Cell::measureChildren()
{
    m_child_boxes.clear();
    m_measured.clear();
    for (ChildLink* link : m_children) {
        lyr::SceneNode* node = link->value();
        if (!node) {
            continue;
        }
        // Cleared for each child because regions() may append, as Grid's does; otherwise the first
        // entry would still be that of an earlier child.
        m_regions.clear();
        node->regions(m_regions);
        if (m_regions.empty()) {
            continue;
        }
        // Only the first region counts as the child's extent.
        m_child_boxes.push_back(boundingBox(m_regions[0]));
        m_measured.push_back(node);
    }
}

// The grid's side is passed on only when it is fixed. A free side is itself worked out from the
// cells, so it is left as an empty value.
lyr::Size2D Cell::computedSize() const
{
    lyr::Maybe<double> fixedWidth;
    lyr::Maybe<double> fixedHeight;
    if (m_grid && m_grid->fixedWidth()) {
        fixedWidth.setValue(m_grid->area().width());
    }
    if (m_grid && m_grid->fixedHeight()) {
        fixedHeight.setValue(m_grid->area().height());
    }
    return lyr::Size2D(computedLength(m_width, fixedWidth), computedLength(m_height, fixedHeight));
}

// Measures the children anew and leaves the scratch lists filled for update. Example: boxes of 10
// x 20 and 30 x 5 stacked horizontally need 40 x 20; with paddings of 2 on each side the result is
// 44 x 24.
lyr::Size2D Cell::preferredSize()
{
    measureChildren();
    // Paddings do not count for a cell with nothing to place, so it demands no room by its
    // content.
    if (m_child_boxes.empty()) {
        return lyr::Size2D(0.0, 0.0);
    }
    const lyr::Size2D content = stackedSize(m_child_boxes, m_stacking_type);
    return lyr::Size2D(content.width + m_paddings.left + m_paddings.right,
                       content.height + m_paddings.top + m_paddings.bottom);
}

lyr::Size2D Cell::maximalSize()
{
    const lyr::Size2D computed = computedSize();
    const lyr::Size2D preferred = preferredSize();
    return lyr::Size2D(std::max(computed.width, preferred.width), std::max(computed.height, preferred.height));
}

// Offsets are worked out from where the children stand now, so AssignedArea has to be set before
// this runs.
void Cell::update()
{
    const Box area = boundingBox(AssignedArea);
    const lyr::Size2D preferred = preferredSize();
    // Takes the paddings off again, since the placer wants the bare content: 44 x 24 with paddings
    // of 2 gives 40 x 20. Without measured children this can turn negative, but then the loop
    // below does not run.
    const lyr::Size2D content(preferred.width - (m_paddings.left + m_paddings.right),
                              preferred.height - (m_paddings.top + m_paddings.bottom));
    ChildPlacer placer(area, m_paddings, m_horizontal_alignment, m_vertical_alignment, m_stacking_type, content);
    // One call per child and in list order, because the placer's running position moves on with
    // each box.
    for (size_t i = 0; i < m_child_boxes.size(); ++i) {
        m_measured[i]->moveBy(placer.offsetFor(m_child_boxes[i]));
    }
}

void Cell::toSerializable(SerializableCell& record) const
{
    record.width = m_width;
    record.height = m_height;
    record.rowSpan = m_row_span;
    record.colSpan = m_col_span;
    record.verticalAlignment = m_vertical_alignment;
    record.horizontalAlignment = m_horizontal_alignment;
    // The record may be one in use before, so its old ids are dropped first.
    record.children.clear();
    for (const ChildLink* link : m_children) {
        record.children.push_back(link->majorId());
    }
    record.stackingType = m_stacking_type;
    record.paddingTop = m_paddings.top;
    record.paddingBottom = m_paddings.bottom;
    record.paddingLeft = m_paddings.left;
    record.paddingRight = m_paddings.right;
    record.assignedArea = AssignedArea;
    record.row = Row;
    record.col = Col;
}

// Writes the fields directly instead of through the setters, so no layout starts and the rectangle
// from the record stands. The grid pointer is left alone; Grid::setCells sets it afterwards.
void Cell::fromSerializable(const SerializableCell& record, lyr::db::Database* database)
{
    m_width = record.width;
    m_height = record.height;
    m_row_span = record.rowSpan;
    m_col_span = record.colSpan;
    m_vertical_alignment = record.verticalAlignment;
    m_horizontal_alignment = record.horizontalAlignment;
    deleteLinks();
    // Must come before the links are made: makeLink gives each one the cell's current database.
    m_database = watched(database);
    for (unsigned long long id : record.children) {
        m_children.push_back(makeLink(id));
    }
    m_stacking_type = record.stackingType;
    m_paddings.top = record.paddingTop;
    m_paddings.bottom = record.paddingBottom;
    m_paddings.left = record.paddingLeft;
    m_paddings.right = record.paddingRight;
    AssignedArea = record.assignedArea;
    Row = record.row;
    Col = record.col;
}

lyr::db::Variant Cell::getProperty(const lyr::String& name) const
{
    if (name == "width") {
        return lyr::db::Variant(m_width);
    }
    if (name == "height") {
        return lyr::db::Variant(m_height);
    }
    if (name == "valign") {
        return lyr::db::Variant(m_vertical_alignment);
    }
    if (name == "halign") {
        return lyr::db::Variant(m_horizontal_alignment);
    }
    if (name == "stacking_type") {
        return lyr::db::Variant(m_stacking_type);
    }
    if (name == "padding_top") {
        return lyr::db::Variant(m_paddings.top);
    }
    if (name == "padding_left") {
        return lyr::db::Variant(m_paddings.left);
    }
    if (name == "padding_right") {
        return lyr::db::Variant(m_paddings.right);
    }
    if (name == "padding_bottom") {
        return lyr::db::Variant(m_paddings.bottom);
    }
    return lyr::db::Variant();
}

namespace
{

// Calls the setter with the variant's value as a T (converted when needed); nothing when it
// cannot be had.
template <typename T, typename Setter>
void setFrom(const lyr::db::Variant& value, Setter setter)
{
    lyr::Maybe<T> read = value.get<T>();
    if (read.exists()) {
        setter(read.value());
    }
}

} // namespace

// Goes through the ordinary setters, so notify acts just as in a direct call. A value that cannot
// be converted never reaches the setter and causes no layout either.
void Cell::setProperty(const lyr::String& name, const lyr::db::Variant& value, bool notify)
{
    if (name == "width") {
        setFrom<LengthValue>(value, [&](const LengthValue& v) { setWidth(v, notify); });
    } else if (name == "height") {
        setFrom<LengthValue>(value, [&](const LengthValue& v) { setHeight(v, notify); });
    } else if (name == "valign") {
        setFrom<VerticalAlignment>(value, [&](VerticalAlignment v) { setVerticalAlignment(v, notify); });
    } else if (name == "halign") {
        setFrom<HorizontalAlignment>(value, [&](HorizontalAlignment v) { setHorizontalAlignment(v, notify); });
    } else if (name == "stacking_type") {
        setFrom<StackingType>(value, [&](StackingType v) { setStackingType(v, notify); });
    } else if (name == "padding_top") {
        setFrom<double>(value, [&](double v) { setPaddingTop(v, notify); });
    } else if (name == "padding_left") {
        setFrom<double>(value, [&](double v) { setPaddingLeft(v, notify); });
    } else if (name == "padding_right") {
        setFrom<double>(value, [&](double v) { setPaddingRight(v, notify); });
    } else if (name == "padding_bottom") {
        setFrom<double>(value, [&](double v) { setPaddingBottom(v, notify); });
    }
}

} // namespace lyr::layouts
