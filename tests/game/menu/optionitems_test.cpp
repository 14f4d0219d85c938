// The options screen's setting items on the real options menu, their nodes made in code on the staged content:
// sliders, ranges, buttons, language, resolution, full screen and key bindings.
#include "game/menu/button.h"
#include "game/menu/fullscreenswitch.h"
#include "game/menu/languagesetting.h"
#include "game/menu/rangevalue.h"
#include "game/menu/resolutionsetting.h"
#include "game/menu/selectkeyboardbutton.h"
#include "game/menu/slider.h"

#include "../optionsmenutesting.h"

#include "game/game.h"
#include "game/optionsmenu.h"

#include "core/pointercallback.h"
#include "os/irrklang/irrklang.h"
#include "render/renderer.h"
#include "render/window.h"
#include "resource/folder.h"
#include "resource/resourcefile.h"
#include "resource/tree.h"
#include "game/maintheme.h"
#include "utils/cp1251.h"
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using optionstesting::optionKey;
using screentesting::Rgb;

const lyr::Vector<lyr::String> Speakers = {"options/speaker_0", "options/speaker_1", "options/speaker_2",
                                           "options/speaker_3"};

// Rows join the options menu in the order they are added, and the first one is current after
// show(), so a test edits its first row straight away and reaches the later ones with
// selectNextItem().
class OptionItemsTest : public optionstesting::OptionsMenuTest
{
protected:
    int key(game::KeyMappingConfigEntry entry) const { return game->config().m_key_mapping.value(entry); }
    void press(game::KeyMappingConfigEntry entry) { options->keyPressed(optionKey(key(entry))); }
    // Sends a raw key code whatever it is bound to; the tests need it for keys that mean nothing
    // to a row, such as Q, and for a key they have bound to two actions.
    void pressKey(int code) { options->keyPressed(optionKey(code)); }

    /// A slider row: speaker at (100, 200)-(124, 224), bar 160 x 8, knob 12 x 20, spacing 8, offset 2.
    template <typename T>
    T* addSlider(const std::string& name, const lyr::Vector<lyr::String>& speakers = Speakers)
    {
        auto* slider = addRow(new T(), name, lyr::Rect2D(90, 240, 400, 280));
        addSprite(name + "SpeakerStatus", "options/speaker_3", lyr::Rect2D(100, 200, 124, 224));
        // The bar and the knob get just a size here, at the origin; the slider moves them beside
        // the speaker when it updates. The bar then begins at 124 + 8 = 132, and the label's
        // anchor lands at 132 + 160 + 8 = 300.
        addSprite(name + "Background", "options/bar", lyr::Rect2D(0, 0, 160, 8));
        addSprite(name + "Position", "options/marker", lyr::Rect2D(0, 0, 12, 20));
        addLabel(name + "StatusLabel", "", lyr::Point2D(0, 0));
        slider->initializeLinks(name + "Background", name + "Position", name + "SpeakerStatus",
                                name + "StatusLabel", 8, 2, speakers);
        return slider;
    }
    template <typename T>
    T* addValueRow(T* item, const std::string& name, double y)
    {
        addRow(item, name, lyr::Rect2D(90, y, 400, y + 40));
        addLabel(name + "Status", "", lyr::Point2D(420, y + 34));
        item->setStatusLabel(name + "Status");
        return item;
    }
    /// "sounds/misc_menu" put into the default tree.
    lyr::irrklang::Sound* addSample()
    {
        // The tree takes the sample over, so the returned pointer is borrowed and ends with the
        // game. Load and registration are checked with EXPECT, which records a failure and still
        // lets the helper return; ASSERT cannot be used in a function that returns a value.
        auto* sample = new lyr::irrklang::Sound();
        lyr::resource::ResourceFile file{lyr::String("resources/sounds/misc_menu.wav")};
        EXPECT_TRUE(sample->load(file, nullptr, picojson::value()));
        EXPECT_TRUE(tree->root()->addResource("sounds/misc_menu", sample, true));
        return sample;
    }
    static double centreX(const lyr::Rect2D& area) { return (area[0].x() + area[2].x()) / 2; }
    static double centreY(const lyr::Rect2D& area) { return (area[0].y() + area[2].y()) / 2; }
    std::vector<std::string> sounds()
    {
        // Keeps the recorded Game::playSound calls and cuts off their prefix, 16 characters with
        // the space, so what is left is the sound's name. rfind with position 0 tests just the
        // start of the string.
        std::vector<std::string> found;
        for (const std::string& call : calls()) {
            if (call.rfind("Game::playSound ", 0) == 0) {
                found.push_back(call.substr(16));
            }
        }
        // Drops the whole record, other calls included, so the next sounds() covers just what
        // happened in between; a test that wants another kind of call has to look before this.
        calls().clear();
        return found;
    }
};

