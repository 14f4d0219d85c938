/*
 * Tests the sound engine by sending small tone files through it and looking at the mixed samples,
 * the play positions and the stop events. The fixture's device mixes only when a test asks for it,
 * so sound time moves by exact amounts and the results do not depend on the machine's speed or
 * audio hardware. Reaching the end of a sound happens while mixing, but receivers hear of it only
 * in the next update(), so tests call mix first and then update. Tracked plays hand out references
 * that the test must drop, also after the sound or the device has ended. The last test leaves the
 * fixture aside and opens ordinary devices.
 */
#include "os/irrklang/control.h"
#include "os/irrklang/irrklang.h"
#include "tests/support/fiforelease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "tone.h"

using namespace irrklang;
using lyrtest::ToneShape;

namespace {

constexpr size_t kRate = kManualRate;

// Converts milliseconds to frames at the manual rate, rounding down. A frame holds one sample for
// each of the two channels.
size_t frames(unsigned int ms)
{
    return kRate * ms / 1000;
}

// The log handler is a plain function pointer and cannot carry state, so the lines are kept in a
// static list. Tests clear it before the step whose messages they count.
std::vector<std::string>& logged()
{
    static std::vector<std::string> lines;
    return lines;
}

void captureLog(const char* message)
{
    // Copies the text, so the message need not stay valid after the handler returns.
    logged().emplace_back(message);
}

// Notes each stop event in order. The sound pointer is kept only for comparison and holds no
// reference, and the recorder has to live until the last update() that could call it.
struct StopRecorder : ISoundStopEventReceiver {
    struct Call {
        ISound* sound;
        E_STOP_EVENT_CAUSE cause;
        void* userData;
    };
    std::vector<Call> calls;
    void OnSoundStopped(ISound* sound, E_STOP_EVENT_CAUSE cause, void* userData) override
    {
        calls.push_back({sound, cause, userData});
    }
};

// A device that mixes only when told to, with a half-second 441 Hz tone at amplitude 0.5.
class ManualDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        logged().clear();
        setLogHandler(&captureLog);
        // The switch applies to devices created while it is on. It goes off right after the
        // creation and before the ASSERT, so that a failed start cannot leave it on for later
        // tests.
        setManualRendering(true);
        engine = createIrrKlangDevice();
        setManualRendering(false);
        ASSERT_NE(engine, nullptr);
        tonePath = dir.file("tone.wav");
        // Only the format is given; the shape's defaults supply the rest, the length of 500 ms
        // among them.
        ASSERT_TRUE(lyrtest::writeTone(tonePath, {lyrtest::kWav16}));
        tone = engine->addSoundSourceFromFile(tonePath.c_str());
        ASSERT_NE(tone, nullptr);
    }
    void TearDown() override
    {
        // The test that drops the device itself sets the pointer to null, so there may be nothing
        // left to drop.
        if (engine)
            engine->drop();
        setLogHandler(nullptr);
    }
    // Moves the device forward by this much time and returns what it mixed, left and right samples
    // in turn. Between two calls playback stands still.
    std::vector<float> mix(unsigned int ms) { return renderFrames(engine, frames(ms)); }

    lyrtest::TempDir dir;
    ISoundEngine* engine = nullptr;
    std::string tonePath;
    ISoundSource* tone = nullptr;
};

