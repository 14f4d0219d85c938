// game.OptionsMenu: the binding snippet, its natives reaching the builders from a script, the grid drawn in red and
// the background taking the "white" picture's place in its atlas (pixels read back).
#include "game/optionsmenu.h"

#include "optionsmenutesting.h"

#include "game/gamehelpers.h"
#include "game/menu/selectkeyboardbutton.h"
#include "game/natives/treelookup.h"
#include "utils/cp1251.h"

#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "font/font.h"
#include "imageformats/decoders.h"
#include "layouts/cell.h"
#include "layouts/grid.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/label.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using screentesting::Rgb;

// Pairs of script member and global native, in the order the binding snippet must assign them. The
// table feeds both the expected snippet text and the expected key order, so moving a row changes
// what the test demands. The names do not follow from each other: setUnderlayProperties maps to a
// native ending in set_underlay_color.
const char* const Members[][2] = {
    {"setBackgroundProperties", "_options_menu_set_background_properties"},
    {"setLayoutProperties", "_options_menu_set_layout_properties"},
    {"setFontProperties", "_options_menu_set_font_properties"},
    {"setUnderlayProperties", "_options_menu_set_underlay_color"},
    {"addTitleLabel", "_options_menu_add_title_label"},
    {"addSubtitleLabel", "_options_menu_add_subtitle_label"},
    {"toggleRenderGrid", "_options_menu_set_toggle_render_grid"},
    {"setCellWidthInPercents", "_options_menu_set_cell_width_in_percents"},
    {"addLifeOption", "_options_menu_add_life_option"},
    {"addBombOption", "_options_menu_add_bomb_option"},
    {"addSoundVolumeSlider", "_options_menu_add_sound_volume_slider"},
    {"addMusicVolumeSlider", "_options_menu_add_music_volume_slider"},
    {"setCellPaddingLeft", "_options_menu_set_cell_padding_left"},
    {"setCellPaddingRight", "_options_menu_set_cell_padding_right"},
    {"setCellPaddingBottom", "_options_menu_set_cell_padding_bottom"},
    {"setCellPaddingTop", "_options_menu_set_cell_padding_top"},
    {"addFullscreenSwitch", "_options_menu_add_fullscreen_switch"},
    {"addLanguageSetting", "_options_menu_add_language_setting"},
    {"addResolutionSetting", "_options_menu_add_resolution_setting"},
    {"addButton", "_options_menu_add_button"},
    {"addKeyboardButtonSetting", "_options_menu_add_keyboard_button_setting"},
    {"setLanguageNames", "_options_menu_set_language_names"},
    {"setPossibleResolutions", "_options_menu_set_possible_resolutions"},
};

// Adds the script side to the base fixture: a script object "game" with the natives bound to it,
// and helpers that evaluate code in that same context. Tests drive the menu through script and
// then read the result from the C++ objects behind "options".
class OptionsMenuScript : public optionstesting::OptionsMenuTest
{
protected:
    void SetUp() override
    {
        OptionsMenuTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the code below would go on to use a game that may never have been made.
        if (HasFatalFailure()) {
            return;
        }
        // The snippet assigns to game.OptionsMenu, so the global object has to exist before
        // tryInitContext runs.
        run("game = {};");
        std::string error;
        ASSERT_TRUE(options->tryInitContext(*game->context(), error)) << error;
        // Both resolutions are static state that outlives the fixture. Tests change them to steer
        // the font scaling, so the values are kept here and put back in TearDown, before the next
        // test can see them.
        savedDefault = ScreenResolution::defaultResolution();
        savedActual = ScreenResolution::actualResolution();
    }
    void TearDown() override
    {
        ScreenResolution::setDefaultResolution(savedDefault.first, savedDefault.second);
        ScreenResolution::setActualResolution(savedActual.first, savedActual.second);
        OptionsMenuTest::TearDown();
    }

