/*
 * Checks sounds on a device that mixes only on request, so that play positions and ends depend on
 * the test and not on real time. The fixture writes short tones to a temporary folder, loads them
 * and owns the sounds. Rendering moves the device forward and may finish an instance, but the
 * callbacks run only in the update that follows, called directly or through a pipeline step.
 * Sounds share one process-wide device, which is freed after each test, after the sounds
 * themselves.
 */
#include "sound/engine.h"
#include "sound/singlesound.h"
#include "sound/sound.h"
#include "sound/updatestep.h"

#include "log/log.h"
#include "log/target.h"
#include "os/executablepath.h"
#include "os/irrklang/control.h"
#include "os/irrklang/irrklang.h"
#include "pipeline/pipeline.h"
#include "resource/errors.h"
#include "resource/factory.h"
#include "resource/resourcefile.h"
#include "resource/tree.h"
#include "tests/irrklang/tone.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using lyr::irrklang::Engine;
using lyr::irrklang::SingleSound;
using lyr::irrklang::Sound;

namespace
{

// Multiplying before dividing keeps whole-number arithmetic from losing the fraction too early.
size_t frames(unsigned int ms)
{
    return ::irrklang::kManualRate * ms / 1000;
}

// Records the sounds its callbacks were called with, tagged.
struct CallLog
{
    std::vector<std::pair<std::string, Sound*>> calls;
};

// The log is only pointed to, so it must outlive every call. A copy writes to the same log under
// the same tag, so calls are recorded whichever copy is run.
class Recorder : public lyr::util::PointerCallback<Sound>
{
public:
    Recorder(CallLog* log, std::string tag) : m_log(log), m_tag(std::move(tag)) {}
    void call(Sound* sound) override { m_log->calls.push_back({m_tag, sound}); }
    PointerCallback<Sound>* copy() const override { return new Recorder(m_log, m_tag); }

private:
    CallLog* m_log;
    std::string m_tag;
};

class CaptureTarget : public lyr::log::Target
{
public:
    void receive(const lyr::log::Message& message) override
    {
        // The text is copied into a string, so the lines can be read after the message itself is
        // gone.
        lines.push_back({message.priority(), std::string(message.message())});
    }
    std::vector<std::pair<lyr::log::Priority, std::string>> lines;
};

// The process-wide device renders only on request; every test gets a new one.
class SoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::irrklang::setManualRendering(true);
        wav = dir.file("tone.wav");
        ogg = dir.file("tone.ogg");
        shortWav = dir.file("short.wav");
        ASSERT_TRUE(lyrtest::writeTone(wav, {lyrtest::kWav16}));
        ASSERT_TRUE(lyrtest::writeTone(ogg, {lyrtest::kOgg}));
        // This tone lasts 0.02 s, so mixing 30 ms is enough to run past its end; the other two
        // last 500 ms.
        ASSERT_TRUE(lyrtest::writeTone(shortWav, {lyrtest::kWav16, 1, 44100, 0.02}));
    }
    void TearDown() override
    {
        // The sounds go while their device still exists; then the device is freed, and only then
        // is manual rendering switched off.
        sounds.clear();
        Engine::freeInstance();
        ::irrklang::setManualRendering(false);
        // The folder is process-wide too, and a test that set it must not affect the next one.
        lyr::os::set_executable_folder("");
    }

    // Gives null if the file does not load, and the sound is then deleted. Otherwise the fixture
    // owns it, and the pointer stays good while the list grows, since the list holds pointers and
    // not the sounds.
    Sound* load(const std::string& path)
    {
        auto sound = std::make_unique<Sound>();
        lyr::resource::ResourceFile file{lyr::String(path)};
        if (!sound->load(file, nullptr, picojson::value()))
            return nullptr;
        sounds.push_back(std::move(sound));
        return sounds.back().get();
    }
    // Mixes that long, then polls the device as a frame would.
    void advance(unsigned int ms)
    {
        ::irrklang::renderFrames(Engine::eref(), frames(ms));
        // Ends noticed while mixing are told to the callbacks here.
        Engine::update();
    }

    lyrtest::TempDir dir;
    std::string wav, ogg, shortWav;
    std::vector<std::unique_ptr<Sound>> sounds;
};

