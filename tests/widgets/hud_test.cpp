// The HUD's row along the top of the window: laid out by run, kept up by the updates.
#include "widgets/hud.h"

#include "tests/game/screencalls.h"
#include "tests/game/screentesting.h"

#include "game/game.h"
#include "utils/cp1251.h"

#include "gl/gpuobjects.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace
{

using screentesting::Rgb;
using widgets::HUD;

class HUDTest : public screentesting::ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        gametesting::screenCalls().clear();
        game = std::make_unique<Game>(renderer);
        scene = new lyr::Scene();
        scene->addRef();
        renderer->add(scene);
        hud = lyr::makeRef<HUD>();
        hud->setGame(game.get());
    }
    void TearDown() override
    {
        hud = nullptr;
        if (scene) {
            scene->delRef();
        }
        game.reset();
        ScreenTest::TearDown();
    }
    std::string value(HUD::Part part) const
    {
        lyr::Label* label = hud->valueLabel(part);
        return label ? std::string(label->string()) : "<none>";
    }

    std::unique_ptr<Game> game;
    lyr::Scene* scene = nullptr;
    lyr::Ref<HUD> hud;
};

TEST_F(HUDTest, RunLaysTheRowOutAtTheTopWithTheIconsAndTheValues)
{
    hud->run(renderer, HUD::PlayerInfo{5, 3, 1234, 40, 90500});
    scene->add(hud.get());
    EXPECT_EQ(value(HUD::LifePart), "x 5");
    EXPECT_EQ(value(HUD::BombPart), "x 3");
    EXPECT_EQ(value(HUD::ScorePart), "1234");
    EXPECT_EQ(value(HUD::EnemyLifePart), "40");
    EXPECT_EQ(value(HUD::TimePart), "1:31");
    EXPECT_EQ(hud->totalTime(), 90500);
    ASSERT_NE(hud->icon(HUD::LifePart), nullptr);
    ASSERT_NE(hud->icon(HUD::BombPart), nullptr);
    EXPECT_EQ(hud->icon(HUD::ScorePart), nullptr);
    frame();
    screenshot("hud");

    // Every value sits in the band at the top, left to right in order.
    double lastX = -1;
    for (unsigned int part = 0; part < HUD::PartCount; ++part) {
        SCOPED_TRACE(part);
        lyr::Label* label = hud->valueLabel(static_cast<HUD::Part>(part));
        ASSERT_NE(label, nullptr);
        EXPECT_GT(label->center().y(), Height - 48);
        EXPECT_GT(label->point().x(), lastX);
        lastX = label->point().x();
        EXPECT_GT(count(label->area(), [](const Rgb& c) { return c.sum() > 450; }), 10) << "white ink";
    }
    // The heart is red, the bomb dark, both on the band.
    const lyr::Point2D heart = hud->icon(HUD::LifePart)->middle();
    const Rgb red = pixel(static_cast<int>(heart.x()), static_cast<int>(heart.y()));
    EXPECT_GT(red.r, 150);
    EXPECT_LT(red.g, 120);
    EXPECT_LT(brightness(lyr::Rect2D(0, 0, 800, 500)), 10) << "nothing below the band";
}

TEST_F(HUDTest, TheUpdatesChangeOnlyTheirValue)
{
    hud->run(renderer, HUD::PlayerInfo{5, 3, 0, 40, 60000});
    scene->add(hud.get());
    hud->onLifeUpdated(4);
    hud->onBombsUpdated(0);
    hud->onScoreUpdated(4294967295u);
    hud->onEnemyLifeUpdated(39);
    hud->onRemainingTimeUpdated(59001, 60000);
    EXPECT_EQ(value(HUD::LifePart), "x 4");
    EXPECT_EQ(value(HUD::BombPart), "x 0");
    EXPECT_EQ(value(HUD::ScorePart), "4294967295");
    EXPECT_EQ(value(HUD::EnemyLifePart), "39");
    EXPECT_EQ(value(HUD::TimePart), "1:00");
    EXPECT_EQ(hud->shown().life, 4u);
    EXPECT_EQ(hud->totalTime(), 60000);
    frame();

    // Before any run the updates keep their values and draw nothing.
    lyr::Ref<HUD> fresh = lyr::makeRef<HUD>();
    fresh->onScoreUpdated(12);
    EXPECT_EQ(fresh->shown().score, 12u);
    EXPECT_EQ(fresh->valueLabel(HUD::ScorePart), nullptr);
    scene->add(fresh.get());
    frame();
    scene->remove(fresh.get());
}

