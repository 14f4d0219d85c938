#include "widgets/dialogue.h"

#include "game/game.h"

#include "dialogue/dialogue.h"
#include "jsglue/compiledfunction.h"
#include "plugins/jsglue/context.h"

namespace widgets
{

Dialogue::Dialogue() = default;

Dialogue::~Dialogue() = default;

void Dialogue::setDialogueSize(double width, double height)
{
    m_width = width;
    m_height = height;
}

void Dialogue::resetStyle()
{
}

void Dialogue::playDialogue(lyr::dialogue::Dialogue* dialogue, lyr::Scene*, const jsglue::CompiledFunction& onFinished)
{
    ++m_play_count;
    m_last_phrases = dialogue ? dialogue->copyPhrases() : lyr::Vector<lyr::dialogue::Phrase>();
    // Every dialogue ends at once, as one without phrases does.
    if (!m_game || onFinished.empty()) {
        return;
    }
    jsglue::CallbackCall call(m_game->context());
    call.call(onFinished, __FILE__, __LINE__);
}

void Dialogue::trySkipPhrase()
{
}

} // namespace widgets
