#pragma once

#include "core/lyrstring.h"

#include <string>

namespace lyr::log
{

class Log;

/// Pushes a subsystem name for the lifetime of a block, logging "Entering " and "Leaving " with it:
/// at LYRIX_INTERNAL when internal is set (engine code), at DEBUG otherwise (game code).
class Scope
{
public:
    /// A null log means Log::ref().
    Scope(const char* name, const char* file, int line, Log* log = nullptr, bool internal = false);
    Scope(const String& name, const char* file, int line, Log* log = nullptr, bool internal = false);
    Scope(const std::string& name, const char* file, int line, Log* log = nullptr, bool internal = false);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    void open(const String& name, const char* file, int line);

    Log* m_log;
    bool m_internal;
};

}