TEST_F(SoundTest, ListEntriesLoadAndPlayEachFormat)
{
    lyr::irrklang::registerSoundType();
    lyr::Ref<lyr::resource::Tree> tree = lyr::makeRef<lyr::resource::Tree>();
    lyr::resource::builtins::unregister("lyr::irrklang::Sound");
    // This tree's own factory gets the type, so the list does not depend on the built-in
    // registration just taken back.
    tree->factory()->registerFileTypeFor<Sound, lyr::resource::ResourceFile>();
    const std::string list = R"([{"type":"lyr::irrklang::Sound","filename":")" + wav + R"(","name":"sfx/wav"},)" +
                             R"({"type":"lyr::irrklang::Sound","filename":")" + ogg + R"(","name":"sfx/ogg"}])";
    lyr::resource::ErrorList errors = tree->loadFromString(list.c_str());
    EXPECT_TRUE(errors.empty());
    // The list holds plain pointers, and the caller has to free the errors.
    lyr::util::free(errors);

    for (const char* name : {"sfx/wav", "sfx/ogg"})
    {
        SCOPED_TRACE(name);
        Sound* sound = tree->get<Sound>(name);
        ASSERT_NE(sound, nullptr);
        ASSERT_NE(sound->s(), nullptr);
        EXPECT_NEAR(sound->s()->getPlayLength(), 500u, 1u);
        // Loading leaves nothing playing.
        EXPECT_FALSE(sound->isPlaying());

        ::irrklang::ISound* instance = sound->play2D(0.5, false);
        ASSERT_NE(instance, nullptr);
        EXPECT_FLOAT_EQ(instance->getVolume(), 0.5f);
        // The volume given to play2D also becomes the default volume of the source.
        EXPECT_FLOAT_EQ(sound->s()->getDefaultVolume(), 0.5f);
        EXPECT_TRUE(sound->isPlaying());
        advance(100);
        EXPECT_NEAR(instance->getPlayPosition(), 100u, 1u);

        instance->setIsPaused(true);
        advance(100);
        // A paused instance still counts as playing, though its position stands still at 100 ms.
        EXPECT_TRUE(sound->isPlaying());
        EXPECT_NEAR(instance->getPlayPosition(), 100u, 1u);
        instance->setIsPaused(false);
        advance(100);
        EXPECT_NEAR(instance->getPlayPosition(), 200u, 1u);

        EXPECT_TRUE(instance->setPlayPosition(50));
        EXPECT_EQ(instance->getPlayPosition(), 50u);
        EXPECT_TRUE(instance->setPlaybackSpeed(2.0f));
        EXPECT_FLOAT_EQ(instance->getPlaybackSpeed(), 2.0f);
        advance(100);
        // From 50 ms, 100 ms of mixing at double speed cover 200 ms of the tone.
        EXPECT_NEAR(instance->getPlayPosition(), 250u, 1u);

        instance->stop();
        EXPECT_TRUE(instance->isFinished());
        EXPECT_FALSE(sound->isPlaying());
    }
}

