// The highscore screen on the staged screen database and pictures: its layout for the window, the name entry of a
// submitted score, the keys that leave it and the on-screen keyboard's path.
#include "game/highscoretable.h"

#include "gametesting.h"
#include "gamewindowtesting.h"
#include "screencalls.h"
#include "screentesting.h"

#include "game/game.h"
#include "game/gamehelpers.h"
#include "game/jsonwriter.h"
#include "game/keymapping.h"
#include "game/leveltransition.h"
#include "utils/cp1251.h"
#include "widgets/virtualkeyboard.h"

#include "animations/animationsanimations.h"
#include "animations/animationsgroup.h"
#include "animations/animationsinstance.h"
#include "db/dbdatabase.h"
#include "db/json.h"
#include "input/events.h"
#include "input/keys.h"
#include "os/executablepath.h"
#include "os/sdl/clipboard.h"
#include "render/renderer.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The tag under which the pointer to the game's on-screen keyboard flag is stored; the keyboard
// test sets the flag through it.
struct UsesVirtualKeyboard
{
    using type = bool Game::*;
};

} // namespace

// An explicit instantiation has to stand in a namespace that encloses gametesting, so the unnamed
// namespace is closed before this line and opened again after it.
template struct gametesting::Expose<UsesVirtualKeyboard, &Game::m_use_virtual_keyboard>;

namespace
{

using game::HighscoreTable;

/// What the table last wrote, by path; the writes fail while failWrites is set.
std::map<std::string, std::string> written;
bool failWrites = false;

// Takes the place of the game's file writer, so the tests can read what was saved without touching
// the disk. A refused write leaves the map as it was, which lets a test tell a failed save from a
// missing one by looking at both.
bool recordWrite(const lyr::String& path, const lyr::String& text)
{
    if (failWrites) {
        return false;
    }
    written[path] = text;
    return true;
}

// Without a text readableKey stays empty, which is a case of its own: the typing test sends Space
// that way and still expects a blank. The text is UTF-8, as a keyboard would deliver it.
lyr::input::KeyPressEvent press(int key, const char* text = nullptr, bool ctrl = false)
{
    lyr::input::KeyPressEvent event;
    event.Key = key;
    if (text) {
        event.readableKey = lyr::Maybe<lyr::String>(lyr::String(text));
    }
    event.ctrlHeld = ctrl;
    return event;
}

// Each test drives a HighscoreTable belonging to a fresh Game, with file writes caught by
// recordWrite() and the game's calls collected in screenCalls(). A test usually submits a score,
// calls show() to load and lay out the screen, sends key events straight to the table, and then
// reads the rows, the labels found by name and the recorded calls. A score has to be submitted
// before show() for the screen to open with the name entry.
class HighscoreScreenTest : public screentesting::ScreenTest
{
protected:
    static void SetUpTestSuite()
    {
        // This static function hides the base's function of the same name, so the base's set-up of
        // the suite must be called by hand.
        ScreenTest::SetUpTestSuite();
        // The screen database's classes, as the program registers them.
        gametesting::registerEngineTypesOnce();
    }

    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        gametesting::screenCalls().clear();
        // The screen's files are found from the executable's folder, here the staged bin/.
        lyr::os::set_executable_folder(std::filesystem::current_path().string());
        written.clear();
        failWrites = false;
        // Installed before the game is made, so that a write during its construction would land in
        // the map as well.
        game::setFileWriter(&recordWrite);
        game = std::make_unique<Game>(renderer);
        table = game->highscore();
        // As the content's scripts set them.
        table->setMaxEditableLength(12);
        // The layout test reads these back as distances: the title's top is 30 under the window's
        // top, the underlay starts 16 under the title, keeps 60 from the left and right edges and
        // 56 from the bottom.
        table->setPaddings(30, 16, 60, 60, 56);
        table->setTitles("Highscores", "Рекорды");
        table->setTypingHints("Type your name, then Enter", "Введите имя и нажмите Enter");
        table->setScreenLeavingHints("Shoot, melee or bomb: back to the title", "Выстрел, удар или бомба");
        table->setBottomLabelProperties("DejaVu Sans", 18, lyr::AColor(220, 220, 220));
        // The rows start 8 under the underlay's top and have a third of that between them. The two
        // 24s come off the width left for the dots, and the two texts are the samples that reserve
        // the width of the name and score columns.
        table->setInnerPaddings(8, 24, 24, "WWWWWWWWWWWW", "99999");
        // Equal default and actual sizes give a scale of 1; a test that wants another scale
        // changes the actual size before show().
        ScreenResolution::setDefaultResolution(800, 600);
        ScreenResolution::setActualResolution(800, 600);
        // The tree as the screen's prefetch loads it: a subtree of the default tree.
        ASSERT_NO_FATAL_FAILURE(loadSubtree("highscore_base", "resources/base/highscore_base.json"));
    }
    void TearDown() override
    {
        // The game goes while recordWrite() is still installed, so a write on its way out would
        // not reach a real file. The table pointer came from the game and must not be used after
        // this.
        game.reset();
        game::setFileWriter(nullptr);
        gametesting::screenCalls().clear();
        lyr::os::set_executable_folder("");
        ScreenTest::TearDown();
    }

