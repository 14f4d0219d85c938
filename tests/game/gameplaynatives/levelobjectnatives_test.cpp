// The gameplay natives for the tuning of cards, bonuses, snow, bombs, pads, bullets and tasks, called from script on
// a Game's context.
#include "describe.h"
#include "gameplaynativetesting.h"

#include "game/bombs/bombs.h"
#include "game/bonus/bonusdefinition.h"
#include "game/bonus/bonusglobaloptions.h"
#include "game/bullets/bulletregistry.h"
#include "game/bullets/bullettypesettings.h"
#include "game/cards/cardglobaloptions.h"
#include "game/cards/cardspriteoptions.h"
#include "game/cards/cards.h"
#include "game/pads/pads.h"
#include "game/snow/snow.h"
#include "game/tasks/bulletburst.h"
#include "game/tasks/tasklist.h"

#include "animations/animationscolor.h"
#include "animations/animationsgeometry.h"
#include "animations/animationstexture.h"
#include "core/refcountable.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using gametesting::LogCapture;
using gametesting::describe::color;
using gametesting::describe::list;
using gametesting::describe::point;

// Calls the tuning natives from script and reads the result back from the C++ manager that owns
// the setting. The base fixture has registered all 140 natives, so a test only runs code and
// compares texts, mostly through tables of a call, a reader and an expected text. Rows of a table
// share one Game, so what a row sets is still there for the rows after it. Beyond plain
// forwarding, the tests cover repeated names, animations shared with script, pooled tasks, and two
// kinds of refusal: a count out of bounds logs a warning, while a wrong argument raises a script
// error.
class LevelObjectNatives : public gametesting::GameplayNativeTest
{
protected:
    game::cards::CardGlobalOptions* cards() { return process->cardGlobalOptions(); }
    game::bonus::BonusGlobalOptions* bonuses() { return process->bonusGlobalOptions(); }
    game::snow::Snow* snow() { return process->snow(); }
    game::bombs::Bombs* bombs() { return process->bombs(); }
    game::pads::Pads* pads() { return process->pads(); }
    game::tasks::TaskList* tasks() { return process->taskList(); }
    game::bullets::BulletRegistry* bullets() { return process->bulletRegistry(); }
};

/// A script call and what its receiver holds afterwards.
struct Case
{
    const char* code;
    // Called only after the code has run, so it reads the state the call left behind, not the
    // state when the table was built.
    std::function<std::string()> held;
    std::string expected;
};

