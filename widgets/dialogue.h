// Stand-in until subsystem 19: the in-level dialogue widget whose plays end at once, running the finishing function in the game's context as for a dialogue without phrases, with its size and style and a copy of the last dialogue's phrases kept; it shows no phrase and skips nothing.
#pragma once

#include "core/lyrstring.h"
#include "core/vector.h"
#include "dialogue/phrase.h"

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

/// Shows a dialogue's phrases in speech boxes over a level.
class Dialogue
{
public:
    Dialogue();
    Dialogue(const Dialogue&) = delete;
    Dialogue& operator=(const Dialogue&) = delete;
    ~Dialogue();

    void setGame(Game* game) { m_game = game; }
    /// The size of a speech box.
    void setDialogueSize(double width, double height);
    void setStyle(const lyr::String& style) { m_style = style; }
    const lyr::String& style() const { return m_style; }
    /// Drops the dialogue's look.
    void resetStyle();
    /// Keeps a copy of the dialogue's phrases and runs onFinished in the game's context at once (a failure is logged
    /// at CRITICAL); shows nothing.
    void playDialogue(lyr::dialogue::Dialogue* dialogue, lyr::Scene* scene, const jsglue::CompiledFunction& onFinished);
    /// The plays so far.
    unsigned int playCount() const { return m_play_count; }
    /// The phrases of the dialogue played last.
    const lyr::Vector<lyr::dialogue::Phrase>& lastPlayedPhrases() const { return m_last_phrases; }
    /// Nothing: no phrase is ever on screen.
    void trySkipPhrase();

    double width() const { return m_width; }
    double height() const { return m_height; }

private:
    Game* m_game = nullptr;
    lyr::String m_style;
    double m_width = 0.0;
    double m_height = 0.0;
    unsigned int m_play_count = 0;
    lyr::Vector<lyr::dialogue::Phrase> m_last_phrases;
};

} // namespace widgets
