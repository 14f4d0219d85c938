#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "scene/scenenode.h"

#include <functional>
#include <memory>

class Game;

namespace lyr
{
class Renderer;
class Scene;
} // namespace lyr

namespace widgets
{

class DialogueState;

/// One speech box in a scene: it draws, lays out and animates through a speech box state it borrows; without a
/// state it shows nothing and ignores every play request. Reference counted.
class DialogueWidget : public lyr::SceneNode
{
public:
    using Callback = std::function<void()>;

    DialogueWidget();
    /// Drops the state (not deleted) and the phrase callback; the state's callbacks left behind then do nothing.
    ~DialogueWidget() override;

    LYR_CLASS_METADATA("widgets::DialogueWidget", lyr::SceneNode)

    /// Null allowed.
    void setState(DialogueState* state) { m_state = state; }
    /// The game whose renderer animates the box while its scene has none (not owned).
    void setGame(Game* game) { m_game = game; }
    DialogueState* state() const { return m_state; }

    void render() override;
    void rendererChanged() override;
    void setScene(lyr::Scene* scene) override;
    void onAddedToScene() override;
    void onRemovedFromScene() override;

    /// Lays the box out around the point.
    void moveTo(const lyr::Point2D& point) const;
    /// The speaker's picture and name.
    void setWidgetState(lyr::Renderer* renderer, const lyr::String& portrait, const lyr::String& name) const;
    /// Shown at its start (at its end when it cannot play); callback after its end.
    void playOpeningAnimation(const Callback& callback);
    /// Hidden and out of its scene at its end, then callback.
    void playClosingAnimation(const Callback& callback);
    /// Types the phrase; callback once it is skipped.
    void playPhraseAnimation(lyr::Renderer* renderer, Game* game, const lyr::String& text, double duration,
                             const lyr::String& viewHint, const Callback& callback);
    /// Ends a playing phrase and calls its callback; false when no phrase plays.
    bool trySkipPhrase(lyr::Renderer* renderer);
    /// Ends a playing phrase without calling its callback (another dialogue takes the box).
    void dropPhrase(lyr::Renderer* renderer);

    bool phrasePlaying() const { return m_phrasePlaying; }

private:
    /// The renderer of the widget's scene, or the game's while the scene has none.
    lyr::Renderer* animationRenderer() const;

    DialogueState* m_state = nullptr;
    Game* m_game = nullptr;
    bool m_phrasePlaying = false;
    Callback m_phraseCallback = [] {};
    /// The state's callbacks hold it weakly: gone with the widget, they do nothing.
    std::shared_ptr<char> m_alive = std::make_shared<char>(0);
    /// Replaced by each opening: the end of a closing started before it does nothing.
    std::shared_ptr<char> m_showing = std::make_shared<char>(0);
};

} // namespace widgets

LYR_DB_TYPENAME("widgets::DialogueWidget", true, widgets::DialogueWidget);
