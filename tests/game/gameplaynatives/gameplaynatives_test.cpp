// The gameplay native table: its order, its look-ups and the registration of its rows.
#include "gameplayapicalls.h"
#include "gameplaynativetesting.h"

#include "game/artifacts/artifactrockets.h"
#include "game/balleffects/homingballeffect.h"
#include "game/pads/pads.h"
#include "widgets/completionbonuspopup.h"

#include "animations/animationsanimation.h"
#include "animations/animationsgeometry.h"
#include "scene/label.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

using game::gameplaynatives::NativeRow;

// Checks the native table by itself and then on real Game contexts, from picking out a few rows up
// to the process's whole tryInitContext. The two registration fixtures pass over
// GameplayNativeTest::SetUp, which would register all rows beforehand, so a test sees only what
// its own registration adds. tryInitContext registers the natives, runs a script snippet that
// groups them under `game`, then runs the components in a fixed order and stops at the first that
// fails. Recorded calls and component answers are globals that outlive a test, so the fixture for
// that path resets them around its tests.
TEST(GameplayNativeTable, RowsAreInNumberedOrderWithUniqueNames)
{
    // Held by reference because the look-up below is compared by address: a copied vector would
    // hold equal rows at other addresses.
    const std::vector<NativeRow>& rows = game::gameplaynatives::nativeTable();
    ASSERT_FALSE(rows.empty());
    std::set<std::string> names;
    int previous = 0;
    for (const NativeRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Strictly greater, so a repeated number fails as well as one out of order; the first row
        // is compared with 0.
        EXPECT_GT(row.number, previous);
        EXPECT_GE(row.number, 1);
        EXPECT_LE(row.number, 140);
        // insert() gives false in `second` for a name already seen, which is how a duplicate
        // shows.
        EXPECT_TRUE(names.insert(row.name).second);
        EXPECT_NE(row.build, nullptr);
        EXPECT_EQ(game::gameplaynatives::findNative(row.name), &row);
        previous = row.number;
    }
    EXPECT_EQ(game::gameplaynatives::findNative("nonesuch"), nullptr);
}

class GameplayNativeRegistration : public gametesting::GameplayNativeTest
{
protected:
    void SetUp() override
    {
        // Passes over GameplayNativeTest::SetUp: with all rows registered there, no "undefined"
        // check below could hold. The game and process it would have set are therefore set here.
        TemporaryFolder::SetUp();
        game = new Game(&renderer);
        process = game->gameplayProcess();
    }
};

TEST_F(GameplayNativeRegistration, RegistersRangesAndNamedRowsOnly)
{
    using game::gameplaynatives::registerNatives;
    lyr::jsglue::Context* context = game->context();

    // A name that is not in the table registers nothing of the list.
    EXPECT_FALSE(registerNatives(process, context, std::vector<std::string>{"hud_set_visible", "nonesuch"}));
    // hud_set_visible is a real row and stands before the unknown name in the list, so one bad
    // name keeps out even the good ones ahead of it.
    EXPECT_EQ(text("typeof hud_set_visible"), "undefined");

    EXPECT_TRUE(registerNatives(process, context, std::vector<std::string>{"spawn_boss", "hud_set_visible"}));
    EXPECT_EQ(text("typeof spawn_boss + ' ' + typeof hud_set_visible + ' ' + typeof get_boss_hps"),
              "function function undefined");

    registerNatives(process, context, 99, 101);
    // Only the first two names are rows within 99 to 101; set_boss_life lies outside the range and
    // has to stay undefined.
    EXPECT_EQ(text("typeof get_boss_hps + ' ' + typeof start_filling_boss_list + ' ' + typeof set_boss_life"),
              "function function undefined");

    // Every row becomes a global function of its name.
    registerNatives(process, context, 1, 140);
    // Both ends of the range count: leaving out row 1 or row 140 would leave a name undefined
    // here. The rows from the two calls above are simply registered again.
    for (const NativeRow& row : game::gameplaynatives::nativeTable()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(text(std::string("typeof ") + row.name), "function");
    }
}

} // namespace