TEST_F(SoundTest, FilesThatCannotPlayGiveTheLoadError)
{
    lyrtest::writeBytes(dir.file("garbage.wav"), std::string(4096, '\x5a'));
    lyrtest::writeBytes(dir.file("empty.ogg"), "");
    const std::string truncated = dir.file("truncated.wav");
    lyrtest::writeBytes(truncated, "RIFF\x24\x00\x00\x00WAVEfmt ");

    lyr::Ref<lyr::resource::Tree> tree = lyr::makeRef<lyr::resource::Tree>();
    lyr::irrklang::registerSoundType(*tree->factory());
    // A missing file, two with unusable contents, a truncated one and a relative name that exists
    // nowhere: all must end in the same kind of error.
    const std::string rows[] = {dir.file("missing.wav"), dir.file("garbage.wav"), dir.file("empty.ogg"), truncated,
                                "no-such-sound.wav"};
    for (const std::string& path : rows)
    {
        SCOPED_TRACE(path);
        const std::string list = R"([{"type":"lyr::irrklang::Sound","filename":")" + path + R"(","name":"bad"}])";
        lyr::resource::ErrorList errors = tree->loadFromString(list.c_str());
        ASSERT_EQ(errors.size(), 1u);
        auto* error = dynamic_cast<lyr::resource::ResourceLoadError*>(errors[0]);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->resourceName(), "bad");
        lyr::util::free(errors);
        // A failed entry leaves nothing in the tree, so each row can use the name again.
        EXPECT_EQ(tree->resource("bad"), nullptr);
    }

    // A sound without a source plays nothing and drops cleanly.
    Sound empty;
    // With no source, every call has to be harmless: playing gives null, and setting the volume or
    // dropping does nothing.
    EXPECT_EQ(empty.play2D(1.0, false), nullptr);
    EXPECT_FALSE(empty.isPlaying());
    EXPECT_EQ(empty.s(), nullptr);
    empty.setDefaultVolume(0.3);
    empty.drop();
}

