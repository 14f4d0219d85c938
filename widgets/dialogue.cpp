#include "widgets/dialogue.h"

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

void Dialogue::playDialogue(lyr::dialogue::Dialogue*, lyr::Scene*, const jsglue::CompiledFunction&)
{
}

void Dialogue::trySkipPhrase()
{
}

} // namespace widgets
