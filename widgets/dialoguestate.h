#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"

#include <functional>

class Game;

namespace lyr
{
class Renderer;
class Scene;
} // namespace lyr

namespace widgets
{

/// What a speech box shows and does; the box only borrows it and forwards its scene calls.
class DialogueState
{
public:
    using Callback = std::function<void()>;

    DialogueState() = default;
    DialogueState(const DialogueState&) = delete;
    DialogueState& operator=(const DialogueState&) = delete;
    virtual ~DialogueState();

    /// Forgets the opening's and closing's callbacks and finished marks.
    virtual void reset() = 0;
    virtual void render() = 0;
    virtual void rendererChanged() = 0;
    virtual void setScene(lyr::Scene* scene) = 0;
    virtual void onAddedToScene() = 0;
    /// The box left its scene (nothing here).
    virtual void onRemovedFromScene() {}
    /// Lays the box out around the point.
    virtual void moveTo(const lyr::Point2D& point) = 0;
    /// Whether anything besides the band is drawn.
    virtual void toggleDisplayDecorations(bool display) = 0;
    virtual void playOpeningAnimation(lyr::Renderer* renderer, const Callback& onStart, const Callback& onEnd) = 0;
    virtual void playClosingAnimation(lyr::Renderer* renderer, const Callback& onStart, const Callback& onEnd) = 0;
    /// The speaker's picture and name; nothing changes when the picture is not found.
    virtual void setState(lyr::Renderer* renderer, const lyr::String& portrait, const lyr::String& name) = 0;
    /// Types the phrase over the duration (ms) in the colour the hint names.
    virtual void playPhraseAnimation(lyr::Renderer* renderer, Game* game, const lyr::String& text, double duration,
                                     const lyr::String& viewHint) = 0;
    /// Ends the phrase at once, all of it shown and no cursor.
    virtual void cancelPhraseAnimation(lyr::Renderer* renderer) = 0;
};

} // namespace widgets
