/*
 * Lays out the highscore table and lets the player type a name into a new row. The init method
 * fits the labels of the loaded "highscores" database to the screen, start switches the caret's
 * animation on, and key presses then either edit the name or leave for the main menu, depending on
 * m_editing. Edits go straight into m_rows through editedName, and updateEditedLabel brings the
 * label and caret into line after each change. Names are held as one code page 1251 byte a
 * character, so m_caret_position is both a byte index and a character index. finishEditing ends
 * the typing and saves the table.
 */
#include "game/highscoretable.h"

#include "game/game.h"
#include "game/gamehelpers.h"
#include "game/keymapping.h"
#include "game/leveltransition.h"
#include "game/natives/treelookup.h"
#include "utils/cp1251.h"
#include "widgets/virtualkeyboard.h"

#include "animations/animationsanimations.h"
#include "animations/animationsgroup.h"
#include "animations/animationsinstance.h"
#include "db/dbdatabase.h"
#include "font/font.h"
#include "input/events.h"
#include "input/keys.h"
#include "log/log.h"
#include "render/renderer.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game
{

namespace
{

const char* const DatabaseName = "highscores";
const char* const FileName = "highscores.json";

/// The renderer's last scene, when it is a scene of nodes.
lyr::Scene* lastScene(lyr::Renderer* renderer)
{
    const lyr::Vector<lyr::SceneBase*>& scenes = renderer->scenes();
    return scenes.empty() ? nullptr : dynamic_cast<lyr::Scene*>(scenes.back());
}

// Rounds up, so size 15 with k 1.5 gives 23. It multiplies the label's current size, so each label
// should pass through here once per load. A missing label is skipped.
void scale(lyr::Label* label, double k)
{
    if (label) {
        label->setSize(static_cast<unsigned int>(std::ceil(label->size() * k)));
    }
}

// A missing label counts as zero wide, so the layout sums work without a check at every use.
double widthOf(lyr::Label* label)
{
    return label ? label->area().width() : 0.0;
}

double heightOf(lyr::Label* label)
{
    return label ? label->area().height() : 0.0;
}

lyr::String decimal(unsigned long long value)
{
    return lyr::String(std::to_string(value));
}

} // namespace

void HighscoreTable::setPaddings(double top, double titleGap, double left, double right, double bottom)
{
    m_top_padding = top;
    m_title_gap = titleGap;
    m_left_padding = left;
    m_right_padding = right;
    m_bottom_padding = bottom;
}

lyr::Vector<double> HighscoreTable::paddings() const
{
    return lyr::Vector<double>{m_top_padding, m_title_gap, m_left_padding, m_right_padding, m_bottom_padding};
}

// The order is the language index that inLanguage looks up: 0 is stored as given, 1 is converted
// from UTF-8 to the one-byte code page.
void HighscoreTable::setTitles(const lyr::String& first, const lyr::String& second)
{
    m_titles = lyr::Vector<lyr::String>{first, utf8_to_cp1251(second)};
}

void HighscoreTable::setTypingHints(const lyr::String& first, const lyr::String& second)
{
    m_typing_hints = lyr::Vector<lyr::String>{first, utf8_to_cp1251(second)};
}

void HighscoreTable::setScreenLeavingHints(const lyr::String& first, const lyr::String& second)
{
    m_screen_leaving_hints = lyr::Vector<lyr::String>{first, utf8_to_cp1251(second)};
}

void HighscoreTable::setBottomLabelProperties(const lyr::String& fontName, unsigned int size,
                                              const lyr::AColor& color)
{
    // When the font is not found, size and colour stay as they were too, so the label never gets
    // half of a new style.
    lyr::Font* font = m_game ? natives::findResource<lyr::Font>(m_game->renderer(), fontName) : nullptr;
    if (!font) {
        return;
    }
    m_bottom_label->setFont(font);
    m_bottom_label->setSize(size);
    m_bottom_label->setColor(color);
}

void HighscoreTable::setInnerPaddings(double rowPadding, double innerLeft, double innerRight,
                                      const lyr::String& nameSample, const lyr::String& scoreSample)
{
    m_row_padding = rowPadding;
    m_inner_left_padding = innerLeft;
    m_inner_right_padding = innerRight;
    m_name_sample = nameSample;
    m_score_sample = scoreSample;
}

// Returns a reference, hence the static empty string for a language without a text: index 2 with
// two texts gives that one.
const lyr::String& HighscoreTable::inLanguage(const lyr::Vector<lyr::String>& texts) const
{
    static const lyr::String none;
    const unsigned int language = m_game ? m_game->currentLanguage() : 0;
    return language < texts.size() ? texts[language] : none;
}

void HighscoreTable::playClick() const
{
    if (m_game) {
        m_game->playSound("sounds/click", false, false);
    }
}

// A label's point is its top left corner and y grows upwards, so a y equal to the label's height
// rests it on the bottom edge of the screen.
void HighscoreTable::placeBottomLabel()
{
    m_bottom_label->setPoint(m_left_padding, std::ceil(heightOf(m_bottom_label)));
}

// Adds the named animation to the renderer's running ones or takes it out. Objects of different
// classes may share a name, so the class decides, and only the first match is handled.
void HighscoreTable::switchAnimation(const char* name, bool instance, bool add)
{
    lyr::Renderer* renderer = m_game ? m_game->renderer() : nullptr;
    lyr::db::Database* database = renderer ? renderer->database(DatabaseName) : nullptr;
    if (!database || !renderer->animations()) {
        return;
    }
    const lyr::String className = instance ? "lyr::animations::Instance" : "lyr::animations::Group";
    for (lyr::db::Object* object : database->queryByName(name)) {
        if (!object->isInstanceOf(className)) {
            continue;
        }
        auto* process = dynamic_cast<lyr::animations::Process*>(object);
        if (process) {
            if (add) {
                renderer->animations()->add(process);
            } else {
                renderer->animations()->remove(process);
            }
        }
        return;
    }
}

void HighscoreTable::init()
{
    // Cleared before the early return below, so that a failed set-up leaves null pointers, which
    // the editing code checks, and not labels from an earlier visit.
    m_edited_name_label = nullptr;
    m_caret = nullptr;
    lyr::Renderer* renderer = m_game ? m_game->renderer() : nullptr;
    if (!renderer || !renderer->database(DatabaseName)) {
        return;
    }
    const double W = ScreenResolution::actualResolution().first;
    const double H = ScreenResolution::actualResolution().second;
    const double defaultHeight = ScreenResolution::defaultResolution().second;
    // Font sizes follow the screen height alone: 1080 over a default of 720 gives 1.5.
    const double k = defaultHeight > 0 ? H / defaultHeight : 1.0;
    const auto label = [renderer](const lyr::String& name) { return query<lyr::Label>(DatabaseName, name, renderer); };
    const auto sprite = [renderer](const lyr::String& name) {
        return query<lyr::Sprite2D>(DatabaseName, name, renderer);
    };

    // The player's picture: full height, centred, at its own proportions.
    if (lyr::Sprite2D* tavri = sprite("Highscore Tavri")) {
        auto* options = natives::findResource<lyr::Sprite2D::Options>(renderer, tavri->optionsName());
        if (options && options->Rectangle.height() > 0) {
            tavri->setTextureCoordinates(options->TextureRectangle);
            // Keeps the picture's width to height ratio. With H 1080 and a 400 by 800 rectangle, w
            // is 540, and on a screen 1920 wide the picture spans 690 to 1230.
            const double w = H * (options->Rectangle.width() / options->Rectangle.height());
            tavri->setArea(lyr::Rect2D(W / 2 - w / 2, 0, W / 2 + w / 2, H));
        }
    }
    if (lyr::Sprite2D* background = sprite("Background2")) {
        background->setArea(lyr::Rect2D(0, 0, W, H));
    }

    // Without a title the underlay reaches the top of the screen. With one, H 1080, top padding
    // 20, title height 60 and gap 10 put its top at 990.
    double underlayTop = H;
    if (lyr::Label* title = label("HighscoreTitleScreen")) {
        scale(title, k);
        title->setString(inLanguage(m_titles));
        title->setPoint(W / 2 - widthOf(title) / 2, H - m_top_padding);
        underlayTop = H - m_top_padding - heightOf(title) - m_title_gap;
    }
    if (lyr::Sprite2D* underlay = sprite("HighscoreUnderlay")) {
        underlay->setArea(lyr::Rect2D(m_left_padding, m_bottom_padding, W - m_right_padding, underlayTop));
    }

    lyr::Scene* last = lastScene(renderer);
    // The label is a member that outlives a visit, so it is added only when this scene does not
    // hold it yet.
    if (last && last->findLayer(m_bottom_label) < 0) {
        last->addNode(m_bottom_label);
    }
    m_bottom_label->setString(m_editing ? inLanguage(m_typing_hints) : inLanguage(m_screen_leaving_hints));
    m_bottom_label->setVisible(true);
    placeBottomLabel();

    struct RowLabels
    {
        lyr::Label* place;
        lyr::Label* name;
        lyr::Label* filler;
        lyr::Label* score;
    };
    // The layout takes two passes. This first one fills the labels with sample texts to find the
    // widest column and the tallest row; the second places them using those shared sizes, so the
    // columns line up whatever the real names and scores are.
    const size_t count = m_rows.size();
    lyr::Vector<RowLabels> rows;
    rows.reserve(count);
    double placeWidth = 0;
    double nameWidth = 0;
    double scoreWidth = 0;
    // Starts at 1 and only grows, which keeps the division for the number of dots away from zero.
    double dotWidth = 1;
    double rowHeight = 0;
    // The last place has the most digits: with 10 rows each number column is as wide as "10.".
    const lyr::String widestPlace = decimal(count) + ".";
    for (size_t i = 1; i <= count; ++i) {
        const lyr::String suffix = decimal(i);
        RowLabels row{label("HighscoreNumber" + suffix), label("HighscorePlayerName" + suffix),
                      label("HighscoreEllipsis" + suffix), label("HighscoreScore" + suffix)};
        for (lyr::Label* piece : {row.place, row.name, row.filler, row.score}) {
            scale(piece, k);
        }
        if (row.place) {
            row.place->setString(widestPlace);
            placeWidth = std::max(placeWidth, widthOf(row.place));
        }
        if (row.name) {
            // The added space keeps a gap between the longest expected name and the dots.
            row.name->setString(m_name_sample + " ");
            nameWidth = std::max(nameWidth, widthOf(row.name));
            // The measuring label must have the same font and scaled size as the names, since
            // updateEditedLabel uses its width to place the caret.
            m_measuring_label->setFont(row.name->font());
            m_measuring_label->setSize(row.name->size());
        }
        if (row.filler) {
            row.filler->setString("...");
            dotWidth = std::max(dotWidth, widthOf(row.filler) / 3);
        }
        if (row.score) {
            row.score->setString(m_score_sample);
            scoreWidth = std::max(scoreWidth, widthOf(row.score));
        }
        for (lyr::Label* piece : {row.place, row.name, row.filler, row.score}) {
            rowHeight = std::max(rowHeight, heightOf(piece));
        }
        rows.push_back(row);
    }

    // What the three text columns and the paddings leave over goes to the dots. With 645 left and
    // dots 10 wide, 64 fit. No room, or less than none, gives an empty filler, and the check also
    // keeps a negative number out of the cast to size_t.
    const double room = W - m_right_padding - m_left_padding - m_inner_left_padding - m_inner_right_padding -
                        placeWidth - nameWidth - scoreWidth;
    const double dots = std::floor(room / dotWidth);
    const lyr::String filler(dots > 0 ? std::string(static_cast<size_t>(dots), '.') : std::string());

    double y = underlayTop - m_row_padding;
    for (size_t i = 0; i < count; ++i) {
        const RowLabels& row = rows[i];
        double x = m_left_padding + m_inner_left_padding;
        if (row.place) {
            row.place->setString(decimal(i + 1) + ".");
        }
        x += placeWidth;
        if (row.place) {
            // Aligned to the right edge of its column, so "1." and "10." end at the same x, where
            // the name begins.
            row.place->setPoint(x - widthOf(row.place), y);
        }
        if (row.name) {
            row.name->setPoint(x, y);
        }
        x += nameWidth;
        if (row.filler) {
            row.filler->setString(filler);
            row.filler->setPoint(x, y);
            x += widthOf(row.filler);
        }
        if (row.score) {
            row.score->setPoint(x, y);
        }
        // One step down: from y 500 with rows 30 high and a row padding of 24, the next row is at
        // 462. Rounding down keeps rows on whole coordinates.
        y = std::floor(y - rowHeight - m_row_padding / 3);
    }

    // The real texts replace the samples only now, after all measuring is done.
    for (size_t i = 0; i < count; ++i) {
        if (rows[i].name) {
            rows[i].name->setString(m_rows[i].name);
        }
        if (rows[i].score) {
            rows[i].score->setString(decimal(m_rows[i].score));
        }
    }

    m_caret_position = 0;
    m_caret = label("TextCursor");
    scale(m_caret, k);
    if (m_editing) {
        // Rows count from 0 and label names from 1, so row 0 is edited in "HighscorePlayerName1".
        m_edited_name_label = label("HighscorePlayerName" + decimal(m_edited_row + 1));
        if (m_caret && m_edited_name_label) {
            m_caret->setPoint(m_edited_name_label->region()[0]);
        }
        // The on-screen keyboard takes the place of the typing hint; finishEditing removes it and
        // shows the label again. m_game is set here, as init has returned without a renderer.
        if (m_game->useVirtualKeyboard()) {
            m_bottom_label->setVisible(false);
            if (last && last->findLayer(m_keyboard) < 0) {
                last->addNode(m_keyboard);
            }
        }
    } else if (m_caret) {
        m_caret->setVisible(false);
    }
}

// With no name to enter nothing has to change. Otherwise one animation is switched on and the
// other off, and finishEditing swaps them back.
void HighscoreTable::start()
{
    if (!m_editing) {
        return;
    }
    switchAnimation("AnimateCursor", true, true);
    switchAnimation("Group", false, false);
}

void HighscoreTable::keyPressed(const lyr::input::KeyPressEvent& event)
{
    if (!m_game) {
        return;
    }
    if (m_editing) {
        if (m_game->useVirtualKeyboard()) {
            m_keyboard->handleKeyPressed(event);
        } else {
            handleDirectInput(event);
        }
        return;
    }
    const KeyMappingConfig& keys = m_game->config().m_key_mapping;
    const int key = event.key();
    // Once the name is done, just the shoot, melee and bomb keys leave the screen.
    if (key != keys.value(KMCE_Shoot) && key != keys.value(KMCE_Melee) && key != keys.value(KMCE_Bomb)) {
        return;
    }
    Game* game = m_game;
    // Both clean-up tasks are queued before the transition starts, and they run after its
    // clearing, when the table's nodes are no longer on screen. They undo the loading of
    // "highscore_base" by enterHighscoreScreen.
    game->transition()->addAfterClearTask(
        [game] { game->clearPrefetchedLevels(lyr::Vector<lyr::String>{DatabaseName}); });
    game->transition()->addAfterClearTask([game] { game->performUnloadingTree("highscore_base"); });
    game->enterMainMenuScreen();
}

void HighscoreTable::keyReleased(const lyr::input::KeyReleaseEvent& event)
{
    if (m_game && m_editing && m_game->useVirtualKeyboard()) {
        m_keyboard->handleKeyReleased(event);
    }
}

// Null when nothing is being edited or the row is out of range, which is how the editing methods
// know to do nothing. The pointer leads into m_rows, so it must not be kept across a change of
// that vector.
lyr::String* HighscoreTable::editedName()
{
    return m_editing && m_edited_row < m_rows.size() ? &m_rows[m_edited_row].name : nullptr;
}

void HighscoreTable::handleDirectInput(const lyr::input::KeyPressEvent& event)
{
    lyr::String* name = editedName();
    if (!name) {
        return;
    }
    // The order of the checks matters: a letter mapped to left or right moves the caret and is not
    // typed, and V with Ctrl pastes while V alone falls through to typing.
    const KeyMappingConfig& keys = m_game->config().m_key_mapping;
    const int key = event.key();
    if (key == lyr::Enter) {
        finishEditing();
    } else if (key == keys.value(KMCE_Left)) {
        tryMoveLeft(true);
    } else if (key == keys.value(KMCE_Right)) {
        tryMoveRight(true);
    } else if (key == lyr::Delete) {
        // Removes the character after the caret, which therefore stays put; at the end of the name
        // there is none.
        if (m_caret_position < name->size()) {
            name->erase(m_caret_position, 1);
            updateEditedLabel();
        }
    } else if (key == lyr::V && event.ctrlHeld) {
        // As typing takes them: one code page 1251 byte a character, a character the fonts cannot draw dropped whole,
        // so the cut to the maximum never splits one.
        std::string pasted = utf8_to_cp1251_single_bytes(m_clipboard.get());
        // The name is a single line, so line breaks are taken out; a paste of nothing else then
        // changes nothing and makes no sound.
        pasted.erase(std::remove_if(pasted.begin(), pasted.end(), [](char c) { return c == '\r' || c == '\n'; }),
                     pasted.end());
        if (pasted.empty()) {
            return;
        }
        playClick();
        static_cast<std::string&>(*name).insert(std::min<size_t>(m_caret_position, name->size()), pasted);
        // The cut takes the end of the whole name, not of the pasted text. With a maximum of 8,
        // pasting "xyz1" at caret 3 of "ABCDEF" gives "ABCxyz1D" and caret 7.
        if (name->size() > m_max_editable_length) {
            name->resize(m_max_editable_length);
        }
        m_caret_position =
            static_cast<unsigned int>(std::min<size_t>(m_caret_position + pasted.size(), name->size()));
        updateEditedLabel();
    } else {
        playClick();
        lyr::Maybe<lyr::String> text = event.toWin1251Key();
        // Space may come without a text of its own, so it is supplied here.
        if (!text.exists() && key == lyr::Space) {
            text.setValue(lyr::String(" "));
        }
        if (text.exists()) {
            tryInsertText(text.value());
        } else if (key == lyr::Backspace) {
            // No sound asked for, as the click was already played above.
            tryPerformBackspace(false);
        }
    }
}

void HighscoreTable::tryInsertText(const lyr::String& text)
{
    lyr::String* name = editedName();
    // One byte a character: a longer text (a letter no font draws) would break the length and the caret.
    if (!name || text.size() != 1 || name->size() >= m_max_editable_length) {
        return;
    }
    static_cast<std::string&>(*name).insert(std::min<size_t>(m_caret_position, name->size()), 1, text[0]);
    ++m_caret_position;
    updateEditedLabel();
}

// Removes the character before the caret: "ABC" with the caret at 2 becomes "AC" with the caret at
// 1.
void HighscoreTable::tryPerformBackspace(bool playSound)
{
    lyr::String* name = editedName();
    if (!name || m_caret_position == 0 || m_caret_position > name->size()) {
        return;
    }
    name->erase(m_caret_position - 1, 1);
    --m_caret_position;
    updateEditedLabel();
    if (playSound) {
        playClick();
    }
}

void HighscoreTable::tryMoveLeft(bool playSound)
{
    if (!editedName() || m_caret_position == 0) {
        return;
    }
    --m_caret_position;
    updateEditedLabel();
    if (playSound) {
        playClick();
    }
}

// The caret may stand just behind the last character, where the next one typed is appended, but no
// further.
void HighscoreTable::tryMoveRight(bool playSound)
{
    lyr::String* name = editedName();
    if (!name || m_caret_position >= name->size()) {
        return;
    }
    ++m_caret_position;
    updateEditedLabel();
    if (playSound) {
        playClick();
    }
}

void HighscoreTable::updateEditedLabel()
{
    lyr::String* name = editedName();
    if (!m_edited_name_label || !name) {
        return;
    }
    m_edited_name_label->setString(*name);
    if (m_caret) {
        // Letters differ in width, so the caret's offset is the measured width of the text before
        // it, not a multiple of its position.
        m_measuring_label->setString(lyr::String(name->substr(0, m_caret_position)));
        const lyr::Rect2D region = m_edited_name_label->region();
        m_caret->setPoint(region[0].x() + m_measuring_label->area().width(), region[0].y());
    }
}

// An empty name is not accepted: editing simply goes on.
void HighscoreTable::finishEditing()
{
    lyr::String* name = editedName();
    if (!name || name->empty()) {
        return;
    }
    if (m_game && m_game->useVirtualKeyboard()) {
        if (lyr::Scene* scene = m_keyboard->scene()) {
            scene->removeNode(m_keyboard);
        }
    }
    // From here editedName returns null and the next key press is taken as leaving the screen.
    m_editing = false;
    if (m_caret) {
        m_caret->setVisible(false);
        m_caret->setActive(false);
    }
    m_bottom_label->setString(inLanguage(m_screen_leaving_hints));
    m_bottom_label->setVisible(true);
    placeBottomLabel();
    switchAnimation("AnimateCursor", true, false);
    switchAnimation("Group", false, true);
    // Through the game, which keeps start-up's verdict on the file.
    if (!(m_game ? m_game->saveHighscores() : save(FileName))) {
        lyr::log::Log::ref()->debug("Unable to save to highscores.json");
    }
}

} // namespace game