TEST_F(LevelObjectNatives, EveryTuningNativeForwardsItsArgumentsInOrder)
{
    // Script globals used by later rows. One colour is a plain object and the other an lyr.AColor,
    // so both forms are passed where a native takes a colour.
    run("var red = {r: 255, g: 0, b: 0, a: 10}; var blue = new lyr.AColor(0, 0, 255, 20);");
    const Case cases[] = {
        // Cards.
        {"_card_global_options_set_card_animation_time(600)", [this] { return fmt::format("{0}", cards()->time()); },
         "600"},
        {"_card_global_options_set_card_properties([['red_1', 'red_2'], ['blue_1']], ['cards/red', 'cards/blue'])",
         [this] {
             // The kind is looked up by its options name and again by the card name red_2; "
             // named" is added only if both give the same object. Its faces are the first names of
             // the two inner lists, red_1 and blue_1.
             const game::cards::CardSpriteOptions* kind = cards()->spriteOptionsForCard("cards/blue");
             return kind ? list(kind->faces()) + (cards()->spriteOptionsForCard("red_2") == kind ? " named" : "")
                         : std::string("none");
         },
         "[red_1,blue_1] named"},
        {"_card_global_options_set_rotation_properties(4000, 2500, 4, 3)",
         [this] {
             // Four arguments are passed and the first two are read back: the full period of 4000,
             // then the inner one of 2500.
             return fmt::format("{0} {1}", cards()->fullRotationPeriodTime(), cards()->innerRotationPeriodTime());
         },
         "4000 2500"},
        {"_card_global_options_set_hit_properties(300, 6)",
         [this] { return fmt::format("{0} {1}", cards()->hitRotationTime(), cards()->hitRotationVerticalAmplitude()); },
         "300 6"},
        {"_card_global_options_set_death_animation_properties(600, 10, 3)",
         [this] {
             // Time, amplitude and count have different values, so two swapped arguments would
             // change the text.
             return fmt::format("{0} {1} {2}", cards()->dieRotationTime(), cards()->dieRotationAmplitude(),
                                cards()->dieRotationCount());
         },
         "600 10 3"},
        {"_card_global_options_add_bullet_burst('ring', 100, 12, 0.5, 240, 'spark', 'sounds/burst');"
         "_card_global_options_add_bullet_burst('ring', 200, 6, 1, 120, 'snow', '')",
         [this] {
             // The row makes two calls with the same name, so this shows that bursts add up under
             // "ring" in call order. Each ends with a semicolon; the second has an empty sound,
             // which leaves the space before its semicolon.
             std::string out;
             for (const game::cards::BulletBurstSettings& e : cards()->getBulletBurstTemplate("ring")) {
                 out += fmt::format("{0} {1} {2} {3} {4} {5};", e.interval, e.bulletCount, e.initialAngle, e.speed,
                                    std::string(e.bulletType), std::string(e.sound));
             }
             return out;
         },
         "100 12 0.5 240 spark sounds/burst;200 6 1 120 snow ;"},
        {"_cards_set_card_hit_sounds(['sounds/hit_1', 'sounds/hit_2'], [60, 80.5])",
         [this] {
             // The native takes names and intervals as parallel arrays and the manager keeps them
             // as pairs. Splitting the pairs again shows that they were matched by index: hit_1
             // with 60, hit_2 with 80.5.
             lyr::Vector<lyr::String> names;
             lyr::Vector<double> intervals;
             for (const game::cards::Cards::CardSound& sound : process->cards()->cardHitSounds()) {
                 names.push_back(sound.name);
                 intervals.push_back(sound.minimumInterval);
             }
             return list(names) + " " + list(intervals);
         },
         "[sounds/hit_1,sounds/hit_2] [60,80.5]"},

        // Bonuses.
        {"_bonus_global_options_set_bouncing_speed(200.5)",
         [this] { return fmt::format("{0}", bonuses()->bonusBouncingSpeed()); }, "200.5"},
        {"_bonus_global_options_set_bouncing_count(2)",
         [this] { return fmt::format("{0}", bonuses()->bonusBouncingCount()); }, "2"},
        {"_bonus_global_options_set_life_combo_count(10)",
         [this] { return fmt::format("{0}", bonuses()->lifeComboCount()); }, "10"},
        {"_bonus_global_options_set_bonus_combo_multiplier(3)",
         [this] { return fmt::format("{0}", bonuses()->bonusComboMultiplier()); }, "3"},
        {"_bonus_global_options_set_score_font_label_properties(800, {x: 0, y: 40}, 'Mono', 25, {x: 1, y: 2}, red)",
         [this] {
             // Both offsets are points and both sizes are numbers, so each is given its own value:
             // (0,40) is the starting offset and (1,2) the ending one.
             return fmt::format("{0} {1} {2} {3} {4} {5}", bonuses()->scoreLabelTime(),
                                point(bonuses()->scoreLabelStartingOffset()), std::string(bonuses()->scoreLabelFont()),
                                bonuses()->scoreLabelFontSize(), point(bonuses()->scoreLabelEndingOffset()),
                                color(bonuses()->scoreLabelColor()));
         },
         "800 (0,40) Mono 25 (1,2) rgba(255,0,0,10)"},
        {"_bonus_global_options_add_definition('coin', 100, true, 'bonus/coin', null, function() {})",
         [this] {
             // An unknown name gives an empty result, reported as "none" so that the comparison
             // fails instead of the test crashing. The script's null animation is accepted and
             // stays null.
             const auto d = bonuses()->definition("coin");
             return d ? fmt::format("coin {0} {1} {2} {3}", d->scorePrize(), d->useCombo(),
                                    std::string(d->options()), d->animation() ? "animation" : "null")
                      : std::string("none");
         },
         "coin 100 true bonus/coin null"},

        // Snow.
        {"_snow_set_label_properties(1500, 6, red, ['Time is up!', 'T'], 'Mono', 29)",
         [this] {
             // The label texts arrive as an array and keep their order; the remaining values are
             // single settings.
             return fmt::format("{0} {1} {2} {3} {4} {5}", snow()->labelTime(), snow()->labelBlinkFrequency(),
                                color(snow()->labelColor()), list(snow()->labelTexts()),
                                std::string(snow()->labelFont()), snow()->labelFontSize());
         },
         "1500 6 rgba(255,0,0,10) [Time is up!,T] Mono 29"},
        {"_snow_set_min_speed({x: -20, y: -160}, {x: 1, y: 2}, {x: 3, y: 4}, {x: 5, y: 6})",
         [this] { return list(snow()->minSpeed()); }, "[(-20,-160),(1,2),(3,4),(5,6)]"},
        {"_snow_set_max_speed({x: 20, y: -100}, {x: 30, y: 0}, {x: 2, y: 0}, {x: 3, y: 0})",
         [this] { return list(snow()->maxSpeed()); }, "[(20,-100),(30,0),(2,0),(3,0)]"},
        {"_snow_set_bullet_type('snow')", [this] { return std::string(snow()->bulletType()); }, "snow"},
        {"_snow_set_time_to_finish_level(180000)", [this] { return fmt::format("{0}", snow()->timeToFinishLevel()); },
         "180000"},
        {"_snow_set_bounds_to_emit_bullets(5)", [this] { return fmt::format("{0}", snow()->boundsToEmitBullets()); },
         "5"},
        {"_snow_set_emit_frequency_distribution(600, 1400)",
         [this] {
             // The pair holds the two arguments as given, 600 first and 1400 second.
             const auto& d = snow()->emitFrequencyTimeDistribution();
             return fmt::format("{0} {1}", d.first, d.second);
         },
         "600 1400"},
        {"_snow_set_amount_distribution(1, 3)",
         [this] {
             const auto& d = snow()->amountDistribution();
             return fmt::format("{0} {1}", d.first, d.second);
         },
         "1 3"},

        // Bombs.
        {"_bombs_set_sprite_parameters(['hud/bomb', 'hud/bomb2'], 24, 25, 200, 300, 400)",
         [this] {
             // Two frame names are passed but the frame list stays empty, and the fade time reads
             // 0 although 200, 300 and 400 were passed. Only the first two numbers, 24 and 25,
             // show up in what is read back.
             return fmt::format("{0} {1} {2} {3}", bombs()->slideEndX(), bombs()->growScale(), bombs()->frames().size(),
                                bombs()->fadeAnimation()->time());
         },
         "24 25 0 0"},
        {"_bombs_set_rocket_emit_properties(520, 120)",
         [this] { return fmt::format("{0} {1}", bombs()->defaultRocketSpeed(), bombs()->launchInterval()); }, "520 120"},
        {"_bombs_set_rocket_count(4)", [this] { return fmt::format("{0}", bombs()->rockets().size()); }, "4"},
        {"_bombs_set_rocket_part_options(['white', 'trail'])", [this] { return fmt::format("{0}", bombs()->rocketPartOptionCount()); },
         "0"},
        {"_bombs_set_rocket_parts_count([6, 3])", [this] { return list(bombs()->partCount()); }, "[6,3]"},
        {"_bombs_set_rocket_colors([red, blue])", [this] { return list(bombs()->rocketColors()); },
         "[rgba(255,0,0,10),rgba(0,0,255,20)]"},
        {"_bombs_set_rocket_head_rotation_period(600)",
         [this] { return fmt::format("{0}", bombs()->rocketHeadRotationPeriod()); }, "600"},
        {"_bombs_set_rocket_hit_proximity(12)", [this] { return fmt::format("{0}", bombs()->hitProximity()); },
         "12"},
        {"_bombs_set_rocket_explosion_properties(400, 3)",
         [this] { return fmt::format("{0} {1}", bombs()->explosionTime(), bombs()->explosionTransitionCount()); },
         "400 3"},
        {"_bombs_set_bezier_pivot_vectors({x: -120, y: 160}, {x: 120, y: 320})",
         [this] { return point(bombs()->bezierStartPivotVector()) + " " + point(bombs()->bezierEndPivotVector()); },
         "(-120,160) (120,320)"},

        // Pads: the pads' own member callables.
        {"_pads_add_settings_for_rectangular_pads(['pad_1', 'pad_2'], 80, new lyr.Rect2D(0, 0, 64, 16))",
         [this] {
             // The kind is found through its second frame, pad_2, yet its options name is the
             // first, pad_1. Pads added by this native are invincible, unlike the destructible
             // ones in the next row.
             const auto* k = pads()->settingsForRectangularPads("pad_2");
             return k ? list(k->stages[0]->list()) +
                            fmt::format(" {0} {1}x{2} {3} {4}", k->stages[0]->time(), k->rectangle.width(),
                                        k->rectangle.height(), k->options_name, k->invincible)
                      : std::string("none");
         },
         "[pad_1,pad_2] 80 64x16 pad_1 true"},
        {"_pads_add_settings_for_destructible_rectangular_pads([['a1', 'a2'], ['b1']], [50, 60], "
         "new lyr.Rect2D(0, 0, 32, 8), false, 3)",
         [this] {
             // Each inner list is a stage with its own time: a1 and a2 with 50, b1 with 60. The
             // look-up uses a2, the second frame of the first stage, so it does not depend on the
             // first frame alone.
             const auto* k = pads()->settingsForRectangularPads("a2");
             return k ? list(k->stages[0]->list()) + list(k->stages[1]->list()) +
                            fmt::format(" {0},{1} {2}x{3} {4} {5} {6}", k->stages[0]->time(), k->stages[1]->time(),
                                        k->rectangle.width(), k->rectangle.height(), k->invincible, k->life,
                                        k->stages[1]->looped())
                      : std::string("none");
         },
         "[a1,a2][b1] 50,60 32x8 false 3 false"},
        // A round kind whose first frame does not resolve is not registered.
        {"_pads_add_settings_for_destructible_radial_pads([['r1']], [40], {x: 5, y: 6}, 12.5, false, 2)",
         [this] { return fmt::format("{0}", pads()->settingsForRadialPads("r1") != nullptr); }, "false"},
        {"_pads_set_damage_cooldown(750)", [this] { return fmt::format("{0}", pads()->damageCooldown()); }, "750"},

        // Bullets and tasks.
        {"disable_bullet_spawn()", [this] { return fmt::format("{0}", bullets()->isBulletSpawnDisabled()); },
         "true"},
        {"kill_all_bullets()", [this] { return fmt::format("{0}", bullets()->activeBullets().size()); }, "0"},
        {"_task_list_set_lightning_strike_properties(2, ['s1'], 10, ['l1', 'l2'], 20, ['e1'], 30, "
         "['sounds/zap'], 400, 5)",
         [this] {
             // The strike has three animations, each passed as a frame list followed by its time.
             // Distinct times of 10, 20 and 30 would reveal a list joined to the wrong phase.
             const lyr::animations::OptionList* start = tasks()->lightningStrikeStartAnimation();
             const lyr::animations::OptionList* main = tasks()->lightningStrikeMainAnimation();
             const lyr::animations::OptionList* finish = tasks()->lightningStrikeFinishAnimation();
             return fmt::format("{0} {1} {2} {3} {4} {5} {6} {7} {8} {9}", tasks()->lightningStrikeCount(),
                                list(start->list()), start->time(), list(main->list()), main->time(),
                                list(finish->list()), finish->time(), list(tasks()->lightningStrikeSounds()),
                                tasks()->lightningStrikeSpeed(), tasks()->lightningStrikeDamageCount());
         },
         "2 [s1] 10 [l1,l2] 20 [e1] 30 [sounds/zap] 400 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The call has to come before held(), which reads whatever the manager contains at that
        // moment.
        run(c.code);
        EXPECT_EQ(c.held(), c.expected);
    }
}

TEST_F(LevelObjectNatives, SnowSwitchesAreSetNotFlipped)
{
    // The level timer must be running first; otherwise finding it stopped after the pause would
    // prove nothing.
    snow()->start();
    ASSERT_TRUE(snow()->isLevelTimerRunning());
    run("_snow_force_pause_timer()");
    EXPECT_FALSE(snow()->isLevelTimerRunning());

    struct Step
    {
        const char* code;
        bool enabled;
    };
    // Each value is sent twice in a row. A native that flipped the switch would turn snow off at
    // the second true, whatever the state was before the first.
    const Step steps[] = {
        {"toggle_snow_enabled(true)", true},
        {"toggle_snow_enabled(true)", true},
        {"toggle_snow_enabled(false)", false},
        {"toggle_snow_enabled(false)", false},
        {"toggle_snow_enabled(true)", true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.code);
        run(s.code);
        EXPECT_EQ(snow()->isEnabled(), s.enabled);
    }
}

TEST_F(LevelObjectNatives, ARepeatedBulletTypeIsLoggedAndKeepsItsFirstLook)
{
    // One registration attempt and the warning it should cause.
    struct Step
    {
        const char* code;
        std::string warning;  // empty: none
    };
    // The two native forms share one set of names: "star" from the simple form blocks the
    // three-part form, and "comet" blocks the other way round. The wording of the warning tells
    // which form was refused.
    const Step steps[] = {
        {"_bullet_type_registry_add_simple_type('star', 'bullets/star', {r: 1, g: 2, b: 3, a: 4}, true)", ""},
        {"_bullet_type_registry_add_simple_type('star', 'bullets/other', {r: 9, g: 9, b: 9, a: 9}, false)",
         "Failed to add simple registry type star: star is already registered"},
        {"_bullet_type_registry_add_three_part_type('comet', 'head', 'body', 'tail', {r: 5, g: 6, b: 7, a: 8}, 12, "
         "4.5, false)",
         ""},
        {"_bullet_type_registry_add_three_part_type('star', 'a', 'b', 'c', {r: 0, g: 0, b: 0, a: 0}, 1, 2, false)",
         "Failed to add bullet registry type star: star is already registered"},
        {"_bullet_type_registry_add_simple_type('comet', 'x', {r: 0, g: 0, b: 0, a: 0}, true)",
         "Failed to add simple registry type comet: comet is already registered"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.code);
        // A capture for each step, so a warning is counted only for the call that caused it.
        LogCapture log;
        // The script sees no error.
        run("var after = false;" + std::string(s.code) + "; after = true;");
        // `after` is set back to false at the start of every step and becomes true only if the
        // call returned without throwing.
        EXPECT_EQ(text("'' + after"), "true");
        const auto warnings = log.atLeast(lyr::log::WARNING);
        if (s.warning.empty()) {
            EXPECT_TRUE(warnings.empty());
        } else {
            // Asserted, not just expected, because the next lines read the first element.
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0].priority, lyr::log::WARNING);
            EXPECT_EQ(warnings[0].text, s.warning);
        }
    }

    // Both forms register under the next index with their first look; names the renderer's trees lack stay null.
    ASSERT_EQ(bullets()->typeCount(), 2u);
    // The indices are fixed by order of registration and are used for the look-ups below, so a
    // mismatch has to end the test here.
    ASSERT_EQ(bullets()->bulletHash("star"), 0);
    ASSERT_EQ(bullets()->bulletHash("comet"), 1);
    const game::bullets::BulletTypeSettings* star = bullets()->typeSettings(0);
    EXPECT_FALSE(star->three_part);
    EXPECT_EQ(star->main_options, nullptr);
    // The colour of the first call, not the 9,9,9,9 of the refused repeat; the same goes for the
    // deflectable flag, which the repeat passed as false.
    EXPECT_EQ(color(star->colour), "rgba(1,2,3,4)");
    EXPECT_TRUE(star->deflectable);
    // The simple form takes no size, so the width stays at zero.
    EXPECT_EQ(star->width, 0.0);
    const game::bullets::BulletTypeSettings* comet = bullets()->typeSettings(1);
    EXPECT_TRUE(comet->three_part);
    EXPECT_EQ(color(comet->colour), "rgba(5,6,7,8)");
    // The two numbers after the colour are width, then length: 12 and 4.5.
    EXPECT_EQ(comet->width, 12.0);
    EXPECT_EQ(comet->length, 4.5);
    EXPECT_FALSE(comet->deflectable);
}

