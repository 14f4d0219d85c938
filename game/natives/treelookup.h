#pragma once

#include "core/lyrstring.h"
#include "render/renderer.h"
#include "resource/folder.h"
#include "resource/tree.h"

namespace game::natives
{

/// The resource of that name and class T in the renderer's default tree (""): its root folder first, where a
/// resource of another class counts as missing, then each of its subtrees in order; null when none has one.
template <typename T>
T* findResource(lyr::Renderer* renderer, const lyr::String& name)
{
    lyr::resource::Tree* tree = renderer ? renderer->tree("") : nullptr;
    return tree ? tree->get<T>(name) : nullptr;
}

/// The folder of that name in the root folder of the renderer's default tree, else in the root folders of that
/// tree's subtrees in order; null when none has it.
inline lyr::resource::Folder* findFolder(lyr::Renderer* renderer, const lyr::String& name)
{
    lyr::resource::Tree* tree = renderer ? renderer->tree("") : nullptr;
    if (!tree) {
        return nullptr;
    }
    if (lyr::resource::Folder* folder = tree->root()->folder(name)) {
        return folder;
    }
    for (lyr::resource::Tree* subtree : tree->subtrees()) {
        if (lyr::resource::Folder* folder = subtree->root()->folder(name)) {
            return folder;
        }
    }
    return nullptr;
}

} // namespace game::natives
