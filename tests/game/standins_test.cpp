// The quiet stand-ins of the level actors and bosses: what they keep, what they refuse, the tasks, bosses and
// artifacts that tests register, and the script callables they bind.
#include "game/artifacts/abstractartifact.h"
#include "game/artifacts/artifactrockets.h"
#include "game/artifacts/registry.h"
#include "game/bosses/boss.h"
#include "game/bosses/bossstatics.h"
#include "game/bosses/oculmorthsynceyes.h"
#include "game/bullets/bulletregistry.h"
#include "game/pads/pads.h"

#include "core/refcountable.h"
#include "plugins/jsglue/context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{


// Runs the script in the context; false with the error in error.
bool run(lyr::jsglue::Context& context, const std::string& code, lyr::String* error = nullptr)
{
    lyr::String ignored;
    return context.eval(code, true, error ? error : &ignored);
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

TEST(BossStandIns, StaticsKeepWhatTheyAreGiven)
{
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
