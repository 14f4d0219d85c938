/*
 * Drives a process that moves textures to or from the GPU a few per frame, and compares the number
 * of uploaded textures after each frame with an expected state. The fixture opens a real renderer,
 * writes one small bitmap and one tone, and registers resource trees by name, which is how tasks
 * refer to them. Tests queue a tree name and then call process() in the place of the render loop.
 * Frames and GL calls stay on the test's own thread; a loader thread, where there is one, only
 * queues or waits.
 */
#include "utils/resourcetransferprocess.h"

#include "tests/irrklang/tone.h"

#include "core/refcountable.h"
#include "imageformats/decoders.h"
#include "log/log.h"
#include "log/target.h"
#include "os/irrklang/control.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/errors.h"
#include "resource/factory.h"
#include "resource/tree.h"
#include "sound/engine.h"
#include "sound/sound.h"
#include "texture/texture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

using lyr::Texture;
using lyr::irrklang::Sound;
using utils::ResourceTransferProcess;

// Keeps the text of messages at CRITICAL or above, so that tests can count failure reports and
// read them.
class CriticalLines : public lyr::log::Target
{
public:
    void receive(const lyr::log::Message& m) override
    {
        if (m.priority() >= lyr::log::CRITICAL) {
            lines.push_back(m.message());
        }
    }
    std::vector<std::string> lines;
};

// Fails the upload of one texture: a number of times, or always (-1).
class FailingProcess : public ResourceTransferProcess
{
public:
    using ResourceTransferProcess::ResourceTransferProcess;
    Texture* failing = nullptr;
    int failuresLeft = 0;

protected:
    void uploadTexture(Texture* texture) override
    {
        // Both members must be set for a failure: the default count of 0 lets every upload
        // through.
        if (texture == failing && failuresLeft != 0) {
            // A count of -1 is not decremented, so it never reaches 0 and the texture fails each
            // time.
            if (failuresLeft > 0) {
                --failuresLeft;
            }
            // Thrown before the base class is called, so the texture stays off the GPU.
            throw std::runtime_error("upload refused");
        }
        ResourceTransferProcess::uploadTexture(texture);
    }
};