TEST_F(OptionItemsTest, SlidersShowTheirValueAndStepIt)
{
    auto* music = addSlider<game::menu::MusicVolumeSlider>("MusicVolume");
    options->show(renderer);
    calls().clear();

    // Places at a value.
    game->config().m_music_volume = 0.25;
    music->update();
    EXPECT_EQ(std::string(music->statusLabel()->string()), "25%");
    EXPECT_EQ(std::string(music->speakerSprite()->optionsName()), "options/speaker_1");
    // From the layout: bar centre 132 + 160 / 2 = 212, knob centre 132 + 0.25 * 160 = 172, both at
    // the speaker's middle height 212. The label sits at 300 and at the speaker's top plus the
    // offset, 224 + 2 = 226.
    EXPECT_DOUBLE_EQ(centreX(music->barSprite()->area()), 212);
    EXPECT_DOUBLE_EQ(centreY(music->barSprite()->area()), 212);
    EXPECT_DOUBLE_EQ(centreX(music->knobSprite()->area()), 172);
    EXPECT_DOUBLE_EQ(centreY(music->knobSprite()->area()), 212);
    EXPECT_EQ(music->statusLabel()->point(), lyr::Point2D(300, 226));

    // Editing; each row starts from a value and presses one key.
    press(game::KMCE_Shoot);
    EXPECT_TRUE(music->isEditing());
    EXPECT_EQ(sounds(), std::vector<std::string>{"sounds/click"});
    struct Row
    {
        const char* name;
        double before;
        // A negative code presses nothing: the row then calls update() and checks what is shown.
        int key;
        double after;
        const char* text;
        const char* speaker;
        double knobX;
    };
    // The bar's left end, 124 + 8, is where the knob's centre stands at 0; a value v between 0 and
    // 1 puts it at 132 + 160 * v.
    const double left = 132;
    // A step is 0.05 and is allowed or refused by the value before the key, not by the result. So
    // 0.02 is above 0 and steps to -0.03, while -0.03 itself no longer steps down. The label shows
    // the value as it is, -3%, but the knob stops at the bar's end: 132 instead of 132 - 4.8.
    const Row rows[] = {
        {"0.5 shows the middle", 0.5, -1, 0.5, "50%", "options/speaker_2", left + 80},
        {"0 stays at 0", 0.0, lyr::KeyLeft, 0.0, "0%", "options/speaker_0", left},
        {"0.95 up to 1", 0.95, lyr::KeyRight, 1.0, "100%", "options/speaker_3", left + 160},
        {"1 stays at 1", 1.0, lyr::KeyUp, 1.0, "100%", "options/speaker_3", left + 160},
        {"0.02 steps below 0", 0.02, lyr::KeyDown, -0.03, "-3%", "options/speaker_0", left},
        {"-0.03 stays", -0.03, lyr::KeyLeft, -0.03, "-3%", "options/speaker_0", left},
        {"0.3 down", 0.3, lyr::KeyDown, 0.25, "25%", "options/speaker_1", left + 40},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        game->config().m_music_volume = row.before;
        if (row.key < 0) {
            music->update();
        } else {
            pressKey(row.key);
            EXPECT_EQ(sounds(), std::vector<std::string>{"sounds/click2"});
        }
        EXPECT_NEAR(game->config().m_music_volume, row.after, 1e-9);
        EXPECT_EQ(std::string(music->statusLabel()->string()), row.text);
        EXPECT_EQ(std::string(music->speakerSprite()->optionsName()), row.speaker);
        EXPECT_DOUBLE_EQ(centreX(music->knobSprite()->area()), row.knobX);
    }
    EXPECT_EQ(options->currentIndex(), 0u) << "up and down edit instead of moving";

    // A key bound both ways: the decrease, then the increase, each judged on the value before the key; at the top
    // the increase keeps the value.
    game->config().m_key_mapping.setValue(game::KMCE_Left, lyr::KeyRight);
    struct BothWays
    {
        double before, after;
    };
    // Both steps start from the old value and the later write counts: 0.5 goes to 0.45 and then to
    // 0.55, not back to 0.5. From 1.0 the decrease gives 0.95 and the increase writes 1.0 again;
    // from 0.0 the decrease is refused and the increase gives 0.05.
    for (const BothWays& b : {BothWays{1.0, 1.0}, BothWays{0.0, 0.05}, BothWays{0.5, 0.55}}) {
        SCOPED_TRACE(b.before);
        game->config().m_music_volume = b.before;
        pressKey(lyr::KeyRight);
        EXPECT_NEAR(game->config().m_music_volume, b.after, 1e-9);
        EXPECT_EQ(sounds(), std::vector<std::string>{"sounds/click2"});
    }
    game->config().m_key_mapping.setValue(game::KMCE_Left, lyr::KeyLeft);

    // Another key clicks and changes nothing; "bomb" ends editing.
    pressKey(lyr::Q);
    EXPECT_EQ(sounds(), std::vector<std::string>{"sounds/click2"});
    EXPECT_NEAR(game->config().m_music_volume, 0.55, 1e-9);
    press(game::KMCE_Bomb);
    EXPECT_FALSE(music->isEditing());
    EXPECT_EQ(sounds(), std::vector<std::string>{"sounds/click"});
    pressKey(lyr::KeyRight);
    EXPECT_NEAR(game->config().m_music_volume, 0.55, 1e-9) << "idle: no step";
    EXPECT_TRUE(sounds().empty());
}