TEST_F(SoundTest, OnlyNaturalEndsRunTheCallbacks)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*act)(Sound* sound, ::irrklang::ISound* instance);
        bool looped;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"ends by itself", [](Sound*, ::irrklang::ISound*) {}, false, {"first", "second"}},
        {"looped", [](Sound*, ::irrklang::ISound*) {}, true, {}},
        {"stopped", [](Sound*, ::irrklang::ISound* i) { i->stop(); }, false, {}},
        {"dropped", [](Sound* s, ::irrklang::ISound*) { s->drop(); }, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CallLog log;
        Sound* sound = load(shortWav);
        ASSERT_NE(sound, nullptr);
        sound->addCallback(new Recorder(&log, "first"));
        sound->addCallback(new Recorder(&log, "second"));
        // A null callback is accepted and ignored; the expected calls name only the two real ones,
        // in the order they were added.
        sound->addCallback(nullptr);
        ::irrklang::ISound* instance = sound->play2D(1.0, c.looped);
        ASSERT_NE(instance, nullptr);
        c.act(sound, instance);
        // The first 100 ms run well past the 20 ms tone and deliver its end. The second stretch
        // shows that the end is not told again, and that a looped sound never reports one.
        advance(100);
        advance(100);
        std::vector<std::string> tags;
        for (const auto& [tag, who] : log.calls)
        {
            tags.push_back(tag);
            EXPECT_EQ(who, sound);
        }
        EXPECT_EQ(tags, c.calls);
    }

    // An end already noticed but not yet told is not told once the sound is gone.
    CallLog log;
    Sound* sound = load(shortWav);
    sound->addCallback(new Recorder(&log, "late"));
    ASSERT_NE(sound->play2D(1.0, false), nullptr);
    ::irrklang::renderFrames(Engine::eref(), frames(100));
    // The tone has ended in the mixer, but no update has run yet, so the callback is still owed.
    EXPECT_FALSE(sound->isPlaying());
    // Deletes the sound between the end and its delivery; the update below must then skip it.
    sounds.pop_back();
    Engine::update();
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(SoundTest, SingleSoundPlaysOneAtATime)
{
    Sound* music = load(wav);
    Sound* other = load(ogg);
    ASSERT_NE(music, nullptr);
    ASSERT_NE(other, nullptr);
    CallLog log;
    music->addCallback(new Recorder(&log, "music"));
    lyr::Ref<SingleSound> single = lyr::makeRef<SingleSound>();

    EXPECT_EQ(single->play2D(nullptr, 1.0, false), nullptr);
    EXPECT_EQ(single->sound(), nullptr);

    ::irrklang::ISound* first = single->play2D(music, 0.8, false);
    ASSERT_NE(first, nullptr);
    advance(100);
    // The same sound while it plays: same instance, neither restarted nor louder.
    EXPECT_EQ(single->play2D(music, 0.2, false), first);
    EXPECT_NEAR(first->getPlayPosition(), 100u, 1u);
    EXPECT_FLOAT_EQ(first->getVolume(), 0.8f);
    // Only setVolume changes the instance that is playing; the 0.2 given to the repeated play2D
    // had no effect.
    single->setVolume(0.4);
    EXPECT_FLOAT_EQ(first->getVolume(), 0.4f);

    // Another sound stops the first without a callback.
    ::irrklang::ISound* second = single->play2D(other, 1.0, true);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->isFinished());
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(other->isPlaying());
    EXPECT_EQ(single->sound(), other);

    // The same sound after it finished starts again.
    ::irrklang::ISound* third = single->play2D(music, 1.0, false);
    ASSERT_NE(third, nullptr);
    // The second one was looped, so only being replaced can have finished it.
    EXPECT_TRUE(second->isFinished());
    advance(600);
    EXPECT_TRUE(third->isFinished());
    // Only the third instance ran out by itself; the first was stopped by another sound and is not
    // counted.
    EXPECT_EQ(log.calls.size(), 1u);
    ::irrklang::ISound* fourth = single->play2D(music, 1.0, false);
    ASSERT_NE(fourth, nullptr);
    EXPECT_FALSE(fourth->isFinished());
    EXPECT_EQ(fourth->getPlayPosition(), 0u);

    // The held instance finished while another instance of the same sound plays: it starts again.
    ::irrklang::ISound* elsewhere = music->play2D(1.0, false);
    // This instance is started on the sound directly, not through single. The sound as a whole is
    // then playing although the held instance is finished, so single must judge by its own
    // instance.
    ASSERT_NE(elsewhere, nullptr);
    fourth->stop();
    EXPECT_TRUE(music->isPlaying());
    ::irrklang::ISound* fifth = single->play2D(music, 1.0, false);
    EXPECT_NE(fifth, fourth);
    EXPECT_FALSE(fifth->isFinished());

    // stop stops without a callback and forgets; the held instance stays valid while the sound drops.
    single->stop();
    EXPECT_TRUE(fifth->isFinished());
    EXPECT_EQ(single->sound(), nullptr);
    EXPECT_EQ(single->instance(), nullptr);
    // With nothing held, setting the volume and stopping again must do nothing.
    single->setVolume(0.5);
    single->stop();
    elsewhere->stop();
    // Every instance was stopped by hand, so even after 600 ms the count stays at the one natural
    // end from before.
    advance(600);
    EXPECT_EQ(log.calls.size(), 1u);

    ::irrklang::ISound* held = single->play2D(other, 1.0, true);
    ASSERT_NE(held, nullptr);
    // Dropping the sound ends its looped instance even while single holds it. The sound then has
    // no source left, so playing it again gives null.
    other->drop();
    EXPECT_TRUE(held->isFinished());
    EXPECT_EQ(single->play2D(other, 1.0, true), nullptr);
}

