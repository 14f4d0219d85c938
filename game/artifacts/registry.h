// Stand-in until subsystem 12: an artifact registry that holds no artifact of its own (tests may register theirs), draws the random choice from what it holds and registers no script API; it leaves out every real artifact and the omitted ids.
#pragma once

#include "game/artifacts/abstractartifact.h"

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

/// Every artifact of the game, by id (its index).
class Registry
{
public:
    /// The generator seeded from the game's random device.
    Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;
    /// Deletes the artifacts.
    ~Registry();

    void setGame(Game* game) { m_game = game; }
    /// Appends the artifact and takes ownership, unless that same object is already held; the id is its index.
    void addArtifact(AbstractArtifact* artifact);
    unsigned int count() const { return m_artifacts.size(); }
    /// The artifact of that id, or null.
    AbstractArtifact* artifact(unsigned int id) const;
    /// Up to count distinct random ids of artifacts that are not owned (active or passive) and whose minimum
    /// level is at most level; when there is none, drawn from the owned ids with that minimum level instead.
    lyr::Vector<unsigned int> randomArtifacts(const lyr::Vector<unsigned int>& ownedActive,
                                              const lyr::Vector<unsigned int>& ownedPassive, unsigned int level,
                                              unsigned int count);
    /// Seeds the registry's generator anew (tests).
    void reseedGenerator(uint32_t seed) { m_generator.seed(seed); }
    /// Registers the registry's script API (nothing yet); always true.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);

private:
    /// Appends, in the order given, every id below the number of artifacts whose minimum level is at most level.
    void addFiltered(lyr::Vector<unsigned int>& out, const lyr::Vector<unsigned int>& ids, unsigned int level) const;

    Game* m_game = nullptr;
    lyr::Vector<AbstractArtifact*> m_artifacts;
    std::mt19937 m_generator;
};

} // namespace game::artifacts