    /// The screen as the transition shows it: the database loaded and populated, then the populate and ready
    /// steps.
    void show()
    {
        renderer->clear();
        // Tests show the screen more than once under the same name, so the prefetch of an earlier
        // visit is dropped before the next one.
        game->clearPrefetchedLevels(lyr::Vector<lyr::String>{"highscores"});
        ASSERT_TRUE(game->prefetchLevel("../screens/highscores.json", "highscores"));
        game->populateRendererFrom("highscores");
        // init() looks up the labels of the populated database, so it has to follow
        // populateRendererFrom(). These two table calls are the ones the game's populate and start
        // callbacks for "highscores" make.
        table->init();
        game->fireOnLoadEvents("highscores");
        table->start();
    }

    lyr::Label* label(const std::string& name) { return query<lyr::Label>("highscores", name, renderer); }
    lyr::Sprite2D* sprite(const std::string& name) { return query<lyr::Sprite2D>("highscores", name, renderer); }
    // Gives null when the database is not loaded or the object is of another type. The first
    // object of the name is taken, so the name is expected to be in the database.
    lyr::animations::Process* process(const std::string& name)
    {
        lyr::db::Database* database = renderer->database("highscores");
        return database ? dynamic_cast<lyr::animations::Process*>(database->queryByName(name).at(0)) : nullptr;
    }
    /// Each letter typed as its key with its text.
    void typeName(const std::string& letters)
    {
        // One byte becomes one key press, so this serves ASCII letters; a Russian letter in UTF-8
        // would be torn into two.
        for (char letter : letters) {
            table->keyPressed(press(letter, std::string(1, letter).c_str()));
        }
    }
    bool running(const std::string& name) { return renderer->animations()->find(process(name)) >= 0; }
    /// The width of the text in the label's font and size.
    static double measured(lyr::Label* like, const std::string& text)
    {
        // The probe belongs to no scene. The reference added here is its only one, so the delRef()
        // below destroys it, and the width has to be read before that.
        lyr::Label* probe = new lyr::Label();
        probe->addRef();
        probe->setFont(like->font());
        probe->setSize(like->size());
        probe->setString(text);
        const double width = probe->area().width();
        probe->delRef();
        return width;
    }
    /// The staged screen database, changed by edit, written to a file of its own and shown from there.
    void showChanged(const std::function<void(picojson::array& nodes, picojson::object& document)>& edit)
    {
        picojson::value document;
        const std::string error =
            picojson::parse(document, gametesting::readFile(std::filesystem::current_path() / "../screens/highscores.json"));
        ASSERT_TRUE(error.empty()) << error;
        picojson::object& tables = document.get<picojson::object>()["tables"].get<picojson::object>();
        edit(tables["scenenodes"].get<picojson::array>(), document.get<picojson::object>());
        // The process id keeps test programs that run side by side from overwriting each other's
        // file.
        const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                           ("zelt_highscores_" + std::to_string(::getpid()) + ".json");
        gametesting::writeFile(file, document.serialize(true));
        renderer->clear();
        game->clearPrefetchedLevels(lyr::Vector<lyr::String>{"highscores"});
        // The result is kept and asserted after the removal, so a failed prefetch does not leave
        // the file behind.
        const bool prefetched = game->prefetchLevel(file.string(), "highscores");
        std::filesystem::remove(file);
        ASSERT_TRUE(prefetched);
        game->populateRendererFrom("highscores");
        table->init();
        game->fireOnLoadEvents("highscores");
        table->start();
    }
    // Rows count from 0 here while the labels count from 1: name(4) is the text shown by
    // HighscorePlayerName5.
    std::string name(unsigned int row) const { return table->rows().at(row).name; }
    std::vector<std::string>& calls() { return gametesting::screenCalls().calls; }
    // The count takes in "sounds/click2" too; the on-screen keyboard's test adds those to its
    // expected number.
    int clicks() const { return gametesting::screenCalls().count("Game::playSound sounds/click"); }

