#include "game/story/story2.h"

#include "game/game.h"
#include "game/storyscreen.h"

namespace game::story
{

Story2::Story2() : CaptionWalk("story2", CaptionCount) {}

void Story2::start()
{
    // The story counts as played once this screen has been reached, even if it is quit here.
    if (Game* game = storyScreen() ? storyScreen()->game() : nullptr) {
        game->progressStatus().m_has_played_story = true;
    }
    CaptionWalk::start();
}

} // namespace game::story
