#pragma once

#include "core/hash.h"
#include "core/lyrstring.h"
#include "db/dbproperty.h"

namespace lyr::db
{

/// Makes stored properties (properties holding their own value) from type names given as text.
/// A new factory knows the 27 default value types; callers may register more. Not synchronised:
/// a factory belongs to the thread of its owner.
class StoredPropertyFactory
{
public:
    /// Creates properties of one type.
    class AbstractDelegate
    {
    public:
        /// A new required stored property; the caller owns it.
        virtual lyr::db::Property* create() const = 0;
        /// A new delegate of the same kind; the caller owns it.
        virtual AbstractDelegate* clone() const = 0;
        virtual ~AbstractDelegate() = default;
    };

    /// Creates StoredProperty<T>.
    template <typename T>
    class Delegate : public AbstractDelegate
    {
    public:
        lyr::db::Property* create() const override { return new StoredProperty<T>(); }
        AbstractDelegate* clone() const override { return new Delegate<T>(); }
    };

    /// A factory holding the default list.
    StoredPropertyFactory();
    StoredPropertyFactory(const StoredPropertyFactory&) = delete;
    StoredPropertyFactory& operator=(const StoredPropertyFactory&) = delete;
    virtual ~StoredPropertyFactory();

    /// A new property of that type, owned by the caller; null for a type that is not registered.
    virtual lyr::db::Property* create(const lyr::String& typeName) const;
    /// Whether the type name is registered (compared exactly).
    virtual bool canCreate(const lyr::String& typeName) const;
    /// A new factory with the default list plus a copy of every further type of this one.
    virtual StoredPropertyFactory* clone() const;

    /// Takes ownership of the delegate; one registered under the name before is deleted.
    void add(const lyr::String& typeName, AbstractDelegate* delegate);

    /// Registers StoredProperty<T> under T's registered type name.
    template <typename T>
    void add()
    {
        add(TypeName<T>::name(), new Delegate<T>());
    }

private:
    lyr::PtrHash<lyr::String, AbstractDelegate> m_delegates;
};

} // namespace lyr::db
