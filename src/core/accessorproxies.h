#pragma once

// Reading and writing halves of an accessor property. In a proxy's name the first letters tell whether the
// wrapped member function is const (C) or not (NC), the last pair how the value passes: CR const reference,
// MR modifiable reference, NR by value. Getters always return a copy.

#include <functional>

namespace lyr::util
{

namespace getter
{

template <typename O, typename T>
class Proxy
{
public:
    virtual T get(const O* object) = 0;
    /// A new heap copy; the caller owns it.
    virtual Proxy* clone() const = 0;
    virtual ~Proxy() = default;
};

template <typename O, typename T, typename Method>
class ProxyBase : public Proxy<O, T>
{
public:
    explicit ProxyBase(Method method) : m_method(method) {}

protected:
    Method m_method;
};

template <typename O, typename T>
class ProxyCCR : public ProxyBase<O, T, const T& (O::*)() const>
{
public:
    using ProxyBase<O, T, const T& (O::*)() const>::ProxyBase;
    T get(const O* object) override { return std::invoke(this->m_method, object); }
    Proxy<O, T>* clone() const override { return new ProxyCCR(this->m_method); }
};

template <typename O, typename T>
class ProxyCNR : public ProxyBase<O, T, T (O::*)() const>
{
public:
    using ProxyBase<O, T, T (O::*)() const>::ProxyBase;
    T get(const O* object) override { return std::invoke(this->m_method, object); }
    Proxy<O, T>* clone() const override { return new ProxyCNR(this->m_method); }
};

template <typename O, typename T>
class ProxyNCCR : public ProxyBase<O, T, const T& (O::*)()>
{
public:
    using ProxyBase<O, T, const T& (O::*)()>::ProxyBase;
    T get(const O* object) override { return std::invoke(this->m_method, const_cast<O*>(object)); }
    Proxy<O, T>* clone() const override { return new ProxyNCCR(this->m_method); }
};

template <typename O, typename T>
class ProxyNCMR : public ProxyBase<O, T, T& (O::*)()>
{
public:
    using ProxyBase<O, T, T& (O::*)()>::ProxyBase;
    T get(const O* object) override { return std::invoke(this->m_method, const_cast<O*>(object)); }
    Proxy<O, T>* clone() const override { return new ProxyNCMR(this->m_method); }
};

template <typename O, typename T>
class ProxyNCNR : public ProxyBase<O, T, T (O::*)()>
{
public:
    using ProxyBase<O, T, T (O::*)()>::ProxyBase;
    T get(const O* object) override { return std::invoke(this->m_method, const_cast<O*>(object)); }
    Proxy<O, T>* clone() const override { return new ProxyNCNR(this->m_method); }
};

} // namespace getter

namespace setter
{

template <typename O, typename T>
class Proxy
{
public:
    virtual void set(O* object, const T& value) = 0;
    /// A new heap copy; the caller owns it.
    virtual Proxy* clone() const = 0;
    virtual ~Proxy() = default;
};

template <typename O, typename T>
class ProxyNCCR : public Proxy<O, T>
{
public:
    using Method = void (O::*)(const T&);
    explicit ProxyNCCR(Method method) : m_method(method) {}
    void set(O* object, const T& value) override { (object->*m_method)(value); }
    Proxy<O, T>* clone() const override { return new ProxyNCCR(m_method); }

private:
    Method m_method;
};

template <typename O, typename T>
class ProxyNCNR : public Proxy<O, T>
{
public:
    using Method = void (O::*)(T);
    explicit ProxyNCNR(Method method) : m_method(method) {}
    void set(O* object, const T& value) override { (object->*m_method)(value); }
    Proxy<O, T>* clone() const override { return new ProxyNCNR(m_method); }

private:
    Method m_method;
};

} // namespace setter

} // namespace lyr::util
