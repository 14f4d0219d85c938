#include "game/story/story2.h"

#include "game/game.h"
#include "game/player/player.h"
#include "game/storyscreen.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/callback.h"
#include "render/renderer.h"
#include "scene/label.h"

#include <iterator>

namespace game::story
{

namespace
{

const char* const BridgeDatabase = "story2";
const char* const BridgeLabels[Story2::CaptionCount] = {"Label1", "Label2"};
const char* const BridgeReveals[Story2::CaptionCount] = {"AnimateLabel1", "AnimateLabel2"};

} // namespace

lyr::Pair<lyr::String, lyr::String> Story2::filenameAndName()
{
    return {resolutionFile(BridgeDatabase), BridgeDatabase};
}

void Story2::setPositionsForResolutions(int width, int height, const lyr::Vector<double>& positions)
{
    walking::storePositions(m_positions, width, height, positions);
}

const lyr::Vector<double>* Story2::positionsForResolution(int width, int height) const
{
    return walking::positionsFor(m_positions, width, height);
}

void Story2::setTexts(const lyr::Vector<lyr::Vector<lyr::String>>& texts)
{
    m_texts = walking::converted(texts);
}

void Story2::initializeLinks()
{
    lyr::Renderer* r = renderer();
    for (int i = 0; i < CaptionCount; ++i) {
        walking::bind(m_labels[i], r, BridgeDatabase, "scenenodes", BridgeLabels[i]);
    }
    for (int i = 0; i < CaptionCount; ++i) {
        walking::bind(m_animations[i], r, BridgeDatabase, "animationinstances", BridgeReveals[i]);
    }
    // A fresh database comes with every showing, so each reveal gets its callback once.
    using Call = lyr::animations::MethodCall1<Story2, void (Story2::*)(int), int>;
    for (int i = 0; i < CaptionCount; ++i) {
        if (lyr::animations::Instance* reveal = m_animations[i].value()) {
            reveal->addCallbackOnStart(new Call(this, &Story2::showLabel, i));
        }
    }
}

void Story2::start()
{
    // The story counts as played once this screen has been reached, even if it is quit here.
    if (Game* game = storyScreen() ? storyScreen()->game() : nullptr) {
        game->progressStatus().m_has_played_story = true;
    }
    const unsigned int language = currentLanguage();
    for (int i = 0; i < CaptionCount; ++i) {
        if (lyr::Label* caption = m_labels[i].value()) {
            caption->setString(walking::textOf(m_texts, static_cast<size_t>(i), language));
            caption->setVisible(false);
        }
    }
    resetFlags();
}

void Story2::keyPressed(const lyr::input::KeyPressEvent& event)
{
    forwardKeyEventToPlayer(event);
}

void Story2::keyReleased(const lyr::input::KeyReleaseEvent& event)
{
    forwardKeyEventToPlayer(event);
}

CommonScreen::PositionCallbacks Story2::callbacks()
{
    using Callback = lyr::util::MethodZeroArgCallback<game::player::Player, Story2, Story2>;
    const lyr::Vector<double> positions = walking::currentPositions(m_default_positions, m_positions);
    void (Story2::*const methods[])() = {&Story2::showLabel1, &Story2::showLabel2, &Story2::proceedNext};
    PositionCallbacks list;
    // A shorter list gives the callbacks of the positions it holds.
    for (size_t i = 0; i < positions.size() && i < std::size(methods); ++i) {
        list.push_back({positions[i], new Callback(this, methods[i])});
    }
    return list;
}

void Story2::tryShowLabel(int index)
{
    if (index < 0 || index >= CaptionCount || m_started[index]) {
        return;
    }
    m_started[index] = true;
    lyr::Renderer* r = renderer();
    if (lyr::animations::Instance* reveal = m_animations[index].value(); reveal && r) {
        r->animations()->add(reveal);
    }
}

void Story2::showLabel(int index)
{
    if (index < 0 || index >= CaptionCount) {
        return;
    }
    if (lyr::Label* caption = m_labels[index].value()) {
        caption->setVisible(true);
    }
}

void Story2::proceedNext()
{
    if (m_finished) {
        return;
    }
    m_finished = true;
    if (storyScreen()) {
        storyScreen()->proceedToNextLevel();
    }
}

void Story2::resetFlags()
{
    for (bool& started : m_started) {
        started = false;
    }
    m_finished = false;
}

} // namespace game::story
