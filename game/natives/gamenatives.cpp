/*
 * Publishes C++ functions of the game to its scripts as global functions, then runs the start-up
 * scripts. A constant table pairs script names with builders of callables, and small functions
 * find or register its rows through the templates of nativetable.h. Game::initContext uses them at
 * start-up: it registers classes and natives, evaluates a script that groups them under objects,
 * lets the game's components add their own bindings, and loads main.js followed by the queued
 * scripts. That order counts, because the grouping script reads globals registered before it, and
 * main.js can fill the queue through enqueueJSFiles.
 */
#include "game/natives/gamenatives.h"
#include "game/natives/nativetable.h"

#include "game/artifacts/registry.h"
#include "game/defeatscreen.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/highscoretable.h"
#include "game/loaderscreen.h"
#include "game/mainmenu.h"
#include "game/natives/effectnatives.h"
#include "game/natives/flownatives.h"
#include "game/natives/generalnatives.h"
#include "game/natives/screennatives.h"
#include "game/natives/storynatives.h"
#include "game/optionsmenu.h"
#include "game/victoryscreen.h"
#include "widgets/virtualkeyboard.h"

#include "jsglue/callable.h"
#include "jsglue/values.h"
#include "log/log.h"
#include "plugins/jsglue-irrklang/jsglueirrklang.h"
#include "plugins/jsglue/context.h"
#include "render/renderer.h"
#include "threads/timer.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace game::natives
{

namespace
{

// The game's natives by number; the registration follows the numbers.
const std::vector<NativeRow> rows = {
    {1, "make_texture_repeatable", &makeTextureRepeatable},
    {2, "get_renderer", &getRenderer},
    {3, "query_sprite2d", &querySprite2D},
    {4, "query_label", &queryLabel},
    {5, "get_lang_string", &getLangString},
    {6, "run_white_ring_animation", &runWhiteRingAnimation},
    {7, "add_panning_sprite", &addPanningSprite},
    {8, "add_spanning_sprite", &addSpanningSprite},
    {9, "make_and_return_spanning_sprite", &makeAndReturnSpanningSprite},
    {10, "toggle_load_level_as_transparency", &toggleLoadLevelAsTransparency},
    {11, "rand_int", &randInt},
    {12, "rand_double", &randDouble},
    {13, "make_bullet_attack_options", &makeBulletAttackOptions},
    {14, "floor", &floorOf},
    {15, "ceil", &ceilOf},
    {16, "atan2", &atan2Of},
    {17, "point_distance", &pointDistance},
    {18, "middle_point_between", &middlePointBetween},
    {19, "query_tree_animation", &queryTreeAnimation},
    {20, "make_rect_body", &makeRectBody},
    {21, "add_ocul_morth_sync_eyes", &addOculMorthSyncEyes},
    {22, "_story_screen_set_disclaimer_texts", &setDisclaimerTexts},
    {23, "_story1_set_default_positions", &setStory1DefaultPositions},
    {24, "_story1_set_positions_for_resolutions", &setStory1PositionsForResolutions},
    {25, "_story1_set_texts", &setStory1Texts},
    {26, "_story2_set_default_positions", &setStory2DefaultPositions},
    {27, "_story2_set_positions_for_resolutions", &setStory2PositionsForResolutions},
    {28, "_story2_set_texts", &setStory2Texts},
    {29, "_story_screen_start_loading_story3_cutscene", &startLoadingStory3Cutscene},
    {30, "_set_highscore_max_editable_length", &setHighscoreMaxEditableLength},
    {31, "_set_highscore_paddings", &setHighscorePaddings},
    {32, "_set_highscore_titles", &setHighscoreTitles},
    {33, "_set_highscore_bottom_label_properties", &setHighscoreBottomLabelProperties},
    {34, "_set_highscore_screen_leaving_hints", &setHighscoreScreenLeavingHints},
    {35, "_set_highscore_typing_hints", &setHighscoreTypingHints},
    {36, "_set_highscore_inner_paddings", &setHighscoreInnerPaddings},
    {37, "_game_player_force_reach_point", &playerForceReachPoint},
    {38, "_game_player_clear_height_way", &playerClearHeightWay},
    {39, "_game_player_play_front_kick_animation", &playerPlayFrontKickAnimation},
    {40, "_game_player_play_fly_up_animation", &playerPlayFlyUpAnimation},
    {41, "_game_player_area", &playerArea},
    {42, "_game_player_stop", &playerStop},
    {43, "_game_player_set_ball_repel_field_animation", &playerSetBallRepelFieldAnimation},
    {44, "_game_player_toggle_has_repel_ball_field", &playerToggleHasRepelBallField},
    {45, "_game_story_screen_proceed_to_next_level", &storyScreenProceedToNextLevel},
    {46, "_game_play_theme", &playTheme},
    {47, "_game_stop_theme", &stopTheme},
    {48, "_game_disable_keyboard_events", &disableKeyboardEvents},
    {49, "_game_enable_keyboard_events", &enableKeyboardEvents},
    {50, "_game_set_has_played_story", &setHasPlayedStory},
    {51, "_game_has_played_story", &hasPlayedStory},
    {52, "_game_story3_stop_all_current_sounds", &story3StopAllCurrentSounds},
    {53, "_game_story3_queue_sound", &story3QueueSound},
    {54, "_game_credits_set_offset", &creditsSetOffset},
    {55, "_game_credits_set_credits_roll_properties", &creditsSetCreditsRollProperties},
    {56, "_game_credits_set_hint_properties", &creditsSetHintProperties},
    {57, "_game_credits_set_header_properties", &creditsSetHeaderProperties},
    {58, "_game_credits_set_underlay_properties", &creditsSetUnderlayProperties},
    {59, "_game_credits_set_title_texts", &creditsSetTitleTexts},
    {60, "_game_credits_set_template_hints", &creditsSetTemplateHints},
    {61, "_game_credits_set_link_templates", &creditsSetLinkTemplates},
    {62, "_game_credits_update", &creditsUpdate},
    {63, "_game_console_debugconsole_set_opening_time", &consoleSetOpeningTime},
    {64, "_game_console_debugconsole_set_rotation_time", &consoleSetRotationTime},
    {65, "_game_console_debugconsole_set_font", &consoleSetFont},
    {66, "_game_console_debugconsole_set_padding", &consoleSetPadding},
    {67, "_game_console_debugconsole_set_line_width", &consoleSetLineWidth},
    {68, "_game_console_debugconsole_set_blinking_time", &consoleSetBlinkingTime},
    {69, "_game_console_debugconsole_try_load", &consoleTryLoad},
    {70, "_game_console_debugconsole_save", &consoleSave},
    {71, "_game_console_debugconsole_set_history_max_commands", &consoleSetHistoryMaxCommands},
    {72, "_game_act_transition_proceed_to_next_level", &actTransitionProceedToNextLevel},
    {73, "_game_get_current_chapter_name", &getCurrentChapterName},
    {74, "_game_get_current_chapter_sprite", &getCurrentChapterSprite},
    {75, "get_text_size", &getTextSize},
    {76, "get_sprite_size", &getSpriteSize},
    {77, "init_fire_texture_coordinate_list", &initFireTextureCoordinateList},
    {78, "init_particle_field_texture_coordinate_list", &initParticleFieldTextureCoordinateList},
    {79, "reset_moving_balls", &resetMovingBalls},
    {80, "build_moving_balls_coordinate_caches", &buildMovingBallsCoordinateCaches},
    {81, "set_moving_balls_pivot_points", &setMovingBallsPivotPoints},
    {82, "set_moving_balls_center_max_values", &setMovingBallsCenterMaxValues},
    {83, "set_moving_balls_gate_limit", &setMovingBallsGateLimit},
    {84, "init_moving_balls_properties", &initMovingBallsProperties},
    {85, "set_moving_balls_spawn_limits", &setMovingBallsSpawnLimits},
    {86, "start_moving_balls", &startMovingBalls},
    {87, "set_moving_balls_colors", &setMovingBallsColors},
    {88, "set_ball_parameters", &setBallParameters},
    {89, "build_ball_caches", &buildBallCaches},
    {90, "start_waving_action_hint", &startWavingActionHint},
    {91, "defeat_with_score", &defeatWithScore},
    {92, "victory_with_score", &victoryWithScore},
    {93, "_play_sound", &playSound},
    {94, "_set_on_instance_start_callback", &setOnInstanceStartCallback},
    {95, "_set_on_instance_end_callback", &setOnInstanceEndCallback},
    {96, "_play_instance", &playInstance},
    {97, "_cancel_instance", &cancelInstance},
    {98, "_add_delayed_task", &addDelayedTask},
    {99, "_add_node_to_last_scene", &addNodeToLastScene},
    {100, "_scripted_play_looped_sound", &scriptedPlayLoopedSound},
    {101, "_scripted_cancel_looped_sound", &scriptedCancelLoopedSound},
    {102, "_set_instances_object_to_player", &setInstancesObjectToPlayer},
    {103, "_game_player_set_player_visible", &playerSetVisible},
    {104, "game_disable_display_debug_console", &disableDisplayDebugConsole},
    {105, "_fetch_and_dump_random_artifacts", &fetchAndDumpRandomArtifacts},
    {106, "make_wandering_smoke_cloud_generator", &makeWanderingSmokeCloudGenerator},
    {107, "add_wandering_smoke_cloud_generator", &addWanderingSmokeCloudGenerator},
    {108, "make_smoke_fountain", &makeSmokeFountain},
    {109, "add_smoke_fountain", &addSmokeFountain},
    {110, "set_animation_parent_folder", &setAnimationParentFolder},
    {111, "enqueueJSFiles", &enqueueJSFiles},
};

} // namespace

// The table is a namespace-scope constant, so the reference holds until the program's static
// objects are destroyed. It is filled by dynamic initialisation, so the initialiser of a global in
// another source file must not rely on it: the order between files is not fixed.
const std::vector<NativeRow>& nativeTable()
{
    return rows;
}

// Searches the rows one by one and compares whole names, case included. Only the table's own names
// match: "_game_play_theme" is found, while "game.playTheme", which the grouping script makes
// later, gives null. The pointer leads into the table itself, so the caller must not delete it.
const NativeRow* findNative(const std::string& name)
{
    return findRow(rows, name);
}

// Builds a fresh callable on every call, so registering a row twice makes two callables for the
// same name. Builders that capture the game keep the plain pointer, which means that the Game has
// to outlive any script call on this context.
void registerNative(Game* game, lyr::jsglue::Context* context, const NativeRow& row)
{
    registerRow(game, context, row);
}

// Selects by the number field and not by position in the vector. Numbers without a row are passed
// over silently, and a first greater than last registers nothing. For example, 106 and 107 pick
// the two natives for wandering smoke clouds.
void registerNatives(Game* game, lyr::jsglue::Context* context, int first, int last)
{
    registerRows(rows, game, context, first, last);
}

// Looks up all the names before it registers the first one, which is what leaves the context
// untouched when a name is unknown. An empty list counts as success, and a name given twice is
// registered twice.
bool registerNatives(Game* game, lyr::jsglue::Context* context, const std::vector<std::string>& names)
{
    return registerRows(rows, game, context, names);
}

// One entry into the context covers both the push and the store, because the value waits on the
// context's stack between the two steps.
void defineScriptingContext(lyr::jsglue::Context* context)
{
    ::jsglue::AbstractContext::Entry entry(context, false, false);
    ::jsglue::PushValue<lyr::jsglue::Context*>::perform(context, context);
    // Takes the pushed value off the Duktape stack while storing it as a global, so that nothing
    // is left behind on the stack.
    duk_put_global_literal(context->handle(), "scripting_context");
}

} // namespace game::natives