TEST_F(SoundTest, ReloadingReplacesTheSource)
{
    Sound* sound = load(wav);
    ASSERT_NE(sound, nullptr);
    ::irrklang::ISoundSource* first = sound->s();
    ::irrklang::ISound* playing = sound->play2D(1.0, true);
    ASSERT_NE(playing, nullptr);

    lyr::resource::ResourceFile missing{lyr::String(dir.file("missing.wav"))};
    // A failed load changes nothing: the old source stays and its loop plays on.
    EXPECT_FALSE(sound->load(missing, nullptr, picojson::value()));
    EXPECT_EQ(sound->s(), first);
    EXPECT_TRUE(sound->isPlaying());

    lyr::resource::ResourceFile again{lyr::String(ogg)};
    ASSERT_TRUE(sound->load(again, nullptr, picojson::value()));
    EXPECT_NE(sound->s(), nullptr);
    EXPECT_NE(sound->s(), first);
    // The first source is gone from the device, with its instance.
    EXPECT_EQ(Engine::eref()->play2D(first, false, false, true), nullptr);
    EXPECT_TRUE(playing->isFinished());
    EXPECT_FALSE(sound->isPlaying());
}

TEST_F(SoundTest, RelativeFilesAreFoundNextToTheExecutable)
{
    // The bare file name used below can be found only through this folder.
    lyr::os::set_executable_folder(dir.path());
    ASSERT_TRUE(lyrtest::writeTone(dir.file("beside.wav"), {lyrtest::kWav16}));
    auto* target = new CaptureTarget();
    // The test's own reference keeps the target alive after the log lets go of it, so its lines
    // can still be read.
    lyr::Ref<CaptureTarget> hold(target);
    lyr::log::Log::ref()->addTarget(target);
    Sound* sound = load("beside.wav");
    lyr::log::Log::ref()->removeTarget(target);
    ASSERT_NE(sound, nullptr);
    EXPECT_NE(sound->play2D(1.0, false), nullptr);
    // Found beside the executable, it is no failure to report.
    for (const auto& line : target->lines)
        EXPECT_EQ(line.second.find("beside.wav"), std::string::npos) << line.second;

    // An absolute path is not looked for elsewhere.
    EXPECT_EQ(load("/beside.wav"), nullptr);
}

TEST_F(SoundTest, FreedDeviceLeavesSoundsWithoutSource)
{
    Sound* sound = load(wav);
    ASSERT_NE(sound, nullptr);
    CallLog log;
    sound->addCallback(new Recorder(&log, "end"));
    ::irrklang::ISound* instance = sound->play2D(1.0, false);
    ASSERT_NE(instance, nullptr);
    // An extra reference, so the instance can be asked after its device is freed; the drop at the
    // end of the test gives it back.
    instance->grab();

    Engine::freeInstance();
    EXPECT_FALSE(Engine::hasInstance());
    EXPECT_EQ(sound->s(), nullptr);
    // Playing without a device gives null; it does not quietly create a new one.
    EXPECT_EQ(sound->play2D(1.0, false), nullptr);
    EXPECT_FALSE(sound->isPlaying());
    sound->setDefaultVolume(0.5);
    EXPECT_FALSE(Engine::hasInstance()); // nothing above created a device
    EXPECT_TRUE(instance->isFinished());

    // A new device never sees the old source; the sound loads into it again.
    Sound* fresh = load(ogg);
    ASSERT_NE(fresh, nullptr);
    // The sound's source belonged to the freed device, so dropping it must not touch the new
    // device or the sound loaded there.
    sound->drop();
    EXPECT_TRUE(fresh->isPlaying() == false);
    lyr::resource::ResourceFile file{lyr::String(wav)};
    ASSERT_TRUE(sound->load(file, nullptr, picojson::value()));
    EXPECT_NE(sound->play2D(1.0, false), nullptr);
    advance(600);
    // The callback survived both the freed device and the reload. Its one call comes from the
    // second play, as the first was cut off by freeing the device.
    EXPECT_EQ(log.calls.size(), 1u);
    instance->drop();
}

