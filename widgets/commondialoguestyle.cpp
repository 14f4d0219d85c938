/*
 * Keeps the settings of a dialogue look as plain values and resource names, and turns them into a
 * configured appearance on request. The setters only store what they get, without a renderer and
 * without checking that a name exists. toAppearance hands the stored values to a new appearance
 * together with the renderer needed to look the names up, so the setters have to be called before
 * it.
 */
#include "widgets/commondialoguestyle.h"

#include "widgets/commondialogueappearance.h"

namespace widgets
{

CommonDialogueStyle::CommonDialogueStyle() = default;

CommonDialogueStyle::~CommonDialogueStyle() = default;

// Each call makes a separate object with new and keeps no pointer to it, so later changes to the
// style need another call. A name that isn't found leaves only its own group unset; the other
// groups still apply and the result isn't null.
DialogueAppearance* CommonDialogueStyle::toAppearance(lyr::Renderer* renderer)
{
    auto* look = new CommonDialogueAppearance();
    look->setDecorationProperties(renderer, m_decorationOffset, m_upperLeftDecoration, m_upperRightDecoration,
                                  m_lowerLeftDecoration, m_lowerRightDecoration);
    look->setOpeningAndClosingAnimationProperties(m_openingFrames, m_openingAndClosingTime);
    look->setUnderlayOptions(renderer, m_underlay);
    look->setPortraitProperties(renderer, m_portraitSize, m_portraitPadding, m_portraitColor, m_portraitFrame);
    look->setFontProperties(renderer, m_textOffset, m_nameColor, m_phraseColor, m_nameFont, m_phraseFont, m_nameSize,
                            m_phraseSize);
    look->setTriangleProperties(renderer, m_cursorOffset, m_cursorOptions, m_cursorFrequency, m_cursorTime);
    look->setRenderCommonDecorations(m_renderCommonDecorations);
    return look;
}

// The four names are plain strings in the order upper left, upper right, lower left, lower right,
// so a swapped pair would still compile and only show on screen.
void CommonDialogueStyle::setDecorationProperties(const lyr::Point2D& offset, const lyr::String& upperLeft,
                                                  const lyr::String& upperRight, const lyr::String& lowerLeft,
                                                  const lyr::String& lowerRight)
{
    m_decorationOffset = offset;
    m_upperLeftDecoration = upperLeft;
    m_upperRightDecoration = upperRight;
    m_lowerLeftDecoration = lowerLeft;
    m_lowerRightDecoration = lowerRight;
}

// Only the opening frames are kept; the closing ones are the same list reversed, made when a box
// state is configured.
void CommonDialogueStyle::setOpeningAndClosingAnimationProperties(const lyr::Vector<lyr::String>& options,
                                                                  double time)
{
    m_openingFrames = options;
    m_openingAndClosingTime = time;
}

void CommonDialogueStyle::setUnderlayOptions(const lyr::String& options)
{
    m_underlay = options;
}

void CommonDialogueStyle::setPortraitProperties(const lyr::Size2D& size, double padding, const lyr::AColor& color,
                                                const lyr::String& frame)
{
    m_portraitSize = size;
    m_portraitPadding = padding;
    m_portraitColor = color;
    m_portraitFrame = frame;
}

void CommonDialogueStyle::setFontProperties(const lyr::Point2D& offset, const lyr::AColor& nameColor,
                                            const lyr::AColor& phraseColor, const lyr::String& nameFont,
                                            const lyr::String& phraseFont, unsigned int nameSize,
                                            unsigned int phraseSize)
{
    m_textOffset = offset;
    m_nameColor = nameColor;
    m_phraseColor = phraseColor;
    m_nameFont = nameFont;
    m_phraseFont = phraseFont;
    m_nameSize = nameSize;
    m_phraseSize = phraseSize;
}

void CommonDialogueStyle::setTriangleProperties(const lyr::Point2D& offset, const lyr::String& options,
                                                unsigned int frequency, double time)
{
    m_cursorOffset = offset;
    m_cursorOptions = options;
    m_cursorFrequency = frequency;
    m_cursorTime = time;
}

} // namespace widgets