class Transfer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::irrklang::setManualRendering(true);
        // Registered before any tree is loaded, because the loader finds resource types by the
        // names in the list.
        lyr::registerTextureResourceTypes();
        renderer = lyr::Renderer::ref();
        renderer->init(lyr::Settings());
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without a context.
        ASSERT_TRUE(renderer->initRendererBeforeLoop()) << "no window or context (is a display running?)";
        // The content does not matter to these tests, which only ask whether a texture is on the
        // GPU; 4 * 4 pixels of 3 bytes make 48 zeros.
        const unsigned char pixels[4 * 4 * 3] = {};
        image = dir.file("tile.bmp");
        ASSERT_TRUE(lyr::imageformats::dumpToBMP(image, 4, 4, 3, pixels));
        tone = dir.file("tone.wav");
        ASSERT_TRUE(lyrtest::writeTone(tone, {lyrtest::kWav16, 1, 44100, 0.05}));
        critical = new CriticalLines();
        // The fixture's own reference keeps the target readable even if the log lets go of it.
        // TearDown gives it back after removing the target.
        critical->addRef();
        lyr::log::Log::ref()->addTarget(critical);
    }
    void TearDown() override
    {
        lyr::log::Log::ref()->removeTarget(critical);
        critical->delRef();
        // The trees leave the renderer and the fixture before the renderer shuts down, so that
        // textures released with them still have a context.
        for (const auto& [name, tree] : trees) {
            renderer->removeTree(name);
        }
        trees.clear();
        renderer->deinitRendererAfterLoop();
        lyr::irrklang::Engine::freeInstance();
        ::irrklang::setManualRendering(false);
    }

    // A tree of textures and sounds registered with the renderer under its name; "a/b" names live in folders.
    lyr::resource::Tree* addTree(const std::string& name, const std::vector<std::string>& textures,
                                 const std::vector<std::string>& sounds = {})
    {
        lyr::Ref<lyr::resource::Tree> tree = lyr::makeRef<lyr::resource::Tree>(renderer);
        // The sound type is added to this tree's own factory, and has to be there before the list
        // is loaded.
        lyr::irrklang::registerSoundType(*tree->factory());
        std::string list = "[";
        for (const std::string& texture : textures) {
            // A list longer than the opening bracket already has an entry, so a comma is needed.
            // Each entry names the same bitmap file but becomes a texture of its own.
            list += (list.size() > 1 ? "," : "") + std::string(R"({"type":"lyr::Texture","filename":")") + image +
                    R"(","name":")" + texture + R"(","no-mipmaps":true})";
        }
        for (const std::string& sound : sounds) {
            list += (list.size() > 1 ? "," : "") + std::string(R"({"type":"lyr::irrklang::Sound","filename":")") +
                    tone + R"(","name":")" + sound + R"("})";
        }
        list += "]";
        lyr::resource::ErrorList errors = tree->loadFromString(list);
        EXPECT_TRUE(errors.empty()) << lyr::resource::errorsToString(errors).valueOr("");
        // The caller owns the returned errors and has to delete them.
        for (lyr::resource::Error* error : errors) {
            delete error;
        }
        renderer->addTree(name, tree.get());
        trees[name] = tree;
        return tree.get();
    }
    Texture* texture(const std::string& tree, const std::string& name) const
    {
        // The cast gives null both for a missing name and for a resource of another type. The
        // check below is an EXPECT because an ASSERT cannot be used in a function that returns a
        // value.
        Texture* found = dynamic_cast<Texture*>(trees.at(tree)->root()->resource(name));
        EXPECT_NE(found, nullptr) << tree << ":" << name;
        return found;
    }
    // "A2 B0": per tree, how many of its root's textures are on the GPU.
    std::string onGPU(const std::vector<std::string>& names) const
    {
        std::string text;
        for (const std::string& name : names) {
            lyr::Vector<lyr::resource::Resource*> resources;
            // The collection reaches into folders, so "folder/b2" counts for its tree.
            trees.at(name)->root()->collectResources(resources);
            int count = 0;
            for (lyr::resource::Resource* resource : resources) {
                if (auto* t = dynamic_cast<Texture*>(resource); t && t->isOnGPU()) {
                    ++count;
                }
            }
            text += (text.empty() ? "" : " ") + name + std::to_string(count);
        }
        return text;
    }
    // Runs one frame per expected state and checks the state after it.
    void frames(ResourceTransferProcess& process, const std::vector<std::string>& names,
                const std::vector<std::string>& expected)
    {
        // The length of the expected list sets how many frames are run.
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i + 1));
            process.process();
            EXPECT_EQ(onGPU(names), expected[i]);
        }
    }

    lyr::Renderer* renderer = nullptr;
    lyrtest::TempDir dir;
    std::string image;
    std::string tone;
    std::map<std::string, lyr::Ref<lyr::resource::Tree>> trees;
    CriticalLines* critical = nullptr;
};

TEST_F(Transfer, UploadsOneTexturePerFrameTheLatestTreeFirst)
{
    ResourceTransferProcess process(utils::RTTT_Upload, renderer);
    EXPECT_EQ(process.amountTasksPerFrame(), 1u);
    EXPECT_TRUE(process.enabled());
    EXPECT_FALSE(process.shouldBeDestroyedAfterProcessing());
    addTree("A", {"a1", "a2"});
    addTree("B", {"b1", "folder/b2"});
    process.addTaskForTreeFromOtherThread("A");
    process.addTaskForTreeFromOtherThread("B");
    EXPECT_TRUE(process.hasTasks());
    // B was queued last and is finished first, folder included; A gets its first upload in the
    // third frame.
    frames(process, {"A", "B"}, {"A0 B1", "A0 B2", "A1 B2", "A2 B2"});
    EXPECT_FALSE(process.hasTasks());
    process.process();  // an idle frame
}

