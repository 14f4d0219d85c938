#include "game/artifacts/registry.h"

namespace game::artifacts
{

Registry::Registry() = default;

Registry::~Registry()
{
    for (AbstractArtifact* artifact : m_artifacts) {
        delete artifact;
    }
}

unsigned int Registry::add(AbstractArtifact* artifact)
{
    m_artifacts.push_back(artifact);
    return m_artifacts.size() - 1;
}

AbstractArtifact* Registry::artifact(unsigned int id) const
{
    return id < m_artifacts.size() ? m_artifacts[id] : nullptr;
}

lyr::Vector<unsigned int> Registry::randomArtifacts(const lyr::Vector<unsigned int>&,
                                                    const lyr::Vector<unsigned int>&, unsigned int, unsigned int)
{
    return lyr::Vector<unsigned int>();
}

bool Registry::tryInitContext(lyr::jsglue::Context&, std::string&)
{
    return true;
}

} // namespace game::artifacts
