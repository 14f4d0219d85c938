#pragma once

#include "core/lyrstring.h"
#include "core/pointercallback.h"
#include "core/tuples.h"
#include "core/vector.h"

namespace lyr
{
class Renderer;
namespace input
{
class KeyPressEvent;
class KeyReleaseEvent;
} // namespace input
} // namespace lyr

namespace game
{
class StoryScreen;
namespace player
{
class Player;
}
} // namespace game

namespace game::story
{

/// One screen of the story: names its database, builds itself once the database is on screen and binds the
/// player on the screens that show it.
class CommonScreen
{
public:
    /// x positions with a callback each; the player owns the callbacks once handed over.
    using PositionCallbacks = lyr::Vector<lyr::Pair<double, lyr::util::PointerCallback<game::player::Player>*>>;

    CommonScreen() = default;
    CommonScreen(const CommonScreen&) = delete;
    CommonScreen& operator=(const CommonScreen&) = delete;
    virtual ~CommonScreen() = default;

    virtual void initializeLinks() = 0;
    /// Lays the screen out; run once the database has been put on screen.
    virtual void start() = 0;
    /// The populate callback: binds the player when the screen has one, then initializeLinks and start.
    virtual void setup();
    /// The on-load callback, when the transition to the screen has finished.
    virtual void init() = 0;
    /// The database file, then the database name.
    virtual lyr::Pair<lyr::String, lyr::String> filenameAndName() = 0;
    virtual void keyPressed(const lyr::input::KeyPressEvent& event);
    virtual void keyReleased(const lyr::input::KeyReleaseEvent& event);
    /// Made anew for each call; the caller owns them.
    virtual PositionCallbacks callbacks();
    virtual bool hasPlayer() { return false; }
    virtual lyr::String playerPawnName() { return "Tavri"; }

    void setStoryScreen(game::StoryScreen* screen) { m_story_screen = screen; }
    game::StoryScreen* storyScreen() const { return m_story_screen; }
    /// The game's language: 0 English, 1 Russian (0 without a story screen).
    unsigned int currentLanguage() const;
    /// Whether the path, relative to the executable's folder, names a regular file.
    bool fileExists(const lyr::String& path) const;
    void forwardKeyEventToPlayer(const lyr::input::KeyPressEvent& event);
    void forwardKeyEventToPlayer(const lyr::input::KeyReleaseEvent& event);

protected:
    /// The game's renderer, or null without a game.
    lyr::Renderer* renderer() const;
    /// The game's player, or null without a game.
    game::player::Player* player() const;
    /// "../screens/" + base + "_W_H.json" for the actual resolution when that file exists, else base + ".json".
    lyr::String resolutionFile(const lyr::String& base) const;

private:
    game::StoryScreen* m_story_screen = nullptr;
};

} // namespace game::story
