// The HUD's score and time rows and its artifact slots, on the staged content.
#include "widgets/hudartifactwidget.h"
#include "widgets/hudlayoutsettings.h"
#include "widgets/hudscorewidget.h"
#include "widgets/hudtimewidget.h"

#include "tests/game/screentesting.h"
#include "tests/widgets/hudtesting.h"

#include "game/natives/treelookup.h"
#include "utils/cp1251.h"

#include "font/font.h"
#include "resource/folder.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

using screentesting::Rgb;

using hudtesting::expectRect;

/// Score and time in "DejaVu Sans" 16, warning at a quarter of the level's time.
class HUDTextRowsTest : public screentesting::ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // A fatal assertion inside the base SetUp returns from that call alone, so this function
        // has to ask about it; otherwise it would go on with a fixture that is half built.
        if (HasFatalFailure()) {
            return;
        }
        settings.font = game::natives::findResource<lyr::Font>(renderer, "DejaVu Sans");
        ASSERT_NE(settings.font, nullptr);
        settings.font_size = 16;
        settings.text_color = lyr::AColor(255, 255, 255);
        settings.warning_color = lyr::AColor(255, 40, 40);
        settings.line_spacing = 3;
        settings.caption_x = 2;
        settings.value_x = 60;
        // Both widgets get the address of settings, not its values, so a field changed by a test
        // afterwards, such as value_x or font, takes effect at the next layout call.
        time = lyr::makeRef<widgets::HUDTimeWidget>(&settings);
        time->setTimeProperties(0.25, {"Time", "Время"});
        score = lyr::makeRef<widgets::HUDScoreWidget>(&settings);
        score->setProperties({"Score"});
        scene = lyr::makeRef<lyr::Scene>();
        renderer->add(scene.get());
    }
    void TearDown() override
    {
        time = nullptr;
        score = nullptr;
        scene = nullptr;
        ScreenTest::TearDown();
    }
    std::string seconds() const { return time->secondsLabel()->string(); }
    // The font object carries its current size as state, so it is set before each measurement; a
    // size left over from elsewhere would otherwise change the result.
    double width(const lyr::String& text) const
    {
        settings.font->setSize(settings.font_size);
        return settings.font->size(text, 0).width;
    }

    // Declared ahead of the widgets that point at it: members are destroyed in reverse order, so
    // the settings outlive them.
    widgets::HUDLayoutSettings settings;
    lyr::Ref<widgets::HUDTimeWidget> time;
    lyr::Ref<widgets::HUDScoreWidget> score;
    lyr::Ref<lyr::Scene> scene;
};

