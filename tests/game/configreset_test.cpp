// The parts of the configuration and the key mapping that reach the Game: restoring the settings from the backup
// the options menu took, and the guard that switches the game's key handlers off and on.
#include "game/config.h"
#include "game/game.h"
#include "game/keymapping.h"
#include "game/maintheme.h"
#include "tests/irrklang/tone.h"

#include "input/conditions.h"
#include "input/controls.h"
#include "input/events.h"
#include "input/handlers.h"
#include "render/renderer.h"
#include "resource/folder.h"
#include "resource/resourcefile.h"
#include "resource/tree.h"
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Counts the full-screen switches instead of making them.
class CountingRenderer : public lyr::Renderer
{
public:
    void toggleFullscreen() override { ++toggles; }
    int toggles = 0;
};

// Goes through the renderer's controls, so a press passes the installed conditions instead of
// calling a handler directly.
void press(lyr::Renderer& renderer, lyr::KeyboardKey key)
{
    lyr::input::KeyPressEvent event;
    event.Key = key;
    renderer.controls()->postEvent(lyr::input::ET_KeyPress, event);
}

TEST(ConfigReset, RestoresEveryValueTogglesFullScreenOnlyWhenItChangedAndReKeysTheHandlers)
{
    struct Row
    {
        const char* name;
        bool changeFullScreen;
        int toggles;
    };
    const Row rows[] = {
        {"full screen changed", true, 1},
        {"full screen kept", false, 0},
    };
    lyrtest::TempDir folder;
    const std::string tone = folder.file("theme.wav");
    ASSERT_TRUE(lyrtest::writeTone(tone, {lyrtest::kWav16, 1, 44100, 0.05}));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The game keeps a pointer to the renderer, so the renderer is declared first and
        // destroyed last.
        CountingRenderer renderer;
        Game game(&renderer);
        game::Config& config = game.config();

        // A theme plays on the null audio device, as behind the options menu: only a playing theme takes a volume.
        auto* theme = new lyr::irrklang::Sound();
        lyr::resource::ResourceFile file{lyr::String(tone)};
        ASSERT_TRUE(theme->load(file, nullptr, picojson::value()));
        renderer.tree("")->root()->addResource("theme", theme, true);
        game.playTheme("theme");
        ASSERT_TRUE(game.mainTheme()->isPlaying());

        // A live handler on the left binding, as the game's controls install them.
        auto* condition = new lyr::KeyHoldCondition(config.m_key_mapping.value(game::KMCE_Left));
        int presses = 0;
        renderer.controls()->add(lyr::input::ET_KeyPress & condition,
                                 new lyr::input::VoidStdFunctionHandler([&presses]() { ++presses; }));
        game.keyMapping().append(game::KMCE_Left, condition);

        // A full copy taken before any change, because config is a reference to the live object
        // and would change along with it.
        const game::Config before = config;
        // The backup has to come before the changes, since reset restores what it held at this
        // moment.
        config.backup();
        config.m_music_volume = 0.9;
        // The stored volume and the playing theme are set separately here, and reset has to bring
        // back both.
        game.setThemeVolume(config.m_music_volume);
        EXPECT_EQ(game.mainTheme()->volume(), 0.9) << "the slider moves the theme";
        config.m_sound_volume = 0.1;
        if (row.changeFullScreen) {
            // Only the flag is flipped; the renderer is not asked to switch. The count after reset
            // is therefore reset's own: 1 when the flag differs from the backup, 0 when it does
            // not.
            config.m_fullscreen = !config.m_fullscreen;
        }
        config.m_life_count = 8;
        config.m_bomb_count = 0;
        config.m_language = 1;
        // Goes through setValue and not through load, so the linked condition changes from KeyLeft
        // to A at once and the press below counts.
        config.m_key_mapping.setValue(game::KMCE_Left, lyr::A);
        config.m_key_mapping.setValue(game::KMCE_Pause, lyr::Q);
        press(renderer, lyr::A);
        EXPECT_EQ(presses, 1) << "the handler follows the rebinding";

        config.reset(&game);
        EXPECT_EQ(renderer.toggles, row.toggles);
        EXPECT_EQ(config.m_music_volume, before.m_music_volume);
        EXPECT_EQ(config.m_sound_volume, before.m_sound_volume);
        EXPECT_EQ(config.m_fullscreen, before.m_fullscreen);
        EXPECT_EQ(config.m_life_count, before.m_life_count);
        EXPECT_EQ(config.m_bomb_count, before.m_bomb_count);
        EXPECT_EQ(config.m_language, before.m_language);
        EXPECT_EQ(config.m_key_mapping, before.m_key_mapping);
        EXPECT_EQ(game.mainTheme()->volume(), before.m_music_volume) << "the theme follows the music volume";
        EXPECT_EQ(condition->key(), lyr::KeyLeft);
        // Two keys are pressed but the count rises only from 1 to 2: A no longer matches and
        // KeyLeft does. If both still matched, it would be 3.
        press(renderer, lyr::A);
        press(renderer, lyr::KeyLeft);
        EXPECT_EQ(presses, 2) << "only the restored key reaches the handler";
    }
}