TEST_F(Transfer, TexturesAlreadyOnTheGPUCostNothing)
{
    ResourceTransferProcess process(utils::RTTT_Upload, renderer);
    std::vector<std::string> ten;
    for (int i = 0; i < 10; ++i) {
        ten.push_back("c" + std::to_string(i));
    }
    addTree("C", ten);
    // Four of the ten are uploaded by hand. The first frame below must pass over them and still
    // make one real upload, so the count goes from 4 to 5.
    for (int i = 0; i < 4; ++i) {
        texture("C", ten[i])->upload();
    }
    process.addTaskForTreeFromOtherThread("C");
    frames(process, {"C"}, {"C5", "C6", "C7", "C8", "C9"});
    // Nine are uploaded and the task stays, since one texture is left.
    EXPECT_TRUE(process.hasTasks());
    frames(process, {"C"}, {"C10"});
    EXPECT_FALSE(process.hasTasks());

    // A tree wholly on the GPU is discarded within the frame, and the next task is served in it.
    addTree("D", {"d1", "d2"});
    addTree("E", {"e1", "e2", "e3"});
    for (const char* name : {"e1", "e2", "e3"}) {
        texture("E", name)->upload();
    }
    process.addTaskForTreeFromOtherThread("D");
    process.addTaskForTreeFromOtherThread("E");
    // E was queued last, so the frame comes to it first, finds nothing to transfer and still
    // uploads one texture of D.
    frames(process, {"D", "E"}, {"D1 E3", "D2 E3"});
    EXPECT_FALSE(process.hasTasks());
}

TEST_F(Transfer, TheAmountPerFrameBoundsRealTransfersOnly)
{
    ResourceTransferProcess process(utils::RTTT_Upload, renderer);
    // An amount of 0 would stop all progress, so it is raised to 1.
    process.setAmountTasksPerFrame(0);
    EXPECT_EQ(process.amountTasksPerFrame(), 1u);
    process.setAmountTasksPerFrame(3);
    addTree("A", {"a1", "a2"});
    addTree("B", {"b1", "b2", "b3", "b4"});
    process.addTaskForTreeFromOtherThread("A");
    process.addTaskForTreeFromOtherThread("B");
    // With three per frame, the first takes three of B. The second takes the last one of B and
    // both of A, so one frame can finish a task and go on with the next.
    frames(process, {"A", "B"}, {"A0 B3", "A2 B4"});
    EXPECT_FALSE(process.hasTasks());
}

TEST_F(Transfer, UnloadsTexturesThenDropsSounds)
{
    ResourceTransferProcess process(utils::RTTT_Unload, renderer);
    // The two textures were never uploaded, so they use up no frame and the first frame already
    // drops a sound.
    lyr::resource::Tree* tree = addTree("U", {"never1", "never2"}, {"s1", "s2", "sfx/s3"});
    std::vector<Sound*> sounds;
    for (const char* name : {"s1", "s2", "sfx/s3"}) {
        sounds.push_back(dynamic_cast<Sound*>(tree->root()->resource(name)));
        ASSERT_NE(sounds.back(), nullptr);
        ASSERT_NE(sounds.back()->s(), nullptr);
    }
    const auto dropped = [&] {
        int count = 0;
        for (Sound* sound : sounds) {
            // The comparison adds 1 for each sound whose s() has become null.
            count += sound->s() == nullptr;
        }
        return count;
    };
    process.addTaskForTreeFromOtherThread("U");
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        process.process();
        EXPECT_EQ(dropped(), frame);
        // The task goes in the same frame as its last sound, so no empty frame follows.
        EXPECT_EQ(process.hasTasks(), frame < 3);
    }

    // Textures on the GPU are unloaded one a frame; an upload process lists no sounds.
    addTree("V", {"v1", "v2"}, {"s"});
    texture("V", "v1")->upload();
    texture("V", "v2")->upload();
    process.addTaskForTreeFromOtherThread("V");
    // The textures go first, one a frame. The sound waits for a third frame, which is why a task
    // is still there after these two.
    frames(process, {"V"}, {"V1", "V0"});
    EXPECT_TRUE(process.hasTasks());  // the sound is left
    process.process();
    EXPECT_FALSE(process.hasTasks());
    ResourceTransferProcess upload(utils::RTTT_Upload, renderer);
    // A tree with nothing but sounds gives an upload process nothing to list, so no task is made.
    addTree("S", {}, {"only"});
    upload.addTaskForTreeFromOtherThread("S");
    EXPECT_FALSE(upload.hasTasks());
}