    void run(const std::string& code)
    {
        // The assertion returns from this helper and not from the calling test. After a script
        // error the test is marked failed but its later lines still run.
        lyr::String error;
        ASSERT_TRUE(game->context()->eval(code, true, &error)) << code << ": " << error;
    }
    /// The whole error the code raises ("<no error>" when it runs).
    std::string error(const std::string& code)
    {
        lyr::String message;
        return game->context()->eval(code, true, &message) ? "<no error>" : std::string(message);
    }
    // An expression that yields no bool counts as false, so a broken expression fails an
    // EXPECT_TRUE instead of passing unnoticed.
    bool truth(const std::string& expression) { return game->evalAndGet<bool>(expression).valueOr(false); }
    size_t nodeCount() const { return options->database()->table("scenenodes")->objectList().size(); }
    /// The labels of table "scenenodes" with that name, in the order they were made.
    std::vector<lyr::Label*> labelsNamed(const std::string& name) const
    {
        // Returns a list because names in the table need not be unique: the subtitle test makes
        // two labels called "Sub". The cast drops sprites and other nodes that share the table.
        std::vector<lyr::Label*> found;
        for (lyr::db::Object* object : options->database()->table("scenenodes")->objectList()) {
            auto* label = dynamic_cast<lyr::Label*>(object);
            if (label && std::string(label->objectName()) == name) {
                found.push_back(label);
            }
        }
        return found;
    }

    lyr::Pair<double, double> savedDefault;
    lyr::Pair<double, double> savedActual;
};

TEST_F(OptionsMenuScript, TheSnippetBindsTheTwentyThreeNativesInTheTablesOrder)
{
    std::string expected = "game.OptionsMenu = {};\n";
    std::string keys;
    for (const auto& member : Members) {
        expected += std::string("game.OptionsMenu.") + member[0] + " = " + member[1] + ";\n";
        keys += std::string(keys.empty() ? "" : ",") + member[0];
        // typeof comes first because it gives 'undefined' for an undeclared name, where a direct
        // comparison would throw. The && then stops before the native is touched.
        EXPECT_TRUE(truth(std::string("typeof ") + member[1] + " === 'function' && game.OptionsMenu." + member[0] +
                          " === " + member[1]))
            << member[0];
    }
    EXPECT_EQ(std::string(game::OptionsMenu::bindingSnippet()), expected);
    // One line creates the object and 23 assign members, which makes 24. The fixed number catches
    // a row dropped from the table, which the text built from that table could not reveal.
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 24);
    // Object.keys lists such names in the order they were added, so the joined string checks the
    // order and also that no extra member exists.
    EXPECT_EQ(std::string(game->evalAndGet<lyr::String>("Object.keys(game.OptionsMenu).join()").valueOr("")), keys);
    EXPECT_TRUE(truth("game.OptionsMenu.setUnderlayProperties === _options_menu_set_underlay_color"));

    // This comes last because it destroys the binding the checks above rely on. With game
    // undefined the snippet's assignment cannot succeed, and that must come back as false with a
    // message.
    run("game = undefined;");
    std::string message;
    EXPECT_FALSE(options->tryInitContext(*game->context(), message));
    EXPECT_FALSE(message.empty());
}

