#pragma once

#include "core/geometry2d.h"
#include "core/vector.h"
#include "db/dbtypename.h"

#include <cstdint>

// The plain records of layout grids that their JSON encodings read and write. The layouts area
// uses these definitions rather than its own. The enumerations are 32-bit, so that scripts may
// hand any value (the layout treats unknown ones by its fallbacks).
namespace lyr::layouts
{

enum Unit : int32_t
{
    LU_Auto = 0,
    LU_Pixels = 1,
    LU_Percents = 2
};

enum VerticalAlignment : int32_t
{
    LVA_Top = 0,
    LVA_Middle = 1,
    LVA_Bottom = 2
};

enum HorizontalAlignment : int32_t
{
    LHA_Left = 0,
    LHA_Middle = 1,
    LHA_Right = 2
};

enum StackingType : int32_t
{
    LST_Horizontal = 0,
    LST_Vertical = 1,
    LST_NoStacking = 2
};

/// The length of a cell side.
class LengthValue
{
public:
    LengthValue() = default;
    LengthValue(Unit unit, double value) : unit(unit), value(value) {}

    Unit unit = LU_Pixels;
    double value = 0.0;

    friend bool operator==(const LengthValue&, const LengthValue&) = default;
};

/// One grid cell as plain data.
class SerializableCell
{
public:
    LengthValue width;
    LengthValue height;
    unsigned int rowSpan = 1;
    unsigned int colSpan = 1;
    VerticalAlignment verticalAlignment = LVA_Middle;
    HorizontalAlignment horizontalAlignment = LHA_Middle;
    /// Database major ids of the cell's children, in order.
    lyr::Vector<unsigned long long> children;
    StackingType stackingType = LST_Horizontal;
    double paddingTop = 0.0;
    double paddingBottom = 0.0;
    double paddingLeft = 0.0;
    double paddingRight = 0.0;
    lyr::Rect2D assignedArea;
    unsigned int row = 0;
    unsigned int col = 0;
};

} // namespace lyr::layouts

LYR_DB_TYPENAME("lyr::layouts::HorizontalAlignment", false, lyr::layouts::HorizontalAlignment);
LYR_DB_TYPENAME("lyr::layouts::VerticalAlignment", false, lyr::layouts::VerticalAlignment);
LYR_DB_TYPENAME("lyr::layouts::StackingType", false, lyr::layouts::StackingType);
LYR_DB_TYPENAME("lyr::layouts::Unit", false, lyr::layouts::Unit);
LYR_DB_TYPENAME("lyr::layouts::SerializableCell", false, lyr::layouts::SerializableCell);
