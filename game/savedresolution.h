#pragma once

#include "core/geometry2d.h"

namespace game
{

/// Whether the screen size a game was saved at can rescale its positions: both sides finite and above 0. The game
/// always saves its window's size; only a file edited by hand or damaged holds another.
bool isUsableSavedResolution(const lyr::Size2D& saved);

/// The screen size the saved pieces of a level are rescaled from: the saved size when it is usable, otherwise the
/// actual resolution, so that positions are taken as saved.
lyr::Size2D rescalingResolution(const lyr::Size2D& saved);

/// A saved point placed at the actual resolution W × H: (x × W / Ws, y × H / Hs); the point as saved when the saved
/// size is not usable.
lyr::Point2D rescaleSavedPosition(const lyr::Point2D& point, const lyr::Size2D& saved);

/// The one WARNING of a level rebuilt from a saved game whose screen size is not usable; nothing otherwise.
void warnIfUnusableSavedResolution(const lyr::Size2D& saved);

} // namespace game