TEST_F(OptionsMenuScript, TheNativesReachTheBuilders)
{
    // The bottom padding names cell (9, 9), outside the 4 by 4 grid; that call has to pass without
    // a script error. The left padding is set before the right one so that the check below can
    // show the second call leaves the first value alone.
    run("game.OptionsMenu.setLayoutProperties(4, 4);"
        "game.OptionsMenu.setCellPaddingLeft(1, 0, 5);"
        "game.OptionsMenu.setCellPaddingRight(1, 0, 12);"
        "game.OptionsMenu.setCellPaddingBottom(9, 9, 3);"
        "game.OptionsMenu.setCellPaddingTop(1, 0, 7);"
        "game.OptionsMenu.setUnderlayProperties(new lyr.AColor(214, 172, 84, 60));");
    EXPECT_EQ(options->grid()->rows(), 4u);
    EXPECT_EQ(options->grid()->columns(), 4u);
    EXPECT_DOUBLE_EQ(options->grid()->cell(1, 0)->paddingRight(), 12);
    EXPECT_DOUBLE_EQ(options->grid()->cell(1, 0)->paddingLeft(), 5) << "left padding unchanged";
    EXPECT_DOUBLE_EQ(options->grid()->cell(1, 0)->paddingTop(), 7);

    // The font size follows the window's height against the default one; a default of 0 gives the factor 1.
    lyr::Font* font = nullptr;
    struct FontCase
    {
        double defaultHeight;
        double actualHeight;
        unsigned int size;
    };
    // With 20 asked for, 720 / 600 gives 24, while 768 / 600 gives 25.6 and so 26, which shows
    // rounding rather than truncation. The last case leaves the size at 20, and the unknown font
    // check below depends on that.
    const FontCase fonts[] = {{600, 600, 20}, {600, 720, 24}, {600, 768, 26}, {0, 768, 20}};
    for (const FontCase& c : fonts) {
        SCOPED_TRACE(c.actualHeight);
        ScreenResolution::setDefaultResolution(800, c.defaultHeight);
        ScreenResolution::setActualResolution(800, c.actualHeight);
        run("game.OptionsMenu.setFontProperties('DejaVu Sans', 20, new lyr.AColor(10, 20, 30, 0));");
        std::unique_ptr<lyr::Label> label(options->makeLabel("x", "probe"));
        EXPECT_EQ(label->size(), c.size);
        // Kept for a pointer comparison after the probe label is gone; it is not dereferenced.
        font = label->font();
    }
    run("game.OptionsMenu.setFontProperties('no such font', 40, new lyr.AColor(200, 0, 0, 0));");
    {
        std::unique_ptr<lyr::Label> label(options->makeLabel("x", "probe"));
        EXPECT_EQ(label->size(), 20u) << "an unknown font changes nothing";
        EXPECT_EQ(label->color(), lyr::AColor(10, 20, 30, 0));
        EXPECT_EQ(label->font(), font);
        EXPECT_NE(font, nullptr);
    }

    // A refused key entry is the script's error and makes nothing; entry 10 is the quit key.
    const size_t nodes = nodeCount();
    // The node count was taken beforehand, so a label or value node left behind by a call that
    // fails halfway would show up as a difference.
    EXPECT_NE(error("game.OptionsMenu.addKeyboardButtonSetting(['Shoot', 'Огонь'], 0, 0, 11);")
                  .find("Unknown value for game::KeyMappingConfigEntry"),
              std::string::npos);
    EXPECT_EQ(nodeCount(), nodes);
    EXPECT_EQ(options->itemCount(), 0u);
    run("game.OptionsMenu.addKeyboardButtonSetting(['Quit', 'Выход'], 0, 0, 10);");
    ASSERT_EQ(options->itemCount(), 1u);
    EXPECT_EQ(static_cast<game::menu::SelectKeyboardButton*>(options->item(0))->entry(), game::KMCE_Quit);
    EXPECT_NE(options->database()->objectByName("QuitValue"), nullptr);

    // Every language name converted; in a texts list only entry 1.
    run("game.OptionsMenu.setLanguageNames(['Ёж', 'Русский', 'Ещё']);"
        "game.OptionsMenu.addLifeOption(['Жизни', 'Жизни'], 1, 0);");
    EXPECT_EQ(options->languageNames(),
              (lyr::Vector<lyr::String>{utf8_to_cp1251("Ёж"), utf8_to_cp1251("Русский"), utf8_to_cp1251("Ещё")}));
    EXPECT_EQ(std::string(options->labelTexts()["LifeLabel"][0]), "Жизни") << "entry 0 stays UTF-8";
    EXPECT_EQ(std::string(options->labelTexts()["LifeLabel"][1]), std::string(utf8_to_cp1251("Жизни")));

    // Two subtitles of one name: the second texts replace the first, a language change re-texts the first label.
    run("game.OptionsMenu.addSubtitleLabel(['Sound', 'Звук'], 'Sub', 2, 0, 2);"
        "game.OptionsMenu.addSubtitleLabel(['Noise', 'Шум'], 'Sub', 3, 0, 2);");
    const std::vector<lyr::Label*> subtitles = labelsNamed("Sub");
    ASSERT_EQ(subtitles.size(), 2u);
    EXPECT_EQ(std::string(subtitles[0]->string()), "Sound");
    EXPECT_EQ(std::string(subtitles[1]->string()), "Noise");
    // The language is written straight into the config, so onLanguageChanged has to be called by
    // hand. Both labels share the key "Sub": the first goes from "Sound" to the second call's
    // entry 1, and the second keeps "Noise".
    game->config().m_language = 1;
    options->onLanguageChanged();
    EXPECT_EQ(std::string(subtitles[0]->string()), std::string(utf8_to_cp1251("Шум")));
    EXPECT_EQ(std::string(subtitles[1]->string()), "Noise");
    // Put back before show, because a reset returns to the settings found at show and the loop
    // below expects language 0.
    game->config().m_language = 0;

    // Buttons: action 0 saves and returns, 1 and any other reset.
    options->setConfigChangeLocation(game::CCL_InGame);
    run("game.OptionsMenu.addButton(['Save', 'Сохранить'], 2, 2, 0);"
        "game.OptionsMenu.addButton(['Reset', 'Сбросить'], 2, 3, 1);"
        "game.OptionsMenu.addButton(['Other', 'Другое'], 3, 3, 7);");
    // The quit key and the life option are items 0 and 1, so the three buttons are 2 to 4.
    // Subtitles and the refused key entry add no items. The loop below relies on these indices,
    // and its inner while would not end if one could not be reached.
    ASSERT_EQ(options->itemCount(), 5u);
    options->show(renderer);
    const int shoot = game->config().m_key_mapping.value(game::KMCE_Shoot);
    for (unsigned int i = 2; i < 5; ++i) {
        SCOPED_TRACE(i);
        while (options->currentIndex() != i) {
            options->selectNextItem();
        }
        // A changed language is the probe: saving must leave it at 1, a reset must bring it back
        // to 0. It is set again for each button because the previous reset undid it. Clearing the
        // calls drops those made while the selection moved.
        game->config().m_language = 1;
        calls().clear();
        options->keyPressed(optionstesting::optionKey(shoot));
        if (i == 2) {
            EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Game::trySaveConfig 0X0", "Game::hideOptionsMenu true"}));
            EXPECT_EQ(game->config().m_language, 1u);
        } else {
            EXPECT_TRUE(takeCalls().empty());
            EXPECT_EQ(game->config().m_language, 0u) << "reset to the settings of show";
        }
    }
}

