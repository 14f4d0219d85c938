#pragma once

// What the menus, screens and widgets ask of the game, the gameplay process and the level transition, recorded by
// the test program instead of done (the operations close the window, start transitions and threads, write the game's
// files, or are still temporary bodies).
//
// The program is linked with --wrap for each operation (tests/game/CMakeLists.txt, ZELT_RECORDED_CALLS): every call
// from another object file reaches the recorder, which answers where the test set an answer and never calls the
// operation itself (unlike gameplaycalls.h).

#include "game/leveltransition.h"

#include "os/irrklang/irrklang.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace gametesting
{

struct ScreenCalls
{
    /// One line per call: the operation, then its arguments ("Game::playTheme sounds/themes/title").
    std::vector<std::string> calls;
    /// The object each call was made on, in the same order.
    std::vector<const void*> objects;

    /// What Game::playSound gives.
    ::irrklang::ISound* sound = nullptr;
    /// What GameplayProcess::lastPlayerScore gives.
    unsigned int lastPlayerScore = 0;

    /// The clear and ready callbacks of the last callback-form transition.
    std::function<void()> onClear;
    std::function<void()> onReady;
    /// What Game::performLoadingTree does instead of recording its call and answering success (it may run on
    /// another thread: set it before, and reset it after, the thread).
    std::function<game::PrefetchTaskResult(Game*, const lyr::String&, const lyr::String&)> loadTree;

    void clear()
    {
        calls.clear();
        objects.clear();
        sound = nullptr;
        lastPlayerScore = 0;
        onClear = nullptr;
        onReady = nullptr;
        loadTree = nullptr;
    }
    /// How many calls begin with the text.
    int count(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& call : calls) {
            n += call.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        }
        return n;
    }
};

/// The program's one recorder.
ScreenCalls& screenCalls();
/// Held while a call is recorded: a loading thread records beside the main thread.
std::mutex& screenCallsLock();

/// A playing sound that counts what is done to it; finished once stopped.
class CountingSound : public ::irrklang::ISound
{
public:
    void grab() override { ++grabs; }
    bool drop() override
    {
        ++drops;
        return false;
    }
    void setIsPaused(bool) override {}
    bool getIsPaused() override { return false; }
    void stop() override { ++stops; }
    void setVolume(float) override {}
    float getVolume() override { return 1.0f; }
    bool isFinished() override { return stops > 0; }
    unsigned int getPlayPosition() override { return 0; }
    bool setPlayPosition(unsigned int) override { return false; }
    float getPlaybackSpeed() override { return 1.0f; }
    bool setPlaybackSpeed(float) override { return true; }
    ::irrklang::ISoundSource* getSoundSource() override { return nullptr; }
    bool isLooped() override { return false; }
    bool setIsLooped(bool) override { return false; }
    void setSoundStopEventReceiver(::irrklang::ISoundStopEventReceiver*, void*) override {}

    int grabs = 0;
    int drops = 0;
    int stops = 0;
};

} // namespace gametesting
