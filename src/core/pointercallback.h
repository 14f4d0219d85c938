#pragma once

namespace lyr::util
{

/// A call to make later with a pointer to a T. copy returns a new heap holder that the caller owns.
template <typename T>
class PointerCallback
{
public:
    virtual void call(T* p) = 0;
    virtual PointerCallback* copy() const = 0;
    virtual ~PointerCallback() = default;
};

/// Calls a free function without arguments; the pointer is ignored.
template <typename T>
class FreeZeroArgCallback : public PointerCallback<T>
{
public:
    using Function = void (*)();

    explicit FreeZeroArgCallback(Function function) : m_function(function) {}

    void call(T*) override { m_function(); }
    PointerCallback<T>* copy() const override { return new FreeZeroArgCallback(m_function); }

private:
    Function m_function;
};

/// Calls a member function of M (O or a base of O) on an object with the pointer. Does not own the object.
template <typename T, typename O, typename M = O>
class MethodOneArgCallback : public PointerCallback<T>
{
public:
    using Method = void (M::*)(T*);

    MethodOneArgCallback(O* object, Method method) : m_object(object), m_method(method) {}

    void call(T* p) override { (m_object->*m_method)(p); }
    PointerCallback<T>* copy() const override { return new MethodOneArgCallback(m_object, m_method); }

private:
    O* m_object;
    Method m_method;
};

/// Calls a member function of M without arguments on an object; the pointer is ignored. Does not own the object.
template <typename T, typename O, typename M = O>
class MethodZeroArgCallback : public PointerCallback<T>
{
public:
    using Method = void (M::*)();

    MethodZeroArgCallback(O* object, Method method) : m_object(object), m_method(method) {}

    void call(T*) override { (m_object->*m_method)(); }
    PointerCallback<T>* copy() const override { return new MethodZeroArgCallback(m_object, m_method); }

private:
    O* m_object;
    Method m_method;
};

} // namespace lyr::util