namespace
{

using Calls = std::vector<std::string>;

// The calls the recorder notes during one successful tryInitContext, in order. The failure test
// also cuts each entry at its first colon to get the component's name, so entries need the
// "Class::operation" form.
const Calls ComponentChain = {"PauseMenu::tryInitContext",         "ChangeResolutionConfirmMenu::tryInitContext",
                              "ContinueMenu::tryInitContext",      "CompletionBonusPopup::tryInitContext",
                              "Portals::tryInitContext",           "Turrets::tryInitContext",
                              "ActCompleteScreen::tryInitContext", "BossStatics::tryInitContext"};

/// A Game whose context holds only what start-up gives it before the gameplay's registration (the object `game`).
class GameplayApiRegistration : public gametesting::GameplayNativeTest
{
protected:
    void SetUp() override
    {
        // The base SetUp is passed over here too, since the natives must come from tryInitContext
        // itself.
        TemporaryFolder::SetUp();
        gametesting::gameplayNativeCalls().clear();
        gametesting::gameplayApiAnswers() = {};
        makeGame();
    }
    void TearDown() override
    {
        // The answers are global: a failing component left set would make the next test's
        // initialisation fail as well.
        gametesting::gameplayApiAnswers() = {};
        GameplayNativeTest::TearDown();
    }
    void makeGame()
    {
        // A test may call this repeatedly to get a fresh script context. The old game goes first,
        // and the process pointer is fetched anew because the previous one belonged to the deleted
        // game.
        delete game;
        game = new Game(&renderer);
        process = game->gameplayProcess();
        gametesting::gameRendererForCalls() = &renderer;
    }
    // Supplies the `game` object that the grouping snippet expects. Without it tryInitContext
    // fails, which the snippet failure test relies on.
    void bootstrap() { run("game = {}; game.player = {}; game.player.Player = {};"); }
    bool initContext()
    {
        // Emptied first so that a text left by an earlier attempt cannot pass for this one's
        // error.
        initError.clear();
        return process->tryInitContext(*game->context(), initError);
    }