TEST_F(ManualDevice, LoadsAndPlaysEachFormat)
{
    struct Row {
        const char* name;
        ToneShape tone;
        unsigned int lengthMs;
    };
    // The rows vary container, channel count, sample rate and length together. Two rates cannot
    // both match the device's, so conversion is covered as well.
    const Row rows[] = {
        {"mono.wav", {lyrtest::kWav16, 1, 44100, 0.5}, 500},
        {"stereo22k.wav", {lyrtest::kWav16, 2, 22050, 0.25}, 250},
        {"mono.ogg", {lyrtest::kOgg, 1, 44100, 0.5}, 500},
        {"stereo.flac", {lyrtest::kFlac, 2, 48000, 0.3}, 300},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = dir.file(row.name);
        ASSERT_TRUE(lyrtest::writeTone(path, row.tone));
        ISoundSource* source = engine->addSoundSourceFromFile(path.c_str());
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->getPlayLength(), row.lengthMs);
        // The flags mean looped, start paused and track. With the last one set the caller gets a
        // reference of its own, which it gives back with drop().
        ISound* sound = engine->play2D(source, false, false, true);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->getSoundSource(), source);
        const std::vector<float> out = mix(100);
        // One millisecond of play is allowed, because a file whose rate differs from the device's
        // may not land on an exact frame.
        EXPECT_NEAR(sound->getPlayPosition(), 100u, 1u);
        // The first 20 ms are left out. The bound of 0.3 lies well below the tone's 0.5, so a
        // lossy format passes while silence does not.
        EXPECT_GT(lyrtest::measure(out, frames(20), frames(100), 0).peak, 0.3);
        EXPECT_FALSE(sound->isFinished());
        sound->stop();
        EXPECT_TRUE(sound->isFinished());
        sound->drop();
    }
}

TEST_F(ManualDevice, RefusesFilesItCannotUse)
{
    const std::string truncated = dir.file("truncated.wav");
    ASSERT_TRUE(lyrtest::writeTone(truncated, {lyrtest::kWav16}));
    // A plain WAV header takes 44 bytes, so cutting at 30 ends the file inside the header.
    std::filesystem::resize_file(truncated, 30);
    lyrtest::writeBytes(dir.file("empty.wav"), "");
    lyrtest::writeBytes(dir.file("garbage.wav"), std::string(2048, '\x5a'));
    lyrtest::writeBytes(dir.file("text.ogg"), "not a sound at all\n");

    const std::string fifo = dir.file("fifo.wav");
    // Opening a FIFO for reading blocks until somebody opens it for writing, so the engine has to
    // recognize it without waiting.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    const std::string rows[] = {dir.file("missing.wav"), dir.file("empty.wav"), dir.file("garbage.wav"),
                                dir.file("text.ogg"), truncated, dir.path(), "", fifo};
    for (const std::string& path : rows) {
        SCOPED_TRACE(path);
        logged().clear();
        // Stands by in case the load does wait on the FIFO, so that the test can go on and report
        // it. It must exist before the load starts; finish() then tells whether a reader was
        // waiting.
        lyrtest::FifoRelease release(path, lyrtest::FifoRelease::Waiting::Reader);
        EXPECT_EQ(engine->addSoundSourceFromFile(path.c_str()), nullptr);
        EXPECT_EQ(engine->play2D(path.c_str(), false, false, true), nullptr);
        EXPECT_FALSE(release.finish()) << "the load waited on a FIFO";
        // Each refused path has to be named in the first message logged for it; for the empty name
        // no message is asked for.
        if (!path.empty()) {
            ASSERT_FALSE(logged().empty());
            EXPECT_NE(logged().front().find(path), std::string::npos);
        }
    }
    EXPECT_EQ(engine->addSoundSourceFromFile(nullptr), nullptr);
    // The cast picks the overload that takes a name, since a bare nullptr would fit the one for a
    // source just as well.
    EXPECT_EQ(engine->play2D(static_cast<const char*>(nullptr)), nullptr);
}

