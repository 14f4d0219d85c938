#pragma once

// Small classes standing in for the engine's scenes, scene nodes and other stored objects in the
// tests of factories, tables, databases, snapshots, population and links.

#include "core/vector.h"
#include "db/classmetadata.h"
#include "db/dbproperty.h"
#include "db/dbtypename.h"
#include "db/dbvariant.h"
#include "db/schema.h"

namespace storetest
{

/// Counts the live instances of the test classes.
inline int& aliveCount()
{
    static int count = 0;
    return count;
}

template <typename Obj, typename T>
lyr::db::Property* optionalField(T Obj::*member, const T& fallback)
{
    auto* field = lyr::db::define_field(member);
    auto* value = new lyr::db::Variant(fallback);
    if (!field->makeNonRequiredWithDefaultValue(value)) {
        delete value;
    }
    return field;
}

class Thing : public lyr::Object
{
public:
    LYR_CLASS_METADATA("storetest::Thing", lyr::Object)

    Thing() { ++aliveCount(); }
    ~Thing() override { --aliveCount(); }

    static lyr::db::schema::Schema* basicSchema()
    {
        static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
            lyr::db::Object::basicSchema(), {{"value", optionalField(&Thing::value, 0.0)}});
        return schema;
    }
    lyr::db::schema::Schema* schema() const override { return basicSchema(); }
    void reset() override { ++resets; }

    double value = 0.0;
    int resets = 0;
};

class Other : public lyr::Object
{
public:
    LYR_CLASS_METADATA("storetest::Other", lyr::Object)

    Other() { ++aliveCount(); }
    ~Other() override { --aliveCount(); }
    lyr::db::schema::Schema* schema() const override { return lyr::db::Object::basicSchema(); }
};

/// A stand-in scene: its class record is named "lyr::Scene"; it keeps a reference on its nodes.
class TestScene : public lyr::Object
{
public:
    LYR_CLASS_METADATA("lyr::Scene", lyr::Object)

    TestScene() { ++aliveCount(); }
    ~TestScene() override
    {
        for (lyr::db::Object* node : nodes) {
            node->delRef();
        }
        --aliveCount();
    }

    static lyr::db::schema::Schema* basicSchema()
    {
        static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
            lyr::db::Object::basicSchema(), {{"layer", optionalField(&TestScene::layer, 0u)}});
        return schema;
    }
    lyr::db::schema::Schema* schema() const override { return basicSchema(); }

    unsigned int layer = 0;
    lyr::Vector<lyr::db::Object*> nodes;
};

/// A stand-in scene node: its class record is named "lyr::SceneNode".
class TestNode : public lyr::Object
{
public:
    LYR_CLASS_METADATA("lyr::SceneNode", lyr::Object)

    TestNode() { ++aliveCount(); }
    ~TestNode() override { --aliveCount(); }

    static lyr::db::schema::Schema* basicSchema()
    {
        static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
            lyr::db::Object::basicSchema(), {{"scene", optionalField(&TestNode::scene, 0ull)},
                                              {"layer", optionalField(&TestNode::layer, 0u)}});
        return schema;
    }
    lyr::db::schema::Schema* schema() const override { return basicSchema(); }

    unsigned long long scene = 0;
    unsigned int layer = 0;
};

} // namespace storetest

LYR_DB_TYPENAME("storetest::Thing", true, storetest::Thing);
LYR_DB_TYPENAME("storetest::Other", true, storetest::Other);
