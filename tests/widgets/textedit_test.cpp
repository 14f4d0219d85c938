// The text edit on two labels of a test scene over the staged fonts: typing, moving, deleting, pasting from the
// clipboard (the display's), code page 1251 letters, the window over a long text and the blinking cursor.
#include "widgets/textedit.h"

#include "tests/game/screentesting.h"

#include "font/font.h"
#include "input/events.h"
#include "input/keys.h"
#include "os/clock.h"
#include "os/sdl/clipboard.h"
#include "resource/tree.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "utils/cp1251.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace textedit_test
{

// A null text leaves readableKey unset, while "" sets it to an empty string. The step table needs
// both: with "" the cursor still moves on by one, without a readable text nothing changes.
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

// Gives each test an edit wired to two labels in a scene, with a limit of 10 characters, start x
// 20 and font size 16. The expected windows and cursor places below are worked out from these
// numbers.
class TextEditTest : public screentesting::ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it is checked
        // here before the renderer is used. The scene then stays null, which TearDown allows for.
        if (HasFatalFailure()) {
            return;
        }
        scene = new lyr::Scene();
        // The test's own reference, given back by delRef in TearDown.
        scene->addRef();
        renderer->add(scene);
        text = new lyr::Label();
        cursor = new lyr::Label();
        text->setPoint(0, 300);
        cursor->setPoint(0, 300);
        text->setColor(lyr::AColor(255, 255, 255));
        cursor->setColor(lyr::AColor(255, 220, 120));
        scene->addNode(text);
        scene->addNode(cursor);
        edit = std::make_unique<widgets::TextEdit>();
        edit->setLabels(text, cursor);
        edit->setRenderer(renderer);
        edit->clear();
        edit->setFont("DejaVu Sans", 16);
        edit->setBlinkingTime(500);
        edit->setTextLimit(10);
        edit->setPositionX(20);
    }
    void TearDown() override
    {
        // The edit was given plain pointers to the labels, so it goes before the scene that holds
        // them.
        edit.reset();
        if (scene) {
            scene->delRef();
        }
        ScreenTest::TearDown();
    }

    void type(const std::string& letters)
    {
        // Every letter is sent with the same key code A; what gets inserted comes from the
        // readable text, one byte per press.
        for (char c : letters) {
            edit->handleKeyPress(press(lyr::A, std::string(1, c).c_str()));
        }
    }
    // The cursor position counts from the window start, not from the start of the text: {20, 6}
    // means index 26 in the text.
    std::pair<unsigned int, unsigned int> window() const { return {edit->windowStart(), edit->cursorPosition()}; }
    /// Where the cursor belongs: after the visible text before it.
    double cursorX() const
    {
        lyr::Font* font = tree->get<lyr::Font>("DejaVu Sans");
        // The font comes from the shared tree, so its size is set again before measuring. The
        // position relative to the window serves as the length of the measured piece.
        font->setSize(16);
        return 20 + font->size(edit->text().subString(static_cast<int32_t>(edit->windowStart()),
                                                      static_cast<int32_t>(edit->cursorPosition())),
                               0)
                        .width;
    }

    lyr::Scene* scene = nullptr;
    lyr::Label* text = nullptr;
    lyr::Label* cursor = nullptr;
    std::unique_ptr<widgets::TextEdit> edit;
};