TEST_F(ManualDevice, PausesResumesAndStops)
{
    StopRecorder recorder;
    ISound* sound = engine->play2D(tone, false, false, true);
    ASSERT_NE(sound, nullptr);
    sound->setSoundStopEventReceiver(&recorder);
    mix(100);
    EXPECT_EQ(sound->getPlayPosition(), 100u);

    sound->setIsPaused(true);
    EXPECT_TRUE(sound->getIsPaused());
    // A paused sound still counts as playing; only stopping it or reaching its end changes that.
    EXPECT_TRUE(engine->isCurrentlyPlaying(tone));
    const std::vector<float> paused = mix(100);
    // The vector holds two samples per frame, so half its size is the number of frames.
    EXPECT_EQ(lyrtest::measure(paused, 0, paused.size() / 2, 0).peak, 0.0);
    EXPECT_EQ(sound->getPlayPosition(), 100u);

    sound->setIsPaused(false);
    EXPECT_FALSE(sound->getIsPaused());
    mix(100);
    EXPECT_EQ(sound->getPlayPosition(), 200u);

    sound->stop();
    EXPECT_TRUE(sound->isFinished());
    EXPECT_FALSE(engine->isCurrentlyPlaying(tone));
    EXPECT_EQ(sound->getPlayPosition(), 200u);
    // Once stopped, a sound cannot be revived: the position keeps its last value, the setters that
    // report success return false, and resuming does nothing.
    EXPECT_FALSE(sound->setPlayPosition(10));
    EXPECT_FALSE(sound->setIsLooped(true));
    sound->setIsPaused(false);
    EXPECT_TRUE(sound->isFinished());
    // Longer than the whole 500 ms tone, so if the stopped sound were still running it would reach
    // its end here and update() would report it.
    mix(600);
    engine->update();
    EXPECT_TRUE(recorder.calls.empty());
    sound->drop();
}

