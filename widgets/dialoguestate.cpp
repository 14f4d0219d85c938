/*
 * Defines the virtual destructor that lets a state be deleted through its interface.
 */
#include "widgets/dialoguestate.h"

namespace widgets
{

DialogueState::~DialogueState() = default;

} // namespace widgets
