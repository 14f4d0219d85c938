/*
 * Checks the class records that stand behind isInstanceOf and checked_cast. A record holds a name,
 * its ancestors and its cast functions, and one registry shared by the whole process hands records
 * out by name. Changes to a record therefore outlast the test that made them, which is why the
 * registry tests work on names of their own. The last test covers the database errors, which carry
 * such records too.
 */
#include "db/classmetadata.h"

#include "db/dberrors.h"
#include "testclasses.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

namespace
{

TEST(ClassMetaData, IsInstanceOfFollowsTheAncestors)
{
    dbtest::Label label;
    struct Row
    {
        const char* name;
        bool expected;
    };
    // A label matches its own class and its ancestors. Sprite2D is a class outside that chain, and
    // the empty name matches nothing.
    const Row rows[] = {{"lyr::db::Object", true}, {"lyr::Object", true},    {"lyr::SceneNode", true},
                        {"lyr::Label", true},      {"lyr::Sprite2D", false}, {"", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.expected, label.isInstanceOf(r.name));
    }
    EXPECT_EQ("lyr::Label", label.className());
    EXPECT_EQ("lyr::Label", label.serializableName());

    lyr::db::Object plain;
    EXPECT_TRUE(plain.isInstanceOf("lyr::db::Object"));
    EXPECT_FALSE(plain.isInstanceOf("lyr::Object"));
}

TEST(ClassMetaData, CheckedCastReturnsTheObjectOrThrows)
{
    dbtest::Label label;
    lyr::Object* asObject = &label;
    // The expected side is converted with static_cast because the node part of a label need not
    // share the address of the object itself.
    EXPECT_EQ(static_cast<dbtest::Node*>(&label), lyr::checked_cast<dbtest::Node>(asObject));
    EXPECT_EQ(&label, lyr::checked_cast<dbtest::Label>(asObject));
    // Null passes through as null and does not throw, so a caller that needs an object still has
    // to check for it.
    EXPECT_EQ(nullptr, lyr::checked_cast<dbtest::Label>(static_cast<lyr::Object*>(nullptr)));
    // Caught by hand so that the two class names in the exception can be checked, not just its
    // type.
    try {
        lyr::checked_cast<dbtest::Sprite>(asObject);
        FAIL() << "no exception";
    } catch (const lyr::InvalidCastException& e) {
        EXPECT_EQ("lyr::Label", e.fromName());
        EXPECT_EQ("lyr::Sprite2D", e.toName());
        EXPECT_EQ("Can't cast type \"lyr::Label\" to type\"lyr::Sprite2D", e.message());
    }
    // A database object without class records cannot be asked.
    lyr::db::Object plain;
    EXPECT_THROW(lyr::checked_cast<dbtest::Label>(&plain), lyr::InvalidCastException);
}

// The cast finds the right address when the database base is not the first base.
TEST(ClassMetaData, CheckedCastAdjustsTheAddress)
{
    dbtest::Decorated decorated;
    // This conversion already moves the pointer to the database part inside the object. The cast
    // has to undo that move; reusing the address as it is would point into the middle.
    lyr::db::Object* base = &decorated;
    dbtest::Decorated* back = lyr::checked_cast<dbtest::Decorated>(base);
    ASSERT_EQ(&decorated, back);
    // Reading a member through the result confirms that it points at a complete object.
    EXPECT_EQ(2.0, back->padding[1]);
}

// The record's name is put together from the argument's type name, so each instantiation has a
// record of its own: Force<double> becomes "lyr::p2d::Force<double>".
template <typename T>
class Force : public lyr::Object
{
public:
    LYR_CLASS_METADATA(lyr::String("lyr::p2d::Force<") + lyr::db::TypeName<T>::name() + ">", lyr::Object)
};

// Names Force<double> as its parent, which makes the chain Gravity, Force<double>, lyr::Object.
class Gravity : public Force<double>
{
public:
    LYR_CLASS_METADATA("lyr::p2d::Gravity", Force<double>)
};

// A template base gets a record named after its argument's type name.
TEST(ClassMetaData, TemplateBaseRecord)
{
    Gravity gravity;
    EXPECT_EQ("lyr::p2d::Force<double>", Force<double>::globalMetaData()->name());
    EXPECT_TRUE(gravity.isInstanceOf("lyr::p2d::Force<double>"));
    EXPECT_FALSE(gravity.isInstanceOf("lyr::p2d::Force<int>"));
    EXPECT_EQ(static_cast<Force<double>*>(&gravity), lyr::checked_cast<Force<double>>(static_cast<lyr::Object*>(&gravity)));
}

TEST(ClassMetaData, RegistryGetReportsCreation)
{
    auto* registry = lyr::ClassMetaDataContainer::ref();
    EXPECT_EQ(registry, lyr::ClassMetaDataContainer::ref());
    // The registry keeps its records, so a fixed name would already exist when the test is
    // repeated in one process and the first get would not report a creation.
    const lyr::String fresh = dbtest::unrecordedClassName("dbtest::Fresh");
    bool created = false;
    lyr::ClassMetaData* first = registry->get(fresh, created);
    EXPECT_TRUE(created);
    EXPECT_EQ(fresh, first->name());
    // created is still true from the first call, so this also checks that get resets it when the
    // record exists.
    EXPECT_EQ(first, registry->get(fresh, created, true));
    EXPECT_FALSE(created);

    const size_t ancestors = first->ancestors().size();
    // A null ancestor is ignored and adds no entry.
    first->addAncestor(static_cast<lyr::ClassMetaData*>(nullptr));
    EXPECT_EQ(ancestors, first->ancestors().size());

    first->addAncestor("lyr::Object");
    EXPECT_TRUE(first->canBeCastedTo("lyr::Object"));
    // The same relation asked from the other end. It runs one way: the new class can be cast to
    // lyr::Object, but not the reverse.
    EXPECT_TRUE(lyr::Object::globalMetaData()->canBeCastedFrom(fresh));
    EXPECT_FALSE(first->canBeCastedFrom("lyr::Object"));
}

// Returns its argument unchanged, so a result other than null shows that the function was found.
// clone() lets another record have its own copy.
struct ToLabel : lyr::AbstractClassMetaDataCastFunction
{
    lyr::Object* cast(lyr::Object* object) const override { return object; }
    AbstractClassMetaDataCastFunction* clone() const override { return new ToLabel; }
};

TEST(ClassMetaData, CastFunctionsAreInheritedByCopy)
{
    bool created = false;
    auto* registry = lyr::ClassMetaDataContainer::ref();
    lyr::ClassMetaData* parent = registry->get("dbtest::WithCast", created);
    parent->setCastFunction("dbtest::Elsewhere", new ToLabel);
    lyr::ClassMetaData* child = registry->get("dbtest::WithCastChild", created);
    // The parent already has its cast function here. The child ends up with a separate copy, as
    // the differing pointers below show, so neither record depends on the other's function.
    child->addAncestor(parent);
    EXPECT_TRUE(child->canBeCastedTo("dbtest::Elsewhere"));
    EXPECT_NE(nullptr, child->castFunction("dbtest::Elsewhere"));
    EXPECT_NE(parent->castFunction("dbtest::Elsewhere"), child->castFunction("dbtest::Elsewhere"));

    dbtest::Label label;
    // castTo goes by the names in the record, not by the class of the object: a label passes
    // although it is no WithCastChild. An unknown target gives null, where checked_cast would
    // throw.
    EXPECT_EQ(&label, child->castTo(&label, "dbtest::WithCastChild"));
    EXPECT_EQ(&label, child->castTo(&label, "dbtest::Elsewhere"));
    EXPECT_EQ(nullptr, child->castTo(&label, "lyr::Sprite2D"));
}

TEST(ClassMetaData, CopyingTheRegistryIsRefused)
{
    auto* registry = lyr::ClassMetaDataContainer::ref();
    try {
        // Never constructed: the copy throws first.
        alignas(lyr::ClassMetaDataContainer) unsigned char storage[sizeof(lyr::ClassMetaDataContainer)];
        // Construction in raw storage means no destructor runs on it at the end of the block,
        // whichever way the copy ends.
        new (storage) lyr::ClassMetaDataContainer(*registry);
        FAIL() << "copied";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string("Not implemented!"), e.what());
    }
    EXPECT_THROW(*registry = *registry, std::runtime_error);
}

TEST(DatabaseErrors, MessagesAndClassRecords)
{
    const lyr::db::NotImplemented missing("lyr::db::Save<_Type>::perform");
    EXPECT_EQ(std::string("Method \"lyr::db::Save<_Type>::perform\" is not implemented"), missing.what());
    EXPECT_EQ("lyr::db::Save<_Type>::perform", missing.methodName());

    try {
        throw lyr::db::InvalidPointer();
    } catch (lyr::db::Error& e) {
        // Caught by reference to the base class, so the object is not sliced: the message and the
        // class name are still those of InvalidPointer.
        EXPECT_EQ(std::string("Pointer to object is invalid, while saving an object"), e.what());
        EXPECT_TRUE(e.isInstanceOf("lyr::db::Error"));
        EXPECT_TRUE(e.isInstanceOf("lyr::Object"));
        EXPECT_FALSE(e.isInstanceOf("lyr::db::NotImplemented"));
        EXPECT_EQ("lyr::db::InvalidPointer", e.serializableName());
    }
}

} // namespace