// A sound longer than two seconds is read whole only when it first plays (a paused start, as the resource loader
// makes, does not count); shorter ones are read when added. A file gone meanwhile shows which.
TEST_F(ManualDevice, LongSoundsAreReadAtTheirFirstPlay)
{
    struct Row {
        const char* name;
        double seconds;
        bool readWhenAdded;
    };
    // Two seconds exactly still counts as short; only what goes beyond is put off until the first
    // play.
    const Row rows[] = {{"short.wav", 0.5, true}, {"two.wav", 2.0, true}, {"long.wav", 3.0, false},
                        {"long.ogg", 4.0, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = dir.file(row.name);
        const int format = std::string(row.name).ends_with(".ogg") ? lyrtest::kOgg : lyrtest::kWav16;
        ASSERT_TRUE(lyrtest::writeTone(path, {format, 1, 44100, row.seconds}));
        ISoundSource* source = engine->addSoundSourceFromFile(path.c_str());
        ASSERT_NE(source, nullptr);
        // The length has to be right at once, also for files whose samples have not been read yet.
        EXPECT_EQ(source->getPlayLength(), static_cast<unsigned int>(row.seconds * 1000));
        ISoundSource* alias = engine->addSoundSourceAlias(source, (std::string(row.name) + "#alias").c_str());
        ASSERT_NE(alias, nullptr);

        // While the file is there, a paused start then a resume plays it, and so does its alias.
        ISound* probe = engine->play2D(source, false, true, true);
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(lyrtest::measure(mix(50), 0, frames(50), 0).peak, 0.0);
        probe->setIsPaused(false);
        EXPECT_GT(lyrtest::measure(mix(100), frames(20), frames(100), 0).peak, 0.3);
        // 50 ms were mixed while paused and 100 ms after the resume, so 100 shows that paused time
        // does not count.
        EXPECT_EQ(probe->getPlayPosition(), 100u);
        probe->stop();
        probe->drop();
        ISound* byAlias = engine->play2D(alias, false, false, true);
        ASSERT_NE(byAlias, nullptr);
        EXPECT_GT(lyrtest::measure(mix(100), frames(20), frames(100), 0).peak, 0.3);
        byAlias->stop();
        byAlias->drop();

        // Added again and the file removed before any play.
        ISoundSource* again = engine->addSoundSourceFromFile(path.c_str());
        ASSERT_NE(again, nullptr);
        std::filesystem::remove(path);
        logged().clear();
        StopRecorder recorder;
        ISound* paused = engine->play2D(again, false, true, true);
        ASSERT_NE(paused, nullptr);
        paused->setSoundStopEventReceiver(&recorder);
        // The resume is the first real play, so a long sound looks for its file only now and finds
        // it gone.
        paused->setIsPaused(false);
        mix(100);
        engine->update();
        if (row.readWhenAdded) {
            EXPECT_FALSE(paused->isFinished());
            EXPECT_TRUE(recorder.calls.empty());
            EXPECT_TRUE(logged().empty());
        } else {
            // Nothing to play: the sound ends at once, says so once, and later plays are refused quietly.
            EXPECT_TRUE(paused->isFinished());
            ASSERT_EQ(recorder.calls.size(), 1u);
            EXPECT_EQ(recorder.calls[0].cause, ESEC_SOUND_FINISHED_PLAYING);
            ASSERT_EQ(logged().size(), 1u);
            EXPECT_NE(logged()[0].find(path), std::string::npos);
            // Neither a plain start nor a paused one gets a handle any more, and the log stays at
            // the one line from the first attempt.
            EXPECT_EQ(engine->play2D(again, false, false, true), nullptr);
            EXPECT_EQ(engine->play2D(again, true, true, true), nullptr);
            EXPECT_EQ(logged().size(), 1u);
        }
        paused->stop();
        paused->drop();
        // The names are released too, so each row leaves the device with only the fixture's tone.
        for (ISoundSource* s : {source, alias, again})
            engine->removeSoundSource(s);
    }
}

TEST_F(ManualDevice, SettingsReadBackAsSet)
{
    ISound* sound = engine->play2D(tone, false, false, true);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(tone->getPlayLength(), 500u);

    EXPECT_TRUE(sound->setPlayPosition(250));
    EXPECT_EQ(sound->getPlayPosition(), 250u);
    EXPECT_TRUE(sound->setPlaybackSpeed(1.5f));
    EXPECT_FLOAT_EQ(sound->getPlaybackSpeed(), 1.5f);
    mix(100);
    // 100 ms at 1.5 times the speed cover 150 ms of the sound, which leads from 250 to 400.
    EXPECT_NEAR(sound->getPlayPosition(), 400u, 1u);

    sound->setVolume(0.3f);
    EXPECT_FLOAT_EQ(sound->getVolume(), 0.3f);
    EXPECT_TRUE(sound->setIsLooped(true));
    EXPECT_TRUE(sound->isLooped());

    // Speeds that are zero, negative, infinite or not a number are refused, and the last valid
    // speed stays in force.
    const float badSpeeds[] = {0.0f, -1.0f, NAN, INFINITY};
    for (float speed : badSpeeds) {
        SCOPED_TRACE(speed);
        EXPECT_FALSE(sound->setPlaybackSpeed(speed));
        EXPECT_FLOAT_EQ(sound->getPlaybackSpeed(), 1.5f);
    }
    // The tone lasts 500 ms, so 500 is already past the last valid position, and the largest
    // unsigned value must not wrap into range.
    EXPECT_FALSE(sound->setPlayPosition(500));
    EXPECT_FALSE(sound->setPlayPosition(~0u));

    tone->setDefaultVolume(0.25f);
    EXPECT_FLOAT_EQ(tone->getDefaultVolume(), 0.25f);
    tone->setDefaultMinDistance(2.0f);
    tone->setDefaultMaxDistance(20.0f);
    EXPECT_FLOAT_EQ(tone->getDefaultMinDistance(), 2.0f);
    EXPECT_FLOAT_EQ(tone->getDefaultMaxDistance(), 20.0f);
    ISound* second = engine->play2D(tone, false, false, true);
    ASSERT_NE(second, nullptr);
    // A sound takes the source's volume when it starts. The first one, already running, keeps the
    // 0.3 it was given.
    EXPECT_FLOAT_EQ(second->getVolume(), 0.25f);
    EXPECT_FLOAT_EQ(sound->getVolume(), 0.3f);

    engine->setSoundVolume(0.75f);
    EXPECT_FLOAT_EQ(engine->getSoundVolume(), 0.75f);
    second->drop();
    sound->drop();
}

TEST_F(ManualDevice, StartsPausedAtAChosenPosition)
{
    ISound* sound = engine->play2D(tone, false, true, true);
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->getIsPaused());
    mix(100);
    EXPECT_EQ(sound->getPlayPosition(), 0u);
    EXPECT_TRUE(sound->setPlayPosition(300));
    EXPECT_EQ(sound->getPlayPosition(), 300u);
    // A sound that waits in its paused state is not at its end, so update() must not clear it
    // away.
    engine->update();
    EXPECT_FALSE(sound->isFinished());
    sound->setIsPaused(false);
    mix(100);
    // Starts from the chosen 300 ms; the time spent paused adds nothing.
    EXPECT_EQ(sound->getPlayPosition(), 400u);
    sound->drop();
}