// The text is the remaining milliseconds divided by 1000 and cut towards zero. The label warns
// when the remaining time is at or below fraction times total: 0.25 of 60000 is 15000, so 15000
// warns and 15001 does not.
TEST_F(HUDTextRowsTest, TheSecondsAreTruncatedAndWarnAtTheirShareOfTheTime)
{
    time->run(renderer, 180000, lyr::Point2D(400, 580), 0);
    EXPECT_EQ(seconds(), "180");
    EXPECT_EQ(time->secondsLabel()->color(), settings.text_color);
    struct Case
    {
        const char* name;
        double fraction;
        double remaining;
        const char* text;
        bool warning;
    };
    // Neither value has a whole number to convert to, so both must show 0. Neither compares as at
    // or below 15000, so that 0 comes without the warning.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The rows near 2^63 tell a converted time from a clamped one. The largest double below it is
    // 2^63 - 1024 = 9223372036854774784, which converts and ends in 774 seconds; 2^63 itself does
    // not fit a signed 64-bit integer and shows the seconds of the largest one, ending in 775. At
    // the bottom -2^63 still fits, and lower times show the same number as it does. -999 gives 0
    // without a minus sign.
    const Case cases[] = {
        {"999.9 ms", 0.25, 999.9, "0", true},
        {"1000 ms", 0.25, 1000, "1", true},
        {"59999 ms", 0.25, 59999, "59", false},
        {"at the share", 0.25, 15000, "15", true},
        {"just above it", 0.25, 15001, "15", false},
        {"fraction 0 at 0", 0, 0, "0", true},
        {"fraction 0 at 1 ms", 0, 1, "0", false},
        {"-1500 ms", 0.25, -1500, "-1", true},
        {"-999 ms", 0.25, -999, "0", true},
        {"NaN", 0.25, nan, "0", false},
        {"infinity", 0.25, infinity, "0", false},
        {"past the 64-bit range", 0.25, 1e300, "9223372036854775", false},
        {"below the 64-bit range", 0.25, -1e300, "-9223372036854775", true},
        {"just inside the top", 0.25, 9.21e18, "9210000000000000", false},
        {"just inside the bottom", 0.25, -9.21e18, "-9210000000000000", true},
        {"the largest time below 2^63", 0.25, std::nextafter(9223372036854775808.0, 0.0), "9223372036854774", false},
        {"2^63", 0.25, 9223372036854775808.0, "9223372036854775", false},
        {"-2^63, the lowest that converts", 0.25, -9223372036854775808.0, "-9223372036854775", true},
        {"the next time below -2^63", 0.25, std::nextafter(-9223372036854775808.0, -1e300), "-9223372036854775",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        time->setTimeProperties(c.fraction, {"Time"});
        time->onRemainingTimeUpdated(c.remaining, 60000);
        EXPECT_EQ(seconds(), c.text);
        EXPECT_EQ(time->secondsLabel()->color(), c.warning ? settings.warning_color : settings.text_color);
    }
    // A time that is not finite laid out by run shows 0 too.
    time->run(renderer, infinity, lyr::Point2D(400, 580), 0);
    EXPECT_EQ(seconds(), "0");
}

// The anchor is the middle of both labels in x and the caption's top in y. The half in 666.5 would
// expose rounding to whole pixels. As y grows upwards, the seconds start at 580 less the caption's
// height less the line_spacing of 3.
TEST_F(HUDTextRowsTest, RunCentresBothLabelsOnTheAnchorTheSecondsBelowTheCaption)
{
    time->run(renderer, 180000, lyr::Point2D(666.5, 580), 0);
    settings.font->setSize(16);
    const lyr::Size2D caption = settings.font->size("Time", 0);
    EXPECT_DOUBLE_EQ(time->anchorX(), 666.5);
    EXPECT_DOUBLE_EQ(time->captionLabel()->point().x(), 666.5 - caption.width / 2);
    EXPECT_DOUBLE_EQ(time->captionLabel()->point().y(), 580);
    EXPECT_DOUBLE_EQ(time->secondsLabel()->point().x(), 666.5 - width("180") / 2);
    EXPECT_DOUBLE_EQ(time->secondsLabel()->point().y(), 580 - caption.height - 3);

    // The area bounds both labels, corners from the least x and y round.
    const lyr::Rect2D a = time->captionLabel()->area();
    const lyr::Rect2D b = time->secondsLabel()->area();
    // Corners 0 and 2 lie diagonally opposite, so the extremes over these pairs give the bounding
    // box whichever corner a label's own rectangle starts from.
    const double x0 = std::min({a[0].x(), a[2].x(), b[0].x(), b[2].x()});
    const double x1 = std::max({a[0].x(), a[2].x(), b[0].x(), b[2].x()});
    const double y0 = std::min({a[0].y(), a[2].y(), b[0].y(), b[2].y()});
    const double y1 = std::max({a[0].y(), a[2].y(), b[0].y(), b[2].y()});
    const lyr::Rect2D area = time->area();
    EXPECT_EQ(area, lyr::Rect2D(lyr::Point2D(x0, y0), lyr::Point2D(x1, y0), lyr::Point2D(x1, y1),
                                lyr::Point2D(x0, y1)));
    EXPECT_GT(area.height(), caption.height);
}

// The language change moves the anchor from 400 to 500 and places the caption at once. The seconds
// follow when an update brings a different text: 30000 still reads 30 and stays put, 29000 reads
// 29 and is centred on 500.
TEST_F(HUDTextRowsTest, ALanguageChangeMovesOnlyTheCaptionUntilTheSecondsChange)
{
    time->run(renderer, 30000, lyr::Point2D(400, 580), 0);
    const lyr::Point2D secondsAt = time->secondsLabel()->point();
    time->onLanguageChanged(renderer, lyr::Point2D(500, 580), 1);
    EXPECT_EQ(time->captionLabel()->string(), utf8_to_cp1251("Время"));
    EXPECT_DOUBLE_EQ(time->captionLabel()->point().x(), 500 - width(utf8_to_cp1251("Время")) / 2);
    time->onRemainingTimeUpdated(30000, 60000);
    EXPECT_EQ(time->secondsLabel()->point(), secondsAt) << "the same text is not re-centred";
    time->onRemainingTimeUpdated(29000, 60000);
    EXPECT_DOUBLE_EQ(time->secondsLabel()->point().x(), 500 - width("29") / 2);
    EXPECT_DOUBLE_EQ(time->secondsLabel()->point().y(), secondsAt.y());
}

// The value starts at value_x whatever its length, so more digits extend it to the right and its
// point stays, unlike the centred seconds.
TEST_F(HUDTextRowsTest, TheScoreKeepsItsLeftEdgeAndShowsUnsignedNumbers)
{
    score->run(renderer, 0, 530, 0);
    EXPECT_EQ(score->captionLabel()->point(), lyr::Point2D(2, 530));
    EXPECT_EQ(score->valueLabel()->point(), lyr::Point2D(60, 530));
    EXPECT_EQ(score->valueLabel()->string(), "0");
    score->onUpdated(123456);
    EXPECT_EQ(score->valueLabel()->string(), "123456");
    EXPECT_EQ(score->valueLabel()->point(), lyr::Point2D(60, 530));
    // Above 2147483647, the largest signed 32-bit integer, so a signed conversion on the way to
    // the text would show up here.
    score->onUpdated(3000000000u);
    EXPECT_EQ(score->valueLabel()->string(), "3000000000");
    // The new column takes effect with the layout in onLanguageChanged. Language 3 has no entry in
    // a list of one, and the first caption is shown instead.
    settings.value_x = 70;
    score->onLanguageChanged(renderer, 520, 3);
    EXPECT_EQ(score->captionLabel()->string(), "Score");
    EXPECT_EQ(score->valueLabel()->point(), lyr::Point2D(70, 520));
}

TEST_F(HUDTextRowsTest, CaptionListsConvertOnlyASecondEntry)
{
    score->setProperties({"Очки"});
    EXPECT_EQ(score->captions()[0], "Очки") << "one entry stays as given";
    score->setProperties({"Score", "Очки"});
    EXPECT_EQ(score->captions()[1], utf8_to_cp1251("Очки"));
    // The score puts its first caption into the label as soon as the properties are set, with no
    // run in between; the time widget leaves its label alone there.
    EXPECT_EQ(score->captionLabel()->string(), "Score");
    time->setTimeProperties(0.5, {"Время"});
    EXPECT_EQ(time->captions()[0], "Время");
    EXPECT_EQ(time->captionLabel()->string(), "") << "no label changes";
}

// With no font the caption counts as having no size: no half width comes off x = 300, and the
// seconds sit at 500 - 0 - 3 = 497. The texts are set all the same.
TEST_F(HUDTextRowsTest, WithoutAFontNothingIsMeasured)
{
    settings.font = nullptr;
    time->run(renderer, 12000, lyr::Point2D(300, 500), 0);
    EXPECT_EQ(time->captionLabel()->point(), lyr::Point2D(300, 500));
    EXPECT_EQ(time->secondsLabel()->point(), lyr::Point2D(300, 497));
    EXPECT_EQ(seconds(), "12");
}

TEST_F(HUDTextRowsTest, TheTimeTurnsToTheWarningColourOnScreen)
{
    score->run(renderer, 1234, 580, 0);
    time->run(renderer, 180000, lyr::Point2D(400, 580), 0);
    scene->add(score.get());
    scene->add(time.get());
    frame();
    screenshot("hud_time");
    // The two conditions must not overlap. The warning colour (255, 40, 40) sums to 335 and would
    // pass for white by its sum, but its green of 40 fails the second test. White in turn lacks
    // the lead of red over green.
    const auto white = [](const Rgb& c) { return c.sum() > 300 && c.g > 90; };
    const auto red = [](const Rgb& c) { return c.r > 100 && c.r > c.g + 60; };
    EXPECT_GT(count(time->secondsLabel()->area(), white), 10);
    EXPECT_GT(count(score->valueLabel()->area(), white), 10);
    time->onRemainingTimeUpdated(12000, 60000);
    frame();
    screenshot("hud_time_warning");
    EXPECT_EQ(seconds(), "12");
    EXPECT_GT(count(time->secondsLabel()->area(), red), 10);
    EXPECT_EQ(count(time->secondsLabel()->area(), white), 0);
}

/// Slots under (300, 570) with gaps (10, 4), icons and default size 40 x 40, a 48 x 48 frame offset by (4, 4).
class HUDArtifactSlotsTest : public screentesting::ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        const auto* white = game::natives::findResource<lyr::Sprite2D::Options>(renderer, "white");
        ASSERT_NE(white, nullptr);
        for (const char* name : {"test/one", "test/two", "test/three", "test/default", "test/frame"}) {
            auto* options = new lyr::Sprite2D::Options();
            options->Texture = white->Texture;
            options->TextureRectangle = white->TextureRectangle;
            const double size = std::string(name) == "test/frame" ? 48 : 40;
            options->Rectangle = lyr::Rect2D(0, 0, size, size);
            ASSERT_TRUE(tree->root()->addResource(name, options, true));
        }
        slots = lyr::makeRef<widgets::HUDArtifactWidget>();
        slots->setProperties(renderer, "test/frame", lyr::Point2D(4, 4), lyr::Point2D(10, 4), veil, bar);
        info.default_icons = {"test/default"};
        info.default_icon_size = lyr::Size2D(40, 40);
    }
    void TearDown() override
    {
        slots = nullptr;
        ScreenTest::TearDown();
    }
    void withStatuses(std::initializer_list<const char*> icons)
    {
        info.statuses.clear();
        for (const char* icon : icons) {
            info.statuses.push_back(widgets::ArtifactIconStatus{{icon}, true, 0.0});
        }
    }
    void update(uint32_t selected) { slots->update(renderer, selected, info, lyr::Point2D(300, 570), 0); }
    // Counts active sprites, not the list's length, because sprites of an earlier, longer row stay
    // in the list switched off.
    int shownIcons() const
    {
        int n = 0;
        for (lyr::Sprite2D* icon : slots->icons()) {
            n += icon->active() ? 1 : 0;
        }
        return n;
    }

    const lyr::AColor veil = lyr::AColor(0, 0, 0, 128);
    const lyr::AColor bar = lyr::AColor(255, 200, 64, 96);
    widgets::ArtifactInfo info;
    lyr::Ref<widgets::HUDArtifactWidget> slots;
};

