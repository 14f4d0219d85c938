// The script bindings over the engine's own sprites and labels.

#include "jsglue/schemabinding.h"
#include "jsglue/values.h"
#include "jsgluetesting.h"
#include "plugins/jsglue/context.h"

#include "scene/label.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

using namespace jsgluetesting;

namespace
{

// Pushes engine objects made in C++ into a context, works on them from script and reads the
// results back on the native side. Each test takes a reference of its own before the push, so the
// object outlives its script wrapper. It then clears the globals, collects garbage and gives that
// reference back last.
TEST(JsglueScene, SpriteAngleThroughItsSchemaProperty)
{
    lyr::jsglue::Context context(true);
    auto* sprite = new lyr::Sprite2D();
    static_cast<lyr::db::Object*>(sprite)->addRef();
    sprite->setAngle(0.5);
    jsglue::PushValue<lyr::Sprite2D*>::perform(&context, sprite);
    duk_put_global_string(context.context(), "s");
    EXPECT_EQ(evalText(context, "typeof s.angle + ' ' + s.angle + ' ' + s.className()"), "number 0.5 lyr::Sprite2D");
    EXPECT_EQ(evalText(context, "s.angle = 1.5; s.angle"), "1.5");
    EXPECT_DOUBLE_EQ(sprite->angle(), 1.5);
    lyr::String error;
    EXPECT_FALSE(context.eval("s.angle = 'wide'", true, &error));
    EXPECT_EQ(firstLine(error),
              "TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::String");
    EXPECT_NE(context.getClassBinding("lyr::Sprite2D"), nullptr);
    ASSERT_TRUE(context.eval("s = undefined", true, nullptr));
    // The global was the last script path to the wrapper. Collecting here makes sure its finalizer
    // has run before the count is read, which leaves only the test's own reference.
    duk_gc(context.context(), 0);
    EXPECT_EQ(static_cast<lyr::db::Object*>(sprite)->refsCount(), 1);
    static_cast<lyr::db::Object*>(sprite)->delRef();
}

TEST(JsglueScene, ClonedLabelGetsAllOnesIdsOnTheCopyOnly)
{
    lyr::jsglue::Context context(true);
    auto* label = new lyr::Label();
    static_cast<lyr::db::Object*>(label)->addRef();
    label->setString("hello");
    label->setMajorId(3);
    label->setMinorId(4);
    jsglue::PushValue<lyr::Label*>::perform(&context, label);
    duk_put_global_string(context.context(), "l");
    context.registerCallable("cloneLabel", new lyr::jsglue::Cloner<lyr::Label>(), true);
    // A script number is a double, so both the literal and an all-ones 64-bit id round to 2^64.
    // The comparison therefore holds, though it cannot tell apart ids that differ only in their
    // lowest bits.
    EXPECT_EQ(evalText(context, "var c = cloneLabel.call(l); [c.className(), c.majorid === 18446744073709551615, "
                                "c.minorid === 18446744073709551615, l.majorid, l.minorid].join()"),
              "lyr::Label,true,true,3,4");
    duk_get_global_string(context.context(), "c");
    lyr::Label* copy = jsglue::GetValue<lyr::Label*>::perform(&context, -1).valueOr(nullptr);
    duk_pop(context.context());
    // The global c keeps the copy alive, so the pointer may be used only until c is cleared below.
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, label);
    EXPECT_EQ(copy->string(), "hello");
    EXPECT_EQ(label->majorId(), 3u);
    EXPECT_EQ(label->minorId(), 4u);
    ASSERT_TRUE(context.eval("l = undefined; c = undefined", true, nullptr));
    duk_gc(context.context(), 0);
    static_cast<lyr::db::Object*>(label)->delRef();
}

} // namespace
