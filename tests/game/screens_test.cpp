// The cut scene's sounds with a real Game.
#include "game/story/story3.h"
#include "game/storyscreen.h"

#include "screencalls.h"
#include "screentesting.h"

#include "game/game.h"
#include "utils/cp1251.h"

#include "input/events.h"
#include "scene/label.h"
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using gametesting::CountingSound;
using screentesting::Rgb;

// Checks how the third story screen holds and releases its sounds, with a real Game whose
// playSound is answered by the recorder. The fixture clears the recorder and builds the Game on
// the opened renderer; the test then chooses the sound to be given and reads its grab, stop and
// drop counts.
class ScreensTest : public screentesting::ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // A failed ASSERT in the base only leaves the base's own SetUp, so without this check the
        // Game would be built without a window.
        if (HasFatalFailure()) {
            return;
        }
        gametesting::screenCalls().clear();
        game = std::make_unique<Game>(renderer);
    }
    void TearDown() override
    {
        // The Game goes while its renderer is still set up, and the recorder is cleared after it,
        // so nothing recorded meanwhile stays behind.
        game.reset();
        gametesting::screenCalls().clear();
        ScreenTest::TearDown();
    }
    std::vector<std::string>& calls() { return gametesting::screenCalls().calls; }

    std::unique_ptr<Game> game;
    lyr::input::KeyPressEvent anyKey;
};

TEST_F(ScreensTest, TheThirdStoryScreenKeepsItsSoundsUntilItStopsThem)
{
    // Both sounds are declared outside the inner block because the story screen still stops and
    // drops the second one as it is destroyed.
    CountingSound first;
    CountingSound second;
    {
        game::StoryScreen story;
        story.setGame(game.get());
        game::story::Story3* story3 = story.getStory3Screen();
        gametesting::screenCalls().sound = &first;
        story3->queueSound("sounds/graze");
        EXPECT_EQ(calls(), std::vector<std::string>{"Game::playSound sounds/graze"});
        EXPECT_EQ(first.grabs, 1) << "kept with a reference of its own";
        gametesting::screenCalls().sound = nullptr;
        story3->queueSound("missing");
        EXPECT_EQ(story3->currentSounds().size(), 1u) << "an unknown name keeps nothing";

        story3->stopAllCurrentSounds();
        EXPECT_EQ(first.stops, 1);
        EXPECT_EQ(first.drops, 1);
        EXPECT_TRUE(story3->currentSounds().empty());
        story3->stopAllCurrentSounds();
        EXPECT_EQ(first.drops, 1);

        gametesting::screenCalls().sound = &second;
        story3->queueSound("sounds/graze");
    }
    // The screen went with a sound kept: stopped and released once.
    EXPECT_EQ(second.stops, 1);
    EXPECT_EQ(second.grabs, second.drops);
}

} // namespace
