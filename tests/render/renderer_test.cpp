/*
 * Checks the renderer that ref() shares across the process, and the thread rules of renderers
 * built on their own. The tests using ref() see one object and one log, so whatever they add to
 * that log they take out again. The thread tests construct a separate Renderer, which belongs to
 * the constructing thread, and compare what that thread and a second one are told about ownership.
 */
#include "render/renderer.h"

#include "gl/spritegeometrystorages.h"
#include "log/log.h"
#include "log/scope.h"
#include "log/target.h"
#include "os/executablepath.h"
#include "render/mainloop.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace
{

// Runs first in this program: the first ref() calls race here.
TEST(Renderer, ConcurrentFirstCallsBuildOneRenderer)
{
    // Each thread writes just its own element and the vector is not resized, so the writes need no
    // lock; join() makes them visible to the checks.
    std::vector<lyr::Renderer*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = lyr::Renderer::ref(); });
    for (auto& t : threads)
        t.join();
    for (lyr::Renderer* r : seen)
        EXPECT_EQ(r, seen[0]);
    EXPECT_NE(seen[0], nullptr);
    EXPECT_EQ(lyr::Renderer::ref(), seen[0]);
}

TEST(Renderer, OwnsTheProcessLog)
{
    lyr::Renderer* renderer = lyr::Renderer::ref();
    ASSERT_NE(renderer->log(), nullptr);
    EXPECT_EQ(lyr::log::Log::ref(), renderer->log());
    EXPECT_TRUE(renderer->log()->targets().empty());
}

class Collect : public lyr::log::Target
{
public:
    void receive(const lyr::log::Message& m) override { texts.push_back(m.message()); }
    std::vector<std::string> texts;
};

TEST(Renderer, ScopesWithoutALogUseTheRenderersLog)
{
    auto* target = new Collect();
    // This reference belongs to the test: it lets texts be read after the log has let go of the
    // target.
    target->addRef();
    lyr::Renderer::ref()->log()->addTarget(target);
    {
        // The inner block ends the scope, and so sends "Leaving", while the target is still
        // attached.
        lyr::log::Scope scope("lyr::Renderer::test", __FILE__, __LINE__, nullptr, true);
    }
    lyr::Renderer::ref()->log()->removeTarget(target);
    EXPECT_EQ(target->texts, (std::vector<std::string>{"Entering lyr::Renderer::test", "Leaving lyr::Renderer::test"}));
    target->delRef();
}

TEST(Renderer, ExecutablePathAndOwnThread)
{
    lyr::Renderer* renderer = lyr::Renderer::ref();
    const lyr::String& path = renderer->executablePath();
    EXPECT_EQ(path, lyr::os::executable_folder());
    EXPECT_EQ(path + "/renderer_services_test", lyr::os::executable_file());
    EXPECT_EQ(&renderer->executablePath(), &path) << "kept, not computed anew";

    lyr::Renderer own;
    EXPECT_TRUE(own.isOwnThread());
    bool other = true;
    std::thread t([&] { other = own.isOwnThread(); });
    t.join();
    EXPECT_FALSE(other);
    EXPECT_EQ(own.mainLoop()->renderer(), &own);
    EXPECT_FALSE(own.running());
    EXPECT_FALSE(own.mainLoop()->looping());
}

// A worker stands in for the renderer's thread for one call, and gives the part back even when the call throws.
TEST(Renderer, AnotherThreadStandsInForTheRenderersThreadForOneCall)
{
    lyr::Renderer own;
    // The sprite pools record an owner thread of their own, so it is compared separately from
    // isOwnThread().
    lyr::os::GLSpriteGeometryStorages* pools = own.gpuObjects()->spriteGeometryStorages();
    const std::thread::id mine = std::this_thread::get_id();
    ASSERT_EQ(pools->owner(), mine);
    bool inside = false;
    bool poolsInside = false;
    bool after = true;
    bool thrown = false;
    std::thread t([&] {
        own.runAsOwnThread([&] {
            inside = own.isOwnThread();
            poolsInside = pools->owner() == std::this_thread::get_id();
        });
        after = own.isOwnThread();
        try {
            // This call ends by an exception; the checks after join() show that both owners are
            // restored on this path too.
            own.runAsOwnThread([] { throw std::runtime_error("call"); });
        } catch (const std::runtime_error&) {
            thrown = true;
        }
    });
    t.join();
    EXPECT_TRUE(inside);
    EXPECT_TRUE(poolsInside);
    EXPECT_FALSE(after);
    EXPECT_TRUE(thrown);
    EXPECT_TRUE(own.isOwnThread());
    EXPECT_EQ(pools->owner(), mine);
}

}
