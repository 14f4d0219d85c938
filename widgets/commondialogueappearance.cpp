/*
 * Owns a pair of dialogue states and keeps their look identical. Each setter passes its arguments
 * unchanged to both states, so a caller configures the appearance once and then fetches a state by
 * index for each widget. The states are created with this object and live as long as it does;
 * fetching one resets it but does not create a new one.
 */
#include "widgets/commondialogueappearance.h"

#include "widgets/commondialoguestate.h"

namespace widgets
{

// Both states exist from the start, so the setters and stateForWidget() can use them without null
// checks.
CommonDialogueAppearance::CommonDialogueAppearance()
    : m_states{new CommonDialogueState(), new CommonDialogueState()}
{
}

// Pointers handed out by stateForWidget() end here, so widgets must stop using them before this
// object is destroyed.
CommonDialogueAppearance::~CommonDialogueAppearance()
{
    delete m_states[0];
    delete m_states[1];
}

// Valid indexes are 0 and 1; anything higher gives null, which the caller has to handle. The same
// index returns the same object each time, so asking again also resets a state that a widget is
// still using. Ownership stays here.
DialogueState* CommonDialogueAppearance::stateForWidget(unsigned int index)
{
    if (index >= 2) {
        return nullptr;
    }
    m_states[index]->reset();
    return m_states[index];
}

void CommonDialogueAppearance::setDecorationProperties(lyr::Renderer* renderer, const lyr::Point2D& offset,
                                                       const lyr::String& upperLeft, const lyr::String& upperRight,
                                                       const lyr::String& lowerLeft, const lyr::String& lowerRight)
{
    for (CommonDialogueState* state : m_states) {
        state->setDecorationProperties(renderer, offset, upperLeft, upperRight, lowerLeft, lowerRight);
    }
}

// Can be const although it changes the states: constness covers the stored pointers, not the
// objects they point to.
void CommonDialogueAppearance::setOpeningAndClosingAnimationProperties(const lyr::Vector<lyr::String>& options,
                                                                       double time) const
{
    for (CommonDialogueState* state : m_states) {
        state->setOpeningAndClosingAnimationProperties(options, time);
    }
}

void CommonDialogueAppearance::setUnderlayOptions(lyr::Renderer* renderer, const lyr::String& options) const
{
    for (CommonDialogueState* state : m_states) {
        state->setUnderlayOptions(renderer, options);
    }
}

void CommonDialogueAppearance::setPortraitProperties(lyr::Renderer* renderer, const lyr::Size2D& size,
                                                     double padding, const lyr::AColor& color,
                                                     const lyr::String& frame)
{
    for (CommonDialogueState* state : m_states) {
        state->setPortraitProperties(renderer, size, padding, color, frame);
    }
}

void CommonDialogueAppearance::setFontProperties(lyr::Renderer* renderer, const lyr::Point2D& offset,
                                                 const lyr::AColor& nameColor, const lyr::AColor& phraseColor,
                                                 const lyr::String& nameFont, const lyr::String& phraseFont,
                                                 unsigned int nameSize, unsigned int phraseSize)
{
    for (CommonDialogueState* state : m_states) {
        state->setFontProperties(renderer, offset, nameColor, phraseColor, nameFont, phraseFont, nameSize,
                                 phraseSize);
    }
}

void CommonDialogueAppearance::setTriangleProperties(lyr::Renderer* renderer, const lyr::Point2D& offset,
                                                     const lyr::String& options, unsigned int frequency, double time)
{
    for (CommonDialogueState* state : m_states) {
        state->setTriangleProperties(renderer, offset, options, frequency, time);
    }
}

// Applies to both states at once; this class offers no way to switch it for a single widget.
void CommonDialogueAppearance::setRenderCommonDecorations(bool render)
{
    for (CommonDialogueState* state : m_states) {
        state->setRenderCommonDecorations(render);
    }
}

} // namespace widgets
