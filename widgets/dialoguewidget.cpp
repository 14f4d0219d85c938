/*
 * Puts a speech box into a scene as a node and passes scene calls and play requests to a borrowed
 * state, adding visibility, removal from the scene and the phrase callback. Opening and closing
 * hand the state lambdas that run later, so these check a weak token before they touch the widget.
 * The end of typing is not reported to the widget: a phrase counts as playing until trySkipPhrase
 * or dropPhrase ends it.
 */
#include "widgets/dialoguewidget.h"

#include "widgets/dialoguestate.h"

#include "game/game.h"

#include "render/renderer.h"
#include "scene/scene.h"

#include <utility>

namespace widgets
{

DialogueWidget::DialogueWidget() = default;

DialogueWidget::~DialogueWidget()
{
    m_state = nullptr;
    m_phraseCallback = nullptr;
}

void DialogueWidget::render()
{
    if (m_state) {
        m_state->render();
    }
}

void DialogueWidget::rendererChanged()
{
    lyr::SceneNode::rendererChanged();
    if (m_state) {
        m_state->rendererChanged();
    }
}

void DialogueWidget::setScene(lyr::Scene* scene)
{
    // Only the state held at this moment hears of the scene; setState itself passes nothing on.
    lyr::SceneNode::setScene(scene);
    if (m_state) {
        m_state->setScene(scene);
    }
}

void DialogueWidget::onAddedToScene()
{
    lyr::SceneNode::onAddedToScene();
    if (m_state) {
        m_state->onAddedToScene();
    }
}

void DialogueWidget::onRemovedFromScene()
{
    lyr::SceneNode::onRemovedFromScene();
    if (m_state) {
        m_state->onRemovedFromScene();
    }
}

void DialogueWidget::moveTo(const lyr::Point2D& point) const
{
    // The node's own position is not touched, as the layout belongs to the state.
    if (m_state) {
        m_state->moveTo(point);
    }
}

void DialogueWidget::setWidgetState(lyr::Renderer* renderer, const lyr::String& portrait,
                                    const lyr::String& name) const
{
    if (m_state) {
        m_state->setState(renderer, portrait, name);
    }
}

lyr::Renderer* DialogueWidget::animationRenderer() const
{
    if (lyr::Renderer* own = renderer()) {
        return own;
    }
    return m_game ? m_game->renderer() : nullptr;
}

void DialogueWidget::playOpeningAnimation(const Callback& callback)
{
    if (!m_state) {
        return;
    }
    // The callbacks read the state when they run: a style change may have replaced it since.
    std::weak_ptr<char> alive = m_alive;
    // m_showing is the token's only owner, so assigning a new one expires the weak copy in an
    // earlier closing. This comes before the state is called, so an old closing that ends during
    // the call is already void.
    m_showing = std::make_shared<char>(0);
    m_state->playOpeningAnimation(
        animationRenderer(),
        [this, alive] {
            if (alive.expired()) {
                return;
            }
            // Only the band is drawn while it opens; the end callback brings back the rest.
            if (m_state) {
                m_state->toggleDisplayDecorations(false);
            }
            setVisible(true);
        },
        [this, alive, callback] {
            if (alive.expired()) {
                return;
            }
            if (m_state) {
                m_state->toggleDisplayDecorations(true);
            }
            // An opening that cannot play (a time of 0, a band that cannot fade) ends without starting: the box
            // still shows.
            setVisible(true);
            if (callback) {
                // The callback may start something that replaces the lambda holding it, so a local
                // copy is run.
                Callback copy = callback;
                copy();
            }
        });
}

void DialogueWidget::playClosingAnimation(const Callback& callback)
{
    if (!m_state) {
        return;
    }
    std::weak_ptr<char> alive = m_alive;
    // Ties the closing to the opening before it. It must be weak: a strong copy would keep the
    // token alive and the check below could not fail.
    std::weak_ptr<char> showing = m_showing;
    m_state->playClosingAnimation(
        animationRenderer(),
        [this, alive] {
            if (!alive.expired() && m_state) {
                m_state->toggleDisplayDecorations(false);
            }
        },
        [this, alive, showing, callback] {
            // When a new opening has taken the box, the callback is dropped too, so the replaced
            // dialogue's script function does not run.
            if (alive.expired() || showing.expired()) {
                return;
            }
            // Copied before the removal, which may destroy the widget; after it only this local is
            // used.
            Callback copy = callback;
            setVisible(false);
            // Queued by the scene while it draws; the removal may release the widget's last reference.
            if (lyr::Scene* own = scene(); own && own->findLayer(this) != -1) {
                own->removeNode(this);
            }
            if (copy) {
                copy();
            }
        });
}

void DialogueWidget::playPhraseAnimation(lyr::Renderer* renderer, Game* game, const lyr::String& text,
                                         double duration, const lyr::String& viewHint, const Callback& callback)
{
    if (!m_state) {
        return;
    }
    m_phrasePlaying = true;
    m_phraseCallback = callback;
    m_state->playPhraseAnimation(renderer, game, text, duration, viewHint);
}

void DialogueWidget::dropPhrase(lyr::Renderer* renderer)
{
    // May be called with no phrase playing, as playDialogue does for both boxes; the state is then
    // left alone.
    if (m_state && m_phrasePlaying) {
        m_state->cancelPhraseAnimation(renderer);
    }
    m_phrasePlaying = false;
    m_phraseCallback = [] {};
}

bool DialogueWidget::trySkipPhrase(lyr::Renderer* renderer)
{
    if (!m_state || !m_phrasePlaying) {
        return false;
    }
    // Cleared before the callback runs, because the callback may start a new phrase in this box,
    // and clearing it afterwards would make that phrase impossible to skip.
    m_phrasePlaying = false;
    m_state->cancelPhraseAnimation(renderer);
    // A copy: the next phrase replaces the callback that runs.
    Callback copy = m_phraseCallback;
    if (copy) {
        copy();
    }
    return true;
}

} // namespace widgets
