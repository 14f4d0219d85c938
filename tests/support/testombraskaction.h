/*
 * Lets a test decide when a boss action ends: start() or load() stores the boss and the callback,
 * and unless finishInStart is set nothing more happens until finish() or cancel() is called. Both
 * report the action's kind to the boss, but only finish() calls the callback. The held callback is
 * also the running state, and finish() uses the stored boss, so it needs an earlier start() or
 * load().
 */
#pragma once

// An action of the first boss for tests: a name and a kind, every call noted, and an end the test decides.

#include "game/bosses/ombrask.h"
#include "game/bosses/ombraskaction.h"

#include <string>
#include <utility>
#include <vector>

namespace lyrtest
{

class TestOmbraskAction : public game::bosses::OmbraskAction
{
public:
    TestOmbraskAction(const char* name, game::bosses::OmbraskActionType type, std::vector<std::string>* notes)
        : m_notes(notes)
    {
        m_name = name;
        m_type = type;
    }
    ~TestOmbraskAction() override
    {
        if (deleted) {
            ++*deleted;
        }
    }

    void pause() override { note("pause"); }
    void resume() override { note("resume"); }
    void start(game::bosses::Ombrask* boss, const OnFinish& onFinish) override
    {
        note("start");
        m_boss = boss;
        m_on_finish = onFinish;
        // Boss and callback are stored before this because finish() uses both; start() then
        // returns with the callback already called and no "startExecuting" noted.
        if (finishInStart) {
            finish();
            return;
        }
        startExecuting();
    }
    picojson::value save() const override { return saved; }
    void load(game::bosses::Ombrask* boss, const picojson::value&, const lyr::Size2D&,
              const OnFinish& onFinish) override
    {
        note("load");
        m_boss = boss;
        m_on_finish = onFinish;
    }
    void process() override
    {
        if (m_notes && noteProcess) {
            note("process");
        }
    }
    void cancel(game::bosses::Ombrask* boss) override
    {
        note("cancel");
        boss->pushActionType(m_type);
        m_on_finish = nullptr;
    }
    void startExecuting() override { note("startExecuting"); }

    /// The action ends by itself: its kind recorded, its on-finish called once.
    void finish()
    {
        // Taking the callback out first makes running() false while it runs and keeps a second
        // finish() from calling it again. No member is touched after the call, so the callback may
        // start this action anew.
        OnFinish done = std::move(m_on_finish);
        m_on_finish = nullptr;
        game::bosses::Ombrask* boss = m_boss;
        boss->pushActionType(m_type);
        if (done) {
            done(boss);
        }
    }
    bool running() const { return static_cast<bool>(m_on_finish); }

    bool finishInStart = false;
    bool noteProcess = false;
    picojson::value saved = picojson::value(picojson::object());
    /// Counted up by the destructor.
    int* deleted = nullptr;

private:
    void note(const char* what)
    {
        if (m_notes) {
            m_notes->push_back(std::string(what) + " " + std::string(m_name));
        }
    }

    std::vector<std::string>* m_notes;
    game::bosses::Ombrask* m_boss = nullptr;
    OnFinish m_on_finish;
};

} // namespace lyrtest