TEST_F(OptionItemsTest, OnScreenTheMusicSliderStepsFromFullToSilent)
{
    auto* music = addSlider<game::menu::MusicVolumeSlider>("MusicVolume");
    addValueRow(new game::menu::RangeValue(game::RCE_LifeCount), "Lives", 120);
    addValueRow(new game::menu::LanguageSetting(), "Language", 70);
    addValueRow(new game::menu::SelectKeyboardButton(game::KMCE_Shoot), "Shoot", 20);
    options->setLanguageNames({"English", "Русский"});
    // A dark blue keeps the background out of the gold count at the end: its red of 10 fails the
    // test for red above 150.
    options->background()->setColor(lyr::AColor(10, 10, 40));
    game->config().m_music_volume = 1.0;
    options->show(renderer);
    clock.advance(600);
    frame();
    frame();
    screenshot("options_slider_full");
    press(game::KMCE_Shoot);
    // Begins with the picture at full volume and grows just when the picture changes, so in the
    // end it holds the order of the pictures without repeats.
    std::vector<std::string> speakers = {std::string(music->speakerSprite()->optionsName())};
    double lastKnob = centreX(music->knobSprite()->area());
    // Twenty steps of 0.05 lead from 1.0 to 0, and each moves the knob 160 * 0.05 = 8 to the left,
    // so the comparison can be strict.
    for (int step = 0; step < 20; ++step) {
        pressKey(lyr::KeyLeft);
        const double knob = centreX(music->knobSprite()->area());
        EXPECT_LT(knob, lastKnob) << step;
        lastKnob = knob;
        if (speakers.back() != music->speakerSprite()->optionsName()) {
            speakers.push_back(music->speakerSprite()->optionsName());
        }
        if (step == 9) {
            frame();
            screenshot("options_slider_half");
        }
    }
    EXPECT_EQ(speakers, (std::vector<std::string>{"options/speaker_3", "options/speaker_2", "options/speaker_1",
                                                  "options/speaker_0"}));
    EXPECT_EQ(std::string(music->statusLabel()->string()), "0%");
    frame();
    screenshot("options_slider_silent");
    const lyr::Rect2D knob = music->knobSprite()->area();
    EXPECT_GT(count(knob, [](const Rgb& p) { return p.r > 150 && p.b < 120; }), 60) << "the gold knob is drawn";
}

