#pragma once

#include "game/story/commonscreen.h"

#include "db/dblink.h"

namespace lyr
{
class Label;
namespace animations
{
class Instance;
}
} // namespace lyr

namespace game::story
{

/// The story's first screen: over the title's backdrop a title, the body and a signature appear one after the
/// other, each through its reveal; a key cuts the running reveal short, and once all three are shown the next
/// key leaves for the first walking screen.
class DisclaimerScreen : public CommonScreen
{
public:
    DisclaimerScreen() = default;
    ~DisclaimerScreen() override = default;

    void initializeLinks() override;
    void start() override;
    /// Starts the title's reveal.
    void init() override;
    lyr::Pair<lyr::String, lyr::String> filenameAndName() override;
    void keyPressed(const lyr::input::KeyPressEvent& event) override;

    /// The body per language, shown as given.
    void setDisclaimerTexts(const lyr::Vector<lyr::String>& texts) { m_disclaimer_texts = texts; }
    /// The title per language; the second (Russian) is converted to code page 1251.
    void setHeaderTexts(const lyr::Vector<lyr::String>& texts);
    /// The signature per language; the second (Russian) is converted to code page 1251.
    void setSignTexts(const lyr::Vector<lyr::String>& texts);
    const lyr::Vector<lyr::String>& disclaimerTexts() const { return m_disclaimer_texts; }
    const lyr::Vector<lyr::String>& headerTexts() const { return m_header_texts; }
    const lyr::Vector<lyr::String>& signTexts() const { return m_sign_texts; }

    // The reveals' callbacks.
    void showTitleLabel();
    void showTextLabel();
    void showAnonymousLabel();
    void startPlayingTextAnimation();
    void startPlayingAnonymousAnimation();
    void finishPlaying();

    /// 0 laid out, 1 title, 2 body, 3 signature revealing, 4 all shown.
    unsigned int state() const { return m_state; }
    bool isTitleAnimationStarted() const { return m_title_animation_started; }
    bool isTextAnimationStarted() const { return m_text_animation_started; }
    bool isSignAnimationStarted() const { return m_sign_animation_started; }

private:
    /// Hands the instance to the renderer's animations process unless the flag says it was; false when there
    /// is no instance to start (the caller then shows its label at once, so the screen can always be left).
    bool startAnimation(lyr::animations::Instance* instance, bool& started);
    void removeAnimation(lyr::animations::Instance* instance);
    const lyr::String& inLanguage(const lyr::Vector<lyr::String>& texts) const;

    lyr::db::TypedLink<lyr::Label> m_title_label;
    lyr::db::TypedLink<lyr::Label> m_text_label;
    lyr::db::TypedLink<lyr::Label> m_sign_label;
    lyr::db::TypedLink<lyr::animations::Instance> m_title_animation;
    lyr::db::TypedLink<lyr::animations::Instance> m_text_animation;
    lyr::db::TypedLink<lyr::animations::Instance> m_sign_animation;
    bool m_title_animation_started = false;
    bool m_text_animation_started = false;
    bool m_sign_animation_started = false;
    unsigned int m_state = 0;
    lyr::Vector<lyr::String> m_disclaimer_texts;
    lyr::Vector<lyr::String> m_header_texts;
    lyr::Vector<lyr::String> m_sign_texts;
};

} // namespace game::story
