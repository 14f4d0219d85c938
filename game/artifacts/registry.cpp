#include "game/artifacts/registry.h"

#include "game/gamehelpers.h"

#include <algorithm>

namespace game::artifacts
{

namespace
{

bool contains(const lyr::Vector<unsigned int>& ids, unsigned int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

Registry::Registry()
{
    random_device device;
    m_generator.seed(device());
}

Registry::~Registry()
{
    for (AbstractArtifact* artifact : m_artifacts) {
        delete artifact;
    }
}

void Registry::addArtifact(AbstractArtifact* artifact)
{
    if (std::find(m_artifacts.begin(), m_artifacts.end(), artifact) == m_artifacts.end()) {
        m_artifacts.push_back(artifact);
    }
}

AbstractArtifact* Registry::artifact(unsigned int id) const
{
    return id < m_artifacts.size() ? m_artifacts[id] : nullptr;
}

void Registry::addFiltered(lyr::Vector<unsigned int>& out, const lyr::Vector<unsigned int>& ids,
                           unsigned int level) const
{
    for (unsigned int id : ids) {
        if (id < m_artifacts.size() && m_artifacts[id] && m_artifacts[id]->minimumLevel() <= level) {
            out.push_back(id);
        }
    }
}

lyr::Vector<unsigned int> Registry::randomArtifacts(const lyr::Vector<unsigned int>& ownedActive,
                                                    const lyr::Vector<unsigned int>& ownedPassive, unsigned int level,
                                                    unsigned int count)
{
    lyr::Vector<unsigned int> candidates;
    for (unsigned int id = 0; id < m_artifacts.size(); ++id) {
        if (!contains(ownedActive, id) && !contains(ownedPassive, id) && m_artifacts[id] &&
            m_artifacts[id]->minimumLevel() <= level) {
            candidates.push_back(id);
        }
    }
    // With nothing new to offer, the player is offered what the player already owns.
    if (candidates.empty()) {
        addFiltered(candidates, ownedActive, level);
        addFiltered(candidates, ownedPassive, level);
    }
    lyr::Vector<unsigned int> drawn;
    for (unsigned int i = 0; i < count && !candidates.empty(); ++i) {
        if (candidates.size() == 1) {
            drawn.push_back(candidates[0]);
            candidates.clear();
            break;
        }
        // Uniform by rejection, so that no index is favoured.
        const uint32_t n = static_cast<uint32_t>(candidates.size());
        const uint32_t d = 4294967295u / n;
        uint32_t value = 0;
        do {
            value = static_cast<uint32_t>(m_generator());
        } while (value >= n * d);
        const size_t index = value / d;
        drawn.push_back(candidates[index]);
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(index));
    }
    return drawn;
}

bool Registry::tryInitContext(lyr::jsglue::Context&, std::string&)
{
    return true;
}

} // namespace game::artifacts