TEST_F(OptionItemsTest, ASliderWithMissingPartsOrSpeakersStillChangesTheValue)
{
    auto* short_list = addSlider<game::menu::MusicVolumeSlider>("Short", {"options/speaker_0", "options/speaker_1"});
    auto* broken = addRow(new game::menu::MusicVolumeSlider(), "Broken", lyr::Rect2D(90, 300, 400, 340));
    broken->initializeLinks("NoBar", "NoKnob", "NoSpeaker", "NoLabel", 8, 2, Speakers);
    game->config().m_music_volume = 0.5;
    options->show(renderer);
    EXPECT_EQ(std::string(short_list->speakerSprite()->optionsName()), "options/speaker_3")
        << "option 2 is past the list: unchanged";

    // Moves to the second row, the one without parts. Both rows edit the same config value, so
    // without this step the key would go to the first slider and the check would pass without
    // testing the broken one.
    options->selectNextItem();
    press(game::KMCE_Shoot);
    pressKey(lyr::KeyRight);
    EXPECT_NEAR(game->config().m_music_volume, 0.55, 1e-9);
}

TEST_F(OptionItemsTest, TheMusicSliderMovesThePlayingThemeAtOnce)
{
    addSlider<game::menu::MusicVolumeSlider>("MusicVolume");
    options->show(renderer);
    game->config().m_music_volume = 0.5;
    lyr::irrklang::Sound* theme = addSample();
    game->mainTheme()->play(theme, 0.5);
    press(game::KMCE_Shoot);
    pressKey(lyr::KeyLeft);
    EXPECT_NEAR(game->mainTheme()->volume(), 0.45, 1e-9);
    game->mainTheme()->stop();
}

TEST_F(OptionItemsTest, TheSoundSliderPlaysItsPreviewWhileEditing)
{
    auto* sound = addSlider<game::menu::SoundVolumeSlider>("SoundVolume");
    options->show(renderer);
    game->config().m_sound_volume = 0.5;

    // Without the sample editing works, silently.
    press(game::KMCE_Shoot);
    EXPECT_EQ(sound->preview(), nullptr);
    pressKey(lyr::KeyRight);
    EXPECT_NEAR(game->config().m_sound_volume, 0.55, 1e-9);
    // Shoot also ends editing. The next start has to be a fresh one, since the preview is made
    // when editing starts and the sample joins the tree in between.
    press(game::KMCE_Shoot);

    lyr::irrklang::Sound* sample = addSample();

    press(game::KMCE_Shoot);
    ::irrklang::ISound* preview = sound->preview();
    // ASSERT, because the next lines use the pointer. After editing ends it is no longer read; the
    // check at that point asks the sample whether it still plays.
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isLooped());
    EXPECT_FLOAT_EQ(preview->getVolume(), 0.55f);
    pressKey(lyr::KeyLeft);
    EXPECT_FLOAT_EQ(preview->getVolume(), 0.5f) << "each step sets the preview's volume";
    press(game::KMCE_Bomb);
    EXPECT_EQ(sound->preview(), nullptr);
    EXPECT_FALSE(sample->isPlaying()) << "stopped when editing ends";

    // Still playing when the game goes (and its tree with the sample): the kept reference outlives the sample.
    press(game::KMCE_Shoot);
    ASSERT_NE(sound->preview(), nullptr);
    // Destroys the game here, with the preview still looping, instead of leaving it to the
    // fixture. No check follows: the step passes by running through.
    game.reset();
}