TEST_F(SoundTest, ThousandPlaysInARow)
{
    Sound* sound = load(shortWav);
    ASSERT_NE(sound, nullptr);
    CallLog log;
    sound->addCallback(new Recorder(&log, "end"));
    int started = 0;
    for (int i = 0; i < 1000; ++i)
    {
        if (sound->play2D(1.0, false))
            ++started;
        // 30 ms outlast the 20 ms tone, so each play ends and is told before the next begins.
        advance(30);
    }
    EXPECT_EQ(started, 1000);
    // Exactly one call per play: no end is lost and none is told twice.
    EXPECT_EQ(log.calls.size(), 1000u);
}

TEST_F(SoundTest, EngineHoldersShareOrOwnDevices)
{
    EXPECT_FALSE(Engine::hasInstance());
    Engine::update(); // no device, none created
    EXPECT_FALSE(Engine::hasInstance());
    const uint64_t generation = Engine::generation();
    ::irrklang::ISoundEngine* device = Engine::eref();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(Engine::ref()->get(), device);
    {
        Engine copy(*Engine::ref());
        EXPECT_EQ(copy.get(), device);
        // A holder made without arguments opens a device of its own; the assignment below gives
        // that one up and shares the common device.
        Engine own;
        EXPECT_NE(own.get(), device);
        own = copy;
        EXPECT_EQ(own.get(), device);
    }
    // The copies gave their references back; the device still works.
    ::irrklang::ISoundSource* source = Engine::ref()->tryLoad(wav);
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(device->isCurrentlyPlaying(source)); // the check play left nothing playing
    ::irrklang::ISoundSource* alias = Engine::ref()->addAsAlias(source, "alias");
    ASSERT_NE(alias, nullptr);
    EXPECT_NE(alias, source);
    ::irrklang::ISound* instance = device->play2D(alias, false, false, true);
    ASSERT_NE(instance, nullptr);
    // The last argument asked for a tracked instance, which the caller has to drop.
    instance->drop();
    EXPECT_EQ(Engine::ref()->addAsAlias(nullptr, "x"), nullptr);

    Engine::freeInstance();
    Engine::freeInstance();
    // Two calls but one step up: freeing counts only when there was a device to free.
    EXPECT_EQ(Engine::generation(), generation + 1);
}

TEST_F(SoundTest, PipelineStepDeliversNaturalEnds)
{
    lyr::pipeline::Pipeline pipeline;
    lyr::irrklang::installUpdateStep(&pipeline);
    // The second installation must not add a second step, and a null pipeline is ignored.
    lyr::irrklang::installUpdateStep(&pipeline);
    lyr::irrklang::installUpdateStep(nullptr);
    EXPECT_TRUE(pipeline.contains(lyr::irrklang::kUpdateStepMark));
    pipeline.run(); // no device yet: none is created
    EXPECT_FALSE(Engine::hasInstance());

    Sound* sound = load(shortWav);
    ASSERT_NE(sound, nullptr);
    CallLog log;
    sound->addCallback(new Recorder(&log, "end"));
    ASSERT_NE(sound->play2D(1.0, false), nullptr);
    ::irrklang::renderFrames(Engine::eref(), frames(100));
    // Mixing past the end does not call back by itself; the pipeline's run does that.
    EXPECT_TRUE(log.calls.empty());
    pipeline.run();
    EXPECT_EQ(log.calls.size(), 1u); // one step, one delivery
    pipeline.run();
    EXPECT_EQ(log.calls.size(), 1u);
}

TEST_F(SoundTest, LayerMessagesReachTheEngineLog)
{
    auto* target = new CaptureTarget();
    lyr::Ref<CaptureTarget> hold(target);
    lyr::log::Log::ref()->addTarget(target);
    EXPECT_EQ(load(dir.file("missing.wav")), nullptr);
    lyr::log::Log::ref()->removeTarget(target);
    bool found = false;
    // Other messages may arrive as well, so one warning that names the file is enough.
    for (const auto& [priority, text] : target->lines)
        found = found || (priority == lyr::log::WARNING && text.find("missing.wav") != std::string::npos);
    EXPECT_TRUE(found);
}

} // namespace
