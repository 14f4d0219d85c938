// Stand-in until subsystem 15: the bosses' shared settings object, keeping the second boss's eye-sync process it is given until reset; its script registration succeeds with nothing to register and it holds no second-boss settings.
#pragma once

#include <string>

class Game;

namespace lyr::jsglue
{
class Context;
}

namespace game::bosses
{

class OculMorthSyncEyes;

/// The settings shared by the bosses of every level.
class BossStatics
{
public:
    BossStatics();
    BossStatics(const BossStatics&) = delete;
    BossStatics& operator=(const BossStatics&) = delete;
    ~BossStatics();

    /// Deletes and recreates the second boss's settings, which forget the eye-sync process.
    void reset();
    /// Registers the second boss's settings natives; false with a text in error on failure.
    bool tryInitContext(Game* game, lyr::jsglue::Context& context, std::string& error);
    /// The eye-sync process of the second boss (the pipeline owns it; this only keeps the pointer).
    void setOculMorthSyncEyes(OculMorthSyncEyes* process) { m_sync_eyes = process; }
    OculMorthSyncEyes* oculMorthSyncEyes() const { return m_sync_eyes; }

private:
    OculMorthSyncEyes* m_sync_eyes = nullptr;
};

} // namespace game::bosses
