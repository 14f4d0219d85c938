#pragma once

#include "game/menu/item.h"

#include "core/pointercallback.h"
#include "core/vector.h"

class Game;

namespace game::menu
{

/// A row that runs its callbacks when "shoot" is pressed on it; it never edits.
class Button : public Item
{
public:
    /// Deletes the callbacks.
    ~Button() override;

    /// A button over those nodes; without an opening animation's name it makes its own animations.
    static Button* makeButton(const lyr::String& label, const lyr::String& underlay, const lyr::String& opening,
                              const lyr::String& closing);

    void updateUnderlay() override;
    /// "shoot": "sounds/click", then every callback in order with the menu's game.
    void keyPressed(const lyr::input::KeyPressEvent& event) override;

    /// Takes the callback.
    void addCallback(lyr::util::PointerCallback<Game>* callback);
    const lyr::Vector<lyr::util::PointerCallback<Game>*>& callbacks() const { return m_callbacks; }
    /// Deletes every callback.
    void cleanup();

private:
    lyr::Vector<lyr::util::PointerCallback<Game>*> m_callbacks;
};

} // namespace game::menu
