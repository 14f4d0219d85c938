/*
 * Defines the virtual destructor that lets a look be deleted through its interface.
 */
#include "widgets/dialogueappearance.h"

namespace widgets
{

DialogueAppearance::~DialogueAppearance() = default;

} // namespace widgets
