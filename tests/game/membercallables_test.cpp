// Script callables bound to the members of a level actor: the pads' and the artifact rockets' own objects, their
// arguments by value and by reference, and a call with an argument of the wrong type refused.
#include "game/artifacts/artifactrockets.h"
#include "game/pads/pads.h"

#include "plugins/jsglue/context.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
