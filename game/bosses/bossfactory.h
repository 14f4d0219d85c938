#pragma once

#include "game/bosses/boss.h"

#include "core/hash.h"
#include "core/lyrstring.h"

#include <functional>

namespace game::bosses
{

/// The maker of a boss class: a new instance, owned by the caller, with no reference taken yet.
template <typename T>
struct make_boss
{
    static Boss* make() { return new T(); }
};

/// Makes bosses by their registered names ("Ombrask", "OculMorth"); a level's script spawns them, a saved game
/// recreates them.
class BossFactory
{
public:
    using Maker = std::function<Boss*()>;

    /// Registers every boss class of the game.
    BossFactory();
    BossFactory(const BossFactory&) = delete;
    BossFactory& operator=(const BossFactory&) = delete;
    ~BossFactory();

    /// A new boss from the maker registered under the name (letter case counted), or null.
    Boss* tryMake(const lyr::String& name) const;
    /// Inserts the maker, replacing one of the same name.
    void registerMaker(const lyr::String& name, Maker maker);

private:
    lyr::Hash<lyr::String, Maker> m_makers;
};

} // namespace game::bosses
