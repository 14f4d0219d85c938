/*
 * Adds one help line to the shared caption walk and fills in the names of the keys currently bound
 * to walking left and right.
 */
#include "game/story/story1.h"

#include "game/game.h"
#include "game/keymapping.h"
#include "game/storyscreen.h"

#include "scene/label.h"

namespace game::story
{

Story1::Story1() : CaptionWalk("story1", CaptionCount) {}

void Story1::initializeLinks()
{
    CaptionWalk::initializeLinks();
    walking::bind(m_help_label, renderer(), database(), "scenenodes", "Help");
}

void Story1::start()
{
    CaptionWalk::start();
    Game* game = storyScreen() ? storyScreen()->game() : nullptr;
    lyr::Label* help = m_help_label.value();
    if (help && game) {
        // Read at every showing: a rebinding shows at the next one.
        const game::KeyMappingConfig& keys = game->config().m_key_mapping;
        // Index 3 is the entry after the captions at 0 to 2. When it is missing, textOf gives an
        // empty string and the help line goes blank.
        lyr::String text = walking::textOf(texts(), CaptionCount, currentLanguage());
        text.replaceOccurrence("{0}", game->keyToString(keys.value(game::KMCE_Left)), 0);
        text.replaceOccurrence("{1}", game->keyToString(keys.value(game::KMCE_Right)), 0);
        help->setString(text);
    }
}

} // namespace game::story
