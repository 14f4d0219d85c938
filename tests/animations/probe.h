#pragma once

#include "animations/animationsanimations.h"
#include "animations/animationsprocess.h"

#include <functional>
#include <string>
#include <vector>

namespace animtest
{

/// A process that writes what happens to it into a shared log and can run a hook when processed.
class Probe : public lyr::animations::Process
{
public:
    // The log is not owned and may be null, in which case nothing is written. Several probes can
    // share one log, which then shows the order of calls between them.
    Probe(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    ~Probe() override
    {
        // The flag belongs to the test and must outlive the probe.
        if (destroyed) {
            *destroyed = true;
        }
    }

    void restart(lyr::animations::Animations*) override { note("restart"); }
    void clearFinished() override { m_finished = false; }
    bool finished() const override { return m_finished; }
    void process(lyr::animations::Animations* animations) override
    {
        note("process");
        ++processed;
        // Runs after the note and the count, so a hook already sees this call in both.
        if (onProcess) {
            onProcess(animations);
        }
    }
    void pause() override { note("pause"); }
    void resume() override { note("resume"); }
    void cancel(lyr::animations::Animations*) override { note("cancel"); }
    void addedToPipeline() override { note("added"); }
    void removedFromPipeline() override { note("removed"); }
    // A probe has no object or animation and offers nullptr instead, so it matches just those
    // predicates that accept null.
    bool isRelatedToMatchedObject(const ObjectPredicate& predicate) override { return predicate(nullptr); }
    void stopInstancesRelatedToMatchedObject(const ObjectPredicate&, lyr::animations::Animations*) override {}
    bool isRelatedToMatchedAnimation(const AnimationPredicate& predicate) override { return predicate(nullptr); }
    void stopInstancesRelatedToMatchedAnimation(const AnimationPredicate&, lyr::animations::Animations*) override {}
    // Answers for itself, so searches by name, type or id can find a probe.
    bool isRelatedToMatchedProcess(const ProcessPredicate& predicate) override { return predicate(this); }
    void stopInstancesRelatedToMatchedProcess(const ProcessPredicate&, lyr::animations::Animations*) override {}

    // Together with clearFinished() the only way the finished state changes.
    void finish() { m_finished = true; }

    std::function<void(lyr::animations::Animations*)> onProcess;
    int processed = 0;
    bool* destroyed = nullptr;

private:
    void note(const char* what)
    {
        if (m_log) {
            m_log->push_back(m_name + " " + what);
        }
    }

    std::string m_name;
    std::vector<std::string>* m_log;
    bool m_finished = false;
};

/// A probe that runs a hook, once, when it is told it entered the list.
class EnteringProbe : public Probe
{
public:
    using Probe::Probe;
    void addedToPipeline() override
    {
        // The base goes first, so "added" is in the log before anything the hook causes.
        Probe::addedToPipeline();
        if (onAdded) {
            // Moved into a local first, so the function stays alive while it runs and a nested
            // call finds no hook. A moved-from std::function has an unspecified value, hence the
            // explicit reset.
            auto hook = std::move(onAdded);
            onAdded = nullptr;
            hook();
        }
    }
    std::function<void()> onAdded;
};

} // namespace animtest
