/*
 * Gives the log tests a clock that stands still and a target that keeps each message both as
 * separate fields and as a finished line in the default format.
 */
#pragma once

#include "log/log.h"
#include "log/target.h"

#include <ctime>
#include <string>
#include <vector>

namespace logtesting
{

// 2020-03-01 17:05:09 UTC; the tests run with TZ=UTC.
inline std::time_t fixedTime()
{
    return 1583082309;
}

struct Received
{
    std::string subsystem;
    std::string text;
    lyr::log::Priority priority;
    std::string line;
};

// Keeps what it receives; optionally runs a hook from receive.
class RecordingTarget : public lyr::log::Target
{
public:
    void receive(const lyr::log::Message& m) override
    {
        // Stored before the hook runs, so entries from a hook that logs again come after this one.
        received.push_back({m.subsystem(), m.message(), m.priority(),
                            lyr::log::formatLine(lyr::log::DefaultFormat, m, lyr::log::defaultSubsystemPart(m),
                                                 lyr::log::defaultFileLinePart(m))});
        if (hook)
            hook(m);
    }
    std::vector<Received> received;
    std::function<void(const lyr::log::Message&)> hook;
};

}
