// Stand-in until subsystem 19: a scene node that draws nothing, with the name entry's five callbacks; a press goes straight to them (Enter submits, the configured left and right move, Backspace erases, any other key with a text, or Space, is entered) with a click; it leaves out the drawn keyboard, its keys, selection and script API.
#pragma once

#include "core/lyrstring.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "scene/scenenode.h"

#include <functional>
#include <string>

class Game;

namespace lyr
{
namespace input
{
class KeyPressEvent;
class KeyReleaseEvent;
} // namespace input
namespace jsglue
{
class Context;
}
} // namespace lyr

namespace widgets
{

/// The on-screen keyboard of the highscore name entry. Reference counted; main thread only.
class VirtualKeyboard : public lyr::SceneNode
{
public:
    VirtualKeyboard();
    VirtualKeyboard(const VirtualKeyboard&) = delete;
    VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;
    ~VirtualKeyboard() override;

    LYR_CLASS_METADATA("widgets::VirtualKeyboard", lyr::SceneNode)

    /// Draws nothing.
    void render() override;

    void setGame(Game* game) { m_game = game; }
    Game* game() const { return m_game; }

    void bindOnEntered(const std::function<void(const lyr::String&)>& callback) { m_on_entered = callback; }
    void bindOnArrowLeft(const std::function<void()>& callback) { m_on_arrow_left = callback; }
    void bindOnArrowRight(const std::function<void()>& callback) { m_on_arrow_right = callback; }
    void bindOnBackspace(const std::function<void()>& callback) { m_on_backspace = callback; }
    void bindOnSubmit(const std::function<void()>& callback) { m_on_submit = callback; }

    /// Routes the key to its callback and plays "sounds/click" for it; an unrouted key does nothing.
    void handleKeyPressed(const lyr::input::KeyPressEvent& event);
    /// Nothing.
    void handleKeyReleased(const lyr::input::KeyReleaseEvent& event);

    /// Registers the keyboard's script API; false with a text in error on failure.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);

private:
    Game* m_game = nullptr;
    std::function<void(const lyr::String&)> m_on_entered;
    std::function<void()> m_on_arrow_left;
    std::function<void()> m_on_arrow_right;
    std::function<void()> m_on_backspace;
    std::function<void()> m_on_submit;
};

} // namespace widgets

LYR_DB_TYPENAME("widgets::VirtualKeyboard", true, widgets::VirtualKeyboard);
