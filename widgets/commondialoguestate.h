#pragma once

#include "widgets/dialoguestate.h"

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"

#include <memory>

namespace irrklang
{
class ISound;
}

namespace lyr
{
class Font;
class Label;
class Sprite2D;
namespace animations
{
class Blinking;
class Color;
class Instance;
class OptionList;
class Parallel;
class Typing;
} // namespace animations
} // namespace lyr

namespace sfx
{
class SpanningSprite;
}

namespace widgets
{

/// The speech box every dialogue style shares: a full-width band that opens and closes, four corner ornaments, a
/// portrait block, the speaker's name, the phrase typed out with a looped sound, and a blinking cursor once the
/// phrase is complete. Its callbacks do nothing once the state is gone.
class CommonDialogueState : public DialogueState
{
public:
    CommonDialogueState();
    /// Stops the typing sound; instances still in the animations process end by themselves.
    ~CommonDialogueState() override;

    // Configuration: each changes nothing unless everything it needs is found.
    /// The frames for opening, reversed for closing; the time on both fades, lists and openings.
    void setOpeningAndClosingAnimationProperties(const lyr::Vector<lyr::String>& options, double time) const;
    /// The band's options, across the actual width, as high as their rectangle.
    void setUnderlayOptions(lyr::Renderer* renderer, const lyr::String& options) const;
    void setDecorationProperties(lyr::Renderer* renderer, const lyr::Point2D& offset, const lyr::String& upperLeft,
                                 const lyr::String& upperRight, const lyr::String& lowerLeft,
                                 const lyr::String& lowerRight);
    void setPortraitProperties(lyr::Renderer* renderer, const lyr::Size2D& size, double padding,
                               const lyr::AColor& color, const lyr::String& frame);
    void setFontProperties(lyr::Renderer* renderer, const lyr::Point2D& offset, const lyr::AColor& nameColor,
                           const lyr::AColor& phraseColor, const lyr::String& nameFont, const lyr::String& phraseFont,
                           unsigned int nameSize, unsigned int phraseSize);
    void setTriangleProperties(lyr::Renderer* renderer, const lyr::Point2D& offset, const lyr::String& options,
                               unsigned int frequency, double time);
    void setRenderCommonDecorations(bool render) { m_renderCommonDecorations = render; }

    void reset() override;
    void render() override;
    void rendererChanged() override;
    void setScene(lyr::Scene* scene) override;
    void onAddedToScene() override;
    /// Also removes the children from their scene (the box left its own).
    void onRemovedFromScene() override;
    void moveTo(const lyr::Point2D& point) override;
    void toggleDisplayDecorations(bool display) override { m_displayDecorations = display; }
    void playOpeningAnimation(lyr::Renderer* renderer, const Callback& onStart, const Callback& onEnd) override;
    void playClosingAnimation(lyr::Renderer* renderer, const Callback& onStart, const Callback& onEnd) override;
    void setState(lyr::Renderer* renderer, const lyr::String& portrait, const lyr::String& name) override;
    /// The text is broken into lines at spaces so that each fills the phrase width without passing it.
    void playPhraseAnimation(lyr::Renderer* renderer, Game* game, const lyr::String& text, double duration,
                             const lyr::String& viewHint) override;
    void cancelPhraseAnimation(lyr::Renderer* renderer) override;

    // What the state holds (tests).
    sfx::SpanningSprite* underlay() const { return m_underlay; }
    lyr::Sprite2D* portraitBackground() const { return m_portraitBackground; }
    lyr::Sprite2D* portrait() const { return m_portrait; }
    lyr::Sprite2D* portraitFrame() const { return m_portraitFrame; }
    lyr::Label* nameLabel() const { return m_nameLabel; }
    lyr::Label* phraseLabel() const { return m_phraseLabel; }
    lyr::Sprite2D* cursor() const { return m_cursor; }
    /// Upper-left, upper-right, lower-left, lower-right.
    lyr::Sprite2D* decoration(int corner) const;
    lyr::animations::Instance* typingInstance() const { return m_typingInstance; }
    lyr::animations::Instance* blinkingInstance() const { return m_blinkingInstance; }
    lyr::animations::Instance* openingInstance() const { return m_openingInstance; }
    lyr::animations::Instance* closingInstance() const { return m_closingInstance; }
    bool phrasePlaying() const { return m_phrasePlaying; }
    bool phraseCancelled() const { return m_phraseCancelled; }
    irrklang::ISound* typingSound() const { return m_typingSound; }
    /// The width a phrase's lines may fill, from the text's left edge to as far from the right edge; 0 until laid
    /// out.
    double phraseWidth() const { return m_phraseWidth; }

private:
    void playBandAnimation(lyr::Renderer* renderer, lyr::animations::Instance* instance, const Callback& onStart,
                           const Callback& onEnd);
    void stopTypingSound();
    /// The eleven nodes in their forwarding order.
    template <typename F>
    void forEachNode(F function) const;

    lyr::animations::Color* m_openingFade;
    lyr::animations::Color* m_closingFade;
    lyr::animations::OptionList* m_openingFrames;
    lyr::animations::OptionList* m_closingFrames;
    lyr::animations::Parallel* m_openingAnimation;
    lyr::animations::Parallel* m_closingAnimation;
    lyr::animations::Instance* m_openingInstance;
    lyr::animations::Instance* m_closingInstance;
    sfx::SpanningSprite* m_underlay;
    lyr::Sprite2D* m_portraitBackground;
    lyr::Sprite2D* m_portrait;
    lyr::Label* m_nameLabel;
    lyr::Label* m_phraseLabel;
    lyr::animations::Typing* m_typing;
    lyr::animations::Instance* m_typingInstance;
    lyr::Sprite2D* m_upperLeftDecoration;
    lyr::Sprite2D* m_lowerLeftDecoration;
    lyr::Sprite2D* m_upperRightDecoration;
    lyr::Sprite2D* m_lowerRightDecoration;
    lyr::Sprite2D* m_cursor;
    lyr::animations::Blinking* m_blinking;
    lyr::animations::Instance* m_blinkingInstance;
    lyr::Point2D m_cursorOffset;
    lyr::Point2D m_decorationOffset;
    bool m_renderCommonDecorations = true;
    bool m_displayDecorations = true;
    lyr::Size2D m_portraitSize;
    double m_portraitPadding = 0.0;
    lyr::Point2D m_textOffset;
    bool m_phrasePlaying = false;
    bool m_phraseCancelled = false;
    lyr::Sprite2D* m_portraitFrame;
    irrklang::ISound* m_typingSound = nullptr;
    lyr::AColor m_phraseColor = lyr::AColor(0, 0, 0, 0);
    double m_phraseWidth = 0.0;
    // Callbacks left in the animations process hold it weakly: gone with the state, they do nothing.
    std::shared_ptr<CommonDialogueState*> m_alive;
};

} // namespace widgets
