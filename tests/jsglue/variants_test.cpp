/*
 * Checks how lyr::db::Variant values and reference-counted engine objects reach scripts through
 * lyr::jsglue::Context and are read back. Pushing a Gadget pointer gives the script a wrapper
 * whose properties come from the class's schema, so scripts read and write the C++ object itself.
 * The tests follow such wrappers from the first push, which builds the class binding, through
 * accessors and cloning to the release of the reference. Where counts are checked, the order of
 * dropping, collecting and checking matters.
 */
#include "jsglue/variants.h"

#include "jsglue/schemabinding.h"
#include "jsglue/values.h"
#include "jsgluetesting.h"
#include "plugins/jsglue/context.h"
#include "testclasses.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace jsgluetesting;
using jsgluetest::Gadget;

namespace
{

struct VariantCase
{
    const char* name;
    lyr::db::Variant variant;
    const char* expected;  // JSON text of the pushed value, or its typeof for objects
};

TEST(JsglueVariants, PushVariantTable)
{
    lyr::jsglue::Context context(true);
    // An unsigned long keeps only its low 32 bits, so 4294967297, or 2^32 + 1, arrives as 1, while
    // the same number as unsigned long long crosses as a double and stays whole. The null bool
    // pointer has to arrive as an object, not as a bool or as null.
    const VariantCase cases[] = {
        {"unsigned int all ones", lyr::db::Variant(4294967295u), "-1"},
        {"long long as double", lyr::db::Variant(4294967296ll), "4294967296"},
        {"unsigned long long as double", lyr::db::Variant(4294967297ull), "4294967297"},
        {"unsigned long 32-bit rule", lyr::db::Variant(4294967297ul), "1"},
        {"NaN", lyr::db::Variant(std::nan("")), "NaN"},
        {"char letter", lyr::db::Variant('q'), "q"},
        {"char zero", lyr::db::Variant('\0'), ""},
        {"bool", lyr::db::Variant(true), "true"},
        {"string", lyr::db::Variant("text"), "text"},
        {"float", lyr::db::Variant(0.5f), "0.5"},
        {"point", lyr::db::Variant(lyr::Point2D(1, 2)), "object"},
        {"bool name holding a pointer", lyr::db::Variant(static_cast<bool*>(nullptr)), "object"},
        {"unknown class", lyr::db::Variant(jsgluetest::Derived(1, "x")), "object"},
    };
    for (const VariantCase& c : cases) {
        SCOPED_TRACE(c.name);
        lyr::jsglue::pushVariant(&context, c.variant);
        ASSERT_EQ(context.getTop(), 1);
        duk_context* d = context.context();
        // Objects are compared by kind only. The kind is checked first because duk_safe_to_string
        // would replace the object with its text.
        EXPECT_EQ(std::string(duk_is_object(d, -1) ? "object" : duk_safe_to_string(d, -1)), c.expected);
        duk_set_top(d, 0);
    }
    duk_gc(context.context(), 0);
    EXPECT_EQ(context.liveVariantCount(), 0u);
}

TEST(JsglueVariants, WrappedPointIsReadBackAsTheSameValue)
{
    lyr::jsglue::Context context(true);
    lyr::jsglue::pushVariant(&context, lyr::db::Variant(lyr::Point2D(3, 4)));
    jsglue::Maybe<lyr::Point2D> point = jsglue::GetValue<lyr::Point2D>::perform(&context, -1);
    ASSERT_TRUE(point.exists());
    EXPECT_EQ(point.value(), lyr::Point2D(3, 4));
    duk_pop(context.context());
}

// When the requested type is the one held, get refers to the value inside the variant, so writes
// reach it. Otherwise it tries to convert, as from 2.5 to 2, and gives nothing if there is no
// conversion.
TEST(JsglueVariants, VariantInterfaceRefersOrConverts)
{
    lyr::db::Variant held(lyr::Point2D(1, 1));
    jsglue::Maybe<lyr::Point2D> point = lyr::jsglue::VariantInterface::get<lyr::Point2D>(&held);
    ASSERT_TRUE(point.exists());
    point.value().setX(5);
    EXPECT_EQ(held.get<lyr::Point2D>().value().x(), 5) << "writes reach the held value";
    lyr::db::Variant number(2.5);
    EXPECT_EQ(lyr::jsglue::VariantInterface::get<int>(&number).valueOr(-1), 2);
    EXPECT_FALSE(lyr::jsglue::VariantInterface::get<lyr::Point2D>(&number).exists());
}

// Engine objects pushed by pointer get a schema binding built once per class, with "className".
TEST(JsglueVariants, VariantAndObjectReaders)
{
    lyr::jsglue::Context context(true);
    lyr::Ref<Gadget> gadget = lyr::makeRef<Gadget>();
    jsglue::PushValue<Gadget*>::perform(&context, gadget.get());
    duk_put_global_string(context.context(), "g");
    jsglue::PushValue<lyr::Point2D>::perform(&context, lyr::Point2D(1, 2));
    duk_put_global_string(context.context(), "p");
    struct Row
    {
        const char* expression;
        const char* variant_type;  // "" when no variant reads
        bool db_object;
        bool lyr_object;
    };
    // A wrapped Gadget gives a variant holding the pointer and also reads as either of the two
    // object pointers. The wrapped point gives a variant but no object pointer. Plain objects,
    // arrays and functions give no variant, the same as undefined and null.
    const Row rows[] = {
        {"'s'", "lyr::String", false, false},
        {"true", "bool", false, false},
        {"2.5", "double", false, false},
        {"g", "jsgluetest::Gadget *", true, true},
        {"p", "lyr::Point2D", false, false},
        {"undefined", "", false, false},
        {"null", "", false, false},
        {"({})", "", false, false},
        {"[1]", "", false, false},
        {"print", "", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expression);
        ASSERT_TRUE(context.eval(row.expression, false, nullptr));
        jsglue::Maybe<lyr::db::Variant> variant = jsglue::GetValue<lyr::db::Variant>::perform(&context, -1);
        EXPECT_EQ(variant.exists() ? std::string(variant.value().typeName()) : "", row.variant_type);
        jsglue::Maybe<lyr::db::Object*> object = jsglue::GetValue<lyr::db::Object*>::perform(&context, -1);
        // False is met both by an absent read and by one that holds some other address, null
        // included.
        EXPECT_EQ(object.exists() && object.value() == gadget.get(), row.db_object);
        jsglue::Maybe<lyr::Object*> lyr_object = jsglue::GetValue<lyr::Object*>::perform(&context, -1);
        EXPECT_EQ(lyr_object.exists() && lyr_object.value() == gadget.get(), row.lyr_object);
        EXPECT_EQ(context.getTop(), 1);
        duk_set_top(context.context(), 0);
    }
}

// The first push builds the binding, and the second has to find the same one, which is checked by
// comparing addresses.
TEST(JsglueVariants, SchemaBindingBuiltOncePerClass)
{
    lyr::jsglue::Context context(true);
    lyr::Ref<Gadget> first = lyr::makeRef<Gadget>();
    lyr::Ref<Gadget> second = lyr::makeRef<Gadget>();
    first->angle = 0.25;
    jsglue::PushValue<Gadget*>::perform(&context, first.get());
    duk_put_global_string(context.context(), "a");
    jsglue::ClassBinding* built = context.getClassBinding("jsgluetest::Gadget");
    ASSERT_NE(built, nullptr);
    EXPECT_NE(context.getClassBinding("jsgluetest::Gadget *"), nullptr);
    jsglue::PushValue<Gadget*>::perform(&context, second.get());
    duk_put_global_string(context.context(), "b");
    EXPECT_EQ(context.getClassBinding("jsgluetest::Gadget"), built) << "no second binding";
    EXPECT_EQ(evalText(context, "[a.className(), b.className(), a.angle].join()"),
              "jsgluetest::Gadget,jsgluetest::Gadget,0.25");
    EXPECT_EQ(evalText(context, "a.angle = 1.5; a.text = 'hi'; a.angle"), "1.5");
    EXPECT_EQ(first->angle, 1.5);
    EXPECT_EQ(first->text(), "hi");
    // One reference from first and one from the wrapper in a; using the properties has added none.
    EXPECT_EQ(first->refsCount(), 2);
    // The globals are the last things that reach the wrappers, so they are overwritten before the
    // collection that has to release both objects.
    EXPECT_TRUE(context.eval("a = undefined; b = undefined", true, nullptr));
    duk_gc(context.context(), 0);
    EXPECT_EQ(first->refsCount(), 1);
    EXPECT_EQ(second->refsCount(), 1);
}

TEST(JsglueVariants, PushingTwiceAndCollectingKeepsTheCount)
{
    // Lives outside the inner block so that its count can still be read once the context is gone.
    lyr::Ref<Gadget> gadget = lyr::makeRef<Gadget>();
    {
        lyr::jsglue::Context context(true);
        jsglue::PushValue<Gadget*>::perform(&context, gadget.get());
        jsglue::PushValue<Gadget*>::perform(&context, gadget.get());
        EXPECT_EQ(gadget->refsCount(), 3);
        duk_set_top(context.context(), 0);
        duk_gc(context.context(), 0);
        EXPECT_EQ(gadget->refsCount(), 1);
        // Stored as a global, this wrapper stays reachable, so it is still there when the context
        // is destroyed.
        jsglue::PushValue<Gadget*>::perform(&context, gadget.get());
        duk_put_global_string(context.context(), "kept");
    }
    EXPECT_EQ(gadget->refsCount(), 1) << "destroying the heap finalizes the last wrapper";
}

struct AccessorCase
{
    const char* code;
    const char* result_or_error;
};

TEST(JsglueVariants, SchemaAccessorErrors)
{
    lyr::jsglue::Context context(true);
    lyr::Ref<Gadget> gadget = lyr::makeRef<Gadget>();
    jsglue::PushValue<Gadget*>::perform(&context, gadget.get());
    duk_put_global_string(context.context(), "g");
    // The third row takes the getter out of the property descriptor to call it with a plain object
    // as this. The last row shows that the setter still works after the failed assignments.
    const AccessorCase cases[] = {
        {"g.angle = 'x'", "TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::String"},
        {"g.angle = undefined", "TypeError: Invalid type passed for argument #1. Argument #1 must have type unknown"},
        {"Object.getOwnPropertyDescriptor(g, 'angle').get.call({})",
         "Error: The object, passed as this, is not a subclass of lyr::db::Object"},
        {"g.angle = 2; g.angle", "2"},
    };
    for (const AccessorCase& c : cases) {
        SCOPED_TRACE(c.code);
        lyr::String error;
        std::string result = evalText(context, c.code, &error);
        EXPECT_EQ(error.empty() ? result : firstLine(error), c.result_or_error);
    }
    // A property the object lacks.
    lyr::jsglue::Getter missing("nothere");
    lyr::jsglue::ClassBinding binding;
    binding.addAccessor("nothere", missing.clone(), nullptr);
    jsglue::PushValue<Gadget*>::perform(&context, gadget.get());
    binding.wrapValue(&context);
    duk_put_global_string(context.context(), "h");
    lyr::String error;
    EXPECT_FALSE(context.eval("h.nothere", true, &error));
    EXPECT_EQ(firstLine(error), "Error: The object, passed as this, doesn't have property \"nothere\"");
}

TEST(JsglueVariants, RegisterSchemaJoinsExistingAccessors)
{
    lyr::jsglue::ClassBinding binding;
    binding.addAccessor("angle", new lyr::jsglue::Getter("angle"), nullptr);
    binding.registerSchema(Gadget::basicSchema());
    auto angle = std::find_if(binding.properties().begin(), binding.properties().end(),
                              [](const auto& p) { return p.name == "angle"; });
    ASSERT_NE(angle, binding.properties().end());
    // One getter added by hand and one from the schema make 2; no setter existed, so the schema's
    // is the only one.
    EXPECT_EQ(angle->getter->overloads().size(), 2u);
    EXPECT_EQ(angle->setter->overloads().size(), 1u);
    EXPECT_EQ(std::count_if(binding.properties().begin(), binding.properties().end(),
                            [](const auto& p) { return p.name == "angle"; }),
              1);
}

// A clone takes over the text and angle but not the identity: its ids become all ones instead of 7
// and 9.
TEST(JsglueVariants, ClonerGivesTheCopyAllOnesIds)
{
    lyr::jsglue::Context context(true);
    lyr::Ref<Gadget> gadget = lyr::makeRef<Gadget>();
    gadget->angle = 0.5;
    gadget->setText("original");
    gadget->setMajorId(7);
    gadget->setMinorId(9);
    jsglue::PushValue<Gadget*>::perform(&context, gadget.get());
    duk_put_global_string(context.context(), "g");
    context.registerCallable("cloneGadget", new lyr::jsglue::Cloner<Gadget>(), true);
    context.registerCallable("clonePoint", new lyr::jsglue::ValueCloner<lyr::Point2D>(), true);
    // The callable takes its source from this, hence call. The global c keeps the copy alive while
    // the raw pointer below is in use.
    ASSERT_TRUE(context.eval("var c = cloneGadget.call(g)", true, nullptr));
    duk_get_global_string(context.context(), "c");
    Gadget* copy = jsglue::GetValue<Gadget*>::perform(&context, -1).valueOr(nullptr);
    duk_pop(context.context());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, gadget.get());
    EXPECT_EQ(copy->text(), "original");
    EXPECT_EQ(copy->angle, 0.5);
    EXPECT_EQ(copy->majorId(), ~0ULL);
    EXPECT_EQ(copy->minorId(), ~0ULL);
    EXPECT_EQ(copy->refsCount(), 1);
    EXPECT_EQ(gadget->majorId(), 7u);
    EXPECT_EQ(gadget->minorId(), 9u);
    // The id 2^64 - 1 becomes the double 2^64 when pushed, and the literal in the script rounds to
    // the same double, so even the strict comparison holds.
    EXPECT_EQ(evalText(context, "c.majorid === 18446744073709551615"), "true") << "ids cross as doubles";