TEST_F(OptionItemsTest, RangesAndButtons)
{
    auto* lives = addValueRow(new game::menu::RangeValue(game::RCE_LifeCount), "Lives", 400);
    auto* bombs = addValueRow(new game::menu::RangeValue(game::RCE_BombCount), "Bombs", 340);
    // This row names a status label that does not exist and shares the bomb count with the row
    // above, so changing one changes the number the other stands for.
    auto* nolabel = addRow(new game::menu::RangeValue(game::RCE_BombCount), "Silent", lyr::Rect2D(90, 280, 400, 320));
    nolabel->setStatusLabel("missing");
    std::vector<std::string> ran;
    // Keeps a reference to ran, not a copy, so copies of the callback write into the same list.
    // The list is a local of the test and must outlive the button's callbacks; cleanup() below
    // drops them before the test ends.
    struct Record : lyr::util::PointerCallback<Game>
    {
        Record(std::vector<std::string>& to, const char* name) : to(to), name(name) {}
        void call(Game* game) override { to.push_back(std::string(name) + (game ? " with the game" : "")); }
        PointerCallback* copy() const override { return new Record(to, name); }
        std::vector<std::string>& to;
        const char* name;
    };
    // The button is given names before the sprite and the label exist; they are looked up later.
    // The number 3 continues the row count, since three rows stand before it.
    game::menu::Button* button = game::menu::Button::makeButton("label3", "underlay3", "", "");
    EXPECT_TRUE(button->createsAnimations());
    addSprite("underlay3", "white", lyr::Rect2D(90, 220, 400, 260));
    addLabel("label3", "Return", lyr::Point2D(100, 254));
    button->addCallback(new Record(ran, "first"));
    button->addCallback(new Record(ran, "second"));
    options->addItem(button);

    game->config().setValue(game::RCE_LifeCount, 8);
    game->config().setValue(game::RCE_BombCount, 0);
    options->show(renderer);
    EXPECT_EQ(lives->minimum(), 1u);
    EXPECT_EQ(lives->maximum(), 8u);
    EXPECT_EQ(std::string(lives->statusLabel()->string()), "8");

    press(game::KMCE_Melee);
    // Wrong text on purpose: the value stays 8, so without it the label would look right even if
    // the key had not refreshed it.
    lives->statusLabel()->setString("stale");
    pressKey(lyr::KeyRight);
    EXPECT_EQ(game->config().value(game::RCE_LifeCount), 8u);
    EXPECT_EQ(std::string(lives->statusLabel()->string()), "8") << "updated even when unchanged";
    pressKey(lyr::KeyLeft);
    EXPECT_EQ(game->config().value(game::RCE_LifeCount), 7u);
    EXPECT_EQ(std::string(lives->statusLabel()->string()), "7");
    press(game::KMCE_Melee);

    options->selectNextItem();
    press(game::KMCE_Shoot);
    // The count is unsigned and already 0, so one step further down would wrap to a huge number;
    // this press shows that the minimum stops it.
    pressKey(lyr::KeyDown);
    EXPECT_EQ(game->config().value(game::RCE_BombCount), 0u);
    pressKey(lyr::KeyUp);
    EXPECT_EQ(std::string(bombs->statusLabel()->string()), "1");
    press(game::KMCE_Shoot);

    // A key bound both ways, at either end of either range: the increase, judged on the value before the key.
    struct BothWays
    {
        const char* name;
        game::RangeConfigEntry entry;
        unsigned int before, after;
    };
    const BothWays bothWays[] = {
        {"lives at the top stay", game::RCE_LifeCount, 8, 8},
        {"lives at the bottom rise", game::RCE_LifeCount, 1, 2},
        {"bombs at the top stay", game::RCE_BombCount, 8, 8},
        {"bombs at the bottom rise", game::RCE_BombCount, 0, 1},
    };
    game->config().m_key_mapping.setValue(game::KMCE_Down, lyr::KeyRight);
    for (const BothWays& b : bothWays) {
        SCOPED_TRACE(b.name);
        game::menu::RangeValue* range = b.entry == game::RCE_LifeCount ? lives : bombs;
        game->config().setValue(b.entry, b.before);
        // Goes straight to the item, not through the menu, so the case does not depend on the
        // current row, which is still the bombs row here.
        range->keyPressed(optionKey(key(game::KMCE_Shoot)));
        ASSERT_TRUE(range->isEditing());
        range->keyPressed(optionKey(lyr::KeyRight));
        range->keyPressed(optionKey(key(game::KMCE_Shoot)));
        EXPECT_EQ(game->config().value(b.entry), b.after);
        EXPECT_EQ(std::string(range->statusLabel()->string()), std::to_string(b.after));
    }
    game->config().m_key_mapping.setValue(game::KMCE_Down, lyr::KeyDown);
    game->config().setValue(game::RCE_BombCount, 1);

    options->selectNextItem();
    press(game::KMCE_Shoot);
    pressKey(lyr::KeyUp);
    EXPECT_EQ(game->config().value(game::RCE_BombCount), 2u) << "no label, the count still changes";
    press(game::KMCE_Shoot);

    options->selectNextItem();
    ASSERT_EQ(options->currentIndex(), 3u);
    calls().clear();
    // Melee toggles editing on the value rows but does not set off the button; Shoot does, and
    // runs the callbacks in the order they were added.
    press(game::KMCE_Melee);
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(sounds().empty());
    press(game::KMCE_Shoot);
    EXPECT_EQ(ran, (std::vector<std::string>{"first with the game", "second with the game"}));
    EXPECT_EQ(sounds(), std::vector<std::string>{"sounds/click"});
    EXPECT_FALSE(button->isEditing());
    button->cleanup();
    press(game::KMCE_Shoot);
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(OptionItemsTest, LanguageAndResolutionChoices)
{
    auto* language = addValueRow(new game::menu::LanguageSetting(), "Language", 400);
    auto* resolution = addValueRow(new game::menu::ResolutionSetting(), "Resolution", 340);
    options->setLanguageNames({"English", "Русский"});
    options->setPossibleResolutions({"800X600", "1024X768", "1280X720"});
    game->config().m_language = 1;
    options->show(renderer);
    EXPECT_EQ(std::string(language->statusLabel()->string()), utf8_to_cp1251("Русский"));

    // At the last language "right" keeps it, and the change still reaches every text.
    options->setLabelTexts("label0", {"Language", "Язык"});
    // The index stays at 1 on the next key, so this wrong text is what shows that the labels are
    // written again, with entry 1 of their texts.
    language->label()->setString("stale");
    press(game::KMCE_Shoot);
    pressKey(lyr::KeyRight);
    EXPECT_EQ(game->config().m_language, 1u);
    EXPECT_EQ(std::string(language->label()->string()), utf8_to_cp1251("Язык"));
    pressKey(lyr::KeyLeft);
    EXPECT_EQ(game->config().m_language, 0u);
    EXPECT_EQ(std::string(language->statusLabel()->string()), "English");
    pressKey(lyr::KeyLeft);
    EXPECT_EQ(game->config().m_language, 0u);
    pressKey(lyr::Q);
    EXPECT_EQ(game->config().m_language, 0u);

    // A key bound both ways: each step is judged on the index before the key, so the last language stays and the
    // first rises.
    struct BothWays
    {
        unsigned int before, after;
    };
    game->config().m_key_mapping.setValue(game::KMCE_Left, lyr::KeyRight);
    // From 1 the decrease would give 0, then the increase, judged on 1 as the last index, keeps 1.
    // From 0 the decrease is refused and the increase gives 1.
    for (const BothWays& b : {BothWays{1, 1}, BothWays{0, 1}}) {
        SCOPED_TRACE(b.before);
        game->config().m_language = b.before;
        pressKey(lyr::KeyRight);
        EXPECT_EQ(game->config().m_language, b.after);
    }
    game->config().m_key_mapping.setValue(game::KMCE_Left, lyr::KeyLeft);
    game->config().m_language = 0;
    press(game::KMCE_Shoot);

    // An empty list: the index never rises, the text is empty.
    options->setLanguageNames({});
    press(game::KMCE_Shoot);
    pressKey(lyr::KeyRight);
    EXPECT_EQ(game->config().m_language, 0u);
    EXPECT_EQ(std::string(language->statusLabel()->string()), "");
    press(game::KMCE_Shoot);

    options->selectNextItem();
    press(game::KMCE_Shoot);
    struct Row
    {
        const char* current;
        int key;
        const char* chosen;
    };
    // Up and Right go forward in the list, Down goes back, and both ends hold. 640X480 is not in
    // the list and counts as the first entry, so one step forward gives 1024X768, not 800X600.
    const Row rows[] = {{"1024X768", lyr::KeyUp, "1280X720"},
                        {"1280X720", lyr::KeyUp, "1280X720"},
                        {"800X600", lyr::KeyDown, "800X600"},
                        {"640X480", lyr::KeyRight, "1024X768"},
                        {"1024X768", lyr::Q, "1024X768"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.current) + " " + std::to_string(row.key));
        options->setCurrentResolution(row.current);
        pressKey(row.key);
        EXPECT_EQ(std::string(options->currentResolution()), row.chosen);
        if (row.key != lyr::Q) {
            EXPECT_EQ(std::string(resolution->statusLabel()->string()), row.chosen);
        }
    }
    // Bound both ways: the last entry stays, the first moves on.
    game->config().m_key_mapping.setValue(game::KMCE_Up, lyr::KeyDown);
    for (const Row& row : {Row{"1280X720", lyr::KeyDown, "1280X720"}, Row{"800X600", lyr::KeyDown, "1024X768"}}) {
        SCOPED_TRACE(std::string("both ways from ") + row.current);
        options->setCurrentResolution(row.current);
        pressKey(row.key);
        EXPECT_EQ(std::string(options->currentResolution()), row.chosen);
    }
    game->config().m_key_mapping.setValue(game::KMCE_Up, lyr::KeyUp);
    options->setCurrentResolution("1024X768");
    options->setPossibleResolutionsWithoutChecking({});
    pressKey(lyr::KeyRight);
    EXPECT_EQ(std::string(options->currentResolution()), "1024X768") << "an empty list changes nothing";
    EXPECT_TRUE(takeCalls().empty()) << "nothing saved or applied";
}

