#pragma once

// Bonus kinds whose looks resolve, for the tests that spawn bonuses: 20 × 20 sprite options over a texture in the
// renderer's default tree, registered with the game's bonus options.

#include "game/bonus/bonusglobaloptions.h"
#include "game/game.h"

#include "jsglue/compiledfunction.h"
#include "render/renderer.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

namespace gametesting
{

/// Sprite options of that name (size × size at the origin) over "textures/bonuses", made when missing.
inline void addBonusLook(lyr::Renderer* renderer, const lyr::String& name, double size = 20)
{
    lyr::resource::Tree* tree = renderer->tree("");
    if (tree == nullptr) {
        tree = new lyr::resource::Tree(renderer);
        renderer->addTree("", tree);
    }
    if (tree->get<lyr::Texture>("textures/bonuses") == nullptr) {
        auto* texture = new lyr::Texture();
        texture->m_width = 64;
        texture->m_height = 64;
        tree->root()->addResource("textures/bonuses", texture, true);
    }
    if (tree->get<lyr::Sprite2D::Options>(name) == nullptr) {
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "textures/bonuses";
        options->TextureRectangle = lyr::Rect2D(0, 0, size, size);
        options->Rectangle = lyr::Rect2D(0, 0, size, size);
        tree->root()->addResource(name, options, true);
    }
}

/// A kind whose look "bonus/<name>" resolves, without animation or function.
inline void registerBonusKind(Game& game, const lyr::String& name, unsigned int prize = 0, bool combo = false)
{
    addBonusLook(game.renderer(), "bonus/" + name);
    game.bonusGlobalOptions()->addDefinition(name, prize, combo, "bonus/" + name, nullptr,
                                             jsglue::CompiledFunction());
}

} // namespace gametesting