TEST_F(Transfer, ANameMissingFromTheRootIsFoundInTheFirstSubtreeThatHasIt)
{
    ResourceTransferProcess process(utils::RTTT_Upload, renderer);
    lyr::resource::Tree* level = addTree("level", {"x"});
    lyr::resource::Tree* first = addTree("first", {"x"});
    addTree("second", {"x"});
    ASSERT_TRUE(level->addSubtree(first));
    ASSERT_TRUE(level->addSubtree(trees["second"].get()));
    // Queued while the root still has "x", so the name is on the task's list. The texture itself
    // is looked up when the frame serves the task.
    process.addTaskForTreeFromOtherThread("level");
    // The root's texture goes before the frame: the subtrees are asked in their order.
    level->root()->removeResource("x", true);
    // One upload settles the name: the first subtree gets it and the second is left alone.
    frames(process, {"level", "first", "second"}, {"level0 first1 second0"});
    EXPECT_FALSE(process.hasTasks());
}

TEST_F(Transfer, TheRepeatMarkAppliesToLaterUploadsOnly)
{
    ResourceTransferProcess process(utils::RTTT_Upload, renderer);
    addTree("R", {"early"});
    process.addTaskForTreeFromOtherThread("R");
    // "early" is uploaded before it is marked, so it must keep the clamped wrapping.
    process.process();
    process.markTextureAsRepeatable("early");
    process.markTextureAsRepeatable("late");
    // Marking a name twice must do no harm.
    process.markTextureAsRepeatable("late");
    EXPECT_TRUE(process.isRepeatable("late"));
    addTree("L", {"late"});
    process.addTaskForTreeFromOtherThread("L");
    process.process();
    const auto wrapping = [](Texture* t) {
        // The GL query reads the bound texture, so it has to be bound first. The -1 is no wrap
        // mode and would show a query that wrote nothing.
        t->bind();
        GLint s = -1;
        GLint u = -1;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &u);
        return std::make_pair(s, u);
    };
    EXPECT_EQ(wrapping(texture("R", "early")), std::make_pair(GLint(GL_CLAMP), GLint(GL_CLAMP)));
    EXPECT_EQ(wrapping(texture("L", "late")), std::make_pair(GLint(GL_REPEAT), GLint(GL_REPEAT)));
}

TEST_F(Transfer, NothingIsQueuedForAMissingOrEmptyTreeAndAVanishedTreeIsDropped)
{
    ResourceTransferProcess process(utils::RTTT_Upload, renderer);
    process.addTaskForTreeFromOtherThread("absent");
    addTree("empty", {});
    process.addTaskForTreeFromOtherThread("empty");
    EXPECT_FALSE(process.hasTasks());
    // With nothing queued the wait returns at once and reports success.
    EXPECT_TRUE(process.waitForTasksToFinish());

    addTree("gone", {"g"});
    addTree("kept", {"k"});
    process.addTaskForTreeFromOtherThread("kept");
    // Queued last, so the frame meets the vanished tree first. It must drop that task and still
    // upload "k" in the same frame.
    process.addTaskForTreeFromOtherThread("gone");
    renderer->removeTree("gone");
    frames(process, {"kept"}, {"kept1"});
    EXPECT_FALSE(process.hasTasks());

    // Tasks still queued when the process goes are deleted with it.
    auto* doomed = new ResourceTransferProcess(utils::RTTT_Upload, renderer);
    doomed->addTaskForTreeFromOtherThread("kept");
    delete doomed;
}

