// The quiet stand-ins of the level actors and bosses: what they keep, what they refuse, the tasks, bosses and
// artifacts that tests register, and the script callables they bind.
#include "game/artifacts/abstractartifact.h"
#include "game/artifacts/artifactrockets.h"
#include "game/artifacts/registry.h"
#include "game/bosses/boss.h"
#include "game/bosses/bossfactory.h"
#include "game/bosses/bossstatics.h"
#include "game/bosses/oculmorthsynceyes.h"
#include "game/bullets/bulletregistry.h"
#include "game/pads/pads.h"

#include "core/refcountable.h"
#include "plugins/jsglue/context.h"
#include "tests/support/testboss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using game::artifacts::AbstractArtifact;

class TestArtifact : public AbstractArtifact
{
public:
    explicit TestArtifact(unsigned int minimumLevel)
        : AbstractArtifact({}, {}, {"test"}, {}, 0.0, false, minimumLevel)
    {
    }
};

using lyrtest::TestBoss;

// Runs the script in the context; false with the error in error.
bool run(lyr::jsglue::Context& context, const std::string& code, lyr::String* error = nullptr)
{
    lyr::String ignored;
    return context.eval(code, true, error ? error : &ignored);
}

TEST(ArtifactRegistryStandIn, HoldsTestArtifactsOnceAndAnswersNullOutOfRange)
{
    game::artifacts::Registry registry;
    EXPECT_EQ(registry.artifact(0), nullptr);
    auto* first = new TestArtifact(1);
    registry.addArtifact(first);
    registry.addArtifact(first);
    registry.addArtifact(new TestArtifact(1));
    EXPECT_EQ(registry.count(), 2u);
    EXPECT_EQ(registry.artifact(0), first);
    EXPECT_EQ(registry.artifact(2), nullptr);
    EXPECT_EQ(registry.artifact(4294967295u), nullptr);
}

TEST(ArtifactRegistryStandIn, DrawsDistinctIdsFromWhatIsNotOwnedAndAllowedAtTheLevel)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned int> minimumLevels;  // one artifact per entry
        lyr::Vector<unsigned int> active;
        lyr::Vector<unsigned int> passive;
        unsigned int level;
        unsigned int count;
        std::set<unsigned int> allowed;           // every draw comes from here
        size_t size;                              // the number of ids drawn
    };
    const Case cases[] = {
        {"empty registry", {}, {}, {}, 1, 3, {}, 0},
        {"count 0", {1, 1, 1}, {}, {}, 1, 0, {}, 0},
        {"owned 1 and 3 of five", {1, 1, 1, 1, 1}, {1}, {3}, 1, 3, {0, 2, 4}, 3},
        {"fewer candidates than asked", {1, 1, 1, 1, 1}, {1, 2}, {3}, 1, 5, {0, 4}, 2},
        {"one candidate", {1, 1, 1}, {0}, {2}, 1, 3, {1}, 1},
        {"minimum level 3 at level 2", {1, 3, 1}, {}, {}, 2, 3, {0, 2}, 2},
        {"minimum level 3 at level 3", {1, 3, 1}, {}, {}, 3, 3, {0, 1, 2}, 3},
        {"all owned: drawn from the owned", {1, 1, 3}, {0, 2}, {1}, 2, 3, {0, 1}, 2},
        {"owned ids out of range are skipped", {1}, {0, 7}, {}, 1, 3, {0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::artifacts::Registry registry;
        for (unsigned int level : c.minimumLevels) {
            registry.addArtifact(new TestArtifact(level));
        }
        std::set<unsigned int> seen;
        for (uint32_t seed = 0; seed < 40; ++seed) {
            registry.reseedGenerator(seed);
            const lyr::Vector<unsigned int> drawn = registry.randomArtifacts(c.active, c.passive, c.level, c.count);
            ASSERT_EQ(drawn.size(), c.size);
            const std::set<unsigned int> distinct(drawn.begin(), drawn.end());
            EXPECT_EQ(distinct.size(), drawn.size());
            for (unsigned int id : drawn) {
                EXPECT_TRUE(c.allowed.count(id)) << id;
                seen.insert(id);
            }
        }
        // Over forty seeds every allowed id turns up.
        EXPECT_EQ(seen, c.allowed);
    }
}

TEST(MemberCallables, PadsAndRocketsBindTheirOwnObjects)
{
    game::pads::Pads pads;
    game::artifacts::ArtifactRockets rockets;
    lyr::jsglue::Context context;
    context.addRef();
    context.registerCallable("setCooldown", pads.makeCallable(&game::pads::Pads::setDamageCooldown), true);
    context.registerCallable("addRectangularPads",
                             pads.makeCallable(&game::pads::Pads::addSettingsForRectangularPads), true);
    context.registerCallable("pauseRockets", rockets.makeCallable(&game::artifacts::ArtifactRockets::pause), true);
    context.registerCallable("resumeRockets", rockets.makeCallable(&game::artifacts::ArtifactRockets::resume), true);

    lyr::String error;
    ASSERT_TRUE(run(context, "setCooldown(250);", &error)) << error;
    EXPECT_EQ(pads.damageCooldown(), 250);
    EXPECT_FALSE(run(context, "setCooldown('long');"));
    EXPECT_EQ(pads.damageCooldown(), 250);
    // Arguments by reference: a list and a rectangle; an empty frame list adds no kind.
    ASSERT_TRUE(run(context, "addRectangularPads(['pad_1', 'pad_2'], 40, new LyrRect2D(0, 0, 10, 10));"
                             "addRectangularPads([], 40, new LyrRect2D(0, 0, 10, 10));",
                    &error))
        << error;
    EXPECT_NE(pads.settingsForRectangularPads("pad_2"), nullptr);
    EXPECT_EQ(pads.settingsForRectangularPads(""), nullptr);

    ASSERT_TRUE(run(context, "pauseRockets();", &error)) << error;
    EXPECT_TRUE(rockets.isPaused());
    ASSERT_TRUE(run(context, "resumeRockets();", &error)) << error;
    EXPECT_FALSE(rockets.isPaused());
}

TEST(BossStandIns, FactoryAndStaticsKeepWhatTheyAreGiven)
{
    game::bosses::BossFactory factory;
    EXPECT_EQ(factory.tryMake("Ombrask"), nullptr);
    EXPECT_EQ(factory.tryMake("OculMorth"), nullptr);
    factory.registerMaker("TestBoss", [] { return new TestBoss(); });
    lyr::Ref<game::bosses::Boss> boss(factory.tryMake("TestBoss"));
    ASSERT_NE(boss.get(), nullptr);
    EXPECT_EQ(boss->refsCount(), 1);

    game::bosses::BossStatics statics;
    game::bosses::OculMorthSyncEyes process;
    lyr::jsglue::Context context;
    context.addRef();
    std::string error;
    EXPECT_TRUE(statics.tryInitContext(nullptr, context, error));
    statics.setOculMorthSyncEyes(&process);
    EXPECT_EQ(statics.oculMorthSyncEyes(), &process);
    statics.reset();
    EXPECT_EQ(statics.oculMorthSyncEyes(), nullptr);
}

} // namespace
