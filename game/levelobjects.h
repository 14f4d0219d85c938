#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/dbtable.h"

#include <algorithm>
#include <cstring>

namespace lyr
{
class Way;
}

namespace game
{

/// Where a level object whose middle lies there at the default resolution stands in the window: the nearest pivot
/// point of the way is carried to the actual resolution, the object's offset from it is kept (a null way anchors
/// the middle itself). An unset default resolution keeps the point.
lyr::Point2D anchorToNearestWayPoint(const lyr::Point2D& middle, lyr::Way* way);

/// The objects of class T in the table that belong to the scene and whose names start with the prefix, lowest
/// cached layer first (equal layers keep the table's order).
template <typename T>
lyr::Vector<T*> fetchLevelObjects(lyr::db::Table* table, unsigned long long sceneId, const char* prefix)
{
    lyr::Vector<T*> found;
    if (!table) {
        return found;
    }
    const auto length = static_cast<unsigned>(std::strlen(prefix));
    for (lyr::db::Object* object : table->objectList()) {
        auto* node = dynamic_cast<T*>(object);
        if (node && node->sceneId() == sceneId && node->objectName().startsWith(prefix, length)) {
            found.push_back(node);
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const T* a, const T* b) { return a->cachedLayer() < b->cachedLayer(); });
    return found;
}

} // namespace game
