#pragma once

#include "plugins/jsglue/context.h"

#include "jsgluetesting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace jsgluetesting
{

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives a bare engine context the engine API and the built-in library, after the stand-ins (LYR_JS_STANDINS)
// for globals that exposures still to come bring. Fails the test on a CRITICAL line. Call it with ASSERT_NO_FATAL_FAILURE.
inline void initializeWithStandins(lyr::jsglue::Context& context)
{
    const char* standins = std::getenv("LYR_JS_STANDINS");
    ASSERT_NE(standins, nullptr);
    lyr::String error;
    ASSERT_TRUE(context.eval(readFile(standins), true, &error)) << error;
    ScopedLogCapture log;
    context.initialize();
    for (const auto& line : log->lines) {
        EXPECT_LT(line.priority, lyr::log::CRITICAL) << line.text;
    }
}

} // namespace jsgluetesting