    std::unique_ptr<Game> game;
    HighscoreTable* table = nullptr;
};

TEST_F(HighscoreScreenTest, TheScreenIsLaidOutForTheWindowOnEveryVisit)
{
    struct Case
    {
        double width, height;
    };
    // The third case returns to the first size, so a scale applied on top of an earlier visit's
    // would show. At 1024 x 768 the scale is 768 / 600 = 1.28: the title goes from 40 to 51.2,
    // rounded up to 52, and the rows from 22 to 28.16, rounded up to 29.
    for (const Case c : {Case{800, 600}, Case{1024, 768}, Case{800, 600}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const double W = c.width, H = c.height, k = H / 600;
        ScreenResolution::setActualResolution(W, H);
        ASSERT_NO_FATAL_FAILURE(show());

        lyr::Label* title = label("HighscoreTitleScreen");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->size(), static_cast<unsigned int>(std::ceil(40 * k))) << "scaled once a visit";
        EXPECT_EQ(std::string(title->string()), "Highscores");
        const lyr::Rect2D titleArea = title->area();
        // Y grows upward. Corner 0 of a label's area is its upper left, whereas for the sprites
        // below corner 0 is the lower left and corner 2 the upper right.
        EXPECT_DOUBLE_EQ(titleArea[0].y(), H - 30);
        EXPECT_NEAR(titleArea[0].x() + titleArea.width() / 2, W / 2, 1e-9);
        EXPECT_EQ(table->bottomLabel()->size(), 18u) << "the bottom label is never scaled";
        EXPECT_EQ(std::string(table->bottomLabel()->string()), "Shoot, melee or bomb: back to the title");
        EXPECT_DOUBLE_EQ(table->bottomLabel()->point().x(), 60);
        // The label's point is its upper left corner, so its height rounded up puts its lower edge
        // on the window's bottom or less than a pixel above it.
        EXPECT_DOUBLE_EQ(table->bottomLabel()->point().y(), std::ceil(table->bottomLabel()->area().height()));

        const lyr::Rect2D tavri = sprite("Highscore Tavri")->area();
        EXPECT_DOUBLE_EQ(tavri.height(), H);
        EXPECT_DOUBLE_EQ(tavri.width(), H / 2) << "the portrait's 300 x 600";
        EXPECT_DOUBLE_EQ(tavri[0].x() + tavri.width() / 2, W / 2);
        const lyr::Rect2D background = sprite("Background2")->area();
        EXPECT_EQ(background[0], lyr::Point2D(0, 0));
        EXPECT_EQ(background[2], lyr::Point2D(W, H));
        const double underlayTop = H - 30 - titleArea.height() - 16;
        const lyr::Rect2D underlay = sprite("HighscoreUnderlay")->area();
        EXPECT_EQ(underlay[0], lyr::Point2D(60, 56));
        EXPECT_EQ(underlay[2], lyr::Point2D(W - 60, underlayTop));

        // Places end on one column; the rows step down by their height and a third of the padding.
        double placeRight = -1, y = underlayTop - 8, rowHeight = 0;
        // The rows share one height, that of the tallest of the forty labels, so it must be known
        // before the positions are followed in the next loop.
        for (int i = 1; i <= 10; ++i) {
            for (const char* piece : {"HighscoreNumber", "HighscorePlayerName", "HighscoreEllipsis", "HighscoreScore"}) {
                rowHeight = std::max(rowHeight, label(piece + std::to_string(i))->area().height());
            }
        }
        for (int i = 1; i <= 10; ++i) {
            SCOPED_TRACE(i);
            lyr::Label* place = label("HighscoreNumber" + std::to_string(i));
            lyr::Label* name = label("HighscorePlayerName" + std::to_string(i));
            lyr::Label* filler = label("HighscoreEllipsis" + std::to_string(i));
            lyr::Label* score = label("HighscoreScore" + std::to_string(i));
            EXPECT_EQ(place->size(), static_cast<unsigned int>(std::ceil(22 * k)));
            EXPECT_EQ(std::string(place->string()), std::to_string(i) + ".");
            const double right = place->area()[1].x();
            // The first row sets the column and the others are held to it; -1 means not set yet.
            if (placeRight < 0) {
                placeRight = right;
            }
            EXPECT_NEAR(right, placeRight, 1e-9);
            EXPECT_DOUBLE_EQ(name->point().x(), placeRight);
            EXPECT_DOUBLE_EQ(place->point().y(), y);
            EXPECT_EQ(std::string(name->string()), "Unnamed");
            EXPECT_EQ(std::string(score->string()), std::to_string(110 - 10 * (i - 1)));
            EXPECT_DOUBLE_EQ(score->point().x(), filler->point().x() + filler->area().width());
            // The rounding down happens at each row and adds up, so it has to be repeated here in
            // the same way. With a height of 26 and y at 500 the next row is at 500 - 26 - 2.67 =
            // 471.33, so 471.
            y = std::floor(y - rowHeight - 8.0 / 3);
        }
        // The filler fills what the three columns leave, measured as the screen measures them.
        lyr::Label* filler = label("HighscoreEllipsis1");
        const std::string dots = filler->string();
        EXPECT_EQ(dots.find_first_not_of('.'), std::string::npos);
        const double dotWidth = measured(filler, "...") / 3;
        // For a window 800 wide this is 800 - 60 - 60 - 24 - 24 = 632 less the three samples.
        // "10." stands for the widest place, and the name sample carries a trailing blank.
        const double room = W - 60 - 60 - 24 - 24 - measured(label("HighscoreNumber1"), "10.") -
                            measured(label("HighscorePlayerName1"), "WWWWWWWWWWWW ") -
                            measured(label("HighscoreScore1"), "99999");
        EXPECT_EQ(dots.size(), static_cast<size_t>(std::floor(room / dotWidth)));
        // Keeps the checks above from passing on a filler that is empty or nearly so.
        EXPECT_GT(dots.size(), 10u);
        const double scoreRight = filler->point().x() + filler->area().width() +
                                  label("HighscoreScore1")->area().width();
        EXPECT_LE(scoreRight, W - 60);

        lyr::Label* caret = label("TextCursor");
        EXPECT_EQ(caret->size(), static_cast<unsigned int>(std::ceil(22 * k)));
        EXPECT_FALSE(caret->visible()) << "no name is typed";
        // "Group" runs while the table is only viewed and "AnimateCursor" while a name is typed;
        // the typing test expects the reverse of these two lines.
        EXPECT_TRUE(running("Group"));
        EXPECT_FALSE(running("AnimateCursor"));
        if (W == 800) {
            frame();
            screenshot("highscores_viewing");
            // A mean brightness this low would mean that next to nothing was drawn.
            EXPECT_GT(brightness(lyr::Rect2D(0, 0, 800, 600)), 30);
        }
    }
}

