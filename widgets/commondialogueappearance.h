#pragma once

#include "widgets/dialogueappearance.h"

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"

namespace lyr
{
class Renderer;
}

namespace widgets
{

class CommonDialogueState;

/// Two speech box states, one per box, configured alike.
class CommonDialogueAppearance : public DialogueAppearance
{
public:
    CommonDialogueAppearance();
    ~CommonDialogueAppearance() override;

    /// Resets the state and gives it; index 0 or 1 (any other gives null).
    DialogueState* stateForWidget(unsigned int index) override;

    // Each applied to state 0, then state 1.
    void setDecorationProperties(lyr::Renderer* renderer, const lyr::Point2D& offset, const lyr::String& upperLeft,
                                 const lyr::String& upperRight, const lyr::String& lowerLeft,
                                 const lyr::String& lowerRight);
    void setOpeningAndClosingAnimationProperties(const lyr::Vector<lyr::String>& options, double time) const;
    void setUnderlayOptions(lyr::Renderer* renderer, const lyr::String& options) const;
    void setPortraitProperties(lyr::Renderer* renderer, const lyr::Size2D& size, double padding,
                               const lyr::AColor& color, const lyr::String& frame);
    void setFontProperties(lyr::Renderer* renderer, const lyr::Point2D& offset, const lyr::AColor& nameColor,
                           const lyr::AColor& phraseColor, const lyr::String& nameFont, const lyr::String& phraseFont,
                           unsigned int nameSize, unsigned int phraseSize);
    void setTriangleProperties(lyr::Renderer* renderer, const lyr::Point2D& offset, const lyr::String& options,
                               unsigned int frequency, double time);
    void setRenderCommonDecorations(bool render);

    /// The state of box 0 or 1 without resetting it (tests).
    CommonDialogueState* state(unsigned int index) const { return index < 2 ? m_states[index] : nullptr; }

private:
    CommonDialogueState* m_states[2];
};

} // namespace widgets