namespace
{

// Groups natives under the script objects the start-up scripts made ("game", "game.player.Player"), gives two a
// second global name and gathers three classes under "sfx".
const char* const GroupingSnippet =
    "game.player.Player.clearHeightWay = _game_player_clear_height_way;\n"
    "game.player.Player.forceReachPoint = _game_player_force_reach_point;\n"
    "game.player.Player.playFrontKickAnimation = _game_player_play_front_kick_animation;\n"
    "game.player.Player.playFlyUpAnimation = _game_player_play_fly_up_animation;\n"
    "game.player.Player.setVisible = _game_player_set_player_visible;\n"
    "game.player.Player.area = _game_player_area;\n"
    "game.player.Player.stop = _game_player_stop;\n"
    "game.player.Player.setBallRepelFieldAnimation = _game_player_set_ball_repel_field_animation;\n"
    "game.StoryScreen = {};\n"
    "game.StoryScreen.proceedToNextLevel = _game_story_screen_proceed_to_next_level;\n"
    "game.playTheme = _game_play_theme;\n"
    "game.stopTheme = _game_stop_theme;\n"
    "game.disableKeyboardEvents = _game_disable_keyboard_events;\n"
    "game.enableKeyboardEvents = _game_enable_keyboard_events;\n"
    "game.setHasPlayedStory = _game_set_has_played_story;\n"
    "game.hasPlayedStory = _game_has_played_story;\n"
    "game.getCurrentChapterName = _game_get_current_chapter_name;\n"
    "game.getCurrentChapterSprite = _game_get_current_chapter_sprite;\n"
    "game.playSound = _play_sound;\n"
    "game.onInstanceStart = _set_on_instance_start_callback;\n"
    "game.onInstanceEnd = _set_on_instance_end_callback;\n"
    "game.playInstance = _play_instance;\n"
    "game.cancelInstance = _cancel_instance;\n"
    "game.addDelayedTask = _add_delayed_task;\n"
    "game.addNodeToLastScene = _add_node_to_last_scene;\n"
    "game.scriptedPlayLoopedSound = _scripted_play_looped_sound;\n"
    "game.scriptedCancelLoopedSound = _scripted_cancel_looped_sound;\n"
    "game.setInstancesObjectToPlayer = _set_instances_object_to_player;\n"
    "var querySprite2D = query_sprite2d;\n"
    "var queryLabel = query_label;\n"
    "var sfx = {};\n"
    "sfx.CirculateSpanningSprite = SFXCirculateSpanningSprite;\n"
    "sfx.MovingHieroglyphsProcess = SFXMovingHieroglyphsProcess;\n"
    "sfx.MovingHieroglyphs = SFXMovingHieroglyphs;\n";

} // namespace

