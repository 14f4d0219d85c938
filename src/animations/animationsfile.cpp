/*
 * Turns a JSON document into named animations and brings a resource folder in line with it. The
 * text is first parsed into name and entry pairs, then each entry becomes an animation through the
 * file's own factory, and the result is compared with what the file supplied before. Everything
 * that can report an error runs before the folder is changed, so a failed load only has to free
 * the new animations. A reload takes the same path with the force flag set and the tree's root as
 * the folder.
 */
#include "animations/animationsfile.h"

#include "animations/animationsanimation.h"
#include "db/jsonreaders.h"
#include "resource/factory.h"
#include "resource/folder.h"
#include "resource/tree.h"

#include <algorithm>

namespace lyr::animations
{

using lyr::resource::ErrorList;
using lyr::resource::ResourceList;

File::File(const lyr::String& name) : lyr::resource::ResourceFile(name)
{
}

File::~File() = default;

ErrorList File::load(lyr::resource::Folder* folder)
{
    return load(folder, false);
}

ErrorList File::reload()
{
    // Without a tree that has a root there is no folder to load into, so the caller gets a single
    // load error.
    if (!m_tree || !m_tree->root()) {
        ErrorList errors;
        errors.push_back(new lyr::resource::ResourceLoadError(m_name));
        return errors;
    }
    return load(m_tree->root(), true);
}

void File::tryParsePartial(Entries& entries, ErrorList& errors, bool force) const
{
    const lyr::Maybe<lyr::String> text = tryReadToString(force);
    if (!text.exists()) {
        errors.push_back(new lyr::resource::FileLoadError(m_name));
        return;
    }
    // A blank file is valid and yields no entries and no error. load() then carries on with an
    // empty list, which is still compared with the old resources.
    if (text.value().consistsOfWhitespaceCharacters()) {
        return;
    }
    // Read with the "C" numeric locale for this thread only; trailing text fails the parse.
    std::string error;
    const picojson::value document = picojson::parse_string(text.value(), &error);
    if (!error.empty()) {
        errors.push_back(new lyr::resource::JSONParseError());
        return;
    }
    if (!document.is<picojson::object>()) {
        errors.push_back(new lyr::resource::MalformedResourceEntry(document));
        return;
    }
    lyr::Vector<std::string> names;
    for (const auto& [name, value] : document.get<picojson::object>()) {
        (void)value;
        names.push_back(name);
    }
    // Sorting fixes the order in which animations are made and errors are listed. The comparison
    // is by bytes, so "B" comes before "a".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const picojson::value& entry = document.get(name);
        // load() reads "type" as a string without testing it again, so only objects with a string
        // "type" may enter the list. A bad entry does not end the loop, so later ones are reported
        // too.
        const picojson::value* type = picojson::get_property(entry, "type");
        if (entry.is<picojson::object>() && type && type->is<std::string>()) {
            entries.push_back(lyr::Pair<lyr::String, picojson::value>{lyr::String(name), entry});
        } else {
            errors.push_back(new lyr::resource::MalformedResourceEntry(entry));
        }
    }
}

ErrorList File::load(lyr::resource::Folder* folder, bool force)
{
    ErrorList errors;
    if (!folder) {
        errors.push_back(new lyr::resource::ResourceLoadError(m_name));
        return errors;
    }
    Entries entries;
    tryParsePartial(entries, errors, force);
    if (!errors.empty()) {
        return errors;
    }
    ResourceList made;
    for (const auto& [name, entry] : entries) {
        const lyr::String type(entry.get("type").get<std::string>());
        Animation* animation = m_factory.create(type);
        if (animation && animation->loadFromValue(entry)) {
            if (m_tree && m_tree->shouldStoreLinks()) {
                animation->enableStoringLinks();
            }
            animation->setName(name);
            animation->setFactoryName(type);
            animation->setPhysicalFile(this);
            made.push_back(lyr::Pair<lyr::String, lyr::resource::Resource*>{name, animation});
        } else {
            // This branch also handles an unknown type, where the pointer is null and the delete
            // does nothing.
            delete animation;
            errors.push_back(new lyr::resource::MalformedResourceEntry(entry));
        }
    }
    if (!errors.empty()) {
        lyr::resource::free(made);
        return errors;
    }
    ResourceList old;
    createOldResourceList(old);
    ResourceList toAdd;
    ResourceList toReplace;
    ResourceList toRemove;
    diffResourcesLists(old, made, toAdd, toReplace, toRemove);
    // Names are checked against the whole tree when it has a root, otherwise only against the
    // given folder. Only additions are checked, because a replacement's name is expected to be
    // there already.
    lyr::resource::Folder* root = m_tree && m_tree->root() ? m_tree->root() : folder;
    for (lyr::resource::Error* error : lyr::resource::Tree::duplicatesToErrors(root->duplicatesBetween(toAdd))) {
        errors.push_back(error);
    }
    // Planned removals can add errors as well, so this check has to come before the first change
    // to the folder.
    convertReferencedOptionsToBeRemovedToErrors(toRemove, errors);
    if (!errors.empty()) {
        lyr::resource::free(made);
        return errors;
    }
    folder->addResources(toAdd, true);
    folder->replaceResources(toReplace);
    folder->removeResources(toRemove, true);
    replaceResources(made);
    return errors;
}

void registerAnimationFileType()
{
    lyr::resource::builtins::registerFile(
        "lyr::animations::File", [](lyr::resource::Factory&) -> lyr::resource::ResourceFile* { return new File(); });
}

} // namespace lyr::animations
