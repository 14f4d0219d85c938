#pragma once

#include "game/story/captionwalk.h"

namespace game::story
{

/// The story's first walking screen, the road: three captions, then the fourth position leaves the screen. A help
/// line names the walking keys.
class Story1 : public CaptionWalk
{
public:
    static constexpr int CaptionCount = 3;

    Story1();
    ~Story1() override = default;

    /// The captions' links and the help line's.
    void initializeLinks() override;
    /// Sets and hides the captions, writes the help line (its text follows the captions' in the texts), clears the
    /// flags.
    void start() override;

private:
    lyr::db::TypedLink<lyr::Label> m_help_label;
};

} // namespace game::story
