#pragma once

#include "core/color.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/tuples.h"
#include "core/vector.h"

#include <string>

class Game;

namespace irrklang
{
class ISound;
}

namespace lyr
{
class Label;
class Sprite2D;
namespace input
{
class KeyPressEvent;
}
namespace jsglue
{
class Context;
}
} // namespace lyr

namespace game
{

/// The ending screen of the book: a background picked at random among those the scripts gave for the window's
/// resolution, a text at the top and one at the bottom, and "victory" playing. Entering it marks the saved game as
/// finished; any key hands the last score to the highscore table and opens the highscore screen. Its look comes from
/// the script object game.VictoryScreen. Main thread only, apart from the tasks it queues on the level transition.
class VictoryScreen
{
public:
    /// (tree, background options) pairs.
    using Backgrounds = lyr::Vector<lyr::Pair<lyr::String, lyr::String>>;
    /// The pairs by resolution key ("800X600").
    using BackgroundTable = lyr::Hash<lyr::String, Backgrounds>;
    /// The (tree, background options) pair a visit shows; none when the table had none for the window.
    using Picture = lyr::Maybe<lyr::Pair<lyr::String, lyr::String>>;

    /// Makes the background sprite and both labels (one reference each); nothing chosen.
    VictoryScreen();
    VictoryScreen(const VictoryScreen&) = delete;
    VictoryScreen& operator=(const VictoryScreen&) = delete;
    /// Releases the sprite, the labels and a sound still kept.
    ~VictoryScreen();

    void setGame(Game* game) { m_game = game; }

    // Settings the scripts give (game.VictoryScreen).
    /// Replaces the whole table.
    void setBackgrounds(const BackgroundTable& backgrounds) { m_backgrounds = backgrounds; }
    /// The first text as given, the second converted from UTF-8 to code page 1251.
    void setTopStrings(const lyr::String& first, const lyr::String& second);
    void setBottomStrings(const lyr::String& first, const lyr::String& second);
    void setOffsets(double top, double bottom);
    void setTopLabelFontProperties(const lyr::String& fontName, unsigned int size, const lyr::AColor& color);
    void setBottomLabelFontProperties(const lyr::String& fontName, unsigned int size, const lyr::AColor& color);
    /// The label gets the font of that name (default tree, then its subtrees), the size and the colour; nothing
    /// changes when no font has that name.
    void setFontProperties(lyr::Label* label, const lyr::String& fontName, unsigned int size,
                           const lyr::AColor& color) const;

    /// Hides the background and lets go of its texture (main thread: the sprite's quad goes back to its pool).
    void clearBackground() const;
    /// Stops the theme, marks the saved game as finished, picks a background, queues the loading of its tree and
    /// of "victory_base" and starts the transition into the state "victory", which shows the background picked now.
    void enterScreen();
    /// The transition's clear callback: a new scene with the picture (none: no background) and both texts;
    /// "victory" plays.
    void onPopulated(const Picture& picture = Picture());
    /// The transition's ready callback: nothing.
    void onReady();
    /// Any key, once per visit: the sound stops, the last score goes to the highscore table, "victory_base" and
    /// every picture's tree loaded since the last key are let go of after the next clearing and the highscore
    /// screen is entered.
    void keyPressed(const lyr::input::KeyPressEvent& event);
    /// The pairs stored under the window's resolution key; empty when the key is absent.
    Backgrounds treesWithBackgrounds() const;

    /// Registers the six natives and groups them as game.VictoryScreen; false with the error text when the grouping
    /// fails.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);

    // Read by tests.
    lyr::Sprite2D* background() const { return m_background; }
    lyr::Label* topLabel() const { return m_top_label; }
    lyr::Label* bottomLabel() const { return m_bottom_label; }
    const BackgroundTable& backgrounds() const { return m_backgrounds; }
    int chosen() const { return m_chosen; }
    const lyr::Vector<lyr::String>& topStrings() const { return m_top_strings; }
    const lyr::Vector<lyr::String>& bottomStrings() const { return m_bottom_strings; }
    double topOffset() const { return m_top_offset; }
    double bottomOffset() const { return m_bottom_offset; }
    irrklang::ISound* sound() const { return m_sound; }

private:
    /// The string of the configured language; empty when the list has none for it.
    lyr::String inLanguage(const lyr::Vector<lyr::String>& strings) const;
    /// Stops and lets go of the kept sound, if any.
    void dropSound();

    Game* m_game = nullptr;
    lyr::Sprite2D* m_background = nullptr;
    BackgroundTable m_backgrounds;
    /// The index the last request picked, for tests; each request's transition keeps its own picture.
    int m_chosen = -1;
    /// The pictures' trees the requests since the last key queued for loading, each once (main thread).
    lyr::Vector<lyr::String> m_trees_to_release;
    lyr::Label* m_top_label = nullptr;
    lyr::Label* m_bottom_label = nullptr;
    lyr::Vector<lyr::String> m_top_strings;
    lyr::Vector<lyr::String> m_bottom_strings;
    double m_top_offset = 0;
    double m_bottom_offset = 0;
    /// Grabbed while kept.
    irrklang::ISound* m_sound = nullptr;
    /// Set by the first key of a visit, cleared when the next visit is built: the score is handed over once.
    bool m_leaving = false;
};

} // namespace game
