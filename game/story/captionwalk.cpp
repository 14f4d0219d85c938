/*
 * Reveals a walking screen's captions in step with the player's x position. The callbacks list
 * pairs each position with a method: passing a caption's position runs tryShowLabel, which adds
 * its reveal to the running animations, and the reveal's start callback then runs showLabel to
 * make the caption visible. The position after the last caption runs proceedNext. The links must
 * be bound by initializeLinks before start, which writes the texts through them, and the started
 * and finished flags hold until resetFlags.
 */
#include "game/story/captionwalk.h"

#include "game/player/player.h"
#include "game/storyscreen.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/callback.h"
#include "render/renderer.h"
#include "scene/label.h"

#include <algorithm>

namespace game::story
{

namespace
{

const char* const Labels[CaptionWalk::MostCaptions] = {"Label1", "Label2", "Label3"};
const char* const Reveals[CaptionWalk::MostCaptions] = {"AnimateLabel1", "AnimateLabel2", "AnimateLabel3"};

} // namespace

// The count is clamped because the loops index arrays of MostCaptions elements without another
// check: 5 becomes 3 and -1 becomes 0. Only the pointer to the database name is kept, so the
// string must outlive the screen.
CaptionWalk::CaptionWalk(const char* database, int captions)
    : m_database(database), m_captions(std::clamp(captions, 0, MostCaptions))
{
}

lyr::Pair<lyr::String, lyr::String> CaptionWalk::filenameAndName()
{
    return {resolutionFile(m_database), m_database};
}

void CaptionWalk::setPositionsForResolutions(int width, int height, const lyr::Vector<double>& positions)
{
    walking::storePositions(m_positions, width, height, positions);
}

const lyr::Vector<double>* CaptionWalk::positionsForResolution(int width, int height) const
{
    return walking::positionsFor(m_positions, width, height);
}

void CaptionWalk::setTexts(const lyr::Vector<lyr::Vector<lyr::String>>& texts)
{
    m_texts = walking::converted(texts);
}

void CaptionWalk::initializeLinks()
{
    lyr::Renderer* r = renderer();
    for (int i = 0; i < m_captions; ++i) {
        walking::bind(m_labels[i], r, m_database, "scenenodes", Labels[i]);
    }
    for (int i = 0; i < m_captions; ++i) {
        walking::bind(m_animations[i], r, m_database, "animationinstances", Reveals[i]);
    }
    // A fresh database comes with every showing, so each reveal gets its callback once.
    using Call = lyr::animations::MethodCall1<CaptionWalk, void (CaptionWalk::*)(int), int>;
    for (int i = 0; i < m_captions; ++i) {
        if (lyr::animations::Instance* reveal = m_animations[i].value()) {
            reveal->addCallbackOnStart(new Call(this, &CaptionWalk::showLabel, i));
        }
    }
}

void CaptionWalk::start()
{
    const unsigned int language = currentLanguage();
    for (int i = 0; i < m_captions; ++i) {
        if (lyr::Label* caption = m_labels[i].value()) {
            caption->setString(walking::textOf(m_texts, static_cast<size_t>(i), language));
            // Hidden until the reveal starts, so the caption is not seen before the player reaches
            // it.
            caption->setVisible(false);
        }
    }
    resetFlags();
}

void CaptionWalk::keyPressed(const lyr::input::KeyPressEvent& event)
{
    forwardKeyEventToPlayer(event);
}

void CaptionWalk::keyReleased(const lyr::input::KeyReleaseEvent& event)
{
    forwardKeyEventToPlayer(event);
}

CommonScreen::PositionCallbacks CaptionWalk::callbacks()
{
    using Callback = lyr::util::MethodZeroArgCallback<game::player::Player, CaptionWalk, CaptionWalk>;
    const lyr::Vector<double> positions = walking::currentPositions(m_default_positions, m_positions);
    void (CaptionWalk::*const reveals[])() = {&CaptionWalk::showLabel1, &CaptionWalk::showLabel2,
                                              &CaptionWalk::showLabel3};
    PositionCallbacks list;
    // A shorter list gives the callbacks of the positions it holds; the one after the captions leaves.
    for (size_t i = 0; i < positions.size() && i <= static_cast<size_t>(m_captions); ++i) {
        // With two captions and four positions, the first two get showLabel1 and showLabel2, the
        // third gets proceedNext and the fourth is left out. With two positions there is no
        // proceedNext entry.
        void (CaptionWalk::*const method)() =
            i < static_cast<size_t>(m_captions) ? reveals[i] : &CaptionWalk::proceedNext;
        list.push_back({positions[i], new Callback(this, method)});
    }
    return list;
}

void CaptionWalk::tryShowLabel(int index)
{
    // The range is tested first, so m_started is not read outside its bounds.
    if (index < 0 || index >= m_captions || m_started[index]) {
        return;
    }
    // Set before the reveal is looked up, so a call that finds no reveal or no renderer counts as
    // started too.
    m_started[index] = true;
    lyr::Renderer* r = renderer();
    if (lyr::animations::Instance* reveal = m_animations[index].value(); reveal && r) {
        r->animations()->add(reveal);
    }
}

void CaptionWalk::showLabel(int index)
{
    if (index < 0 || index >= m_captions) {
        return;
    }
    if (lyr::Label* caption = m_labels[index].value()) {
        caption->setVisible(true);
    }
}

void CaptionWalk::proceedNext()
{
    if (m_finished) {
        return;
    }
    // Set before leaving, so a call arriving while the next level is being entered returns at
    // once.
    m_finished = true;
    if (storyScreen()) {
        storyScreen()->proceedToNextLevel();
    }
}

void CaptionWalk::resetFlags()
{
    for (bool& started : m_started) {
        started = false;
    }
    m_finished = false;
}

} // namespace game::story
