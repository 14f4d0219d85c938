// The stand-ins that read the game's scripts or resources: the pads' restitution, the graze tuning and the waving
// action hint's pictures.
#include "game/bullets/bulletsettings.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/pads/pads.h"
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

TEST_F(StandInsWithAGame, PadsReadTheirRestitutionCoefficientOnInit)
{
    struct Case
    {
        const char* name;
        const char* value;  // the script's "game.GameplayProcess.padRestitutionCoefficient"
        double expected;
    };
    const Case cases[] = {
        {"a number", "0.75", 0.75},
        {"an integer", "2", 2.0},
        {"undefined", "undefined", 0.0},
        {"a string", "'high'", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script(std::string("var game = {GameplayProcess: {padRestitutionCoefficient: ") + c.value + "}};");
        game::pads::Pads pads;
        pads.setGame(game);
        pads.init();
        EXPECT_EQ(pads.restitutionCoefficient(), c.expected);
    }

    // Without the scripts' object the expression fails: logged, and the coefficient is 0.
    script("game = undefined;");
    gametesting::LogCapture log;
    game::pads::Pads pads;
    pads.setGame(game);
    pads.init();
    EXPECT_EQ(pads.restitutionCoefficient(), 0.0);
    EXPECT_EQ(log.atLeast(lyr::log::CRITICAL).size(), 1u);
}

TEST_F(StandInsWithAGame, BulletSettingsReadTheThreeGrazeValues)
{
    script("var game = {GameplayProcess: {grazeMaxSounds: 3, grazeSound: 'sounds/graze', grazeScoreBonus: 120.5,"
           " grazeMaxCount: 9}};");
    game::bullets::BulletSettings settings;
    settings.init(game->gameplayProcess());
    EXPECT_EQ(settings.maxGrazeSounds(), 3u);
    EXPECT_EQ(settings.grazeSound(), "sounds/graze");
    EXPECT_EQ(settings.grazeSoundHoldTime(), 120.5);

    // A value missing or of another kind keeps the one read before.
    script("game.GameplayProcess = {grazeMaxSounds: 'many', grazeScoreBonus: 7};");
    settings.init(game->gameplayProcess());
    EXPECT_EQ(settings.maxGrazeSounds(), 3u);
    EXPECT_EQ(settings.grazeSound(), "sounds/graze");
    EXPECT_EQ(settings.grazeSoundHoldTime(), 7.0);
}

TEST_F(StandInsWithAGame, WavingActionHintRefusesOptionsItCannotFind)
{
    lyr::Ref<sfx::WavingActionHint> hint(new sfx::WavingActionHint());
    hint->init(game, {}, 4, 1, 100, 100, 500, 4000, 20, lyr::AColor());
    EXPECT_TRUE(hint->names().empty());
    try {
        hint->init(game, {"no_such_hint", "no_such_hint_ru"}, 4, 1, 100, 100, 500, 4000, 20, lyr::AColor());
        ADD_FAILURE() << "unknown options were accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Unable to find options:no_such_hint");
    }
    EXPECT_TRUE(hint->names().empty());
}

} // namespace