TEST_F(ManualDevice, NaturalEndIsTheOnlyStopEvent)
{
    StopRecorder recorder;
    int userData = 0;
    ISound* ends = engine->play2D(tone, false, false, true);
    ISound* stopped = engine->play2D(tone, false, false, true);
    ISound* looped = engine->play2D(tone, true, false, true);
    ASSERT_TRUE(ends && stopped && looped);
    ends->setSoundStopEventReceiver(&recorder, &userData);
    stopped->setSoundStopEventReceiver(&recorder);
    looped->setSoundStopEventReceiver(&recorder);

    // The three sounds part ways here: one is stopped halfway, while the other two pass the 500 ms
    // mark in the second mix, where one ends and the other starts over.
    mix(300);
    stopped->stop();
    mix(300);
    // Ended, but told only from update() on the main thread.
    EXPECT_TRUE(ends->isFinished());
    EXPECT_FALSE(looped->isFinished());
    EXPECT_TRUE(recorder.calls.empty());

    engine->update();
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].sound, ends);
    EXPECT_EQ(recorder.calls[0].cause, ESEC_SOUND_FINISHED_PLAYING);
    EXPECT_EQ(recorder.calls[0].userData, &userData);
    // After its end a sound reports its full length as the position.
    EXPECT_EQ(ends->getPlayPosition(), 500u);

    // The looped sound passes its end again without an event, and neither of the two updates
    // repeats the one already told.
    mix(600);
    engine->update();
    engine->update();
    EXPECT_EQ(recorder.calls.size(), 1u);
    EXPECT_TRUE(engine->isCurrentlyPlaying(tone));

    // Turning the loop off lets the current round play out. After 1200 ms the sound is 200 ms into
    // a round, so 600 ms more are enough to reach the end.
    looped->setIsLooped(false);
    mix(600);
    engine->update();
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[1].sound, looped);
    for (ISound* sound : {ends, stopped, looped})
        sound->drop();
}

TEST_F(ManualDevice, RemovingTheSourceTellsNoReceiver)
{
    StopRecorder recorder;
    ISound* playing = engine->play2D(tone, false, false, true);
    ISound* ended = engine->play2D(tone, false, false, true);
    ASSERT_TRUE(playing && ended);
    playing->setSoundStopEventReceiver(&recorder);
    ended->setSoundStopEventReceiver(&recorder);
    // From 450 ms a mix of 100 ms goes past the end at 500. Without an update() the event is still
    // waiting when the source is removed.
    ASSERT_TRUE(ended->setPlayPosition(450));
    mix(100);
    EXPECT_TRUE(ended->isFinished());

    // Ends the running sound and also drops the waiting event of the ended one, so the update()
    // below has nothing to tell.
    engine->removeSoundSource(tone);
    EXPECT_TRUE(playing->isFinished());
    EXPECT_EQ(playing->getSoundSource(), nullptr);
    EXPECT_EQ(ended->getSoundSource(), nullptr);
    engine->update();
    EXPECT_TRUE(recorder.calls.empty());

    // The source is gone: the device refuses it instead of touching freed memory.
    EXPECT_EQ(engine->play2D(tone, false, false, true), nullptr);
    EXPECT_FALSE(engine->isCurrentlyPlaying(tone));
    // Removing a source a second time must have no effect.
    engine->removeSoundSource(tone);
    // Both handles outlive the source; their references belong to the test.
    playing->drop();
    ended->drop();
}