TEST_F(TextEditTest, TypingScrollsTheWindowAndTheCursorFollowsTheVisibleText)
{
    // Eleven letters against the limit of 10: the window starts at 1 and "a" is scrolled out, with
    // the cursor after the tenth visible letter.
    type("abcdefghijk");
    EXPECT_EQ(window(), std::make_pair(1u, 10u));
    EXPECT_EQ(std::string(text->string()), "bcdefghijk");
    EXPECT_DOUBLE_EQ(cursor->point().x(), cursorX());
    EXPECT_GT(cursor->point().x(), 60);

    // Scrolled, the cursor in the middle of the window.
    edit->setText("The quick brown fox jumps over");
    // The text has 30 characters, so the window starts at 30 - 10 = 20.
    EXPECT_EQ(window(), std::make_pair(20u, 10u));
    EXPECT_EQ(std::string(text->string()), "jumps over");
    // Inside the window a step left moves the cursor alone: 10 - 4 = 6, and the start stays at 20.
    for (int i = 0; i < 4; ++i) {
        edit->handleKeyPress(press(lyr::KeyLeft));
    }
    EXPECT_EQ(window(), std::make_pair(20u, 6u));
    EXPECT_DOUBLE_EQ(cursor->point().x(), cursorX());
    frame();
    screenshot("text_edit_scrolled");
    // The white text sums up to 765 per pixel, the cursor's colour to 255 + 220 + 120 = 595, so a
    // threshold of 600 counts text and not the cursor.
    EXPECT_GT(count(text->area(), [](const screentesting::Rgb& c) { return c.sum() > 600; }), 20);

    edit->setText("short");
    EXPECT_EQ(window(), std::make_pair(0u, 5u));

    // clear: the cursor back at position x showing "|".
    edit->clear();
    EXPECT_EQ(edit->text(), "");
    EXPECT_DOUBLE_EQ(cursor->point().x(), 20);
    EXPECT_EQ(std::string(cursor->string()), "|");
}