TEST_F(OptionItemsTest, TheFullScreenSwitchFlipsOncePerKeyAndSwitchesTheWindow)
{
    auto* fullscreen = addValueRow(new game::menu::FullscreenSwitch(), "Fullscreen", 400);
    fullscreen->setValues({{"off", utf8_to_cp1251("выкл")}, {"on", utf8_to_cp1251("вкл")}});
    game->config().m_fullscreen = false;
    options->show(renderer);
    EXPECT_EQ(std::string(fullscreen->statusLabel()->string()), "off");

    press(game::KMCE_Shoot);
    pressKey(lyr::KeyLeft);
    EXPECT_TRUE(game->config().m_fullscreen);
    EXPECT_TRUE(renderer->window()->fullscreen());
    EXPECT_EQ(std::string(fullscreen->statusLabel()->string()), "on");
    pressKey(lyr::Q);
    EXPECT_TRUE(game->config().m_fullscreen) << "another key changes nothing";
    // Bound both ways: one flip.
    game->config().m_key_mapping.setValue(game::KMCE_Left, lyr::KeyUp);
    // Two flips for the two matching bindings would end at full screen again, so the check for
    // false tells one flip from two.
    pressKey(lyr::KeyUp);
    game->config().m_key_mapping.setValue(game::KMCE_Left, lyr::KeyLeft);
    EXPECT_FALSE(game->config().m_fullscreen);
    EXPECT_FALSE(renderer->window()->fullscreen());
    EXPECT_EQ(std::string(fullscreen->statusLabel()->string()), "off");

    // No text for the language: the text stays.
    game->config().m_language = 1;
    // Gives texts for language 0 alone, while the config asks for language 1; the label keeps its
    // last text instead of being cleared.
    fullscreen->setValues({{"off"}, {"on"}});
    fullscreen->update();
    EXPECT_EQ(std::string(fullscreen->statusLabel()->string()), "off");
}