TEST_F(ManualDevice, AThousandPlaysInARowStillPlay)
{
    const std::string path = dir.file("blip.wav");
    // A blip of 20 ms, so each mix of 30 ms below takes it past its end.
    ASSERT_TRUE(lyrtest::writeTone(path, {lyrtest::kWav16, 1, 44100, 0.02}));
    ISoundSource* blip = engine->addSoundSourceFromFile(path.c_str());
    ASSERT_NE(blip, nullptr);
    StopRecorder recorder;

    // Recycled by update() once a frame.
    for (int i = 0; i < 1000; ++i) {
        ISound* sound = engine->play2D(blip, false, false, true);
        ASSERT_NE(sound, nullptr) << "play " << i;
        sound->setSoundStopEventReceiver(&recorder);
        mix(30);
        engine->update();
        EXPECT_TRUE(sound->isFinished());
        sound->drop();
    }
    EXPECT_EQ(recorder.calls.size(), 1000u);

    // Never updated: a play that finds no free voice takes back the ended ones; their events wait.
    recorder.calls.clear();
    // Keeps every reference, so a voice taken back for a new play must not take the old handle or
    // its event along.
    std::vector<ISound*> held;
    for (int i = 0; i < 1000; ++i) {
        ISound* sound = engine->play2D(blip, false, false, true);
        ASSERT_NE(sound, nullptr) << "play " << i;
        sound->setSoundStopEventReceiver(&recorder);
        held.push_back(sound);
        mix(30);
    }
    EXPECT_TRUE(recorder.calls.empty());
    engine->update();
    // None of the thousand waiting events may be lost or doubled, although their voices have been
    // reused many times.
    EXPECT_EQ(recorder.calls.size(), 1000u);
    for (ISound* sound : held)
        sound->drop();

    // Untracked plays return no handle but play, and stopping or ending frees their voices.
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(engine->play2D(blip), nullptr);
        // An untracked play returns null whether or not it worked, so only this check shows that a
        // voice was found.
        ASSERT_TRUE(engine->isCurrentlyPlaying(blip)) << "play " << i;
        // Odd rounds stop the blip and even ones let it run out, so both ways of freeing a voice
        // are used in turn.
        if (i % 2)
            engine->stopAllSounds();
        else
            mix(30);
    }
}