TEST_F(TextEditTest, KeysEditAtTheCursorAndStopAtTheEnds)
{
    struct Step
    {
        const char* what;
        lyr::input::KeyPressEvent event;
        const char* before;
        // Pressed after the text is set, lefts first, then rights. With 15 letters the window is
        // {5, 10}; 11 lefts use up the 10 positions and scroll once to {4, 0}, and 10 rights then
        // give {4, 10}.
        int lefts, rights;
        unsigned int start, position;
        const char* after;
        unsigned int afterStart, afterPosition;
    };
    const Step steps[] = {
        {"right at the end", press(lyr::KeyRight), "abc", 0, 0, 0, 3, "abc", 0, 3},
        {"left at index 0", press(lyr::KeyLeft), "abc", 3, 0, 0, 0, "abc", 0, 0},
        {"backspace at index 0", press(lyr::Backspace), "abc", 3, 0, 0, 0, "abc", 0, 0},
        {"delete at the end", press(lyr::Delete), "abc", 0, 0, 0, 3, "abc", 0, 3},
        {"backspace inside", press(lyr::Backspace), "abc", 1, 0, 0, 2, "ac", 0, 1},
        {"backspace scrolled", press(lyr::Backspace), "abcdefghijklmno", 0, 0, 5, 10, "abcdefghijklmn", 4, 10},
        // Scrolled, the cursor inside: on the same character, one more shown on the left.
        {"delete scrolled", press(lyr::Delete), "abcdefghijklmno", 6, 0, 5, 4, "abcdefghiklmno", 4, 5},
        // At the limit only the window steps back: the cursor one character further left.
        {"delete at the limit", press(lyr::Delete), "abcdefghijklmno", 11, 10, 4, 10, "abcdefghijklmn", 3, 10},
        {"right at the limit", press(lyr::KeyRight), "abcdefghijklmno", 11, 10, 4, 10, "abcdefghijklmno", 5, 10},
        {"left scrolled at 0", press(lyr::KeyLeft), "abcdefghijklmno", 10, 0, 5, 0, "abcdefghijklmno", 4, 0},
        {"a letter inside", press(lyr::X, "x"), "abc", 2, 0, 0, 1, "axbc", 0, 2},
        {"an empty readable text", press(lyr::X, ""), "abc", 2, 0, 0, 1, "abc", 0, 2},
        {"no readable text", press(lyr::F1), "abc", 2, 0, 0, 1, "abc", 0, 1},
        {"a Cyrillic letter", press(lyr::F, "ф"), "abc", 0, 0, 0, 3, "abc\xF4", 0, 4},
        {"ctrl with another key", press(lyr::C, "c", true), "abc", 0, 0, 0, 3, "abcc", 0, 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // setText puts the cursor at the end of the text, so each row starts afresh whatever the
        // row before left behind.
        edit->setText(s.before);
        for (int i = 0; i < s.lefts; ++i) {
            edit->handleKeyPress(press(lyr::KeyLeft));
        }
        for (int i = 0; i < s.rights; ++i) {
            edit->handleKeyPress(press(lyr::KeyRight));
        }
        // Checks the starting place first, so that a wrong approach is not taken for a wrong
        // result of the tested key.
        ASSERT_EQ(window(), std::make_pair(s.start, s.position));
        edit->handleKeyPress(s.event);
        EXPECT_EQ(std::string(edit->text()), s.after);
        EXPECT_EQ(window(), std::make_pair(s.afterStart, s.afterPosition));
        EXPECT_DOUBLE_EQ(cursor->point().x(), cursorX());
    }
}

TEST_F(TextEditTest, PastingInsertsTheClipboardAndScrollsByItsLength)
{
    lyr::Clipboard clipboard;
    // Setting the clipboard can fail where the display offers none; the test is then skipped
    // rather than failed.
    if (!clipboard.set("0123456789012345678901234")) {
        GTEST_SKIP() << "no clipboard on this display";
    }
    edit->setText("abcde");
    edit->handleKeyPress(press(lyr::V, "v", true));
    // 5 letters and 25 pasted digits make 30, so the window moves to 20 in one go and shows the
    // last ten digits.
    EXPECT_EQ(edit->text().size(), 30u);
    EXPECT_EQ(window(), std::make_pair(20u, 10u));
    EXPECT_EQ(std::string(text->string()), "5678901234");

    clipboard.clear();
    edit->handleKeyPress(press(lyr::V, "v", true));
    EXPECT_EQ(edit->text().size(), 30u) << "an empty clipboard does nothing, nor is v typed";
}

TEST_F(TextEditTest, LimitZeroMissingFontAndNoLabelsStillEditTheText)
{
    // With no room to show anything the window start itself follows the cursor: three letters give
    // {3, 0} and an empty label.
    edit->setTextLimit(0);
    type("abc");
    EXPECT_EQ(std::string(text->string()), "");
    EXPECT_EQ(edit->text(), "abc");
    EXPECT_EQ(window(), std::make_pair(3u, 0u));

    edit->setTextLimit(10);
    edit->setFont("No Such Font", 16);
    const lyr::Point2D before = cursor->point();
    type("de");
    EXPECT_EQ(edit->text(), "abcde");
    EXPECT_EQ(cursor->point(), before) << "the labels wait for the font";
    edit->setFont("DejaVu Sans", 16);
    // The text changed while the font was missing, so the labels are brought up to date here
    // before they are compared.
    edit->updateWidget();
    EXPECT_EQ(std::string(text->string()), "abcde");

    // Without labels, font or renderer the key handling, update and clear must still run through.
    widgets::TextEdit bare;
    bare.setTextLimit(4);
    bare.handleKeyPress(press(lyr::A, "a"));
    bare.handleKeyPress(press(lyr::Backspace));
    bare.handleKeyPress(press(lyr::B, "b"));
    bare.update();
    bare.clear();
    EXPECT_EQ(bare.text(), "");
}

TEST_F(TextEditTest, TheCursorBlinksAtTheBlinkingTime)
{
    lyr::os::ManualClock clock;
    // The manual clock is put in place before the edit is built, so all the times the edit sees
    // come from it.
    lyr::os::ScopedClock scoped(&clock);
    widgets::TextEdit timed;
    timed.setLabels(text, cursor);
    timed.setBlinkingTime(500);
    timed.clear();
    cursor->setVisible(true);
    // One short of the blinking time nothing changes; at 500 the cursor hides. The next stretch
    // counts from that switch, so it is still hidden at 999 and back at 1000.
    clock.advance(499);
    timed.update();
    EXPECT_TRUE(cursor->visible());
    clock.advance(1);
    timed.update();
    EXPECT_FALSE(cursor->visible());
    clock.advance(499);
    timed.update();
    EXPECT_FALSE(cursor->visible());
    clock.advance(1);
    timed.update();
    EXPECT_TRUE(cursor->visible());
}

} // namespace textedit_test