TEST_F(LevelObjectNatives, BonusAnimationsComeFromTheDefaultTreeAndAreHeld)
{
    // "spin" is an animation only in a subtree; the root holds a resource of another class under that name.
    // "turn" is an animation of the root.
    lyr::resource::Tree* tree = renderer.tree("");
    // Held by a local reference for the whole test, since the tree and the comparisons below both
    // use it.
    lyr::Ref<lyr::resource::Tree> subtree(new lyr::resource::Tree(&renderer));
    lyr::Ref<lyr::animations::Rotate> spin(new lyr::animations::Rotate());
    ASSERT_TRUE(subtree->root()->addResource("spin", spin.get(), true));
    ASSERT_TRUE(tree->addSubtree(subtree.get()));
    // Shares the name "spin" but is no animation. A look-up that stopped at the first resource of
    // that name would find this one and miss the real animation in the subtree.
    lyr::Ref<lyr::Sprite2D::Options> decoy(new lyr::Sprite2D::Options());
    ASSERT_TRUE(tree->root()->addResource("spin", decoy.get(), true));
    lyr::Ref<lyr::animations::Rotate> turn(new lyr::animations::Rotate());
    ASSERT_TRUE(tree->root()->addResource("turn", turn.get(), true));

    struct Step
    {
        const char* name;
        const char* animation;
        lyr::animations::Animation* expected;  // null: no kind added
    };
    // All steps register the same kind, "gem", so the second step also tests replacement and the
    // last one tests that a failed look-up leaves the existing kind in place.
    const Step steps[] = {
        {"only in a subtree, under a decoy of the root", "spin", spin.get()},
        {"in the root", "turn", turn.get()},
        {"nowhere", "missing", nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Taken before the call because the expected number depends on the steps already done.
        const size_t before = bonuses()->definitionNames().size();
        run(std::string("_bonus_global_options_add_definition_with_animation_from_tree('gem', 50, false, 'bonus/gem', '") +
            s.animation + "', function() {})");
        if (!s.expected) {
            // An animation that is not found adds no kind at all, not one with a null animation.
            EXPECT_EQ(bonuses()->definitionNames().size(), before);
            continue;
        }
        // A second registration of the name replaces the first.
        EXPECT_EQ(bonuses()->definitionNames().size(), before == 0 ? 1u : before);
        const game::bonus::BonusGlobalOptions::Definition kind = bonuses()->definition("gem");
        ASSERT_NE(kind, nullptr);
        // Compared by pointer: the kind holds the very object from the tree, not a copy of it.
        EXPECT_EQ(kind->animation(), s.expected);
        EXPECT_EQ(kind->scorePrize(), 50u);
        EXPECT_FALSE(kind->useCombo());
        EXPECT_EQ(std::string(kind->options()), "bonus/gem");
    }

    // An animation the script made and lets go of lives on in the options that hold it.
    run("(function() {"
        "  _bonus_global_options_add_definition('drop', 1, true, 'bonus/drop', new lyr.animations.Rotate(),"
        "      function() {});"
        "  _bonus_global_options_set_destruction_animation(new lyr.animations.Rotate());"
        "})();");
    // The function has returned, so no script variable refers to the two Rotate objects. After the
    // collection only the options can be keeping them alive.
    collectGarbage();
    ASSERT_NE(bonuses()->definition("drop"), nullptr);
    ASSERT_NE(bonuses()->definition("drop")->animation(), nullptr);
    // Exactly one reference: the definition's own. A higher count would mean that something else
    // still holds the animation after the collection.
    EXPECT_EQ(bonuses()->definition("drop")->animation()->refsCount(), 1);
    ASSERT_NE(bonuses()->destructionAnimation(), nullptr);
    EXPECT_EQ(bonuses()->destructionAnimation()->refsCount(), 1);
    run("_bonus_global_options_set_destruction_animation(null)");
    // Passing null is a valid way to remove the animation, not an argument error.
    EXPECT_EQ(bonuses()->destructionAnimation(), nullptr);

    // Undoes addSubtree while the local reference still keeps the subtree alive.
    tree->removeSubtree(subtree.get());
}

TEST_F(LevelObjectNatives, EachBulletBurstCallSpawnsAndStartsItsOwnBurst)
{
    run("_task_list_add_bullet_burst(100, {x: 1, y: 2}, 12, 0.5, 240, 'spark', 'sounds/burst');"
        "_task_list_add_bullet_burst(250, new lyr.Point2D(30, 40), 6, 1, 120, 'snow', '')");
    // The tasks are read by index below, so the number has to be right before going on.
    ASSERT_EQ(tasks()->activeTasks().size(), 2u);
    // The second burst has an empty sound, which leaves two spaces between "snow" and "started".
    // The first centre is a plain object and the second an lyr.Point2D.
    const std::string expected[] = {"100 (1,2) 12 0.5 240 spark sounds/burst started",
                                    "250 (30,40) 6 1 120 snow  started"};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The active list holds tasks of a general type; the cast gives null if another kind of
        // task was spawned.
        auto* burst = dynamic_cast<game::tasks::BulletBurst*>(tasks()->activeTasks()[i]);
        ASSERT_NE(burst, nullptr);
        EXPECT_EQ(fmt::format("{0} {1} {2} {3} {4} {5} {6} {7}", burst->interval(), point(burst->centre()),
                              burst->count(), burst->initialAngle(), burst->speed(), std::string(burst->bulletType()),
                              std::string(burst->sound()), burst->isStarted() ? "started" : "waiting"),
                  expected[i]);
    }

    // A pooled burst is given out again with the new call's settings.
    tasks()->reset();
    // After the reset nothing is active, and the pool for this class holds 8 bursts ready to be
    // given out.
    ASSERT_EQ(tasks()->pool("game::tasks::BulletBurst").size(), 8u);
    run("_task_list_add_bullet_burst(10, {x: 7, y: 8}, 1, 0, 1, 'snow', '')");
    ASSERT_EQ(tasks()->activeTasks().size(), 1u);
    auto* reused = dynamic_cast<game::tasks::BulletBurst*>(tasks()->activeTasks()[0]);
    ASSERT_NE(reused, nullptr);
    // Neither (1,2) nor (30,40) from the earlier calls may show through in the burst given out
    // now.
    EXPECT_EQ(point(reused->centre()), "(7,8)");
    EXPECT_EQ(reused->count(), 1u);
}

