#pragma once

namespace lyr
{

/// What a lyr::Thread runs: execute() gives the thread's exit code.
class AbstractThreadExecutableFunction
{
public:
    virtual int execute() = 0;
    /// A new copy allocated with new, owned by the caller.
    virtual AbstractThreadExecutableFunction* clone() const = 0;
    virtual ~AbstractThreadExecutableFunction() = default;
};

}
