// Stand-in until subsystem 12: an artifact registry that holds no artifact of its own (tests may register theirs), draws the random choice from what it holds and registers no script API; it leaves out every real artifact.
#pragma once

#include "game/artifacts/abstractartifact.h"

#include "core/vector.h"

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
    Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;
    /// Deletes the artifacts.
    ~Registry();

    void setGame(Game* game) { m_game = game; }
    /// Takes ownership; the artifact's id is its index.
    unsigned int add(AbstractArtifact* artifact);
    unsigned int count() const { return m_artifacts.size(); }
    /// The artifact of that id, or null.
    AbstractArtifact* artifact(unsigned int id) const;
    /// Up to count distinct random ids of artifacts that are not owned or excluded and whose minimum level is at
    /// most level.
    lyr::Vector<unsigned int> randomArtifacts(const lyr::Vector<unsigned int>& owned,
                                              const lyr::Vector<unsigned int>& excluded, unsigned int level,
                                              unsigned int count);
    /// Registers the registry's script API; false with a text in error on failure.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);

private:
    Game* m_game = nullptr;
    lyr::Vector<AbstractArtifact*> m_artifacts;
};

} // namespace game::artifacts