// The options screen as the game's own script builds it (its part of the staged menus.js), at each window size the
// game offers: every label and picture stays inside the window with a margin; the title does not touch the top nor
// the buttons the bottom.
class OptionsScreenContent : public OptionsMenuScript, public ::testing::WithParamInterface<std::pair<unsigned, unsigned>>
{
protected:
    void TearDown() override
    {
        // The test resizes the renderer's settings, so the usual size is restored before the base
        // class takes the screen down.
        renderer->settings()->setScreenWidth(Width);
        renderer->settings()->setScreenHeight(Height);
        OptionsMenuScript::TearDown();
    }
};

TEST_P(OptionsScreenContent, KeepsEveryRowInsideTheWindowWithAMargin)
{
    std::ifstream file("../scripts/menus.js");
    ASSERT_TRUE(file) << "the staged menus.js";
    std::stringstream text;
    text << file.rdbuf();
    const std::string menus = text.str();
    // The part is cut out of the script by text: from this marker comment to the first blank line.
    // A blank line inside the part would cut it short, and rewording the marker fails the
    // assertion.
    const size_t from = menus.find("// The options screen");
    ASSERT_NE(from, std::string::npos);
    // Up to the blank line before the next part.
    const size_t to = menus.find("\n\n", from);
    ASSERT_NE(to, std::string::npos);

    const auto [width, height] = GetParam();
    // The resolutions must be set before the script runs, since setFontProperties works out the
    // size when called. At 1024 x 768 the factor is 768 / 600 = 1.28.
    ScreenResolution::setDefaultResolution(800, 600);
    ScreenResolution::setActualResolution(width, height);
    renderer->settings()->setScreenWidth(width);
    renderer->settings()->setScreenHeight(height);
    run(menus.substr(from, to - from));
    options->show(renderer);
    frame();

    const double side = 8;
    // Gives 18 pixels for a height of 600 and 23 for 768 (23.04 rounded down).
    const double edge = std::floor(height * 0.03);
    size_t checked = 0;
    for (lyr::db::Object* object : options->database()->table("scenenodes")->objectList()) {
        auto* label = dynamic_cast<lyr::Label*>(object);
        auto* sprite = dynamic_cast<lyr::Sprite2D*>(object);
        // The background is left out because it is meant to reach the window's edges, and an empty
        // label has no text to measure.
        if (sprite == options->background() || (label && label->string().empty()) || (!label && !sprite)) {
            continue;
        }
        const lyr::Rect2D area = label ? label->area() : sprite->area();
        // The area is four corner points, so the extremes are taken over all of them without
        // assuming which corner comes first. y grows upwards, which makes low the distance from
        // the bottom.
        double low = area[0].y(), high = area[0].y(), left = area[0].x(), right = area[0].x();
        for (int i = 1; i < 4; ++i) {
            low = std::min(low, area[i].y());
            high = std::max(high, area[i].y());
            left = std::min(left, area[i].x());
            right = std::max(right, area[i].x());
        }
        const std::string name(object->objectName());
        EXPECT_GE(left, side) << name;
        EXPECT_LE(right, width - side) << name;
        EXPECT_GE(low, edge) << name << " is " << low << " from the bottom";
        EXPECT_LE(high, height - edge) << name << " is " << height - high << " from the top";
        // An area without height meets the limits without proving anything, so it is not counted.
        // The total checked after the loop keeps the test from passing on an empty or unmeasured
        // screen.
        checked += high > low ? 1 : 0;
    }
    EXPECT_GT(checked, 40u) << "the rows' labels, values and pictures, measured";
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, OptionsScreenContent,
                         ::testing::Values(std::make_pair(800u, 600u), std::make_pair(1024u, 768u)));

