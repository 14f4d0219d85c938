// The snow stand-in, the level's time limit, on a Game without a window and a manual clock.
#include "../actortesting.h"

#include "game/snow/snow.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{

using game::snow::Snow;
using gametesting::gameplayCalls;
using Reports = std::vector<std::pair<double, double>>;

class SnowTest : public gametesting::ActorTest
{
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        snow = process->snow();
    }

    /// The reports since the last call.
    Reports reports()
    {
        Reports found;
        found.swap(gameplayCalls().remaining_time);
        return found;
    }

    Snow* snow = nullptr;
};

TEST_F(SnowTest, CountsTheLevelTimeDownAndReportsIt)
{
    snow->setTimeToFinishLevel(60000);
    EXPECT_EQ(reports(), (Reports{{60000, 60000}}));
    snow->reset();
    snow->setStartTime(0);
    snow->start();
    clock.advance(1000);
    snow->process();
    EXPECT_EQ(reports(), (Reports{{59000, 60000}}));
    EXPECT_DOUBLE_EQ(snow->elapsedTime(), 1000.0);
    EXPECT_EQ(snow->currentState(), (lyr::Pair<bool, double>{false, 1000}));

    // Paused time does not count.
    snow->pause();
    EXPECT_TRUE(snow->isPaused());
    clock.advance(30000);
    snow->resume();
    clock.advance(9000);
    snow->process();
    EXPECT_EQ(reports(), (Reports{{50000, 60000}}));

    // Time up: 0 remaining, then nothing more (no snow falls in the stand-in).
    clock.advance(50000);
    snow->process();
    EXPECT_EQ(reports(), (Reports{{0, 60000}}));
    EXPECT_TRUE(snow->isEmitting());
    EXPECT_DOUBLE_EQ(snow->elapsedTime(), 60000.0);
    clock.advance(700);
    snow->process();
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(snow->currentState(), (lyr::Pair<bool, double>{true, 700}));

    // A hit restarts the time limit.
    snow->resetTimeToFinish();
    EXPECT_EQ(reports(), (Reports{{60000, 60000}}));
    EXPECT_FALSE(snow->isEmitting());
    clock.advance(250);
    snow->process();
    EXPECT_EQ(reports(), (Reports{{59750, 60000}}));
}

TEST_F(SnowTest, ARestoredLevelGoesOnFromItsSavedTime)
{
    snow->setTimeToFinishLevel(60000);
    reports();
    snow->reset();
    snow->loadFromState(lyr::Pair<bool, double>{false, 45000});
    EXPECT_EQ(reports(), (Reports{{15000, 60000}}));
    snow->setShouldEmitBullets(false);
    snow->start();
    clock.advance(14999);
    snow->process();
    EXPECT_EQ(reports(), (Reports{{1, 60000}}));
    EXPECT_DOUBLE_EQ(snow->elapsedTime(), 14999.0) << "without the start offset";
    EXPECT_EQ(snow->currentState(), (lyr::Pair<bool, double>{false, 59999}));
    clock.advance(1);
    snow->process();
    EXPECT_EQ(reports(), (Reports{{0, 60000}}));
    // The offset is used up by the time-up.
    EXPECT_EQ(snow->currentState(), (lyr::Pair<bool, double>{true, 0}));

    // Saved while the time was up: it stays up.
    snow->reset();
    snow->loadFromState(lyr::Pair<bool, double>{true, 300});
    EXPECT_EQ(reports(), (Reports{{0, 60000}}));
    snow->start();
    clock.advance(100);
    EXPECT_EQ(snow->currentState(), (lyr::Pair<bool, double>{true, 400}));
}

TEST_F(SnowTest, SwitchesAndPausesOfTheTimer)
{
    snow->setTimeToFinishLevel(0);
    reports();
    // A time limit of 0 is up on the first frame after the start.
    snow->start();
    snow->process();
    EXPECT_EQ(reports(), (Reports{{0, 0}}));

    snow->reset();
    snow->setTimeToFinishLevel(10000);
    reports();
    snow->setEnabled(false);
    // Disabled before the battle: the start enables it again.
    snow->start();
    EXPECT_TRUE(snow->isEnabled());
    snow->setEnabled(false);
    clock.advance(20000);
    snow->process();
    EXPECT_TRUE(reports().empty());
    EXPECT_FALSE(snow->isEmitting());
    snow->setEnabled(true);

    // The script's pause of the level timer alone; a resume of the level lets it run again.
    snow->start();
    clock.advance(1000);
    snow->forcePauseTimer();
    clock.advance(5000);
    EXPECT_DOUBLE_EQ(snow->elapsedTime(), 1000.0);
    snow->resume();
    clock.advance(1000);
    EXPECT_DOUBLE_EQ(snow->elapsedTime(), 2000.0);

    // Paused before any start, a resume starts nothing.
    Snow fresh;
    fresh.pause();
    fresh.resume();
    clock.advance(1000);
    EXPECT_DOUBLE_EQ(fresh.elapsedTime(), 0.0);
    // Without a game it reports nowhere.
    fresh.setTimeToFinishLevel(100);
    fresh.resetTimeToFinish();
    EXPECT_TRUE(reports().empty());
}

TEST_F(SnowTest, KeepsItsSettings)
{
    snow->setLabelProperties(1000, 4, lyr::AColor(255, 0, 0, 0), {"Hurry up!", "Skoree!"}, "DejaVu Sans", 32);
    snow->setBulletType("snowflake");
    snow->setBoundsToEmitBullets(5);
    snow->setMinSpeed({1, 2}, {3, 4}, {5, 6}, {7, 8});
    snow->setMaxSpeed({9, 10}, {11, 12}, {13, 14}, {15, 16});
    snow->setEmitFrequencyTimeDistribution(100, 500);
    snow->setAmountDistribution(2, 5);
    snow->onLanguageChanged();
    EXPECT_EQ(snow->labelTexts(), (lyr::Vector<lyr::String>{"Hurry up!", "Skoree!"}));
    EXPECT_EQ(snow->bulletType(), "snowflake");
    EXPECT_EQ(snow->boundsToEmitBullets(), 5u);
}

} // namespace
