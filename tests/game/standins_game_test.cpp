// The stand-ins that read the game's scripts or resources: the graze tuning and the waving action hint's pictures.
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "sfx/wavingactionhint.h"

#include "gametesting.h"

#include "core/refcountable.h"
#include "plugins/jsglue/context.h"
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{

// Builds a Game on a renderer without further setup. The renderer is a member and the game is
// deleted in TearDown, so the game goes first and never outlives the renderer it points to.
class StandInsWithAGame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        game = new Game(&renderer);
    }
    void TearDown() override { delete game; }

    void script(const std::string& code)
    {
        lyr::String error;
        ASSERT_TRUE(game->context()->eval(code, true, &error)) << error;
    }

    lyr::Renderer renderer;
    Game* game = nullptr;
};

TEST_F(StandInsWithAGame, WavingActionHintRefusesOptionsItCannotFind)
{
    lyr::Ref<sfx::WavingActionHint> hint(new sfx::WavingActionHint());
    hint->init(game, {}, 4, 1, 100, 100, 500, 4000, 20, lyr::AColor());
    // An empty list of names is accepted and simply leaves the hint without pictures.
    EXPECT_TRUE(hint->names().empty());
    try {
        hint->init(game, {"no_such_hint", "no_such_hint_ru"}, 4, 1, 100, 100, 500, 4000, 20, lyr::AColor());
        ADD_FAILURE() << "unknown options were accepted";
    } catch (const std::invalid_argument& error) {
        // The message names the first option that was not found, so the second name does not
        // appear in it.
        EXPECT_STREQ(error.what(), "Unable to find options:no_such_hint");
    }
    // The refused names are not kept: the hint is as empty after the exception as before.
    EXPECT_TRUE(hint->names().empty());
}

} // namespace
