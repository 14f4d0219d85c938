#pragma once

// Card kinds whose faces resolve, for the tests that place cards: sprite options over a texture in the renderer's
// default tree, registered with the game's card options.

#include "game/cards/cardglobaloptions.h"
#include "game/game.h"

#include "custom/customschema.h"

#include "render/renderer.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <picojson.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace gametesting
{

/// Sprite options of that name (a 40 × 56 face at the origin) over the texture "textures/cards", in the renderer's
/// default tree, made when missing.
inline void addCardFace(lyr::Renderer* renderer, const lyr::String& name, double width = 40, double height = 56)
{
    lyr::resource::Tree* tree = renderer->tree("");
    if (tree == nullptr) {
        tree = new lyr::resource::Tree(renderer);
        renderer->addTree("", tree);
    }
    if (tree->get<lyr::Texture>("textures/cards") == nullptr) {
        auto* texture = new lyr::Texture();
        texture->m_width = 256;
        texture->m_height = 256;
        tree->root()->addResource("textures/cards", texture, true);
    }
    if (tree->get<lyr::Sprite2D::Options>(name) == nullptr) {
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "textures/cards";
        options->TextureRectangle = lyr::Rect2D(0, 0, width, height);
        options->Rectangle = lyr::Rect2D(0, 0, width, height);
        tree->root()->addResource(name, options, true);
    }
}

/// A kind named name with one face per entry of faces (each one frame), all resolving.
inline void registerCardKind(Game& game, const lyr::String& name, const std::vector<std::string>& faces)
{
    lyr::Vector<lyr::Vector<lyr::String>> lists;
    for (const std::string& face : faces) {
        addCardFace(game.renderer(), face);
        lists.push_back(lyr::Vector<lyr::String>{face});
    }
    game.cardGlobalOptions()->setCardProperties(lists, {name});
}

/// The kinds "cards/red", "cards/blue" and "cards/gold", one face each, as the level databases of the tests name
/// them.
inline void registerCardKinds(Game& game)
{
    for (const char* kind : {"cards/red", "cards/blue", "cards/gold"}) {
        registerCardKind(game, kind, {std::string(kind)});
    }
}

/// The custom schemas of a schemas file (the content's "resources/schemas.json": the card's "life", "burst_template"
/// and "emit_lightning_strike"), each under its name in the root of the tree, as the core list loads them; false
/// when the file cannot be read or an entry does not load.
inline bool addCustomSchemas(lyr::resource::Tree* tree, const std::string& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    picojson::value list;
    if (!in || !picojson::parse(list, text.str()).empty() || !list.is<picojson::array>()) {
        return false;
    }
    for (const picojson::value& entry : list.get<picojson::array>()) {
        if (!entry.is<picojson::object>() || !entry.get("name").is<std::string>()) {
            return false;
        }
        auto* schema = new lyr::db::custom::Schema();
        if (!schema->load(entry)) {
            delete schema;
            return false;
        }
        schema->enableStoringLinks();
        tree->root()->addResource(entry.get("name").get<std::string>(), schema, true);
    }
    return true;
}

} // namespace gametesting
