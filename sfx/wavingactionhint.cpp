#include "sfx/wavingactionhint.h"

#include "game/game.h"
#include "scene/sprite2doptions.h"

#include <stdexcept>
#include <string>

namespace sfx
{

WavingActionHint::WavingActionHint()
{
}

WavingActionHint::~WavingActionHint() = default;

void WavingActionHint::render()
{
}

void WavingActionHint::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
}

void WavingActionHint::init(Game* game, const lyr::Vector<lyr::String>& names, unsigned int, unsigned int, double,
                            double, double, double, double, const lyr::AColor&)
{
    // Every picture must resolve before anything is kept.
    lyr::Vector<lyr::String> resolved;
    for (const lyr::String& name : names) {
        const Game::SpriteOptionsAndTexture found = game->fetchSpriteOptionsByName(name);
        if (!found.first) {
            throw std::invalid_argument("Unable to find options:" + std::string(name));
        }
        if (!found.second) {
            throw std::invalid_argument("Unable to find texture:" + std::string(found.first->Texture));
        }
        resolved.push_back(name);
    }
    m_names = resolved;
}

} // namespace sfx
