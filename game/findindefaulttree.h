#pragma once

#include "core/lyrstring.h"
#include "render/renderer.h"
#include "resource/folder.h"
#include "resource/tree.h"

namespace game
{

/// The resource of that name and class T in the renderer's default tree (""): its root folder first, where a
/// resource of another class counts as missing, then each of its subtrees in order; null for no renderer, an
/// empty name or no hit.
template <typename T>
T* findInDefaultTree(lyr::Renderer* renderer, const lyr::String& name)
{
    lyr::resource::Tree* tree = renderer && !name.empty() ? renderer->tree("") : nullptr;
    return tree ? tree->get<T>(name) : nullptr;
}

} // namespace game
