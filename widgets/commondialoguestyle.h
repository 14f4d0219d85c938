/*
 * Keeps the look of a speech box as plain values, grouped by the part of the box they describe,
 * and turns them into an appearance on request. A caller fills in the groups through the setters,
 * then calls toAppearance() with the renderer the appearance is for; the const accessors read the
 * same fields back one at a time. Nothing is shared between two styles. The in-class defaults give
 * a group that was never set zeros, empty texts or false rather than indeterminate values.
 */
#pragma once

#include "widgets/dialoguestyle.h"

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"

namespace widgets
{

/// The settings of a common speech box look; the setters only store.
class CommonDialogueStyle : public DialogueStyle
{
public:
    CommonDialogueStyle();
    ~CommonDialogueStyle() override;

    /// A new appearance configured in the order decorations, opening and closing, underlay, portrait, fonts,
    /// cursor, corners flag.
    DialogueAppearance* toAppearance(lyr::Renderer* renderer) override;

    // Four parameters of one type in a row: the compiler accepts a swapped pair silently, so keep
    // to upper before lower and left before right.
    void setDecorationProperties(const lyr::Point2D& offset, const lyr::String& upperLeft,
                                 const lyr::String& upperRight, const lyr::String& lowerLeft,
                                 const lyr::String& lowerRight);
    // Opening and closing share one list and one time; there is no separate field for closing.
    void setOpeningAndClosingAnimationProperties(const lyr::Vector<lyr::String>& options, double time);
    void setUnderlayOptions(const lyr::String& options);
    void setPortraitProperties(const lyr::Size2D& size, double padding, const lyr::AColor& color,
                               const lyr::String& frame);
    // In each pair the name comes before the phrase: colours, fonts, sizes. Both halves of a pair
    // have the same type, so a swap still compiles.
    void setFontProperties(const lyr::Point2D& offset, const lyr::AColor& nameColor, const lyr::AColor& phraseColor,
                           const lyr::String& nameFont, const lyr::String& phraseFont, unsigned int nameSize,
                           unsigned int phraseSize);
    void setTriangleProperties(const lyr::Point2D& offset, const lyr::String& options, unsigned int frequency,
                               double time);
    void setRenderCommonDecorations(bool render) { m_renderCommonDecorations = render; }

    // The settings as stored.
    const lyr::Point2D& decorationOffset() const { return m_decorationOffset; }
    /// Upper-left, upper-right, lower-left, lower-right.
    lyr::Vector<lyr::String> decorations() const
    {
        // Built anew on each call, unlike the neighbouring accessors, which return references into
        // the style. The result is a snapshot that a later setter call does not alter.
        return {m_upperLeftDecoration, m_upperRightDecoration, m_lowerLeftDecoration, m_lowerRightDecoration};
    }
    // The reference is to the member itself: it shows later changes and must not outlive the
    // style.
    const lyr::Vector<lyr::String>& openingFrames() const { return m_openingFrames; }
    const lyr::String& underlay() const { return m_underlay; }
    double openingAndClosingTime() const { return m_openingAndClosingTime; }
    const lyr::Size2D& portraitSize() const { return m_portraitSize; }
    double portraitPadding() const { return m_portraitPadding; }
    const lyr::AColor& portraitColor() const { return m_portraitColor; }
    const lyr::String& portraitFrame() const { return m_portraitFrame; }
    const lyr::Point2D& textOffset() const { return m_textOffset; }
    const lyr::AColor& nameColor() const { return m_nameColor; }
    const lyr::AColor& phraseColor() const { return m_phraseColor; }
    const lyr::String& nameFont() const { return m_nameFont; }
    const lyr::String& phraseFont() const { return m_phraseFont; }
    unsigned int nameSize() const { return m_nameSize; }
    unsigned int phraseSize() const { return m_phraseSize; }
    const lyr::Point2D& cursorOffset() const { return m_cursorOffset; }
    const lyr::String& cursorOptions() const { return m_cursorOptions; }
    unsigned int cursorFrequency() const { return m_cursorFrequency; }
    double cursorTime() const { return m_cursorTime; }
    bool renderCommonDecorations() const { return m_renderCommonDecorations; }

private:
    lyr::Point2D m_decorationOffset;
    lyr::String m_upperLeftDecoration;
    lyr::String m_upperRightDecoration;
    lyr::String m_lowerLeftDecoration;
    lyr::String m_lowerRightDecoration;
    lyr::Vector<lyr::String> m_openingFrames;
    lyr::String m_underlay;
    double m_openingAndClosingTime = 0.0;
    lyr::Size2D m_portraitSize;
    double m_portraitPadding = 0.0;
    // All four components are zero, alpha included, so a colour that was never set is fully
    // transparent, not opaque black. The name and phrase colours below start the same way.
    lyr::AColor m_portraitColor = lyr::AColor(0, 0, 0, 0);
    lyr::String m_portraitFrame;
    lyr::Point2D m_textOffset;
    lyr::AColor m_nameColor = lyr::AColor(0, 0, 0, 0);
    lyr::AColor m_phraseColor = lyr::AColor(0, 0, 0, 0);
    lyr::String m_nameFont;
    lyr::String m_phraseFont;
    unsigned int m_nameSize = 0;
    unsigned int m_phraseSize = 0;
    lyr::Point2D m_cursorOffset;
    lyr::String m_cursorOptions;
    unsigned int m_cursorFrequency = 0;
    double m_cursorTime = 0.0;
    bool m_renderCommonDecorations = false;
};

} // namespace widgets
