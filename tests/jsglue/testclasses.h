#pragma once

// Small engine classes for the script binding tests.

#include "core/refcountable.h"
#include "db/classmetadata.h"
#include "db/dbproperty.h"
#include "db/schema.h"

namespace jsgluetest
{

// A database object with a schema: "angle" (double), "text" (lyr::String) and the database object's own.
class Gadget : public lyr::Object
{
public:
    LYR_CLASS_METADATA("jsgluetest::Gadget", lyr::Object)

    static lyr::db::schema::Schema* basicSchema()
    {
        static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
            lyr::db::Object::basicSchema(),
            {{"angle", lyr::db::define_field(&Gadget::angle)},
             {"text", new lyr::db::MethodPair<Gadget, lyr::String>(&Gadget::text, &Gadget::setText)}});
        return schema;
    }
    lyr::db::schema::Schema* schema() const override { return basicSchema(); }

    const lyr::String& text() const { return m_text; }
    void setText(const lyr::String& text) { m_text = text; }
    double twice(double x) { return 2 * x + angle; }

    double angle = 0.0;
    static int alive;
    Gadget() { ++alive; }
    Gadget(const Gadget& other) : lyr::Object(other), angle(other.angle), m_text(other.m_text) { ++alive; }
    ~Gadget() override { --alive; }

private:
    lyr::String m_text;
};
inline int Gadget::alive = 0;

// A counted object that is no database object.
class Counter : public lyr::RefCountable
{
public:
    Counter() = default;
    explicit Counter(int start) : value(start) {}
    int add(int n) { return value += n; }
    int value = 0;
};

// A plain value class with a base.
struct Base
{
    int base_field = 1;
    int baseValue() const { return base_field * 10; }
};
struct Derived : Base
{
    Derived() = default;
    Derived(int a, const lyr::String& b) : number(a), label(b) {}
    int number = 0;
    lyr::String label;
    void bump(int by) { number += by; }
};

} // namespace jsgluetest

LYR_DB_TYPENAME("jsgluetest::Gadget", true, jsgluetest::Gadget);
LYR_DB_TYPENAME("jsgluetest::Counter", false, jsgluetest::Counter);
LYR_DB_TYPENAME("jsgluetest::Base", false, jsgluetest::Base);
LYR_DB_TYPENAME("jsgluetest::Derived", false, jsgluetest::Derived);
