/*
 * Defines the virtual destructor through which the registry deletes its styles.
 */
#include "widgets/dialoguestyle.h"

namespace widgets
{

DialogueStyle::~DialogueStyle() = default;

} // namespace widgets