TEST_F(HighscoreScreenTest, ASubmittedScoreIsNamedFromTheKeyboard)
{
    table->submitHighscore(75);
    ASSERT_TRUE(table->isEditing());
    // The starting scores are 110, 100, 90, 80, 70 and so on down to 20, so 75 goes in after 80:
    // index 4, the fifth row.
    ASSERT_EQ(table->editedRow(), 4u);
    ASSERT_NO_FATAL_FAILURE(show());
    lyr::Label* caret = label("TextCursor");
    lyr::Label* edited = label("HighscorePlayerName5");
    ASSERT_NE(caret, nullptr);
    EXPECT_EQ(std::string(table->bottomLabel()->string()), "Type your name, then Enter");
    EXPECT_EQ(caret->point(), edited->region()[0]) << "at the empty name's start";
    EXPECT_TRUE(running("AnimateCursor"));
    EXPECT_FALSE(running("Group"));
    frame();
    screenshot("highscores_typing");

    const lyr::input::KeyPressEvent shoot = press(lyr::Z, "z");
    struct Step
    {
        const char* name;
        lyr::input::KeyPressEvent event;
        std::string after;
        unsigned int caret;
        int clicks;
    };
    // A small maximum lets the steps reach it quickly: "a", one byte for the Russian letter and a
    // blank make three.
    table->setMaxEditableLength(3);
    // Each step starts from the text and caret that the one before it left, so rows cannot be
    // moved or removed alone. The expected texts are in code page 1251, where the Russian letter
    // is the single byte DF and moves the caret by one.
    const Step steps[] = {
        {"Enter with an empty name", press(lyr::Enter), "", 0, 0},
        {"a letter", press(lyr::A, "a"), "a", 1, 1},
        {"a letter of three bytes clicks and is refused", press(lyr::E, "€"), "a", 1, 1},
        {"a Russian letter, converted", press(lyr::F, "Я"), "a\xDF", 2, 1},
        {"Space without a text", press(lyr::Space), "a\xDF ", 3, 1},
        {"at the maximum: a click, nothing typed", press(lyr::B, "b"), "a\xDF ", 3, 1},
        {"left moves with a click", press(lyr::KeyLeft), "a\xDF ", 2, 1},
        {"Delete in the middle, silently", press(lyr::Delete), "a\xDF", 2, 0},
        {"Delete at the end, silently", press(lyr::Delete), "a\xDF", 2, 0},
        {"right at the end: nothing", press(lyr::KeyRight), "a\xDF", 2, 0},
        {"Backspace", press(lyr::Backspace), "a", 1, 1},
        {"left to the start", press(lyr::KeyLeft), "a", 0, 1},
        {"left at the start: nothing", press(lyr::KeyLeft), "a", 0, 0},
        {"Backspace at the start clicks and erases nothing", press(lyr::Backspace), "a", 0, 1},
        {"shoot while typing is a letter", shoot, "za", 1, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Cleared for each step, so that the click count belongs to a single key.
        calls().clear();
        table->keyPressed(step.event);
        EXPECT_EQ(name(4), step.after);
        EXPECT_EQ(table->caretPosition(), step.caret);
        EXPECT_EQ(clicks(), step.clicks);
        EXPECT_EQ(gametesting::screenCalls().count("Game::enterMainMenuScreen"), 0);
        EXPECT_EQ(std::string(edited->string()), step.after);
    }
    // The caret follows the text before it.
    const double nameLeft = edited->region()[0].x();
    // The steps end with "za" and the caret at 1; one move right puts it behind both letters,
    // which must be more than 5 pixels from the name's left edge.
    table->keyPressed(press(lyr::KeyRight));
    EXPECT_GT(caret->point().x(), nameLeft + 5);
    EXPECT_DOUBLE_EQ(caret->point().y(), edited->region()[0].y());

    // Pasting: line breaks dropped, converted as typing converts, cut to the maximum.
    struct Paste
    {
        const char* name;
        std::string clipboard;
        std::string before;
        unsigned int caret;
        unsigned int maximum;
        std::string after;
        unsigned int caretAfter;
    };
    // The limit applies to the whole name, not to the pasted part: "1234" before "xyz" gives
    // "1234xyz", cut to five as "1234x", with the caret at 4 behind the paste. The last expected
    // text is written as two literals because the b would otherwise be read as another digit of
    // the hexadecimal escape.
    const Paste pastes[] = {
        {"line breaks dropped, cut to the maximum", "ab\r\ncd", "", 0, 3, "abc", 3},
        {"at the start", "1234", "xyz", 0, 5, "1234x", 4},
        {"second-language letters converted", "Яя", "", 0, 3, "\xDF\xFF", 2},
        {"a character the fonts cannot draw dropped whole, not cut", "ab€", "", 0, 3, "ab", 2},
        {"dropped between others", "a€é🙂Яb", "", 0, 5, "a\xDF" "b", 3},
    };
    lyr::Clipboard clipboard;
    for (const Paste& p : pastes) {
        SCOPED_TRACE(p.name);
        // A display without a clipboard ends the test here as skipped; the typing checks above
        // have run by then.
        if (!clipboard.set(p.clipboard)) {
            GTEST_SKIP() << "no clipboard on this display";
        }
        // Raised while the name is prepared, so that a small maximum left by the row before cannot
        // cut the new starting text.
        table->setMaxEditableLength(12);
        // Empties the name in two parts: Backspace takes what stands before the caret, then Delete
        // takes what is left behind it.
        while (table->caretPosition() > 0) {
            table->tryPerformBackspace(false);
        }
        while (!name(4).empty()) {
            table->keyPressed(press(lyr::Delete));
        }
        for (char c : p.before) {
            table->tryInsertText(std::string(1, c));
        }
        // Typing leaves the caret at the end, so it is walked back to where the row wants it.
        while (table->caretPosition() > p.caret) {
            table->tryMoveLeft(false);
        }
        table->setMaxEditableLength(p.maximum);
        calls().clear();
        // The event also carries the text "v". None of the expected names contains it, so with
        // Ctrl held the key must paste and not type.
        table->keyPressed(press(lyr::V, "v", true));
        EXPECT_EQ(name(4), p.after);
        EXPECT_EQ(table->caretPosition(), p.caretAfter);
        EXPECT_EQ(clicks(), 1);
    }
}

TEST_F(HighscoreScreenTest, EnterEndsTheNameSavesItAndThenTheLeavingKeysReturnToTheTitle)
{
    table->submitHighscore(75);
    ASSERT_NO_FATAL_FAILURE(show());
    typeName("TAVRI");
    // The save is refused, but Enter must still end the editing and keep the name in memory;
    // nothing may reach the map.
    failWrites = true;
    table->keyPressed(press(lyr::Enter));
    EXPECT_FALSE(table->isEditing()) << "a failed write keeps the row";
    EXPECT_EQ(name(4), "TAVRI");
    EXPECT_TRUE(written.empty());

    // Once more, written this time.
    table->submitHighscore(75);
    ASSERT_NO_FATAL_FAILURE(show());
    typeName("TAVRI");
    failWrites = false;
    table->keyPressed(press(lyr::Enter));
    EXPECT_FALSE(table->isEditing());
    lyr::Label* caret = label("TextCursor");
    EXPECT_FALSE(caret->visible());
    EXPECT_FALSE(caret->active());
    EXPECT_TRUE(table->bottomLabel()->visible());
    EXPECT_EQ(std::string(table->bottomLabel()->string()), "Shoot, melee or bomb: back to the title");
    EXPECT_DOUBLE_EQ(table->bottomLabel()->point().x(), 60);
    EXPECT_FALSE(running("AnimateCursor"));
    EXPECT_TRUE(running("Group"));
    // Checked before the lookup below, since operator[] would add an empty entry for a path that
    // was never written.
    ASSERT_EQ(written.count("highscores.json"), 1u);
    const std::string file = written["highscores.json"];
    // The place in the file is judged by text position. If the name were missing, find() would
    // return npos, the largest value, and this comparison would fail.
    EXPECT_LT(file.find("TAVRI"), file.find("\"score\": 70")) << file;
    EXPECT_GT(file.find("TAVRI"), file.find("\"score\": 80")) << file;
    frame();
    screenshot("highscores_named");

    // Another key does nothing; shoot, melee and bomb leave, after the two after-clear tasks.
    calls().clear();
    table->keyPressed(press(lyr::A, "a"));
    EXPECT_TRUE(calls().empty());
    for (int key : {lyr::Z, lyr::X, lyr::C}) {
        SCOPED_TRACE(key);
        // Leaving unloads the screen, so each key needs it shown again.
        ASSERT_NO_FATAL_FAILURE(show());
        // The tasks run at the end of the previous pass removed this subtree; on the first pass it
        // is still there from SetUp.
        if (!renderer->tree("highscore_base")) {
            ASSERT_NO_FATAL_FAILURE(loadSubtree("highscore_base", "resources/base/highscore_base.json"));
        }
        calls().clear();
        table->keyPressed(press(key));
        EXPECT_EQ(calls(), std::vector<std::string>{"Game::enterMainMenuScreen"});
        EXPECT_TRUE(game->transition()->hasTasksToExecutedAfterClear());
        // No transition runs in this test, so its tasks are carried out by hand. The database and
        // the subtree are expected to be gone after them.
        game->transition()->executeAfterClearTasks();
        EXPECT_EQ(renderer->database("highscores"), nullptr);
        EXPECT_EQ(renderer->tree("highscore_base"), nullptr);
    }
}

TEST_F(HighscoreScreenTest, WithTheOnScreenKeyboardTheBoundKeysTypeTheName)
{
    // Set before the score is submitted and the screen is shown, so that both see the on-screen
    // keyboard switched on.
    game.get()->*gametesting::Exposed<UsesVirtualKeyboard>::member = true;
    widgets::VirtualKeyboard* keyboard = table->keyboard();
    // The keyboard's look and layouts as the start-up scripts give them.
    std::string error;
    ASSERT_TRUE(keyboard->tryInitContext(*game->context(), error)) << error;
    // The path is relative to the working folder, which is the staged bin/.
    std::ifstream script("../scripts/keyboard.js", std::ios::binary);
    std::stringstream code;
    code << script.rdbuf();
    lyr::String scriptError;
    ASSERT_TRUE(game->context()->eval(code.str(), "keyboard.js", true, &scriptError)) << scriptError;

    table->submitHighscore(75);
    ASSERT_NO_FATAL_FAILURE(show());
    EXPECT_FALSE(table->bottomLabel()->visible());
    auto* last = dynamic_cast<lyr::Scene*>(renderer->scenes().back());
    ASSERT_NE(last, nullptr);
    EXPECT_GE(last->findLayer(keyboard), 0) << "in the last scene";

    const game::KeyMappingConfig& keys = game->config().m_key_mapping;
    // Presses and releases the key bound to an action, so no key stays held into the next tap. The
    // events carry no text, so the letters in the name must come from the on-screen keyboard's
    // selection.
    const auto tap = [&](game::KeyMappingConfigEntry entry) {
        table->keyPressed(press(keys.value(entry)));
        lyr::input::KeyReleaseEvent release;
        release.Key = keys.value(entry);
        table->keyReleased(release);
    };
    calls().clear();
    // "a", "s", the left arrow, then Backspace: the "a" before the caret goes.
    for (auto entry : {game::KMCE_Down, game::KMCE_Down, game::KMCE_Shoot, game::KMCE_Right, game::KMCE_Melee}) {
        tap(entry);
    }
    EXPECT_EQ(name(4), "as");
    EXPECT_EQ(table->caretPosition(), 2u);
    frame();
    screenshot("highscore_virtual_keyboard");
    tap(game::KMCE_Down);
    for (int i = 0; i < 6; ++i) {
        tap(game::KMCE_Right);
    }
    tap(game::KMCE_Bomb);
    EXPECT_EQ(table->caretPosition(), 1u);
    tap(game::KMCE_Down);
    tap(game::KMCE_Left);
    tap(game::KMCE_Shoot);
    EXPECT_EQ(name(4), "s");
    EXPECT_EQ(table->caretPosition(), 0u);
    // One click for each move and one "click2" for each press (counted among the clicks); the table's own none.
    EXPECT_EQ(gametesting::screenCalls().count("Game::playSound sounds/click2"), 4);
    // The moves are down, down, right for the letters, down and six times right for the arrow,
    // then down and left for Backspace: 3 + 7 + 2 = 12. The four presses are "a", "s", the arrow
    // and Backspace.
    EXPECT_EQ(clicks(), 12 + 4);

    // Enter finishes the name: the keyboard leaves its scene.
    tap(game::KMCE_Right);
    tap(game::KMCE_Shoot);
    EXPECT_FALSE(table->isEditing());
    // A negative index means that the layer was not found in the scene.
    EXPECT_LT(last->findLayer(keyboard), 0) << "out of its scene";
    EXPECT_TRUE(table->bottomLabel()->visible());
}

TEST_F(HighscoreScreenTest, RowsFollowTheDatabasesLabelsAndMissingObjectsOnlySkipTheirSteps)
{
    // Twelve rows, written as a file and read back.
    std::string rows = "[";
    // Gives P1 with 120 down to P12 with 10, in steps of ten.
    for (int i = 0; i < 12; ++i) {
        rows += std::string(i ? "," : "") + R"({"name": "P)" + std::to_string(i + 1) + R"(", "score": )" +
                std::to_string(120 - 10 * i) + "}";
    }
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("zelt_twelve_rows_" + std::to_string(::getpid()) + ".json");
    gametesting::writeFile(file, rows + "]");
    ASSERT_TRUE(table->load(file.string()));
    std::filesystem::remove(file);
    ASSERT_EQ(table->rows().size(), 12u);

    // A database with the labels of rows 11 and 12: every row is shown, the places on one column.
    ASSERT_NO_FATAL_FAILURE(showChanged([](picojson::array& nodes, picojson::object&) {
        picojson::array added;
        double major = 1000;
        for (const picojson::value& node : nodes) {
            const std::string name = node.get("name").get<std::string>();
            if (name.size() > 2 && name.compare(name.size() - 2, 2, "10") == 0) {
                for (const char* row : {"11", "12"}) {
                    picojson::value copy = node;
                    picojson::object& object = copy.get<picojson::object>();
                    object["name"] = picojson::value(name.substr(0, name.size() - 2) + row);
                    object["majorid"] = picojson::value(major);
                    object["minorid"] = picojson::value(major);
                    major += 1;
                    added.push_back(copy);
                }
            }
        }
        // Added after the loop, because growing the array while it is being walked would
        // invalidate the loop's iterators.
        nodes.insert(nodes.end(), added.begin(), added.end());
    }));
    const double placeRight = label("HighscoreNumber1")->area()[1].x();
    // Starts above any window, so the first row passes and each later one must lie lower than the
    // row before.
    double previousY = 1e9;
    for (int i = 1; i <= 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::string(label("HighscoreNumber" + std::to_string(i))->string()), std::to_string(i) + ".");
        EXPECT_NEAR(label("HighscoreNumber" + std::to_string(i))->area()[1].x(), placeRight, 1e-9);
        EXPECT_EQ(std::string(label("HighscorePlayerName" + std::to_string(i))->string()), "P" + std::to_string(i));
        EXPECT_EQ(std::string(label("HighscoreScore" + std::to_string(i))->string()), std::to_string(130 - 10 * i));
        const double y = label("HighscoreNumber" + std::to_string(i))->point().y();
        EXPECT_LT(y, previousY);
        previousY = y;
    }

    // The staged database has labels for ten: the last two rows are not shown, and a score that opens row 11 is
    // typed with no label to show it.
    table->submitHighscore(25);
    // The tenth score is 30 and the eleventh 20, so 25 opens index 10, which is row 11.
    ASSERT_EQ(table->editedRow(), 10u);
    ASSERT_NO_FATAL_FAILURE(show());
    EXPECT_EQ(std::string(label("HighscorePlayerName10")->string()), "P10");
    typeName("ab");
    EXPECT_EQ(name(10), "ab");
    table->keyPressed(press(lyr::Enter));
    EXPECT_FALSE(table->isEditing());

    // Without the title, the pictures, the caret and the animations: only their steps are skipped.
    table->initTable();
    table->submitHighscore(75);
    ASSERT_NO_FATAL_FAILURE(showChanged([](picojson::array& nodes, picojson::object& document) {
        const std::vector<std::string> gone = {"HighscoreTitleScreen", "Highscore Tavri", "Background2",
                                               "HighscoreUnderlay", "TextCursor"};
        // Removes the five named nodes from the scene table; the row labels stay, so the rows can
        // still be laid out and typed into.
        std::erase_if(nodes, [&gone](const picojson::value& node) {
            return std::find(gone.begin(), gone.end(), node.get("name").get<std::string>()) != gone.end();
        });
        picojson::object& tables = document["tables"].get<picojson::object>();
        tables.erase("instances");
        tables.erase("groups");
        // The property goes along with the groups table, so the database does not ask for groups
        // it no longer has.
        document["properties"].get<picojson::object>().erase("autostart_groups");
    }));
    EXPECT_EQ(label("TextCursor"), nullptr);
    // With neither title nor underlay to start from, the first row is 8, the inner padding, under
    // the window's top: 592.
    EXPECT_DOUBLE_EQ(label("HighscoreNumber1")->point().y(), 600 - 8) << "the rows start under the window's top";
    EXPECT_EQ(std::string(table->bottomLabel()->string()), "Type your name, then Enter");
    typeName("ab");
    EXPECT_EQ(std::string(label("HighscorePlayerName5")->string()), "ab");
    table->keyPressed(press(lyr::Enter));
    EXPECT_FALSE(table->isEditing());
    EXPECT_EQ(name(4), "ab");
}

