#pragma once

#include <cstdint>

namespace game
{

/// Where the options menu was opened from.
enum ConfigChangeLocation : int32_t
{
    /// The pause menu, during play.
    CCL_InGame = 0,
    /// The title menu.
    CCL_TitleScreen = 1
};

} // namespace game
