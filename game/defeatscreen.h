#pragma once

#include "game/gamehelpers.h"

#include "core/color.h"
#include "core/lyrstring.h"
#include "core/vector.h"

#include <memory>
#include <random>
#include <string>

class Game;

namespace irrklang
{
class ISound;
}

namespace lyr
{
class Font;
class Label;
class Sprite2D;
namespace animations
{
class Animation;
class Instance;
} // namespace animations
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

/// The game-over screen: a background and a word whose letters start scattered in reversed order, fly one after
/// another into place and bob; "gameover" plays. Any key hands the last score to the highscore table and opens the
/// highscore screen. Its look comes from the script object game.DefeatScreen. Main thread only, apart from the
/// loading and unloading tasks it queues on the level transition.
class DefeatScreen
{
public:
    /// Makes the background sprite (one reference) and seeds the generator once from the game's seed source.
    DefeatScreen();
    DefeatScreen(const DefeatScreen&) = delete;
    DefeatScreen& operator=(const DefeatScreen&) = delete;
    /// Releases the letters, their animations and instances, the background and a sound still kept.
    ~DefeatScreen();

    void setGame(Game* game) { m_game = game; }

    // Settings the scripts give (game.DefeatScreen).
    void setBackground(const lyr::String& name) { m_background_name = name; }
    /// The first text as given, the second converted from UTF-8 to code page 1251.
    void setTexts(const lyr::String& first, const lyr::String& second);
    /// Font (from the default tree and its subtrees), size at the default resolution and colour; nothing changes
    /// when no font has that name.
    void setFontProperties(const lyr::String& fontName, unsigned int size, const lyr::AColor& color);
    void setSpacingProperties(unsigned int letterSpacing, unsigned int scatterSpacing, unsigned int topOffset,
                              double scatterHeight);
    void setAnimationProperties(double totalTime, double flightTime, double bobAmplitude, double bobTime);

    /// Queues the loading of "defeat_base" and starts the transition into the state "defeat".
    void enterScreen();
    /// The transition's clear callback: a new scene with the background and the scattered letters.
    void onPopulated();
    /// The transition's ready callback: schedules the letters' flights and plays "gameover".
    void onReady();
    /// Any key, once per visit: the sound stops, the last score goes to the highscore table, the highscore screen
    /// is entered and the background and "defeat_base" are let go of after its clearing.
    void keyPressed(const lyr::input::KeyPressEvent& event);

    /// Registers the five natives and groups them as game.DefeatScreen; false with the error text when the
    /// grouping fails.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);

    // The steps of a visit.
    /// Takes the options of that name and their texture into the background and shows it; leaves it as it was when
    /// either is missing. The options' size is kept whenever they are found.
    void initBackground(const lyr::String& name);
    /// Hides the background and lets go of its texture (main thread: the sprite's quad goes back to its pool).
    void clearBackground() const;
    /// The letters of the configured language's text, scattered, with their flights and bobs.
    void build();
    /// Releases the letters and every animation and instance, and empties the lists.
    void clearLabels();

    // Read by tests.
    lyr::Sprite2D* background() const { return m_background; }
    const lyr::Vector<lyr::Label*>& letters() const { return m_letters; }
    const lyr::Vector<lyr::animations::Instance*>& flightInstances() const { return m_flight_instances; }
    const lyr::Vector<lyr::animations::Instance*>& bobInstances() const { return m_bob_instances; }
    const lyr::Vector<lyr::animations::Animation*>& flightAnimations() const { return m_flight_animations; }
    const lyr::Vector<lyr::animations::Animation*>& bobAnimations() const { return m_bob_animations; }
    lyr::Font* font() const { return m_font; }
    unsigned int fontSize() const { return m_font_size; }
    const lyr::AColor& color() const { return m_color; }
    const lyr::String& text(unsigned int language) const { return m_texts[language == 0 ? 0 : 1]; }
    const lyr::String& backgroundName() const { return m_background_name; }
    double totalTime() const { return m_total_time; }
    double flightTime() const { return m_flight_time; }
    double bobAmplitude() const { return m_bob_amplitude; }
    double bobTime() const { return m_bob_time; }
    unsigned int letterSpacing() const { return m_letter_spacing; }
    unsigned int scatterSpacing() const { return m_scatter_spacing; }
    unsigned int topOffset() const { return m_top_offset; }
    double scatterHeight() const { return m_scatter_height; }
    bool isLeaving() const { return m_leaving; }
    irrklang::ISound* sound() const { return m_sound; }
    std::mt19937& generator() { return m_generator; }

private:
    /// Stops and lets go of the kept sound, if any.
    void dropSound();

    Game* m_game = nullptr;
    lyr::Sprite2D* m_background = nullptr;
    lyr::Vector<lyr::Label*> m_letters;
    lyr::Font* m_font = nullptr;
    unsigned int m_font_size = 0;
    lyr::AColor m_color = lyr::AColor(0, 0, 0, 0);
    unsigned int m_letter_spacing = 0;
    unsigned int m_scatter_spacing = 0;
    unsigned int m_top_offset = 0;
    double m_scatter_height = 0;
    double m_total_time = 0;
    double m_flight_time = 0;
    double m_bob_amplitude = 0;
    double m_bob_time = 0;
    random_device m_random_device;
    std::mt19937 m_generator;
    lyr::Vector<lyr::animations::Animation*> m_flight_animations;
    lyr::Vector<lyr::animations::Instance*> m_flight_instances;
    lyr::Vector<lyr::animations::Animation*> m_bob_animations;
    lyr::Vector<lyr::animations::Instance*> m_bob_instances;
    double m_background_width = 0;
    double m_background_height = 0;
    lyr::String m_texts[2];
    bool m_leaving = false;
    /// Grabbed while kept.
    irrklang::ISound* m_sound = nullptr;
    lyr::String m_background_name;

    /// Counts the visits: a delayed start or a flight's end of an earlier visit does nothing.
    unsigned int m_visit = 0;
    /// Expires with the screen, so that a start or a flight end left behind never reaches it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace game