TEST_F(OptionsMenuScript, TheGridIsDrawnInOpaqueRedOnceToggled)
{
    // A black background holds no red, so red pixels found after the toggle come from the grid.
    run("game.OptionsMenu.setBackgroundProperties(new lyr.AColor(0, 0, 0, 0));"
        "game.OptionsMenu.setLayoutProperties(2, 2);");
    // A line on a pixel edge covers the two pixels beside it.
    auto red = [](const Rgb& p) { return p.r > 100 && p.g < 30 && p.b < 30; };
    const lyr::Rect2D window(0, 0, 800, 600);
    options->show(renderer);
    frame();
    frame();
    EXPECT_EQ(count(window, red), 0);
    run("game.OptionsMenu.toggleRenderGrid();");
    frame();
    frame();
    screenshot("options_menu_grid");
    // A border across the window covers two pixel rows, 2 * 800 = 1600 pixels, so more than one
    // line is needed to pass. The column border alone gives about 2 * 600 = 1200, hence the limit
    // of 1000 in the narrow band.
    EXPECT_GT(count(window, red), 2 * 800) << "the cells' borders";
    EXPECT_GT(count(lyr::Rect2D(380, 0, 420, 600), red), 1000) << "the border between the columns";
    // The border lies at x = 400, between pixels 399 and 400, and its colour may be split between
    // them. Their sum stays near 255 however it is split. Row 150 is well away from the border
    // between the rows at 300.
    EXPECT_GE(pixel(399, 150).r + pixel(400, 150).r, 250) << "opaque";
}

// A red 8 x 8 picture at the atlas's origin and "white" at (16, 16)-(24, 24): the background must sample "white".
TEST_F(OptionsMenuScript, TheBackgroundSamplesTheWhitePictureWhereItLiesInTheAtlas)
{
    std::vector<unsigned char> pixels(32 * 32 * 3, 0);
    for (int row = 0; row < 32; ++row) {
        for (int column = 0; column < 32; ++column) {
            unsigned char* p = &pixels[size_t((row * 32 + column) * 3)];
            // The places are chosen so that wrong sampling shows: the origin would tint the
            // background red, and a vertical flip would move rows 16-24 to 8-16, which are black
            // there.
            if (row < 8 && column < 8) {
                p[0] = 255;
            } else if (row >= 16 && row < 24 && column >= 16 && column < 24) {
                p[0] = p[1] = p[2] = 255;
            }
        }
    }
    // The process id keeps test processes running at the same time from overwriting each other's
    // file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("zelt_options_atlas_" + std::to_string(::getpid()) + ".bmp"))
            .string();
    ASSERT_TRUE(lyr::imageformats::dumpToBMP(path, 32, 32, 3, pixels.data()));
    auto* atlas = new lyr::Texture();
    // The result is stored so that the file is removed before the assertion can leave the test.
    const bool loaded = atlas->load(lyr::String(path), renderer);
    std::filesystem::remove(path);
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(tree->root()->addResource("options_fixture_atlas", atlas, true));
    auto* white = game::natives::findResource<lyr::Sprite2D::Options>(renderer, "white");
    ASSERT_NE(white, nullptr);
    // The shared "white" entry is redirected before the background is set up, so the background
    // has to take its texture and rectangle from the entry rather than assume a picture at the
    // origin.
    white->Texture = "options_fixture_atlas";
    white->TextureRectangle = lyr::Rect2D(16, 16, 24, 24);

    run("game.OptionsMenu.setBackgroundProperties(new lyr.AColor(40, 160, 90, 0));");
    EXPECT_EQ(options->background()->textureCoordinates(), lyr::Rect2D(16, 16, 24, 24));
    options->show(renderer);
    frame();
    frame();
    screenshot("options_menu_fixture_background");
    // The centre and two points near opposite corners show that the whole window is filled evenly.
    // White texels leave the colour as given, and the fourth component 0 stands for opaque here,
    // so the pixels read back as 40, 160, 90 within a small tolerance.
    for (const auto& [x, y] : {std::pair{400, 300}, std::pair{20, 20}, std::pair{780, 580}}) {
        const Rgb p = pixel(x, y);
        EXPECT_NEAR(p.r, 40, 6) << x << "," << y;
        EXPECT_NEAR(p.g, 160, 6) << x << "," << y;
        EXPECT_NEAR(p.b, 90, 6) << x << "," << y;
    }
}

} // namespace