TEST_F(OptionItemsTest, KeyBindingsTakeTheNextKeyOfAnyKind)
{
    auto* bomb = addValueRow(new game::menu::SelectKeyboardButton(game::KMCE_Bomb), "Bomb", 400);
    options->show(renderer);
    calls().clear();

    pressKey(lyr::Q);
    EXPECT_FALSE(bomb->isEditing()) << "idle: only the toggle keys start";
    press(game::KMCE_Shoot);
    EXPECT_TRUE(bomb->isEditing());
    pressKey(lyr::Z);
    EXPECT_FALSE(bomb->isEditing());
    EXPECT_EQ(key(game::KMCE_Bomb), lyr::Z);
    EXPECT_EQ(std::string(bomb->statusLabel()->string()), std::string(game->keyToString(lyr::Z)));
    // One click for starting and one for taking the key; Q, pressed while idle, made none.
    EXPECT_EQ(sounds(), (std::vector<std::string>{"sounds/click", "sounds/click"}));

    // The "up" binding's key is bound too, instead of moving the selection.
    press(game::KMCE_Melee);
    // The row takes the key before the menu can use it. Nothing keeps the same key from another
    // action, so Bomb and Up now share one, the state the other tests set by hand.
    press(game::KMCE_Up);
    EXPECT_EQ(key(game::KMCE_Bomb), key(game::KMCE_Up));
    EXPECT_FALSE(bomb->isEditing());
}

} // namespace