TEST_F(Transfer, AFailingNameIsTriedAgainThenDroppedAfterThreeFrames)
{
    FailingProcess process(utils::RTTT_Upload, renderer);
    addTree("A", {"once"});
    process.failing = texture("A", "once");
    process.failuresLeft = 1;
    process.addTaskForTreeFromOtherThread("A");
    // The first frame fails and keeps the name, and the second uploads it.
    frames(process, {"A"}, {"A0", "A1"});
    ASSERT_EQ(critical->lines.size(), 1u);
    // rfind with position 0 can match only at the start of the line, so this tests the prefix.
    EXPECT_EQ(critical->lines[0].rfind("ERROR IN utils::ResourceTransferProcess::_process", 0), 0u);
    // A failure made good by a later attempt does not count, so the wait reports success.
    EXPECT_TRUE(process.waitForTasksToFinish());

    // A name that always fails holds a waiting thread only until it is dropped.
    critical->lines.clear();
    addTree("B", {"good1", "bad", "good2"});
    process.failing = texture("B", "bad");
    process.failuresLeft = -1;
    process.addTaskForTreeFromOtherThread("B");
    // -1 means that the wait has not returned yet; 0 and 1 stand for its result.
    std::atomic<int> waited{-1};
    // The loader may begin to wait before or after the name is dropped. It must get false in both
    // cases, so the failure has to be remembered until a wait reports it.
    std::thread loader([&] { waited = process.waitForTasksToFinish() ? 1 : 0; });
    for (int frame = 0; frame < 20 && process.hasTasks(); ++frame) {
        process.process();
    }
    loader.join();
    EXPECT_EQ(waited, 0);
    // The failing texture does not hold up its neighbours: both good ones are uploaded.
    EXPECT_EQ(onGPU({"B"}), "B2");
    EXPECT_FALSE(texture("B", "bad")->isOnGPU());
    // Three failed attempts give a line each and the drop adds a fourth, which names the resource
    // and the last error.
    ASSERT_EQ(critical->lines.size(), 4u);
    EXPECT_NE(critical->lines[3].find("bad"), std::string::npos) << critical->lines[3];
    EXPECT_NE(critical->lines[3].find("upload refused"), std::string::npos) << critical->lines[3];
    // The failure is reported once.
    EXPECT_TRUE(process.waitForTasksToFinish());
}

TEST_F(Transfer, AWaitingLoaderReturnsOnceTheFramesHaveDrainedItsTree)
{
    ResourceTransferProcess process(utils::RTTT_Upload, renderer);
    addTree("T", {"t1", "t2", "t3"});
    std::atomic<bool> queued{false};
    std::atomic<int> waited{-1};
    std::thread loader([&] {
        process.addTaskForTreeFromOtherThread("T");
        queued = true;
        waited = process.waitForTasksToFinish() ? 1 : 0;
    });
    // Without this the loop below could find no tasks before the loader has queued any, and leave
    // it waiting for frames that never come.
    while (!queued) {
        std::this_thread::yield();
    }
    while (process.hasTasks()) {
        // The uploads run here, on the thread with the GL context, while the loader only waits for
        // the tasks to drain.
        process.process();
    }
    loader.join();
    EXPECT_EQ(waited, 1);
    EXPECT_EQ(onGPU({"T"}), "T3");
}

TEST_F(Transfer, CloseReleasesWaitersDropsTasksAndRefusesNewOnes)
{
    ResourceTransferProcess process(utils::RTTT_Upload, renderer);
    addTree("T", {"t1", "t2"});
    process.addTaskForTreeFromOtherThread("T");
    std::atomic<bool> started{false};
    std::atomic<int> waited{-1};
    std::thread loader([&] {
        started = true;
        waited = process.waitForTasksToFinish() ? 1 : 0;
    });
    // This shows only that the loader is running. Its wait may begin before or after close(), and
    // has to return false either way.
    while (!started) {
        std::this_thread::yield();
    }
    process.close();
    loader.join();
    EXPECT_EQ(waited, 0);
    EXPECT_TRUE(process.isClosed());
    EXPECT_FALSE(process.hasTasks());
    // A closed process ignores new tasks, and the frame below must leave both textures off the
    // GPU.
    process.addTaskForTreeFromOtherThread("T");
    EXPECT_FALSE(process.hasTasks());
    process.process();
    EXPECT_EQ(onGPU({"T"}), "T0");
    // Asked twice because, unlike a dropped name, which one wait reports and clears, a closed
    // process goes on answering false.
    EXPECT_FALSE(process.waitForTasksToFinish());
    EXPECT_FALSE(process.waitForTasksToFinish());
}

} // namespace