TEST_F(ManualDevice, VolumesScaleTheOutput)
{
    struct Row {
        const char* name;
        float sourceVolume;
        float instanceVolume;  // negative: keep the source's
        float masterVolume;
    };
    const Row rows[] = {
        {"full", 1.0f, -1.0f, 1.0f},
        {"source default", 0.5f, -1.0f, 1.0f},
        {"instance", 1.0f, 0.25f, 1.0f},
        {"master", 1.0f, -1.0f, 0.5f},
        {"all three", 0.8f, 0.5f, 0.5f},
        {"muted", 1.0f, 0.0f, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Source and engine are shared by all rows, so each row has to set both volumes even where
        // they are 1.
        tone->setDefaultVolume(row.sourceVolume);
        engine->setSoundVolume(row.masterVolume);
        ISound* sound = engine->play2D(tone, false, false, true);
        ASSERT_NE(sound, nullptr);
        if (row.instanceVolume >= 0.0f)
            sound->setVolume(row.instanceVolume);
        const std::vector<float> out = mix(300);
        // The sound's own volume replaces the source's and is then multiplied by the master. For
        // "all three" that gives 0.5 * 0.5 = 0.25, the source's 0.8 playing no part, and a peak of
        // 0.5 * 0.25 = 0.125.
        const float gain = (row.instanceVolume >= 0.0f ? row.instanceVolume : row.sourceVolume) * row.masterVolume;
        for (int channel : {0, 1}) {
            // Measures from 100 ms on, so that a volume still changing at the start does not
            // disturb the result.
            const lyrtest::Level level = lyrtest::measure(out, frames(100), frames(300), channel);
            EXPECT_NEAR(level.peak, 0.5 * gain, 0.01) << "channel " << channel;
            // The root mean square of a sine is its peak divided by the square root of 2, about
            // 0.354 at full volume. It catches a distorted tone whose peak happens to be right.
            EXPECT_NEAR(level.rms, 0.5 * gain / std::sqrt(2.0), 0.01) << "channel " << channel;
        }
        sound->stop();
        sound->drop();
    }
}

TEST_F(ManualDevice, PausingAllSoundsSilencesTheDevice)
{
    ISound* a = engine->play2D(tone, true, false, true);
    ISound* b = engine->play2D(tone, false, false, true);
    ASSERT_TRUE(a && b);
    engine->setAllSoundsPaused(true);
    EXPECT_TRUE(a->getIsPaused() && b->getIsPaused());
    const std::vector<float> silent = mix(100);
    EXPECT_EQ(lyrtest::measure(silent, frames(10), frames(100), 0).peak, 0.0);
    engine->setAllSoundsPaused(false);
    EXPECT_FALSE(a->getIsPaused() || b->getIsPaused());
    mix(100);
    // Counts only the mix after the resume, so the 100 ms under the general pause cost the sound
    // nothing.
    EXPECT_EQ(b->getPlayPosition(), 100u);
    engine->stopAllSounds();
    EXPECT_TRUE(a->isFinished() && b->isFinished());
    EXPECT_FALSE(engine->isCurrentlyPlaying(tone));
    a->drop();
    b->drop();
}

TEST_F(ManualDevice, SourcesByNameAndAlias)
{
    // The same file may be added twice: two sources that live apart.
    ISoundSource* again = engine->addSoundSourceFromFile(tonePath.c_str());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, tone);
    // Taking away the second source must leave the fixture's tone usable, which the alias below
    // relies on.
    engine->removeSoundSource(again);

    ISoundSource* alias = engine->addSoundSourceAlias(tone, "theme");
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->getPlayLength(), tone->getPlayLength());
    EXPECT_EQ(engine->addSoundSourceAlias(nullptr, "x"), nullptr);

    ISound* byAlias = engine->play2D("theme", false, false, true);
    ASSERT_NE(byAlias, nullptr);
    EXPECT_EQ(byAlias->getSoundSource(), alias);
    EXPECT_TRUE(engine->isCurrentlyPlaying("theme"));
    // The alias goes by its own name: playing it does not count as playing the file it stands for.
    EXPECT_FALSE(engine->isCurrentlyPlaying(tonePath.c_str()));
    EXPECT_FALSE(engine->isCurrentlyPlaying(static_cast<const char*>(nullptr)));

    // Removing the original keeps the alias's samples.
    engine->removeSoundSource(tone);
    mix(100);
    // The alias's sound runs on although the source it was made from is gone.
    EXPECT_EQ(byAlias->getPlayPosition(), 100u);

    // A name not yet known is loaded from its file, then reused.
    EXPECT_EQ(engine->play2D(tonePath.c_str()), nullptr);
    EXPECT_TRUE(engine->isCurrentlyPlaying(tonePath.c_str()));
    ISound* byName = engine->play2D(tonePath.c_str(), false, false, true);
    ASSERT_NE(byName, nullptr);
    ISoundSource* loaded = byName->getSoundSource();
    // Ends both plays of this name, the untracked one included, so both must have used the same
    // loaded source.
    engine->removeSoundSource(loaded);
    EXPECT_FALSE(engine->isCurrentlyPlaying(tonePath.c_str()));

    // A source of another device is refused.
    ISoundEngine* other = createIrrKlangDevice(ESOD_NULL);
    ISoundSource* foreign = other->addSoundSourceFromFile(tonePath.c_str());
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(engine->play2D(foreign, false, false, true), nullptr);
    // This device does not own the source, so removing it must do nothing; the length read next
    // shows that it is still there.
    engine->removeSoundSource(foreign);
    EXPECT_EQ(foreign->getPlayLength(), 500u);
    other->drop();
    byName->drop();
    byAlias->drop();
}

