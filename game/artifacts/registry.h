#pragma once

#include "game/artifacts/abstractartifact.h"

#include "core/geometry2d.h"
#include "core/vector.h"

#include <random>
#include <string>

class Game;

namespace lyr::jsglue
{
class Context;
}

namespace game::artifacts
{

/// Every artifact of the game, by id (its index in registration order), with the HUD's default icons and the
/// random offer of the act-complete screen. Owns the artifacts.
class Registry
{
public:
    /// The generator seeded once from the game's random device.
    Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;
    /// Deletes the artifacts.
    ~Registry();

    void setGame(Game* game) { m_game = game; }
    Game* game() const { return m_game; }
    /// Appends the artifact and takes ownership, unless that same object is already held.
    void addArtifact(AbstractArtifact* artifact);
    unsigned int count() const { return m_artifacts.size(); }
    /// The artifact of that id, or null.
    AbstractArtifact* artifact(unsigned int id) const;
    /// The artifact's icons; the default icons for an unknown id.
    const lyr::Vector<lyr::String>& artifactIcons(unsigned int id) const;

    void setDefaultIconSize(double width, double height) { m_default_icon_size = lyr::Size2D(width, height); }
    const lyr::Size2D& defaultIconSize() const { return m_default_icon_size; }
    void setDefaultIcons(const lyr::Vector<lyr::String>& icons) { m_default_icons = icons; }
    const lyr::Vector<lyr::String>& defaultIcons() const { return m_default_icons; }
    /// The ids never offered at random.
    void setOmittedFromRandomArtifacts(const lyr::Vector<unsigned int>& ids) { m_omitted = ids; }
    const lyr::Vector<unsigned int>& omittedFromRandomArtifacts() const { return m_omitted; }

    static bool notInList(unsigned int id, const lyr::Vector<unsigned int>& ids);
    /// Appends, in the order given, every id below the number of artifacts whose minimum chapter is at most chapter.
    void addFiltered(lyr::Vector<unsigned int>& out, const lyr::Vector<unsigned int>& ids, unsigned int chapter) const;
    /// Up to count distinct random ids of artifacts neither owned nor omitted whose minimum chapter is at most
    /// chapter; when there is none, drawn from the owned ids (active first) filtered by chapter alone.
    lyr::Vector<unsigned int> randomArtifacts(const lyr::Vector<unsigned int>& ownedActive,
                                              const lyr::Vector<unsigned int>& ownedPassive, unsigned int chapter,
                                              unsigned int count);
    /// Seeds the registry's generator anew (tests).
    void reseedGenerator(uint32_t seed) { m_generator.seed(seed); }
    /// Registers game.ArtifactRegistry; false with the error text when the evaluation fails.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);

private:
    lyr::Vector<AbstractArtifact*> m_artifacts;
    lyr::Size2D m_default_icon_size;
    lyr::Vector<lyr::String> m_default_icons;
    std::mt19937 m_generator;
    lyr::Vector<unsigned int> m_omitted;
    Game* m_game = nullptr;
};

} // namespace game::artifacts
