#pragma once

#include "core/hash.h"

#include <array>

namespace game::bosses
{

/// One part of the second boss as a bit: the middle (main sprite, main underlay, main body) or one of the five eyes.
/// A set of them is a visualization state.
enum EyeStateIndex : unsigned int
{
    ESI_None = 0,
    ESI_Middle = 1,
    ESI_Top = 2,
    ESI_LeftTop = 4,
    ESI_LeftBottom = 8,
    ESI_RightTop = 16,
    ESI_RightBottom = 32
};

/// The five eyes in their order (sprite indexes 0 to 4).
inline constexpr std::array<EyeStateIndex, 5> FiveEyes = {ESI_Top, ESI_LeftTop, ESI_LeftBottom, ESI_RightTop,
                                                          ESI_RightBottom};
/// Every eye, no middle.
inline constexpr unsigned int AllEyesState = 62;

/// How an eye looks: whether it follows the player, the angle it looks at (from straight down, positive towards +x;
/// for a tracking eye the last angle drawn) and whether it looks straight ahead.
struct EyeBehaviourState
{
    bool shouldTrack = false;
    float angle = 0.0f;
    bool isMiddle = false;
};

inline bool operator==(const EyeBehaviourState& a, const EyeBehaviourState& b)
{
    return a.shouldTrack == b.shouldTrack && a.angle == b.angle && a.isMiddle == b.isMiddle;
}

using EyeBehaviourStates = lyr::Hash<EyeStateIndex, EyeBehaviourState>;

/// "top", "left_top", "left_bottom", "right_top", "right_bottom"; empty for the middle or a mask.
inline const char* eyeName(EyeStateIndex index)
{
    switch (index) {
    case ESI_Top:
        return "top";
    case ESI_LeftTop:
        return "left_top";
    case ESI_LeftBottom:
        return "left_bottom";
    case ESI_RightTop:
        return "right_top";
    case ESI_RightBottom:
        return "right_bottom";
    default:
        return "";
    }
}

} // namespace game::bosses