// A count beyond its native's bound (-1 reads as 4294967295, 1e308 and 4294967296 as 2147483647) is refused with a
// WARNING naming the native, the argument and the value: what the native would size or loop over is left as it was.
TEST_F(LevelObjectNatives, CountsBeyondTheirBoundAreRefusedAndChangeNothing)
{
    // Readers for the state each native would change. They are called again after the calls at the
    // bounds, so refusals and acceptances are judged by the same values.
    const auto rockets = [this] { return fmt::format("{0}", bombs()->rockets().size()); };
    const auto parts = [this] { return list(bombs()->partCount()); };
    const auto amount = [this] {
        return fmt::format("{0} {1}", snow()->amountDistribution().first, snow()->amountDistribution().second);
    };
    const auto templates = [this] { return fmt::format("{0}", cards()->getBulletBurstTemplate("ring").size()); };
    const auto active = [this] { return fmt::format("{0}", tasks()->activeTasks().size()); };
    const auto strikes = [this] { return fmt::format("{0}", tasks()->lightningStrikeCount()); };
    // Ends just before the third argument, the bullet count, so a case only adds the count and the
    // rest of the call.
    const std::string burst = "_card_global_options_add_bullet_burst('ring', 0, ";
    const std::string task = "_task_list_add_bullet_burst(0, {x: 1, y: 2}, ";
    const std::string strike = "_task_list_set_lightning_strike_properties(";
    // Here the count is the first argument, so the call is put together from three pieces: strike,
    // the count, and this ending.
    const std::string strikeRest = ", ['s'], 1, ['m'], 1, ['f'], 1, ['a', 'b', 'c'], 1, 1)";
    struct Refused
    {
        std::string code;
        std::function<std::string()> held;
        std::string expected;
        std::string warning;
    };
    // The bound on rocket parts is on the sum: 40 and 41 are each below 80, but together make 81.
    // With 1, 4 and 1e308 the small values vanish in the floating-point sum, so the warning shows
    // 1e+308. The sparse array has its one element at index 4000000000, so its length is
    // 4000000001 and that is the count refused.
    const Refused cases[] = {
        {"_bombs_set_rocket_count(-1)", rockets, "0",
         "_bombs_set_rocket_count (argument 1): a count of -1 is outside 0 to 60: refused"},
        {"_bombs_set_rocket_count(4294967296)", rockets, "0",
         "_bombs_set_rocket_count (argument 1): a count of 4294967296 is outside 0 to 60: refused"},
        {"_bombs_set_rocket_count(61)", rockets, "0",
         "_bombs_set_rocket_count (argument 1): a count of 61 is outside 0 to 60: refused"},
        {"_bombs_set_rocket_parts_count([-1])", parts, "[]",
         "_bombs_set_rocket_parts_count (argument 1, all elements): a count of -1 is outside 0 to 80: refused"},
        {"_bombs_set_rocket_parts_count([1, 4, 1e308])", parts, "[]",
         "_bombs_set_rocket_parts_count (argument 1, all elements): a count of 1e+308 is outside 0 to 80: refused"},
        {"_bombs_set_rocket_parts_count([40, 41])", parts, "[]",
         "_bombs_set_rocket_parts_count (argument 1, all elements): a count of 81 is outside 0 to 80: refused"},
        // The length counts too: reading an array walks every index up to it.
        {"var a = []; a[4000000000] = 1; _bombs_set_rocket_parts_count(a)", parts, "[]",
         "_bombs_set_rocket_parts_count (argument 1, all elements): a count of 4000000001 is outside 0 to 80: "
         "refused"},
        {"_snow_set_amount_distribution(-1, -1)", amount, "0 0",
         "_snow_set_amount_distribution (argument 1): a count of -1 is outside 0 to 40: refused"},
        {"_snow_set_amount_distribution(1, 1e308)", amount, "0 0",
         "_snow_set_amount_distribution (argument 2): a count of 1e+308 is outside 0 to 40: refused"},
        {burst + "-1, 0, 150, 'star', '')", templates, "0",
         "_card_global_options_add_bullet_burst (argument 3): a count of -1 is outside 0 to 120: refused"},
        {burst + "4294967296, 0, 150, 'star', '')", templates, "0",
         "_card_global_options_add_bullet_burst (argument 3): a count of 4294967296 is outside 0 to 120: refused"},
        {task + "-1, 0, 150, 'star', '')", active, "0",
         "_task_list_add_bullet_burst (argument 3): a count of -1 is outside 0 to 120: refused"},
        {task + "1e308, 0, 150, 'star', '')", active, "0",
         "_task_list_add_bullet_burst (argument 3): a count of 1e+308 is outside 0 to 120: refused"},
        {strike + "-1" + strikeRest, strikes, "0",
         "_task_list_set_lightning_strike_properties (argument 1): a count of -1 is outside 0 to 30: refused"},
        {strike + "4294967296" + strikeRest, strikes, "0",
         "_task_list_set_lightning_strike_properties (argument 1): a count of 4294967296 is outside 0 to 30: "
         "refused"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.code);
        LogCapture log;
        // A refusal is not a script error: the script goes on after the call, and the log alone
        // tells of it.
        EXPECT_EQ(error(c.code), "<no error>");
        const std::vector<gametesting::Logged> warnings = log.atLeast(lyr::log::WARNING);
        // Exactly one warning even where both arguments are bad: snow's (-1, -1) is reported for
        // argument 1 only.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].text, c.warning);
        // The expected values are those of an untouched game. As the cases share it, a refused
        // call that did change something would also show up in later cases.
        EXPECT_EQ(c.held(), c.expected);
    }

    // At the bounds, every call is taken.
    LogCapture log;
    // Every count is the largest one allowed; the parts 40 and 40 reach the limit of 80 as a sum.
    run("_bombs_set_rocket_count(60); _bombs_set_rocket_parts_count([40, 40]); _snow_set_amount_distribution(40, 40);" +
        burst + "120, 0, 150, 'star', ''); " + task + "120, 0, 150, 'star', ''); " + strike + "30" + strikeRest);
    // Adds each unexpected warning as a failure with its text, so the native that refused is named
    // in the report.
    for (const gametesting::Logged& line : log.atLeast(lyr::log::WARNING)) {
        ADD_FAILURE() << line.text;
    }
    EXPECT_EQ(rockets(), "60");
    EXPECT_EQ(parts(), "[40,40]");
    EXPECT_EQ(amount(), "40 40");
    // One template and one active task, from the calls just made: none of the refused bursts above
    // had been stored.
    EXPECT_EQ(templates(), "1");
    EXPECT_EQ(active(), "1");
    EXPECT_EQ(strikes(), "30");
}

