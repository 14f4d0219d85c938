#pragma once

// A boss for tests: it notes every virtual call it gets (when given a list of notes) and answers what the test sets.

#include "game/bosses/boss.h"

#include "core/maybe.h"

#include <fmt/format.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lyrtest
{

class TestBoss : public game::bosses::Boss
{
public:
    explicit TestBoss(const char* name = "TestBoss", std::vector<std::string>* notes = nullptr)
        : m_name(name), m_notes(notes)
    {
    }
    ~TestBoss() override
    {
        if (destroyed) {
            ++*destroyed;
        }
    }

    const lyr::String& name() const override { return m_name; }
    void setLife(int life) override
    {
        Boss::setLife(life);
        note(fmt::format("setLife {0}", life));
    }
    void setMaxLife(int maxLife) override
    {
        Boss::setMaxLife(maxLife);
        note(fmt::format("setMaxLife {0}", maxLife));
    }
    void init(const lyr::Vector<lyr::Sprite2D*>& sprites) override { note(fmt::format("init {0}", sprites.size())); }
    void pause() override { note("pause"); }
    void process() override
    {
        if (onProcess) {
            onProcess();
        }
        note("process");
    }
    void resume() override { note("resume"); }
    void renderDebugShapes() override { note("renderDebugShapes"); }
    bool onBossHit(lyr::p2d::Body*) override
    {
        note("onBossHit");
        if (onHit) {
            return onHit();
        }
        return hitAnswer;
    }
    lyr::Point2D target() const override { return targetPoint.exists() ? targetPoint.value() : Boss::target(); }
    /// Runs onAction first: the boss goes on with its own members afterwards.
    void forceExecuteAction(const lyr::String& action) override
    {
        if (onAction) {
            onAction();
        }
        note("forceExecuteAction " + std::string(action));
    }
    void cancelAndExecuteNow(const lyr::String& action, const std::function<void()>& done) override
    {
        note("cancelAndExecuteNow " + std::string(action));
        m_done = done;
    }
    picojson::value serialize() const override { return saved; }
    void deserialize(const picojson::value&, GameplayProcess* process, const lyr::Size2D&) override
    {
        setGameplayProcess(process);
        note("deserialize");
    }
    void start() override { note("start"); }
    void setIndexedProperty(int index, const lyr::Vector<lyr::Sprite2D*>& sprites) override
    {
        note(fmt::format("sprites {0} {1}", index, sprites.size()));
    }
    void setIndexedProperty(int index, const lyr::Vector<lyr::animations::Instance*>& instances) override
    {
        note(fmt::format("instances {0} {1}", index, instances.size()));
    }
    void setIndexedProperty(int index, const lyr::Vector<lyr::p2d::Body*>& bodies) override
    {
        note(fmt::format("bodies {0} {1}", index, bodies.size()));
    }
    void releaseSprites(Game*) override { note("releaseSprites"); }

    /// The running action completes: done runs once.
    void completeAction()
    {
        std::function<void()> done = std::move(m_done);
        m_done = nullptr;
        if (done) {
            done();
        }
    }

    /// Makes the boss invincible from now, as a hit does.
    void startInvincibility(double time, int transitions)
    {
        m_invincibility_time = time;
        m_invincibility_transitions = transitions;
        m_invincible = true;
        m_elapsed_invincibility = 0.0;
        m_invincibility_timer.start();
    }
    /// The base's blink rule, the visibility given to visible; true when the invincibility ended.
    bool blink(bool& visible)
    {
        return applyBlink([&visible](bool shown) { visible = shown; });
    }

    /// Runs inside forceExecuteAction.
    std::function<void()> onAction;
    /// Runs at the start of process.
    std::function<void()> onProcess;
    /// Answers onBossHit when set; hitAnswer otherwise.
    std::function<bool()> onHit;
    bool hitAnswer = false;
    lyr::Maybe<lyr::Point2D> targetPoint;
    picojson::value saved = picojson::value(picojson::object());
    /// Counted up by the destructor.
    int* destroyed = nullptr;

private:
    void note(const std::string& line)
    {
        if (m_notes) {
            m_notes->push_back(std::string(m_name) + " " + line);
        }
    }

    lyr::String m_name;
    std::vector<std::string>* m_notes;
    std::function<void()> m_done;
};

} // namespace lyrtest