TEST_F(HighscoreScreenTest, SettingsAndAScreenWithoutItsDatabase)
{
    // An unknown font leaves the bottom label as it was.
    lyr::Label* bottom = table->bottomLabel();
    lyr::Font* font = bottom->font();
    ASSERT_NE(font, nullptr);
    // The size and colour given here differ from those of SetUp, so the checks below show that an
    // unknown font makes the whole call have no effect, not just the font's part.
    table->setBottomLabelProperties("No such font", 40, lyr::AColor(1, 2, 3));
    EXPECT_EQ(bottom->size(), 18u);
    EXPECT_EQ(bottom->color(), lyr::AColor(220, 220, 220));
    EXPECT_EQ(bottom->font(), font);
    // The second language's texts are stored in code page 1251.
    EXPECT_EQ(table->titles()[1], utf8_to_cp1251("Рекорды"));

    // Without the database: nothing laid out, nothing started; typing works on the row alone.
    table->submitHighscore(75);
    // show() is not called in this test, so there is no "highscores" database, and both calls have
    // to cope with finding none of their objects.
    table->init();
    table->start();
    // Without a database neither the viewing group nor the caret's animation can have been
    // started.
    EXPECT_EQ(renderer->animations()->count(), 0u);
    table->tryInsertText("a");
    EXPECT_EQ(name(4), "a");
}

} // namespace