    std::string initError;
};

TEST_F(GameplayApiRegistration, RegistersEveryNativeGroupsThemAndRunsTheComponentsInOrder)
{
    bootstrap();
    ASSERT_TRUE(initContext()) << initError;
    EXPECT_EQ(takeCalls(), ComponentChain);

    for (const NativeRow& row : game::gameplaynatives::nativeTable()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(text(std::string("typeof ") + row.name), "function");
    }
    // Together with the strictly rising numbers from 1 to 140 checked above, a size of 140 means
    // that no number is skipped.
    EXPECT_EQ(game::gameplaynatives::nativeTable().size(), 140u);

    // Every member is the very native whose name is the object's prefix and the member's name in snake case.
    run("function snake(name) { return name.replace(/[A-Z]/g, function(c) { return '_' + c.toLowerCase(); }); }\n"
        "function grouped(object, prefix) {\n"
        "  var names = Object.keys(object);\n"
        "  var wrong = names.filter(function(member) {\n"
        "    var native = this[prefix + snake(member)];\n"
        "    return typeof native !== 'function' || object[member] !== native;\n"
        "  }, this);\n"
        "  return names.length + (wrong.length ? ' wrong: ' + wrong.join() : '');\n"
        "}");
    // The expected text is the bare member count. A member that is no function, or not the same
    // function object as its global, adds " wrong: " and its name, so one comparison covers both
    // count and identity.
    struct Group
    {
        const char* object;
        const char* prefix;
        const char* expected;
    };
    const Group groups[] = {
        {"game.CardGlobalOptions", "_card_global_options_", "6"},
        {"game.BonusGlobalOptions", "_bonus_global_options_", "8"},
        {"game.Snow", "_snow_", "9"},
        {"game.Bombs", "_bombs_", "10"},
        {"game.HUD", "_hud_", "12"},
    };
    for (const Group& g : groups) {
        SCOPED_TRACE(g.object);
        // For game.Snow with prefix _snow_, the member setMinSpeed becomes set_min_speed and is
        // compared with the global _snow_set_min_speed; nine such matches give "9".
        EXPECT_EQ(text(std::string("'' + grouped(") + g.object + ", '" + g.prefix + "')"), g.expected);
    }
    EXPECT_EQ(text("'' + (game.Snow.setMinSpeed === _snow_set_min_speed)"), "true");
    // The line without a semicolon, and the object whose first statement shares a line with the snow's last.
    EXPECT_EQ(text("typeof game.HUD.setEnemyLifeProperties"), "function");
    EXPECT_EQ(text("typeof game.Bombs + ' ' + typeof game.Snow.forcePauseTimer"), "object function");

    // What the components registered.
    EXPECT_EQ(text("typeof game.PauseMenu + ' ' + typeof game.ContinueMenu + ' ' +"
                   "typeof widgets.CompletionBonusPopup.setLeftOffset + ' ' +"
                   "typeof act_complete_screen_set_overlay_properties"),
              "object object function function");
}

TEST_F(GameplayApiRegistration, ASnippetFailureReturnsBeforeAnyComponentWithTheNativesRegistered)
{
    // Start-up never made `game`.
    gametesting::LogCapture log;
    EXPECT_FALSE(initContext());
    // Only the name of the undefined object is looked for, not the full wording of the script
    // engine's message.
    EXPECT_NE(initError.find("game"), std::string::npos) << initError;
    EXPECT_TRUE(takeCalls().empty());
    // The natives are registered before the snippet runs, so its failure takes none of them away.
    for (const NativeRow& row : game::gameplaynatives::nativeTable()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(text(std::string("typeof ") + row.name), "function");
    }
    // Both names are made by components, so neither may exist when the chain was not reached.
    EXPECT_EQ(text("typeof widgets + ' ' + typeof act_complete_screen_set_overlay_properties"),
              "undefined undefined");
    // The caller logs the failure.
    EXPECT_TRUE(log.atLeast(lyr::log::WARNING).empty());
}

TEST_F(GameplayApiRegistration, AComponentThatFailsEndsTheChainWithItsError)
{
    // Each round makes another component fail, from the first to the last in the chain.
    for (size_t failing = 0; failing < ComponentChain.size(); ++failing) {
        // "PauseMenu::tryInitContext" is cut at its first colon and gives "PauseMenu".
        const std::string name = ComponentChain[failing].substr(0, ComponentChain[failing].find(':'));
        SCOPED_TRACE(name);
        // A new context for each round, so nothing registered by the round before can help or
        // hinder this one.
        makeGame();
        takeCalls();
        bootstrap();
        gametesting::gameplayApiAnswers().failing_component = name;
        EXPECT_FALSE(initContext());
        EXPECT_EQ(initError, name + " refused");
        // The failing component is itself noted, hence the + 1: with failing = 2 the record holds
        // PauseMenu, ChangeResolutionConfirmMenu and ContinueMenu, and nothing after them.
        EXPECT_EQ(takeCalls(), Calls(ComponentChain.begin(), ComponentChain.begin() + failing + 1));
    }
}

TEST_F(GameplayApiRegistration, MemberCallablesStayBoundToTheProcessObjects)
{
    bootstrap();
    ASSERT_TRUE(initContext()) << initError;
    // Collecting before the first call shows that the callables do not depend on script objects
    // that nothing refers to any more.
    collectGarbage();

    run("_homing_ball_effect_init_animation_properties(['homing/1', 'homing/2'], 40);"
        "_homing_ball_effect_init_impulse_properties(1.5, 2.5, 3, 'pulse');"
        "_homing_ball_effect_init_particle_properties(1, 2, 3, 4, 5, 6);"
        "_pads_set_damage_cooldown(250);"
        "_artifact_rockets_set_ball_lightning_properties(new lyr.animations.Rotate(), 'white',"
        "  new lyr.Rect2D(1, 2, 3, 4), {x: 5, y: 6}, 'lightning', {x: 0, y: 300});");
    // Drops the script's own hold on the Rotate object, so the reference count checked below is
    // that of the rockets alone.
    collectGarbage();

    auto* homing = dynamic_cast<game::balleffects::HomingBallEffect*>(
        process->ball()->effect(game::balleffects::HomingBallEffect::globalMetaData()->name()));
    ASSERT_NE(homing, nullptr);
    // The effect found by name and the one the process hands out are one object, so the callables
    // changed the effect that is in use.
    EXPECT_EQ(homing, process->ball()->homingEffect());
    EXPECT_EQ(homing->frames(), (lyr::Vector<lyr::String>{"homing/1", "homing/2"}));
    EXPECT_EQ(homing->cycleTime(), 40);
    EXPECT_DOUBLE_EQ(homing->duration(), 1.5);
    EXPECT_DOUBLE_EQ(homing->impulseSpeed(), 2.5);
    EXPECT_EQ(homing->impulseCount(), 3u);
    EXPECT_EQ(homing->impulseSound(), "pulse");
    // The script passed 1 to 6 in order. The fourth is an integer count and is checked separately
    // below, which is why 4 is missing from this list.
    EXPECT_EQ((lyr::Vector<double>{homing->particleLifetime(), homing->emissionInterval(), homing->particleSpeed(),
                                   homing->smallestDeviation(), homing->largestDeviation()}),
              (lyr::Vector<double>{1, 2, 3, 5, 6}));
    EXPECT_EQ(homing->particlesPerEmission(), 4u);
    EXPECT_EQ(process->pads()->damageCooldown(), 250);

    game::artifacts::ArtifactRockets* rockets = process->artifactRockets();
    // The animation the script let go of lives on in the rockets.
    ASSERT_NE(rockets->ballLightningAnimation(), nullptr);
    EXPECT_EQ(rockets->ballLightningAnimation()->refsCount(), 1);
    EXPECT_EQ(rockets->ballLightningOptions(), "white");
    EXPECT_EQ(rockets->ballLightningBodyRect(), lyr::Rect2D(1, 2, 3, 4));
    EXPECT_EQ(rockets->ballLightningBodyOffset(), lyr::Point2D(5, 6));
    EXPECT_EQ(rockets->ballLightningSound(), "lightning");
    EXPECT_EQ(rockets->ballLightningSpeed(), lyr::Point2D(0, 300));

    // A wrong argument list is refused before the effect is reached.
    EXPECT_NE(error("_homing_ball_effect_init_animation_properties(['x'])"), "<no error>");
    EXPECT_NE(error("_artifact_rockets_set_ball_lightning_properties(null, 'white', new lyr.Rect2D(0, 0, 1, 1),"
                    " {x: 0, y: 0}, 'l', {x: 0, y: 0})"),
              "<no error>");
    // The refused calls carried one frame 'x' and the sound 'l'; the two frames and "lightning"
    // from the accepted calls must remain.
    EXPECT_EQ(homing->frames().size(), 2u);
    EXPECT_EQ(rockets->ballLightningSound(), "lightning");
}

TEST_F(GameplayApiRegistration, CompletionPopupNativesKeepWhatScriptsSet)
{
    bootstrap();
    ASSERT_TRUE(initContext()) << initError;
    run("var p = widgets.CompletionBonusPopup;"
        "p.setLeftOffset(40); p.setUnderlayColor({r: 1, g: 2, b: 3, a: 4}); p.setOverlayColor({r: 5, g: 6, b: 7});"
        "p.setLabelProperties('DejaVu Sans', 25, {r: 9, g: 9, b: 9, a: 0}); p.setAnimationTime(800);"
        "p.setLineSpacing(1.2); p.setInnerPaddings(12, 16, 17, 13); p.setHideTitleOverlayAndHint(true);"
        "p.setFixedWidth(320); p.setFixedHeight(200); p.clearFixedHeight();"
        "p.setCompletionTemplates('Level {0} cleared', 'Уровень {0}'); p.setTotalLabels('Total', 'Итого');");
    const widgets::CompletionBonusPopup* popup = process->completionBonusPopup();
    EXPECT_EQ(popup->leftOffset(), 40);
    EXPECT_EQ(popup->revealAnimation()->time(), 800);
    EXPECT_EQ(popup->lineSpacing(), 1.2);
    // The four paddings keep the order of the script's arguments, index 0 holding 12 and index 3
    // holding 13.
    EXPECT_EQ((std::vector<double>{popup->paddings(0), popup->paddings(1), popup->paddings(2), popup->paddings(3)}),
              (std::vector<double>{12, 16, 17, 13}));
    EXPECT_FALSE(popup->titleLabel()->visible());
    EXPECT_FALSE(popup->overlay()->visible());
    EXPECT_EQ(popup->fixedWidth().valueOr(0), 320);
    // The script set the height to 200 and then cleared it, so absence here shows the clearing,
    // while the width of 320 stays.
    EXPECT_FALSE(popup->fixedHeight().exists());
    // The second text is converted for the fonts.
    EXPECT_EQ(popup->completionTemplates(),
              (lyr::Vector<lyr::String>{"Level {0} cleared", "\xD3\xF0\xEE\xE2\xE5\xED\xFC {0}"}));
    EXPECT_EQ(popup->rowTexts(widgets::CompletionBonusPopup::TotalRow).size(), 2u);
    EXPECT_TRUE(popup->rowTexts(widgets::CompletionBonusPopup::TimeRow).empty());

    EXPECT_NE(error("widgets.CompletionBonusPopup.setTimeLabels('Time')"), "<no error>");
    // The call with one text instead of two is refused as a whole and leaves the row empty.
    EXPECT_TRUE(popup->rowTexts(widgets::CompletionBonusPopup::TimeRow).empty());
    // The registration makes the object afresh.
    run("widgets.CompletionBonusPopup.extra = 1;");
    ASSERT_TRUE(process->completionBonusPopup()->tryInitContext(*game->context(), initError));
    // The `extra` member is gone, so the second registration replaced the object instead of adding
    // to it; 21 is the full member count.
    EXPECT_EQ(text("typeof widgets.CompletionBonusPopup.extra + ' ' + Object.keys(widgets.CompletionBonusPopup).length"),
              "undefined 21");
}

} // namespace