// Three icons and two gaps take 3 * 40 + 2 * 10 = 140, so the row starts at 300 - 70 = 230 with a
// pitch of 50, its top one gap below the anchor at 566. The frame of slot 1 starts 4 left of 280
// and 4 above 566.
TEST_F(HUDArtifactSlotsTest, SlotsAreCentredUnderTheAnchorWithTheFrameAroundTheSelectedOne)
{
    withStatuses({"test/one", "test/two", "test/three"});
    update(1);
    ASSERT_EQ(shownIcons(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        expectRect(slots->icons()[i]->area(), 230 + 50 * i, 526, 270 + 50 * i, 566);
        EXPECT_FALSE(slots->veils()[i]->active());
    }
    expectRect(slots->frame()->area(), 276, 522, 324, 570);
    EXPECT_TRUE(slots->frame()->active());

    // A status whose icon is missing: the later slots close up, a selection past them frames slot 0.
    withStatuses({"test/one", "no/such/icon", "test/three"});
    // The row is still centred as for three statuses and starts at 230; centred for two it would
    // start at 255. Selection 2 is no index among the two icons shown, hence the frame at 226,
    // around slot 0.
    update(2);
    ASSERT_EQ(shownIcons(), 2);
    expectRect(slots->icons()[0]->area(), 230, 526, 270, 566);
    expectRect(slots->icons()[1]->area(), 280, 526, 320, 566);
    expectRect(slots->frame()->area(), 226, 522, 274, 570);
}

// The bar rises from the icon's lower edge by fraction times its height of 40: 0.5 ends at 526 +
// 20 = 546, 0.25 at 536. A ready slot shows neither veil nor bar.
TEST_F(HUDArtifactSlotsTest, VeilAndBarFollowTheCoolDown)
{
    withStatuses({"test/one", "test/two"});
    info.statuses[1].ready = false;
    info.statuses[1].fraction = 0.5;
    update(0);
    EXPECT_FALSE(slots->veils()[0]->active());
    EXPECT_TRUE(slots->veils()[1]->active());
    // Two slots: S = 300 - (80 + 10) / 2 = 255.
    expectRect(slots->bars()[1]->area(), 305, 526, 345, 546);
    EXPECT_EQ(slots->veils()[1]->color(), veil);
    EXPECT_EQ(slots->bars()[1]->color(), bar);

    // The notifications change a slot in place, without another update: applying veils it and
    // fills the bar to the full 40, and ready = true hides both again.
    slots->notifyArtifactApplied(0, 1);
    EXPECT_TRUE(slots->veils()[0]->active());
    expectRect(slots->bars()[0]->area(), 255, 526, 295, 566);
    slots->notifyArtifactUpdated(0, false, 0.25);
    expectRect(slots->bars()[0]->area(), 255, 526, 295, 536);
    slots->notifyArtifactUpdated(0, true, 0);
    EXPECT_FALSE(slots->veils()[0]->active());
    EXPECT_FALSE(slots->bars()[0]->active());

    // Past the sprites or on a hidden slot: nothing changes.
    const lyr::Rect2D frame = slots->frame()->area();
    for (uint32_t index : {2u, 9u}) {
        SCOPED_TRACE(index);
        slots->notifyArtifactApplied(index, 1);
        slots->notifyArtifactUpdated(index, false, 0.5);
        slots->notifyArtifactSelectionChanged(index);
        if (index < slots->veils().size()) {
            EXPECT_FALSE(slots->veils()[index]->active());
        }
        EXPECT_EQ(slots->frame()->area(), frame);
    }
    slots->notifyArtifactSelectionChanged(1);
    expectRect(slots->frame()->area(), 301, 522, 349, 570);
}

// With both lists empty each row shows one default icon, from 280 to 320, and selection 3 falls
// back to slot 0. The second row lies one gap below the first, from 526 - 4 = 522 down to 482, so
// its middle is at 502.
TEST_F(HUDArtifactSlotsTest, EmptyRowsShowTheDefaultIcon)
{
    update(3);
    ASSERT_EQ(shownIcons(), 1);
    EXPECT_EQ(slots->icons()[0]->middle(), lyr::Point2D(300, 546));
    EXPECT_TRUE(slots->frame()->active());
    expectRect(slots->frame()->area(), 276, 522, 324, 570);
    EXPECT_FALSE(slots->veils()[0]->active());
    expectRect(slots->veils()[0]->area(), 280, 526, 320, 566);
    EXPECT_TRUE(slots->secondRow()[0]->active());
    EXPECT_EQ(slots->secondRow()[0]->middle(), lyr::Point2D(300, 502));

    // A default icon that does not resolve leaves the rows empty and the frame as it was.
    info.default_icons = {"no/such/icon"};
    const lyr::Rect2D frame = slots->frame()->area();
    update(0);
    EXPECT_EQ(shownIcons(), 0);
    EXPECT_FALSE(slots->secondRow()[0]->active());
    EXPECT_EQ(slots->frame()->area(), frame);
}

// Going from five slots to two switches three sprites off but keeps them in the list. Icons, veils
// and bars grow together, while the second row has its own length and does not follow the number
// of statuses.
TEST_F(HUDArtifactSlotsTest, ListsGrowAndNeverShrink)
{
    withStatuses({"test/one", "test/two", "test/three", "test/one", "test/two"});
    update(0);
    EXPECT_EQ(shownIcons(), 5);
    withStatuses({"test/one", "test/two"});
    update(0);
    EXPECT_EQ(shownIcons(), 2);
    EXPECT_EQ(slots->icons().size(), 5u);
    withStatuses({"test/one", "test/two", "test/three", "test/one", "test/two", "test/three", "test/one"});
    update(6);
    EXPECT_EQ(shownIcons(), 7);
    EXPECT_EQ(slots->icons().size(), 7u);
    EXPECT_EQ(slots->veils().size(), 7u);
    EXPECT_EQ(slots->bars().size(), 7u);
    EXPECT_EQ(slots->secondRow().size(), 5u);
}

// The sprite index follows the entry while the position closes up: entry 2 keeps sprite 2 but
// stands in the second place, from 280 to 320. In the first row the icon after a missing one moves
// up in the list as well.
TEST_F(HUDArtifactSlotsTest, TheSecondRowClosesUpOverAnIconThatDoesNotResolve)
{
    info.second_row_icons = {{"test/one"}, {"no/such/icon"}, {"test/three"}};
    update(0);
    // Three entries: S2 = 300 - (120 + 20) / 2 = 230, the missing one taking no place.
    EXPECT_TRUE(slots->secondRow()[0]->active());
    EXPECT_FALSE(slots->secondRow()[1]->active());
    EXPECT_TRUE(slots->secondRow()[2]->active());
    EXPECT_EQ(slots->secondRow()[0]->middle(), lyr::Point2D(250, 502));
    EXPECT_EQ(slots->secondRow()[2]->middle(), lyr::Point2D(300, 502));
}

// setProperties takes all its values or none: when the frame options do not resolve, the offset,
// spacing and colours passed along are dropped and those from SetUp stay.
TEST_F(HUDArtifactSlotsTest, FrameOptionsThatDoNotResolveChangeNothing)
{
    slots->setProperties(renderer, "no/such/frame", lyr::Point2D(9, 9), lyr::Point2D(9, 9), lyr::AColor(1, 2, 3),
                         lyr::AColor(4, 5, 6));
    EXPECT_EQ(slots->frameOffset(), lyr::Point2D(4, 4));
    EXPECT_EQ(slots->spacing(), lyr::Point2D(10, 4));
    EXPECT_EQ(slots->veilColor(), veil);
    EXPECT_EQ(slots->barColor(), bar);
}

TEST_F(HUDArtifactSlotsTest, WithoutWhiteTheNotificationsStillShowVeilAndBar)
{
    // Removed between setProperties and update, so update finds no "white" for the cooling slot
    // and leaves its veil hidden. notifyArtifactApplied works without that lookup and switches
    // both sprites on.
    tree->root()->removeResource("white", true);
    ASSERT_EQ(game::natives::findResource<lyr::Sprite2D::Options>(renderer, "white"), nullptr);
    withStatuses({"test/one"});
    info.statuses[0].ready = false;
    info.statuses[0].fraction = 1;
    update(0);
    EXPECT_FALSE(slots->veils()[0]->active());
    slots->notifyArtifactApplied(0, 1);
    EXPECT_TRUE(slots->veils()[0]->active());
    EXPECT_TRUE(slots->bars()[0]->active());
}

// The slots start at 230, 280 and 330, so x = 250, 300 and 350 are their middles. y = 556 lies
// above the half-high bar, which ends at 546, and y = 530 inside it.
TEST_F(HUDArtifactSlotsTest, ThreeSlotsDrawTheCoolingOneVeiledUnderTheTime)
{
    withStatuses({"test/one", "test/two", "test/three"});
    info.statuses[1].ready = false;
    info.statuses[1].fraction = 0.5;
    update(0);
    auto scene = lyr::makeRef<lyr::Scene>();
    renderer->add(scene.get());
    scene->add(slots.get());
    frame();
    screenshot("hud_artifacts");
    // The ready icons plain white, the cooling one veiled above its half-high bar.
    EXPECT_GT(pixel(250, 556).sum(), 700);
    const Rgb veiled = pixel(300, 556);
    EXPECT_LT(veiled.sum(), 600);
    const Rgb barred = pixel(300, 530);
    // Blended at alpha 96 over any grey, the bar leaves red ahead of blue by 96 / 255 * (255 -
    // 64), about 72, which clears the 60.
    EXPECT_GT(barred.r, barred.b + 60);
    EXPECT_GT(pixel(350, 556).sum(), 700);
    // The frame around the first slot, not around the others.
    EXPECT_GT(pixel(228, 546).sum(), 600);
    EXPECT_LT(pixel(278, 546).sum(), 60);
}

} // namespace