TEST_F(HUDTest, TheTimeShowsMinutesAndSecondsRoundedUp)
{
    struct Case
    {
        double ms;
        const char* text;
    };
    const Case cases[] = {{0, "0:00"},
                          {1, "0:01"},
                          {1000, "0:01"},
                          {1001, "0:02"},
                          {59999, "1:00"},
                          {61000, "1:01"},
                          {3599999, "60:00"},
                          {-5, "0:00"},
                          {std::numeric_limits<double>::quiet_NaN(), "0:00"},
                          {std::numeric_limits<double>::infinity(), "1440:00"},
                          {1e300, "1440:00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(std::string(HUD::timeText(c.ms)), c.text);
    }
}

TEST_F(HUDTest, WithoutIconsTheRowNamesItsPartsInTheConfiguredLanguage)
{
    // A default tree with the fonts but without the HUD's icons.
    renderer->removeTree("");
    tree = makeTree();
    renderer->addTree("", tree);
    ASSERT_FALSE(tree->tryLoadFromFile("fonts.json").exists());
    game->config().m_language = 1;
    hud->run(renderer, HUD::PlayerInfo{2, 1, 10, 5, 1000});
    scene->add(hud.get());
    EXPECT_EQ(hud->icon(HUD::LifePart), nullptr);
    EXPECT_EQ(value(HUD::LifePart), "2") << "a number alone after its caption";
    frame();
    screenshot("hud_russian_without_icons");

    game->config().m_language = 0;
    hud->onLanguageChanged();
    EXPECT_EQ(value(HUD::ScorePart), "10") << "the values survive the new layout";

    // Without fonts nothing is built and nothing fails.
    renderer->removeTree("");
    hud->run(renderer, HUD::PlayerInfo{});
    EXPECT_EQ(hud->valueLabel(HUD::ScorePart), nullptr);
    frame();
    hud->run(nullptr, HUD::PlayerInfo{});
    frame();
}

TEST_F(HUDTest, TheSettersKeepTheirValues)
{
    hud->setStyle("redwood");
    hud->setFontProperties(renderer, "DejaVu Sans", 17, 1, 2);
    hud->setMetricsProperties(12.5, {"a"}, {"b"});
    hud->setLifeProperties({"Life", "Жизнь"}, "option", nullptr);
    hud->setTimeProperties(3, {"Time", "Время"});
    EXPECT_EQ(std::string(hud->style()), "redwood");
    EXPECT_EQ(std::string(hud->fontName()), "DejaVu Sans");
    EXPECT_EQ(hud->fontSize(), 17u);
    EXPECT_EQ(hud->topOffset(), 12.5);
    EXPECT_EQ(hud->lifeLabels().size(), 2u);
    EXPECT_EQ(hud->timeLabels().size(), 2u);
}

TEST_F(HUDTest, AHUDTakenOffItsSceneAndPutBackDrawsAgain)
{
    hud->run(renderer, HUD::PlayerInfo{1, 1, 1, 1, 1000});
    scene->add(hud.get());
    frame();
    const double drawn = brightness(lyr::Rect2D(0, 552, 800, 600));
    scene->remove(hud.get());
    frame();
    EXPECT_LT(brightness(lyr::Rect2D(0, 552, 800, 600)), drawn);
    scene->add(hud.get());
    frame();
    EXPECT_NEAR(brightness(lyr::Rect2D(0, 552, 800, 600)), drawn, 1.0);
    // The scene goes while the HUD is on it, without telling it: a new layout still gives the old labels' GL
    // objects back to the renderer.
    ASSERT_EQ(renderer->gpuObjects()->fontGeometries().size(), 8u) << "five values, three captions";
    renderer->clear();
    scene->delRef();
    scene = nullptr;
    hud->onScoreUpdated(5);
    hud->run(nullptr, HUD::PlayerInfo{});
    EXPECT_TRUE(renderer->gpuObjects()->fontGeometries().empty());
    frame();
}

} // namespace
