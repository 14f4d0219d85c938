#pragma once

// A small class family for the reflection tests: db::Object <- Node <- Label, Node <- Sprite,
// and Decorated, whose database base is not its first base.

#include "db/classmetadata.h"
#include "db/dbproperty.h"
#include "db/schema.h"

namespace dbtest
{

class Node : public lyr::Object
{
public:
    LYR_CLASS_METADATA("lyr::SceneNode", lyr::Object)

    static lyr::db::schema::Schema* basicSchema()
    {
        static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
            lyr::db::Object::basicSchema(), {{"position", lyr::db::define_field(&Node::position)},
                                              {"layer", lyr::db::define_field(&Node::layer)}});
        return schema;
    }
    lyr::db::schema::Schema* schema() const override { return basicSchema(); }

    lyr::Point2D position;
    unsigned int layer = 0;
};

class Label : public Node
{
public:
    LYR_CLASS_METADATA("lyr::Label", dbtest::Node)

    static lyr::db::schema::Schema* basicSchema()
    {
        static lyr::db::schema::Schema* const schema = [] {
            auto* scale = lyr::db::define_field(&Label::scale);
            lyr::db::Variant* fallback = new lyr::db::Variant(1.5);
            if (!scale->makeNonRequiredWithDefaultValue(fallback)) {
                delete fallback;
            }
            return lyr::db::schema::makeClassSchema(
                Node::basicSchema(),
                {{"text", new lyr::db::MethodPair<Label, lyr::String>(&Label::text, &Label::setText)},
                 {"color", lyr::db::define_field(&Label::color)},
                 {"scale", scale}});
        }();
        return schema;
    }
    lyr::db::schema::Schema* schema() const override { return basicSchema(); }

    const lyr::String& text() const { return m_text; }
    void setText(const lyr::String& text) { m_text = text; }

    lyr::AColor color;
    double scale = 0.0;

private:
    lyr::String m_text;
};

class Sprite : public Node
{
public:
    LYR_CLASS_METADATA("lyr::Sprite2D", dbtest::Node)
};

class Extra
{
public:
    virtual ~Extra() = default;
    double padding[3] = {1.0, 2.0, 3.0};
};

class Decorated : public Extra, public Label
{
public:
    LYR_CLASS_METADATA("dbtest::Decorated", dbtest::Label)
};

/// A class name the process-wide registry holds no record of yet. The registry lives as long as the program: a test
/// that watches a record being made takes a name of its own each time it runs.
inline lyr::String unrecordedClassName(const char* stem)
{
    for (int i = 0;; ++i) {
        const lyr::String name = lyr::String(stem) + lyr::String::number(i);
        if (!lyr::ClassMetaDataContainer::ref()->contains(name)) {
            return name;
        }
    }
}

} // namespace dbtest

LYR_DB_TYPENAME("lyr::SceneNode", true, dbtest::Node);
LYR_DB_TYPENAME("lyr::Label", true, dbtest::Label);
LYR_DB_TYPENAME("lyr::Sprite2D", true, dbtest::Sprite);
LYR_DB_TYPENAME("dbtest::Decorated", true, dbtest::Decorated);
LYR_DB_TYPENAME("dbtest::Extra", false, dbtest::Extra);
