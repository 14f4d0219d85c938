#pragma once

#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/dbtypename.h"

namespace lyr::animations
{

class Animation;

/// Creates animations by the class names animation files use; the sixteen types are registered
/// by the default constructor. The factory owns its delegates.
class Factory
{
public:
    class AbstractDelegate
    {
    public:
        virtual ~AbstractDelegate() = default;
        virtual AbstractDelegate* clone() const = 0;
        /// A new animation (no reference taken).
        virtual Animation* create() const = 0;
    };

    template <typename T>
    class Delegate : public AbstractDelegate
    {
    public:
        AbstractDelegate* clone() const override { return new Delegate(); }
        Animation* create() const override { return new T(); }
    };

    Factory();
    Factory(const Factory& other);
    Factory& operator=(const Factory& other);
    virtual ~Factory();

    /// Adds clones of the other's delegates; a name in both takes the other's.
    void copy(const Factory& other);
    /// Registers the delegate under the name (owned), replacing one there.
    void registerClass(const lyr::String& name, AbstractDelegate* delegate);
    template <typename T>
    void registerClass(const lyr::String& name)
    {
        registerClass(name, new Delegate<T>());
    }
    /// A new animation of the class registered under the name, or null.
    virtual Animation* create(const lyr::String& name);
    lyr::Vector<lyr::String> registeredClasses() const;
    /// Deletes every delegate.
    void clear();

private:
    lyr::Hash<lyr::String, AbstractDelegate*> m_delegates;
};

} // namespace lyr::animations
