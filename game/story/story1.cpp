#include "game/story/story1.h"

#include "game/game.h"
#include "game/keymapping.h"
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

const char* const RoadDatabase = "story1";
const char* const RoadLabels[Story1::CaptionCount] = {"Label1", "Label2", "Label3"};
const char* const RoadReveals[Story1::CaptionCount] = {"AnimateLabel1", "AnimateLabel2", "AnimateLabel3"};
/// The help line's entry in the texts, after the captions.
constexpr size_t RoadHelpText = Story1::CaptionCount;

} // namespace

lyr::Pair<lyr::String, lyr::String> Story1::filenameAndName()
{
    return {resolutionFile(RoadDatabase), RoadDatabase};
}

void Story1::setPositionsForResolutions(int width, int height, const lyr::Vector<double>& positions)
{
    walking::storePositions(m_positions, width, height, positions);
}

const lyr::Vector<double>* Story1::positionsForResolution(int width, int height) const
{
    return walking::positionsFor(m_positions, width, height);
}

void Story1::setTexts(const lyr::Vector<lyr::Vector<lyr::String>>& texts)
{
    m_texts = walking::converted(texts);
}

void Story1::initializeLinks()
{
    lyr::Renderer* r = renderer();
    for (int i = 0; i < CaptionCount; ++i) {
        walking::bind(m_labels[i], r, RoadDatabase, "scenenodes", RoadLabels[i]);
    }
    for (int i = 0; i < CaptionCount; ++i) {
        walking::bind(m_animations[i], r, RoadDatabase, "animationinstances", RoadReveals[i]);
    }
    walking::bind(m_help_label, r, RoadDatabase, "scenenodes", "Help");

    // A fresh database comes with every showing, so each reveal gets its callback once.
    using Call = lyr::animations::MethodCall1<Story1, void (Story1::*)(int), int>;
    for (int i = 0; i < CaptionCount; ++i) {
        if (lyr::animations::Instance* reveal = m_animations[i].value()) {
            reveal->addCallbackOnStart(new Call(this, &Story1::showLabel, i));
        }
    }
}

void Story1::start()
{
    const unsigned int language = currentLanguage();
    for (int i = 0; i < CaptionCount; ++i) {
        if (lyr::Label* caption = m_labels[i].value()) {
            caption->setString(walking::textOf(m_texts, static_cast<size_t>(i), language));
            caption->setVisible(false);
        }
    }
    Game* game = storyScreen() ? storyScreen()->game() : nullptr;
    lyr::Label* help = m_help_label.value();
    if (help && game) {
        // Read at every showing: a rebinding shows at the next one.
        const game::KeyMappingConfig& keys = game->config().m_key_mapping;
        lyr::String text = walking::textOf(m_texts, RoadHelpText, language);
        text.replaceOccurrence("{0}", game->keyToString(keys.value(game::KMCE_Left)), 0);
        text.replaceOccurrence("{1}", game->keyToString(keys.value(game::KMCE_Right)), 0);
        help->setString(text);
    }
    resetFlags();
}

void Story1::keyPressed(const lyr::input::KeyPressEvent& event)
{
    forwardKeyEventToPlayer(event);
}

void Story1::keyReleased(const lyr::input::KeyReleaseEvent& event)
{
    forwardKeyEventToPlayer(event);
}

CommonScreen::PositionCallbacks Story1::callbacks()
{
    using Callback = lyr::util::MethodZeroArgCallback<game::player::Player, Story1, Story1>;
    const lyr::Vector<double> positions = walking::currentPositions(m_default_positions, m_positions);
    void (Story1::*const methods[])() = {&Story1::showLabel1, &Story1::showLabel2, &Story1::showLabel3,
                                         &Story1::proceedNext};
    PositionCallbacks list;
    // A shorter list gives the callbacks of the positions it holds.
    for (size_t i = 0; i < positions.size() && i < std::size(methods); ++i) {
        list.push_back({positions[i], new Callback(this, methods[i])});
    }
    return list;
}

void Story1::tryShowLabel(int index)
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

void Story1::showLabel(int index)
{
    if (index < 0 || index >= CaptionCount) {
        return;
    }
    if (lyr::Label* caption = m_labels[index].value()) {
        caption->setVisible(true);
    }
}

void Story1::proceedNext()
{
    if (m_finished) {
        return;
    }
    m_finished = true;
    if (storyScreen()) {
        storyScreen()->proceedToNextLevel();
    }
}

void Story1::resetFlags()
{
    for (bool& started : m_started) {
        started = false;
    }
    m_finished = false;
}

} // namespace game::story
