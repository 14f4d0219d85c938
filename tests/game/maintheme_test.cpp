// The main theme: one looped theme, faded out linearly on a manual clock.
#include "game/maintheme.h"

#include "sound/engine.h"
#include "sound/sound.h"

#include "os/clock.h"
#include "os/irrklang/irrklang.h"
#include "resource/resourcefile.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using lyr::irrklang::Sound;

// Runs in the staged runtime folder's bin/, whose themes it plays on the null audio device.
class MainThemeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The theme's timer takes the clock when the theme is made.
        theme = std::make_unique<game::MainTheme>();
        title = load("resources/sounds/themes/title.wav");
        act = load("resources/sounds/themes/act1.wav");
        ASSERT_NE(title, nullptr);
        ASSERT_NE(act, nullptr);
    }
    // The theme goes before the sounds it may still be playing, and the engine instance goes last.
    void TearDown() override
    {
        theme.reset();
        sounds.clear();
        lyr::irrklang::Engine::freeInstance();
    }
    // Gives null when the file does not load, which SetUp turns into a fatal failure. The vector
    // owns the sound; the raw pointer stays valid when the vector grows, because only the
    // unique_ptrs move.
    Sound* load(const std::string& path)
    {
        auto sound = std::make_unique<Sound>();
        lyr::resource::ResourceFile file{lyr::String(path)};
        if (!sound->load(file, nullptr, picojson::value())) {
            return nullptr;
        }
        sounds.push_back(std::move(sound));
        return sounds.back().get();
    }
    // The tests drive the fade by hand: each step pairs one advance of the clock with one
    // processDecay call, as a frame would.
    void frameAfter(double ms)
    {
        clock.advance(ms);
        theme->processDecay();
    }

    lyr::os::ManualClock clock;
    // Must stand after the clock: members are destroyed in reverse order, so the scope ends before
    // the clock it points to is gone.
    lyr::os::ScopedClock scoped{&clock};
    std::unique_ptr<game::MainTheme> theme;
    std::vector<std::unique_ptr<Sound>> sounds;
    Sound* title = nullptr;
    Sound* act = nullptr;
};

TEST_F(MainThemeTest, AStoppedThemeFadesLinearlyOverTheDecayTimeThenStops)
{
    EXPECT_EQ(theme->decayTime(), 200.0);
    theme->play(title, 0.8);
    ::irrklang::ISound* playing = theme->instance();
    ASSERT_NE(playing, nullptr);
    EXPECT_TRUE(playing->isLooped());
    EXPECT_FLOAT_EQ(playing->getVolume(), 0.8f);
    frameAfter(1000);
    EXPECT_FLOAT_EQ(playing->getVolume(), 0.8f) << "no fade before stop";

    theme->stop();
    EXPECT_TRUE(theme->isFading());
    // 100 of the 200 ms leave half of the volume, 0.8 * 0.5 = 0.4; the next 50 ms leave a quarter,
    // 0.2.
    frameAfter(100);
    EXPECT_NEAR(playing->getVolume(), 0.4f, 1e-5);
    frameAfter(50);
    EXPECT_NEAR(playing->getVolume(), 0.2f, 1e-5);
    // A stop while fading does not restart the fade.
    theme->stop();
    // Completes 100 + 50 + 50 = 200 ms. A fade restarted by the second stop would have run for
    // only 50 ms and the theme would still be playing.
    frameAfter(50);
    EXPECT_FALSE(theme->isPlaying());
    EXPECT_FALSE(theme->isFading());
    EXPECT_TRUE(playing->isFinished());
    EXPECT_EQ(theme->instance(), nullptr);
    EXPECT_FALSE(title->isPlaying());
}

TEST_F(MainThemeTest, ADecayTimeOfZeroOrNotANumberEndsTheThemeInTheNextFrame)
{
    // None of these values is a span the elapsed time can be divided by. Each round must end
    // stopped, so that the next play starts a theme afresh.
    for (double decay : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(decay);
        theme->setDecayTime(decay);
        theme->play(title, 0.5);
        theme->stop();
        frameAfter(1);
        EXPECT_FALSE(theme->isPlaying());
    }
}

TEST_F(MainThemeTest, ANewThemeCutsTheFadeOffAndStartsAtItsFullVolume)
{
    theme->play(title, 0.8);
    ::irrklang::ISound* old = theme->instance();
    theme->stop();
    // The old theme is halfway through its fade here, so a fade factor carried over would show as
    // 0.3 instead of 0.6 below.
    frameAfter(100);
    theme->play(act, 0.6);
    EXPECT_TRUE(old->isFinished()) << "cut off at once";
    EXPECT_FALSE(theme->isFading());
    ASSERT_NE(theme->instance(), nullptr);
    EXPECT_FLOAT_EQ(theme->instance()->getVolume(), 0.6f);
    // Far beyond the 200 ms of the interrupted fade, which would have silenced or stopped the new
    // theme by now.
    frameAfter(1000);
    EXPECT_FLOAT_EQ(theme->instance()->getVolume(), 0.6f) << "the old fade is gone";
}

TEST_F(MainThemeTest, TheVolumeChangesOnlyWhilePlayingAndNotFading)
{
    theme->setVolume(0.3);
    EXPECT_EQ(theme->volume(), 0.0) << "idle";
    theme->stop();
    EXPECT_FALSE(theme->isFading()) << "a stop while idle does nothing";

    theme->play(title, 0.8);
    theme->setVolume(0.5);
    EXPECT_FLOAT_EQ(theme->instance()->getVolume(), 0.5f);
    theme->stop();
    frameAfter(100);
    // Halfway through the fade the loudness is 0.5 * 0.5 = 0.25. Had the new volume been taken, it
    // would be 0.5.
    theme->setVolume(1.0);
    EXPECT_EQ(theme->volume(), 0.5) << "the slider does not undo a fade";
    EXPECT_NEAR(theme->instance()->getVolume(), 0.25f, 1e-5);
}

TEST_F(MainThemeTest, TheThemeAlreadyPlayingKeepsItsLoudnessAndANullSoundIsIgnored)
{
    theme->play(title, 0.8);
    ::irrklang::ISound* playing = theme->instance();
    theme->play(title, 0.4);
    EXPECT_EQ(theme->instance(), playing) << "not restarted";
    EXPECT_FLOAT_EQ(playing->getVolume(), 0.8f);
    EXPECT_EQ(theme->volume(), 0.4) << "a later fade starts from the new volume";
    theme->stop();
    // Half of the new volume 0.4 is 0.2; a fade from the loudness still heard, 0.8, would give
    // 0.4.
    frameAfter(100);
    EXPECT_NEAR(playing->getVolume(), 0.2f, 1e-5);

    theme->play(nullptr, 1.0);
    EXPECT_TRUE(theme->isFading());
    EXPECT_EQ(theme->instance(), playing);
}

TEST_F(MainThemeTest, AThemeDestroyedWhilePlayingLeavesNothingBehind)
{
    theme->play(title, 0.8);
    theme->stop();
    theme.reset();
    // The sound and the device go afterwards (TearDown) without meeting the theme.
    SUCCEED();
}

} // namespace