// Gives false when main.js or a queued script fails to load. Failed bindings are logged as fatal
// but do not change the result, and leaving through the loader screen gives true, so true does not
// prove that all scripts ran. The share is the amount that this call may add to *progress in
// total; both parameters matter only when there is a loader.
bool Game::initContext(bool withLoader, double* progress, double share)
{
    using namespace game::natives;
    lyr::log::Log* log = m_renderer->log();
    // A null loader, whether not asked for or not there, turns the three helpers below into
    // no-ops, so that the loading code needs few tests of its own.
    game::LoaderScreen* loader = withLoader ? m_loader_screen : nullptr;
    // Entries go to the loader screen alone; the log gets its messages through separate calls.
    auto addEntry = [loader](const lyr::String& text) {
        if (loader != nullptr) {
            loader->addEntry(text);
        }
    };
    // Adds to the caller's own counter instead of setting it, so the bar carries on from where
    // earlier start-up steps left it. With a loader but a null progress, the entries still appear
    // and the bar stays where it is.
    auto advance = [loader, progress](double amount) {
        if (loader != nullptr && progress != nullptr) {
            *progress += amount;
            loader->setPercent(*progress);
        }
    };
    // Asked between scripts, never during one: a running script finishes before a request to quit
    // takes effect.
    auto quitting = [loader] { return loader != nullptr && loader->isQuitting(); };

    lyr::jsglueirrklang::init(&m_context);
    registerEffectClasses(&m_context);
    // The bounds of the three ranges are written by hand and together cover 1 to 111. They are
    // split so that the two generator classes are registered directly before the natives that go
    // with them.
    registerNatives(this, &m_context, 1, 105);
    defineScriptingContext(&m_context);
    registerWanderingSmokeCloudGeneratorClass(&m_context);
    registerNatives(this, &m_context, 106, 107);
    registerSmokeFountainClass(&m_context);
    // The last bound has to grow with the table. A row numbered 112 would be found by findNative,
    // but this call would not register it.
    registerNatives(this, &m_context, 108, 111);

    lyr::String snippetError;
    // Has to follow all the registrations above, since the snippet reads the natives as plain
    // globals. An unknown name throws a reference error in JavaScript and ends the snippet at that
    // statement, leaving the later aliases undefined. The objects "game" and "game.player.Player"
    // must exist by now as well, because the snippet sets properties on them without creating
    // them.
    if (m_context.eval(GroupingSnippet, true, &snippetError)) {
        std::string error;
        // The argument is evaluated before the body runs, so tryInitContext has already had its
        // chance to fill the shared error text when it is logged here. A failure is reported and
        // the next component still gets its turn.
        auto component = [&](bool initialised, const char* failure) {
            if (!initialised) {
                log->fatal(failure);
                log->fatal(error);
            }
        };
        // The components come after the snippet and run in this fixed order, all on the same
        // context.
        component(m_gameplay_process->tryInitContext(m_context, error),
                  "Failed to init basic bindings in GameplayProcess::tryInitContext");
        component(m_artifact_registry->tryInitContext(m_context, error),
                  "Failed to init basic bindings in game::artifacts::Registry::tryInitContext");
        component(m_options_menu->tryInitContext(m_context, error),
                  "Failed to init basic bindings in game::OptionsMenu");
        component(m_defeat_screen->tryInitContext(m_context, error),
                  "Failed to init basic bindings in game::DefeatScreen");
        component(m_victory_screen->tryInitContext(m_context, error),
                  "Failed to init basic bindings in game::VictoryScreen");
        component(m_highscore_table.keyboard()->tryInitContext(m_context, error),
                  "Failed to init basic bindings in widgets::VirtualKeyboard");
        component(m_main_menu->tryInitContext(m_context, error), "Failed to init basic bindings in game::MainMenu");
    } else {
        // In this case none of the components above is given the context, but main.js is still
        // tried below.
        log->fatal("Failed to init basic bindings in Game::initContext");
        log->fatal(snippetError);
    }

    lyr::String message = "Loading main.js";
    log->debug(message);
    addEntry(message);
    lyr::Timer timer;
    timer.start();
    // Runs before the queue is measured, because main.js may call enqueueJSFiles and so decide
    // what is loaded next.
    const bool mainLoaded = tryLoadLocalScript("main.js");
    timer.stop();
    message = fmt::format("Loaded main.js in {0} ms", timer.elapsed());
    log->debug(message);
    addEntry(message);
    // Without main.js the queued scripts are not tried at all.
    if (!mainLoaded) {
        return false;
    }
    // "main.js" counts as two parts of the share, each queued script as one.
    const size_t queued = m_queued_script_files.size();
    // The two extra parts also keep the divisor above zero. With a share of 50 and three queued
    // scripts there are 5 parts: main.js adds 50 * 2 / 5 = 20 and each script 50 / 5 = 10, which
    // makes 50 again. With an empty queue main.js takes the whole share.
    const double parts = static_cast<double>(queued + 2);
    if (loader != nullptr) {
        advance(share * 2 / parts);
        // Quitting is not a load failure, hence true; the caller has to ask the loader itself to
        // tell the two apart.
        if (quitting()) {
            return true;
        }
        message = fmt::format("{0} scripts remain to load", queued);
        addEntry(message);
        log->debug(message);
    }
    if (queued == 0) {
        return true;
    }

    // Names that the scripts queue meanwhile are not loaded, and go with the queue.
    const lyr::Vector<lyr::String> names = m_queued_script_files;
    // Stays false after the first failure and becomes the result of the whole call.
    bool loaded = true;
    for (const lyr::String& name : names) {
        timer.start();
        message = "Loading " + name;
        log->debug(message);
        addEntry(message);
        // After a failure the remaining scripts are no longer run, yet the loop goes on, so the
        // bar still reaches its full share. If the second of three scripts fails, the third is
        // passed over and the call gives false.
        if (loaded) {
            loaded = tryLoadLocalScript(name);
        }
        timer.stop();
        // The placeholders are numbered by argument and not by position: {0} is the time and {1}
        // the name.
        message = fmt::format("Loaded {1} in {0} ms", timer.elapsed(), name);
        log->debug(message);
        if (loader != nullptr) {
            advance(share / parts);
            // Tested after the progress and before the entry, so a loader that is quitting gets no
            // further text.
            if (quitting()) {
                return true;
            }
            addEntry(message);
        }
    }
    // Reached once the loop has gone through all the names, even if one failed. The early exits on
    // quitting leave the queue filled.
    m_queued_script_files.clear();
    return loaded;
}
