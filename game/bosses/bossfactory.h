// Stand-in until subsystem 15: a boss factory with no maker of its own (tests may register one), so tryMake gives null; it leaves out both bosses.
#pragma once

#include "game/bosses/boss.h"

#include "core/hash.h"
#include "core/lyrstring.h"

#include <functional>

namespace game::bosses
{

/// Makes bosses by name.
class BossFactory
{
public:
    using Maker = std::function<Boss*()>;

    BossFactory();
    BossFactory(const BossFactory&) = delete;
    BossFactory& operator=(const BossFactory&) = delete;
    ~BossFactory();

    /// A new boss from the maker registered under the name, or null.
    Boss* tryMake(const lyr::String& name) const;
    void registerMaker(const lyr::String& name, Maker maker);

private:
    lyr::Hash<lyr::String, Maker> m_makers;
};

} // namespace game::bosses
