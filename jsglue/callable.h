#pragma once

#include <stdexcept>
#include <utility>
#include <vector>

namespace jsglue
{

class Context;

/// A native object that scripts call as a function or use as a constructor.
class AbstractCallable
{
public:
    virtual bool canBeCalledAsConstructor() { return true; }
    virtual bool canBeCalledAsFunction() { return true; }
    /// Number of arguments the callable takes.
    virtual int requiredArguments() = 0;
    virtual ~AbstractCallable() = default;
};

/// Thrown after an argument error has been raised through the context: it abandons the native call.
class ArgumentException : public std::runtime_error
{
public:
    ArgumentException() : std::runtime_error("Bad argument") {}
};

/// A callable of the binding context.
class Callable : public AbstractCallable
{
public:
    /// A new, independent copy.
    virtual Callable* clone() = 0;
    /// How well the current call's values fit: (-1, false) for a wrong count, else (values readable as the
    /// declared types, all of them readable). Raises nothing and leaves the stack as it was.
    virtual std::pair<int, bool> canBeCalled(Context* context);
    /// The common sequence: count check, constructor check, then _call; native failures become script errors.
    virtual int call(Context* context);
    /// The callable's own work: read, run, push the result; returns the number of results (0 or 1).
    virtual int _call(Context* context);
};

/// Base of the function, method, lambda and field adapters: refuses `new`.
class FunctionCallable : public Callable
{
public:
    bool canBeCalledAsConstructor() override { return false; }
};

/// A set of overloads; calls go to the best-fitting one. Owns its overloads.
class MultiMethod : public Callable
{
public:
    MultiMethod() = default;
    MultiMethod(const MultiMethod&) = delete;
    MultiMethod& operator=(const MultiMethod&) = delete;
    ~MultiMethod() override;

    /// Appends the overload unless the same pointer is already there; the set owns it from then on.
    void add(Callable* overload);
    const std::vector<Callable*>& overloads() const { return m_overloads; }

    bool canBeCalledAsConstructor() override;
    bool canBeCalledAsFunction() override;
    /// The smallest argument count of the overloads; 0 when empty.
    int requiredArguments() override;
    Callable* clone() override;
    std::pair<int, bool> canBeCalled(Context* context) override;
    int call(Context* context) override;

private:
    /// False (after raising) when no overload fits the kind of call.
    bool passesGate(Context* context, bool raise);
    Callable* choose(Context* context, std::pair<int, bool>* score);

    std::vector<Callable*> m_overloads;
};

} // namespace jsglue
