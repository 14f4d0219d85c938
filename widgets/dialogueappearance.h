#pragma once

namespace widgets
{

class DialogueState;

/// A speech box look: the states the two boxes borrow.
class DialogueAppearance
{
public:
    DialogueAppearance() = default;
    DialogueAppearance(const DialogueAppearance&) = delete;
    DialogueAppearance& operator=(const DialogueAppearance&) = delete;
    virtual ~DialogueAppearance();

    /// The state of box 0 or 1, reset for the box that takes it.
    virtual DialogueState* stateForWidget(unsigned int index) = 0;
};

} // namespace widgets
