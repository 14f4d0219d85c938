#pragma once

#include "core/lyrstring.h"
#include "core/refcountable.h"

#include <memory>

class Game;

namespace jsglue
{
class CompiledFunction;
}

namespace lyr
{
class Scene;
namespace dialogue
{
class Dialogue;
}
} // namespace lyr

namespace widgets
{

class DialogueWidget;

/// Plays a dialogue over a level in one speech box (one phrase) or two (more phrases: the upper box takes phrases
/// 0, 2, 4 …, the lower 1, 3, 5 …); each phrase waits for a skip, and after the last the boxes close and the
/// dialogue's script function runs.
class Dialogue
{
public:
    Dialogue();
    Dialogue(const Dialogue&) = delete;
    Dialogue& operator=(const Dialogue&) = delete;
    /// Takes the states away from the boxes and releases them; their callbacks left in the animations process then
    /// do nothing.
    ~Dialogue();

    /// Each box takes its state of the default look.
    void setGame(Game* game);
    Game* game() const { return m_game; }
    /// The second box for any index but 0.
    DialogueWidget* widget(unsigned int index) const { return index == 0 ? m_first : m_second; }
    /// Each box takes its state of the named look.
    void setStyle(const lyr::String& name) const;
    /// Takes the states away from the boxes (before the look that owns them goes).
    void resetStyle() const;
    /// The two sizes whose halves separate the boxes from the screen's middle.
    void setDialogueSize(double a, double b);
    double sizeA() const { return m_size_a; }
    double sizeB() const { return m_size_b; }

    /// Nothing for a null dialogue or scene; the callback at once for a dialogue without phrases; else the boxes
    /// open in the scene and the first phrase follows. A dialogue showing is replaced; its callback never runs.
    void playDialogue(lyr::dialogue::Dialogue* dialogue, lyr::Scene* scene, const jsglue::CompiledFunction& callback);
    /// The next phrase in its box, or the closing after the last; called by the boxes' callbacks.
    void playNextPhrase();
    /// Skips the phrase playing in the first box, else in the second.
    void trySkipPhrase() const;

    /// The dialogue played last (kept after its end, with a reference: a level's database may go first).
    lyr::dialogue::Dialogue* dialogue() const { return m_dialogue.get(); }
    /// The phrase shown, -1 before the first.
    int phraseIndex() const { return m_phrase_index; }

private:
    /// Runs the function in the game's script context, its error logged; the stack back at the top it found.
    void callScript(const jsglue::CompiledFunction& function) const;

    DialogueWidget* m_first;
    DialogueWidget* m_second;
    Game* m_game = nullptr;
    jsglue::CompiledFunction* m_callback = nullptr;
    lyr::Ref<lyr::dialogue::Dialogue> m_dialogue;
    int m_phrase_index = -1;
    double m_size_a = 0.0;
    double m_size_b = 0.0;
    /// The boxes' callbacks hold it weakly: gone with the player, they do nothing.
    std::shared_ptr<char> m_alive = std::make_shared<char>(0);
};

} // namespace widgets
