/*
 * Holds the artifacts that scripts register and draws random ones to offer. An artifact's id is
 * its index in the list, so ids follow the order of registration and stay valid because nothing is
 * removed before the destructor. Scripts fill the registry through the functions that
 * tryInitContext installs, and randomArtifacts then picks from the list by chapter, ownership and
 * the omitted ids.
 */
#include "game/artifacts/registry.h"

#include "game/artifacts/scriptedartifact.h"
#include "game/gamehelpers.h"

#include "jsglue/callables.h"
#include "plugins/jsglue/context.h"

#include <algorithm>

namespace game::artifacts
{

namespace
{

using Texts = lyr::Vector<lyr::String>;

} // namespace

Registry::Registry()
{
    random_device device;
    m_generator.seed(device());
}

Registry::~Registry()
{
    // The registry owns what addArtifact receives, including the scripted artifacts made in
    // tryInitContext.
    for (AbstractArtifact* artifact : m_artifacts) {
        delete artifact;
    }
}

void Registry::addArtifact(AbstractArtifact* artifact)
{
    // A repeated pointer would get a second id and be deleted twice by the destructor.
    if (std::find(m_artifacts.begin(), m_artifacts.end(), artifact) == m_artifacts.end()) {
        m_artifacts.push_back(artifact);
    }
}

AbstractArtifact* Registry::artifact(unsigned int id) const
{
    return id < m_artifacts.size() ? m_artifacts[id] : nullptr;
}

const lyr::Vector<lyr::String>& Registry::artifactIcons(unsigned int id) const
{
    const AbstractArtifact* found = artifact(id);
    // An unknown id gets the default icons, so the caller has a list to show in either case.
    return found ? found->icons() : m_default_icons;
}

bool Registry::notInList(unsigned int id, const lyr::Vector<unsigned int>& ids)
{
    return std::find(ids.begin(), ids.end(), id) == ids.end();
}

void Registry::addFiltered(lyr::Vector<unsigned int>& out, const lyr::Vector<unsigned int>& ids,
                           unsigned int chapter) const
{
    for (unsigned int id : ids) {
        // Owned ids come from the caller, so they are checked against the list before use. A
        // minimum chapter equal to the current one qualifies.
        if (id < m_artifacts.size() && m_artifacts[id] && m_artifacts[id]->minimumChapter() <= chapter) {
            out.push_back(id);
        }
    }
}

lyr::Vector<unsigned int> Registry::randomArtifacts(const lyr::Vector<unsigned int>& ownedActive,
                                                    const lyr::Vector<unsigned int>& ownedPassive, unsigned int chapter,
                                                    unsigned int count)
{
    lyr::Vector<unsigned int> candidates;
    for (unsigned int id = 0; id < m_artifacts.size(); ++id) {
        // A new candidate must be neither omitted nor owned, and its minimum chapter must have
        // been reached.
        if (notInList(id, m_omitted) && notInList(id, ownedActive) && notInList(id, ownedPassive) &&
            m_artifacts[id] && m_artifacts[id]->minimumChapter() <= chapter) {
            candidates.push_back(id);
        }
    }
    // With nothing new to offer, the player is offered what the player already owns.
    if (candidates.empty()) {
        // The omitted list is not consulted here, so an owned artifact can be offered even if it
        // is omitted from the draw of new ones.
        addFiltered(candidates, ownedActive, chapter);
        addFiltered(candidates, ownedPassive, chapter);
    }
    lyr::Vector<unsigned int> drawn;
    // Fewer than count ids come back when the candidates run out, and none when there were none.
    for (unsigned int i = 0; i < count && !candidates.empty(); ++i) {
        // The last candidate needs no random number.
        if (candidates.size() == 1) {
            drawn.push_back(candidates[0]);
            candidates.clear();
            break;
        }
        // Uniform by rejection, so that no index is favoured.
        const uint32_t n = static_cast<uint32_t>(candidates.size());
        // The range is cut into n equal blocks of d values. For n = 3, d is 1431655765 and n * d
        // is 4294967295, so only that top value is drawn again; the product cannot overflow, as d
        // is rounded down.
        const uint32_t d = 4294967295u / n;
        uint32_t value = 0;
        do {
            value = static_cast<uint32_t>(m_generator());
        } while (value >= n * d);
        // The block number is the index: for n = 3 a value of 2000000000 gives 1.
        const size_t index = value / d;
        drawn.push_back(candidates[index]);
        // Removing the drawn entry prevents the same position from being drawn twice: from 4, 7
        // and 9, index 1 draws 7 and leaves 4 and 9.
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(index));
    }
    return drawn;
}

bool Registry::tryInitContext(lyr::jsglue::Context& context, std::string& error)
{
    // The callables capture this registry, so it has to outlive any script call to them. They are
    // registered before the script below, which refers to them by name.
    context.registerCallable(
        "_artifact_registry_add_passive_artifact",
        new jsglue::VoidLambda<Texts, Texts, Texts, Texts, unsigned int, jsglue::CompiledFunction>(
            [this](Texts pictures, Texts icons, Texts names, Texts descriptions, unsigned int chapter,
                   jsglue::CompiledFunction effect) {
                // A passive artifact has no cool-down argument in the script call; 0.0 is passed
                // for it.
                addArtifact(new ScriptedArtifact(pictures, icons, names, descriptions, 0.0, true, chapter, effect));
            }),
        true);
    context.registerCallable(
        "_artifact_registry_add_active_artifact",
        new jsglue::VoidLambda<Texts, Texts, Texts, Texts, double, unsigned int, jsglue::CompiledFunction>(
            [this](Texts pictures, Texts icons, Texts names, Texts descriptions, double coolDown,
                   unsigned int chapter, jsglue::CompiledFunction effect) {
                addArtifact(
                    new ScriptedArtifact(pictures, icons, names, descriptions, coolDown, false, chapter, effect));
            }),
        true);
    context.registerCallable(
        "_artifact_registry_set_default_icon_size",
        new jsglue::VoidLambda<double, double>([this](double width, double height) {
            setDefaultIconSize(width, height);
        }),
        true);
    context.registerCallable("_artifact_registry_set_default_icons",
                             new jsglue::VoidLambda<Texts>([this](Texts icons) { setDefaultIcons(icons); }), true);
    context.registerCallable(
        "_artifact_registry_set_omitted_from_random_artifacts",
        new jsglue::VoidLambda<lyr::Vector<unsigned int>>([this](lyr::Vector<unsigned int> ids) {
            setOmittedFromRandomArtifacts(ids);
        }),
        true);
    lyr::String message;
    // Assigns into an existing game object, so that object must be defined in the context before
    // this runs.
    if (!context.eval("game.ArtifactRegistry = {};\n"
                      "game.ArtifactRegistry.addPassiveArtifact = _artifact_registry_add_passive_artifact;\n"
                      "game.ArtifactRegistry.addActiveArtifact = _artifact_registry_add_active_artifact;\n"
                      "game.ArtifactRegistry.setDefaultIconSize = _artifact_registry_set_default_icon_size;\n"
                      "game.ArtifactRegistry.setDefaultIcons = _artifact_registry_set_default_icons;\n"
                      "game.ArtifactRegistry.setOmittedFromRandomArtifacts = "
                      "_artifact_registry_set_omitted_from_random_artifacts;\n",
                      true, &message)) {
        // The error text is written only on failure; the callables registered above are not
        // withdrawn.
        error = std::string(message);
        return false;
    }
    return true;
}

} // namespace game::artifacts
