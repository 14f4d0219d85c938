#pragma once

#include "game/story/captionwalk.h"

namespace game::story
{

/// The story's second walking screen, the bridge: two captions, then the third position leaves the screen. Reaching
/// it marks the story as played.
class Story2 : public CaptionWalk
{
public:
    static constexpr int CaptionCount = 2;

    Story2();
    ~Story2() override = default;

    /// Marks the story as played in the saved game, then sets and hides the captions and clears the flags.
    void start() override;
};

} // namespace game::story