    lyr::String error;
    EXPECT_FALSE(context.eval("cloneGadget.call({})", true, &error));
    EXPECT_EQ(firstLine(error), "Error: The object, passed as this, is not a  jsgluetest::Gadget");
    EXPECT_FALSE(context.eval("clonePoint.call({})", true, &error));
    EXPECT_EQ(firstLine(error), "TypeError: The object, passed as this, is not a lyr::Point2D");
    jsglue::PushValue<lyr::Point2D>::perform(&context, lyr::Point2D(1, 2));
    duk_put_global_string(context.context(), "p");
    context.registerCallable("setX", new jsglue::ThisVoidMethod1<lyr::Point2D, double>(&lyr::Point2D::setX), true);
    // Changing x in the clone to 9 would show up in p if the two shared one point.
    ASSERT_TRUE(context.eval("var q = clonePoint.call(p); setX.call(q, 9)", true, nullptr));
    duk_get_global_string(context.context(), "p");
    EXPECT_EQ(jsglue::GetValue<lyr::Point2D>::perform(&context, -1).value().x(), 1) << "the source is unchanged";
    duk_pop(context.context());
}

// If the wrapper took a reference to the context whose heap it lives in, the two would keep each
// other alive, so the count has to stay at 1 after the push.
TEST(JsglueVariants, ContextIgnoresReleasesDuringItsDestruction)
{
    auto* context = new lyr::jsglue::Context(true);
    context->addRef();
    // A wrapper holding the context takes no reference; a listener-like holder does.
    jsglue::PushValue<lyr::jsglue::Context*>::perform(context, context);
    EXPECT_EQ(context->refsCount(), 1);
    duk_put_global_string(context->context(), "self");
    context->addRef();
    // Destroying with references outstanding: releases that arrive meanwhile must not delete it twice.
    context->delRef();
    // The count is still 1 and the global self is still reachable, so its wrapper is finalized
    // during the destruction. No check follows: the test passes if the context is not deleted a
    // second time.
    delete context;
}

} // namespace