TEST_F(ManualDevice, InstancesOutliveTheirDevice)
{
    StopRecorder recorder;
    ISound* playing = engine->play2D(tone, false, false, true);
    ISound* ended = engine->play2D(tone, false, false, true);
    ASSERT_TRUE(playing && ended);
    playing->setSoundStopEventReceiver(&recorder);
    ended->setSoundStopEventReceiver(&recorder);
    // Ten milliseconds before the end, so that the mix below finishes this sound and leaves its
    // event waiting.
    ended->setPlayPosition(490);
    mix(100);
    // The second reference is there to show what drop() answers: false while one is left, true
    // when the last one goes and the device is deleted.
    engine->grab();
    EXPECT_FALSE(engine->drop());
    EXPECT_TRUE(engine->drop());
    // Keeps TearDown from dropping the device again.
    engine = nullptr;

    // Without a device a handle counts as finished and has no source. Its calls must still work:
    // setters do nothing or return false, and its own reference count goes on as before, true from
    // drop() marking the last reference.
    for (ISound* sound : {playing, ended}) {
        EXPECT_TRUE(sound->isFinished());
        EXPECT_EQ(sound->getSoundSource(), nullptr);
        sound->setIsPaused(false);
        sound->setVolume(0.5f);
        EXPECT_FALSE(sound->setPlayPosition(0));
        EXPECT_FALSE(sound->setPlaybackSpeed(2.0f));
        sound->stop();
        sound->setSoundStopEventReceiver(&recorder);
        sound->grab();
        EXPECT_FALSE(sound->drop());
        EXPECT_TRUE(sound->drop());
    }
    // Neither the sound cut off by the closing device nor the one with a waiting event reports
    // anything.
    EXPECT_TRUE(recorder.calls.empty());
}

// A receiver may stop, play and drop sounds, even the device's other references, while being told.
TEST_F(ManualDevice, ReceiversMayUseTheDevice)
{
    // Starts a new sound from inside the event and gives up one device reference, all while
    // update() is still at work on that device.
    struct Chain : ISoundStopEventReceiver {
        ISoundEngine* engine;
        ISoundSource* source;
        ISound* next = nullptr;
        void OnSoundStopped(ISound*, E_STOP_EVENT_CAUSE, void*) override
        {
            next = engine->play2D(source, false, false, true);
            engine->drop();
        }
    } chain;
    chain.engine = engine;
    chain.source = tone;
    // The reference the receiver will drop. Without it the fixture's own would go, and the device
    // would be deleted in the middle of update().
    engine->grab();
    ISound* first = engine->play2D(tone, false, false, true);
    ASSERT_NE(first, nullptr);
    first->setSoundStopEventReceiver(&chain);
    mix(600);
    engine->update();
    // The new sound has been mixed by no call yet, so it must be present and unfinished.
    ASSERT_NE(chain.next, nullptr);
    EXPECT_FALSE(chain.next->isFinished());
    chain.next->drop();
    first->drop();
}

TEST(AudioDevice, FallsBackToSilenceAndSaysSoOnce)
{
    lyrtest::TempDir dir;
    const std::string path = dir.file("tone.flac");
    ASSERT_TRUE(lyrtest::writeTone(path, {lyrtest::kFlac}));
    logged().clear();
    setLogHandler(&captureLog);

    struct Row {
        const char* name;
        E_SOUND_OUTPUT_DRIVER driver;
        const char* deviceID;
    };
    // The default row may or may not find hardware, and two rows ask for devices that do not
    // exist. The null driver is silent by request and is no fallback.
    const Row rows[] = {
        {"default device", ESOD_AUTO_DETECT, nullptr},
        {"unknown device", ESOD_AUTO_DETECT, "no such output device"},
        {"unknown device again", ESOD_AUTO_DETECT, "still no such device"},
        {"null driver", ESOD_NULL, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ISoundEngine* engine = createIrrKlangDevice(row.driver, ESEO_DEFAULT_OPTIONS, row.deviceID, "1.5.0");
        ASSERT_NE(engine, nullptr);
        ISoundSource* source = engine->addSoundSourceFromFile(path.c_str());
        ASSERT_NE(source, nullptr);
        // Looped, so that on a device running in real time the sound cannot reach its end before
        // the check.
        ISound* sound = engine->play2D(source, true, false, true);
        ASSERT_NE(sound, nullptr);
        engine->update();
        EXPECT_FALSE(sound->isFinished());
        sound->stop();
        EXPECT_TRUE(sound->isFinished());
        sound->drop();
        engine->drop();
    }
    int fallbacks = 0;
    for (const std::string& line : logged())
        fallbacks += line.find("silently") != std::string::npos;
    // At least the row with the unknown device has to fall back, and however many rows do, the
    // message is given once per process and not once per device.
    EXPECT_EQ(fallbacks, 1);
    setLogHandler(nullptr);
}

}  // namespace