TEST_F(LevelObjectNatives, ArgumentChecksComeBeforeTheManager)
{
    struct Refused
    {
        const char* code;
        const char* expected;
    };
    // Each row breaks another rule: too few arguments, a wrong element inside an array, a text for
    // a number, a number for a function and a text for a colour. A bad element is reported against
    // the whole array argument, so 'three' is charged to argument #1 and its vector type.
    const Refused refused[] = {
        {"_snow_set_min_speed({x: 1, y: 2}, {x: 1, y: 2}, {x: 1, y: 2})",
         "Error: Function expects 4 arguments, but 3 given"},
        {"_bombs_set_rocket_parts_count([6, 'three'])",
         "TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::Vector<unsigned int>"},
        {"_pads_set_damage_cooldown('soon')",
         "TypeError: Invalid type passed for argument #1. Argument #1 must have type double"},
        {"_bonus_global_options_add_definition('coin', 1, true, 'bonus/coin', null, 5)",
         "TypeError: Invalid type passed for argument #6. Argument #6 must have type lyr::jsglue::CompiledFunction"},
        {"_bullet_type_registry_add_simple_type('x', 'y', 'red', true)",
         "TypeError: Invalid type passed for argument #3. Argument #3 must have type lyr::AColor"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.code);
        // The exact text is compared, which fixes the argument's position and the C++ type named
        // to script authors.
        EXPECT_EQ(error(r.code), r.expected);
    }
    // The managers still hold their initial values, so no argument was passed on before the whole
    // list had been checked: the valid 6 ahead of 'three' left no trace either.
    EXPECT_TRUE(bombs()->partCount().empty());
    EXPECT_EQ(pads()->damageCooldown(), 0.0);
    EXPECT_TRUE(bonuses()->definitionNames().empty());
    EXPECT_EQ(bullets()->typeCount(), 0u);
}

} // namespace
