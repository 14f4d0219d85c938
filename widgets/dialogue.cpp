/*
 * Runs a conversation as a chain of callbacks over two speech boxes. playDialogue places and opens
 * the boxes; the end of the first box's opening calls playNextPhrase, which starts a phrase and
 * passes itself on as that phrase's callback, so each skip moves one phrase ahead until the boxes
 * close and the script function runs. A box without a state drops a play request together with its
 * callback, so setGame has to come before playDialogue.
 */
#include "widgets/dialogue.h"

#include "widgets/dialogueappearance.h"
#include "widgets/dialoguewidget.h"

#include "game/game.h"
#include "game/gamehelpers.h"

#include "core/refcountable.h"
#include "dialogue/dialogue.h"
#include "jsglue/compiledfunction.h"
#include "plugins/jsglue/context.h"
#include "scene/scene.h"

namespace widgets
{

namespace
{

DialogueState* stateOf(Game* game, const lyr::String& style, unsigned int index)
{
    DialogueAppearance* appearance = game ? game->dialogueAppearance(style) : nullptr;
    return appearance ? appearance->stateForWidget(index) : nullptr;
}

} // namespace

// The player holds its own reference on each box, so a box that leaves its scene after a closing
// can be opened again by the next dialogue.
Dialogue::Dialogue() : m_first(new DialogueWidget()), m_second(new DialogueWidget())
{
    m_first->addRef();
    m_second->addRef();
}

Dialogue::~Dialogue()
{
    // Goes first, so a callback that runs during the rest of the teardown finds the token expired.
    m_alive.reset();
    // A box a scene still lists outlives the player: it keeps no state the look may delete.
    resetStyle();
    lyr::RefCountable::delRefInstance(m_first);
    lyr::RefCountable::delRefInstance(m_second);
    delete m_callback;
}

void Dialogue::setGame(Game* game)
{
    m_game = game;
    m_first->setGame(game);
    m_second->setGame(game);
    // With a null game both boxes end up without a state.
    m_first->setState(stateOf(game, lyr::String(), 0));
    m_second->setState(stateOf(game, lyr::String(), 1));
}

// Only the borrowed pointers change. The phrase callback lives in the box, so a phrase playing
// across a style change can still be skipped.
void Dialogue::setStyle(const lyr::String& name) const
{
    m_first->setState(stateOf(m_game, name, 0));
    m_second->setState(stateOf(m_game, name, 1));
}

void Dialogue::resetStyle() const
{
    m_first->setState(nullptr);
    m_second->setState(nullptr);
}

void Dialogue::setDialogueSize(double a, double b)
{
    m_size_a = a;
    m_size_b = b;
}

void Dialogue::callScript(const jsglue::CompiledFunction& function) const
{
    if (!m_game || function.empty()) {
        return;
    }
    // The top found is set back at the end: a native that plays a dialogue keeps its own values.
    jsglue::CallbackCall call(m_game->context());
    call.call(function, __FILE__, __LINE__);
}

void Dialogue::playDialogue(lyr::dialogue::Dialogue* dialogue, lyr::Scene* scene,
                            const jsglue::CompiledFunction& callback)
{
    if (!dialogue || !scene) {
        return;
    }
    const unsigned int n = dialogue->phraseCount();
    // Nothing has been touched yet: a dialogue already showing goes on while this callback runs.
    if (n == 0) {
        callScript(callback);
        return;
    }
    m_dialogue = lyr::Ref<lyr::dialogue::Dialogue>(dialogue);
    // Makes the first playNextPhrase step to phrase 0 and fill in both speakers.
    m_phrase_index = -1;
    delete m_callback;
    m_callback = new jsglue::CompiledFunction(callback);

    // A dialogue showing gives its boxes up: no phrase of it plays on, no skip reaches it.
    lyr::Renderer* renderer = m_game ? m_game->renderer() : nullptr;
    m_first->dropPhrase(renderer);
    m_second->dropPhrase(renderer);
    m_first->setVisible(false);
    m_second->setVisible(false);
    const lyr::Pair<double, double>& actual = ScreenResolution::actualResolution();
    const double cx = actual.first * 0.5;
    const double cy = actual.second * 0.5;
    if (n == 1) {
        m_first->moveTo(lyr::Point2D(cx, cy));
    } else {
        // With sizes 200 and 100, g is 150: on a screen 1080 high the boxes go to y 690 and 390,
        // 300 apart. moveTo reaches only the state borrowed now, so the style is chosen before
        // playing.
        const double g = m_size_a * 0.5 + m_size_b * 0.5;
        m_first->moveTo(lyr::Point2D(cx, cy + g));
        m_second->moveTo(lyr::Point2D(cx, cy - g));
    }
    // A box still listed from a dialogue showing is not listed twice; a lower box one phrase does not use leaves.
    for (DialogueWidget* widget : {m_first, m_second}) {
        const bool listed = scene->findLayer(widget) != -1;
        if (!listed && (widget == m_first || n > 1)) {
            scene->addNode(widget);
        } else if (listed && widget == m_second && n == 1) {
            scene->removeNode(widget);
        }
    }

    std::weak_ptr<char> alive = m_alive;
    m_first->playOpeningAnimation([this, alive] {
        if (!alive.expired()) {
            playNextPhrase();
        }
    });
    // The empty callback matters: if both openings called playNextPhrase, the index would advance
    // twice and phrase 0 would be cut off by phrase 1.
    if (n > 1) {
        m_second->playOpeningAnimation([] {});
    }
}

void Dialogue::playNextPhrase()
{
    if (!m_dialogue || !m_game) {
        return;
    }
    const unsigned int n = m_dialogue->phraseCount();
    // With three phrases next runs 0, 1, 2 (first, second, first box); at 3 the boxes close, and
    // the index stays at 2.
    const int next = m_phrase_index + 1;
    lyr::Renderer* renderer = m_game->renderer();
    std::weak_ptr<char> alive = m_alive;
    if (next >= static_cast<int>(n)) {
        // A copy: the script may start another dialogue, which replaces the stored function.
        const jsglue::CompiledFunction function = m_callback ? *m_callback : jsglue::CompiledFunction();
        // Only the first box's closing leads to the script. By then that box is hidden and out of
        // its scene, so the script may start a new dialogue in it.
        m_first->playClosingAnimation([this, alive, function] {
            if (!alive.expired()) {
                callScript(function);
            }
        });
        if (n != 1) {
            m_second->playClosingAnimation([] {});
        }
        return;
    }
    // Both speakers are shown from the start, so the lower box has its portrait and name while
    // phrase 0 is still being typed.
    if (m_phrase_index == -1) {
        const lyr::dialogue::Phrase first = m_dialogue->getPhrase(0);
        m_first->setWidgetState(renderer, first.actorPortrait(), first.actorName());
        if (n > 1) {
            const lyr::dialogue::Phrase second = m_dialogue->getPhrase(1);
            m_second->setWidgetState(renderer, second.actorPortrait(), second.actorName());
        }
    }
    // Stored before the phrase starts, because its callback counts on from this value.
    m_phrase_index = next;
    DialogueWidget* widget = next % 2 == 0 ? m_first : m_second;
    const lyr::dialogue::Phrase phrase = m_dialogue->getPhrase(static_cast<unsigned int>(next));
    widget->setWidgetState(renderer, phrase.actorPortrait(), phrase.actorName());
    widget->playPhraseAnimation(renderer, m_game, phrase.phrase(), phrase.duration(), phrase.viewHint(),
                                [this, alive] {
                                    if (!alive.expired()) {
                                        playNextPhrase();
                                    }
                                });
}

void Dialogue::trySkipPhrase() const
{
    lyr::Renderer* renderer = m_game ? m_game->renderer() : nullptr;
    // Skipping in the first box may already have started the next phrase in the second. Stopping
    // at the first success keeps one request from skipping both.
    if (!m_first->trySkipPhrase(renderer)) {
        m_second->trySkipPhrase(renderer);
    }
}

} // namespace widgets