TEST(ConfigReset, WithoutABackupNothingChanges)
{
    CountingRenderer renderer;
    Game game(&renderer);
    game::Config& config = game.config();
    // None of these values is a default, so a reset that fell back to defaults for want of a
    // backup would be noticed. The full-screen flag is set without a switch, so the count must
    // stay 0.
    config.m_music_volume = 0.9;
    config.m_fullscreen = true;
    config.m_key_mapping.setValue(game::KMCE_Up, lyr::W);
    config.reset(&game);
    EXPECT_EQ(config.m_music_volume, 0.9);
    EXPECT_TRUE(config.m_fullscreen);
    EXPECT_EQ(config.m_key_mapping.value(game::KMCE_Up), lyr::W);
    EXPECT_EQ(renderer.toggles, 0);
}

TEST(KeyboardEventsGuard, AGuardedHandlerRunsOnlyWhileKeyboardEventsAreEnabledAndItsCloneFollowsTheSameGame)
{
    CountingRenderer renderer;
    Game game(&renderer);
    int presses = 0;
    renderer.controls()->add(lyr::input::ET_KeyPress & new game::KeyboardEventsEnabled(&game),
                             new lyr::input::VoidStdFunctionHandler([&presses]() { ++presses; }));
    // The guard and its clone are checked directly, apart from the one given to the controls. This
    // separates the condition's answer from the delivery of events.
    game::KeyboardEventsEnabled guard(&game);
    lyr::input::AbstractHandlerCondition* copy = guard.clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<game::KeyboardEventsEnabled*>(copy)->game(), &game);
    // The event is left as constructed, because the guard's answer depends on the game's state and
    // not on the key.
    const lyr::input::KeyPressEvent event;

    struct Step
    {
        bool enabled;
        int presses;
    };
    // The press counts are running totals: the first press gives 1, the disabled one adds nothing,
    // and the last gives 2. The first step enables events explicitly, so the game's initial state
    // does not matter.
    for (const Step& step : {Step{true, 1}, Step{false, 1}, Step{true, 2}}) {
        SCOPED_TRACE(step.enabled ? "enabled" : "disabled");
        if (step.enabled) {
            game.enableKeyboardEvents();
        } else {
            game.disableKeyboardEvents();
        }
        press(renderer, lyr::Z);
        EXPECT_EQ(presses, step.presses);
        EXPECT_EQ(guard.check(event), step.enabled);
        // The clone has to change its answer with each step, so it must ask the game on each
        // check; a state copied when it was cloned would fail.
        EXPECT_EQ(copy->check(event), step.enabled);
    }
    // The clone belongs to the caller, who has to delete it.
    delete copy;
}

} // namespace
