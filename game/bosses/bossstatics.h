#pragma once

#include <memory>
#include <string>

class Game;

namespace lyr::jsglue
{
class Context;
}

namespace game::bosses
{

class OculMorthStatics;
class OculMorthSyncEyes;

/// Owns the second boss's configuration and makes it anew for every level; the script functions that fill it reach
/// the current one through this object.
class BossStatics
{
public:
    BossStatics();
    BossStatics(const BossStatics&) = delete;
    BossStatics& operator=(const BossStatics&) = delete;
    ~BossStatics();

    /// Replaces the configuration by a fresh one, first removing the eye-sync process it holds from the renderer's
    /// pipeline (it would move sprites and bodies the level lets go of).
    void reset();
    /// Registers the second boss's script functions and keeps the game for its renderer; true.
    bool tryInitContext(Game* game, lyr::jsglue::Context& context, std::string& error);
    /// Hands the eye-sync process to the current configuration; one it replaces is removed from the pipeline.
    void setOculMorthSyncEyes(OculMorthSyncEyes* process) const;
    OculMorthSyncEyes* oculMorthSyncEyes() const;

    OculMorthStatics* oculMorthStatics() const { return m_statics.get(); }

private:
    std::unique_ptr<OculMorthStatics> m_statics;
    Game* m_game = nullptr;
};

} // namespace game::bosses
