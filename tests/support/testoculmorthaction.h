#pragma once

// An action of the second boss for tests: a name, every call noted, and an end the test decides.

#include "game/bosses/oculmorth.h"
#include "game/bosses/oculmorthaction.h"

#include <string>
#include <utility>
#include <vector>

namespace lyrtest
{

class TestOculMorthAction : public game::bosses::OculMorthAction
{
public:
    TestOculMorthAction(const char* name, std::vector<std::string>* notes) : m_notes(notes) { m_name = name; }
    ~TestOculMorthAction() override
    {
        if (deleted) {
            ++*deleted;
        }
    }

    void pause() override { note("pause"); }
    void resume() override { note("resume"); }
    /// Notes the start, keeps the boss's damage between actions (keptAtStart) and begins executing, or ends at
    /// once when finishInStart is set.
    void start(game::bosses::OculMorth* boss, const OnFinish& onFinish) override
    {
        note("start");
        OculMorthAction::start(boss, onFinish);
        m_running = true;
        m_done = false;
        m_damage_taken = boss->fetchAndCleanDamageTakenBeforeAction();
        keptAtStart = m_damage_taken;
        if (finishInStart) {
            finish();
            return;
        }
        startExecuting();
    }
    picojson::value save() const override { return saved; }
    void load(game::bosses::OculMorth* boss, const picojson::value& value, const lyr::Size2D& size,
              const OnFinish& onFinish) override
    {
        note("load");
        OculMorthAction::load(boss, value, size, onFinish);
        m_running = true;
        m_done = false;
    }
    void process() override
    {
        if (noteProcess) {
            note("process");
        }
    }
    void cancel(game::bosses::OculMorth*) override
    {
        note("cancel");
        m_running = false;
    }
    void startExecuting() override { note("startExecuting"); }
    bool finished() const override { return m_done; }
    void onIntermediateActionFinished() override { note("onIntermediateActionFinished"); }
    void onDamageTaken(unsigned int amount) override
    {
        note("onDamageTaken " + std::to_string(amount));
        OculMorthAction::onDamageTaken(amount);
    }
    void renderDebugShapes() override { note("renderDebugShapes"); }

    /// The action ends by itself: its on-finish is called once.
    void finish()
    {
        m_running = false;
        m_done = true;
        note("finish");
        callOnFinish();
    }
    /// Started or loaded, and neither finished nor cancelled since.
    bool running() const { return m_running; }

    bool finishInStart = false;
    bool noteProcess = false;
    unsigned int keptAtStart = 0;
    picojson::value saved = picojson::value(picojson::object());
    /// Counted up by the destructor.
    int* deleted = nullptr;

private:
    void note(const std::string& what)
    {
        if (m_notes) {
            m_notes->push_back(what + " " + std::string(m_name));
        }
    }

    std::vector<std::string>* m_notes;
    bool m_running = false;
    bool m_done = false;
};

} // namespace lyrtest
