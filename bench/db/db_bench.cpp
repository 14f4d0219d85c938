// Costs of the reflection core's hot reads: a variant read of a class pointer and a property
// read and write by name through a three-level schema chain (db::Object <- Node <- Leaf).

#include "db/classmetadata.h"
#include "db/dbproperty.h"
#include "db/dbvariant.h"
#include "db/schema.h"

#include <benchmark/benchmark.h>

namespace
{

class Node : public lyr::Object
{
public:
    LYR_CLASS_METADATA("bench::Node", lyr::Object)
    static lyr::db::schema::Schema* basicSchema()
    {
        // Built on the first call and shared from then on. Asking for the parent's schema in the
        // initializer makes sure that it exists before this one is linked to it.
        static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
            lyr::db::Object::basicSchema(), {{"layer", lyr::db::define_field(&Node::layer)}});
        return schema;
    }
    lyr::db::schema::Schema* schema() const override { return basicSchema(); }
    unsigned int layer = 0;
};

class Leaf : public Node
{
public:
    LYR_CLASS_METADATA("bench::Leaf", Node)
    static lyr::db::schema::Schema* basicSchema()
    {
        static lyr::db::schema::Schema* const schema =
            lyr::db::schema::makeClassSchema(Node::basicSchema(), {{"scale", lyr::db::define_field(&Leaf::scale)}});
        return schema;
    }
    // Virtual, so a lookup through a Node or Object pointer still starts from Leaf's own schema
    // and finds scale.
    lyr::db::schema::Schema* schema() const override { return basicSchema(); }
    double scale = 0.0;
};

} // namespace

// The unnamed namespace is closed around these two lines so that the macro expands at global
// scope, where Node and Leaf can still be named directly.
LYR_DB_TYPENAME("bench::Node", true, Node);
LYR_DB_TYPENAME("bench::Leaf", true, Leaf);

namespace
{

void VariantGetExactClassPointer(benchmark::State& state)
{
    Leaf leaf;
    lyr::db::Variant v(&leaf);
    for (auto _ : state) {
        benchmark::DoNotOptimize(v.get<Leaf*>());
    }
}
BENCHMARK(VariantGetExactClassPointer);

void VariantGetBaseClassPointer(benchmark::State& state)
{
    Leaf leaf;
    // Stored as Leaf* but read as Node*, so the types differ and the read has to go up one level
    // of the hierarchy.
    lyr::db::Variant v(&leaf);
    for (auto _ : state) {
        benchmark::DoNotOptimize(v.get<Node*>());
    }
}
BENCHMARK(VariantGetBaseClassPointer);

void VariantGetDerivedFromDatabaseObject(benchmark::State& state)
{
    Leaf leaf;
    // The cast decides the pointer type the Variant is built from: it gets an Object*, and the
    // read has to come back down to Leaf.
    lyr::db::Variant v(static_cast<lyr::db::Object*>(&leaf));
    for (auto _ : state) {
        benchmark::DoNotOptimize(v.get<Leaf*>());
    }
}
BENCHMARK(VariantGetDerivedFromDatabaseObject);

// Names at each level of the chain: leaf, middle and root.
const char* const Names[] = {"scale", "layer", "majorid"};

void PropertyGetByName(benchmark::State& state)
{
    Leaf leaf;
    const lyr::String name(Names[state.range(0)]);
    for (auto _ : state) {
        // scale is a double, but layer is an unsigned int read as a double, so argument 1 differs
        // from argument 0 in type as well as in level.
        benchmark::DoNotOptimize(leaf.getProperty<double>(name));
    }
}
BENCHMARK(PropertyGetByName)->DenseRange(0, 2);

void PropertySetByName(benchmark::State& state)
{
    Leaf leaf;
    const lyr::String name(Names[state.range(0)]);
    double value = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(leaf.setProperty<double>(name, value));
        // A new value each time, so no write repeats the one before it; whole numbers also fit the
        // unsigned layer.
        value += 1.0;
    }
}
BENCHMARK(PropertySetByName)->DenseRange(0, 2);

} // namespace
