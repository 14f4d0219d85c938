/*
 * Checks how class bindings give wrapped values their methods, accessors, parents and prototype. A
 * binding is filled with members, added to a context under a type name and applied when a value of
 * that type is pushed; scripts then look at the object through a global. Some tests apply a
 * binding directly with wrapValue, in several heaps or on top of another binding. Bindings added
 * to a context are not deleted by the tests, while the others live on the stack or are deleted by
 * hand.
 */
#include "jsglue/classbinding.h"

#include "jsglue/compiledfunction.h"
#include "jsgluetesting.h"

#include "db/dbvariant.h"

#include <gtest/gtest.h>

using namespace jsgluetesting;

namespace
{

// A callable returning a fixed text, tagged for the tests.
TestCallable* answer(const std::string& kinds, const std::string& text)
{
    // `kinds` has one letter for each argument, so "" takes none, "n" one number and "nn" two. The
    // lambda keeps its own copy of the text, and its return value of 1 says that one result was
    // pushed.
    return new TestCallable(kinds, [text](jsglue::Context* c, const std::vector<double>&) {
        duk_push_string(c->context(), text.c_str());
        return 1;
    });
}

// Pushes a wrapped int under type_name and stores it as the global `name`.
void wrapAs(jsglue::Context& context, const std::string& type_name, const char* name)
{
    // The value itself does not matter to these tests; the type name decides which binding is
    // applied. The finalizer goes along so that the variant is deleted with its object.
    context.pushUntypedVariant(type_name, new lyr::db::Variant(1), jsglue::Finalizer::finalize);
    // Storing the global also pops the object, which leaves the stack as it was before the push.
    duk_put_global_string(context.context(), name);
}

TEST(JsglueClassBinding, OverloadsParentsAndOwnMembers)
{
    jsglue::Context context;
    auto* base = new jsglue::ClassBinding();
    base->addMethod("name", answer("", "base"));
    base->addMethod("baseOnly", answer("", "inherited"));
    auto* derived = new jsglue::ClassBinding();
    derived->addParentBinding(base);
    derived->addMethod("name", answer("", "derived"));
    derived->addMethod("move", answer("n", "move1"));
    derived->addMethod("move", answer("nn", "move2"));
    derived->addMethod("toString", answer("", "text"));
    ASSERT_TRUE(context.addClassBinding("Base", base));
    ASSERT_TRUE(context.addClassBinding("Derived", derived));
    // The two `move` overloads share one entry, so name, move and toString make 3. The parent's
    // methods are not counted.
    EXPECT_EQ(derived->methods().size(), 3u);
    wrapAs(context, "Derived", "o");
    EXPECT_EQ(evalText(context, "[o.name(), o.baseOnly(), o.move(1), o.move(1, 2)].join()"),
              "derived,inherited,move1,move2");
    // Methods are inherited from one object per binding; they stay enumerable. A toString stays on the object,
    // where console.dump looks for it.
    EXPECT_EQ(evalText(context, "var names = []; for (var n in o) names.push(n); names.sort().join()"),
              "baseOnly,move,name,toString");
    // `name` comes from the object behind `o`, and baseOnly is an own property of that same
    // object: the parent's methods are merged into it rather than reached through a further
    // prototype.
    EXPECT_EQ(evalText(context, "[Object.keys(o).join(), o.hasOwnProperty('name'),"
                                " Object.getPrototypeOf(o).hasOwnProperty('baseOnly'), String(o)].join()"),
              "toString,false,true,text");
}

TEST(JsglueClassBinding, ParentAddedTwiceStaysOnceAtTheLastPosition)
{
    jsglue::ClassBinding a, b, child;
    child.addParentBinding(&a);
    child.addParentBinding(&b);
    // Moves `a` to the end instead of adding it again: [a, b] becomes [b, a]. The null parent
    // after it is ignored, so the size stays 2.
    child.addParentBinding(&a);
    child.addParentBinding(nullptr);
    ASSERT_EQ(child.parents().size(), 2u);
    EXPECT_EQ(child.parents()[0], &b);
    EXPECT_EQ(child.parents()[1], &a);
}

TEST(JsglueClassBinding, AccessorsJoinAndRespectTheirKinds)
{
    jsglue::Context context;
    double stored = 0;
    auto* binding = new jsglue::ClassBinding();
    // Getters and setters share `stored`, so what one property writes, the others read. That is
    // why readOnly gives 4 below after `value` was set to 4.
    auto getter = [&stored](jsglue::Context* c, const std::vector<double>&) { return pushNumber(c, stored); };
    auto setter = [&stored](jsglue::Context*, const std::vector<double>& v) {
        stored = v[0];
        return 0;
    };
    // Getter and setter arrive in separate calls, each with null for the other half, and are
    // joined into one property. A later null must not wipe out the half already there.
    binding->addAccessor("value", new TestCallable("", getter), nullptr);
    binding->addAccessor("value", nullptr, new TestCallable("n", setter));
    binding->addAccessor("readOnly", new TestCallable("", getter), nullptr);
    binding->addAccessor("writeOnly", nullptr, new TestCallable("n", setter));
    ASSERT_EQ(binding->properties().size(), 3u);
    ASSERT_TRUE(context.addClassBinding("P", binding));
    wrapAs(context, "P", "p");
    EXPECT_EQ(evalText(context, "p.value = 4; p.value"), "4");
    EXPECT_EQ(stored, 4);
    EXPECT_EQ(evalText(context, "p.readOnly = 9; p.readOnly"), "4") << "assignment without a setter is ignored";
    lyr::String error;
    // The assignment that sloppy code ignores raises a TypeError in strict mode.
    EXPECT_FALSE(context.eval("'use strict'; p.readOnly = 9;", true, &error));
    EXPECT_EQ(firstLine(error).rfind("TypeError", 0), 0u);
    EXPECT_EQ(evalText(context, "p.writeOnly = 6; typeof p.writeOnly"), "undefined");
    EXPECT_EQ(stored, 6);
    // Accessors, unlike methods, are own properties of each wrapped object, so Object.keys lists
    // them, with or without a getter.
    EXPECT_EQ(evalText(context, "Object.keys(p).sort().join()"), "readOnly,value,writeOnly");
}

TEST(JsglueClassBinding, PrototypeExpressions)
{
    ScopedLogCapture log;
    jsglue::Context context;
    context.registerCallable("LyrPoint2D", answer("", "ctor"), true);
    // Finding describe() from `pt` shows that the constructor's prototype was really reached,
    // beyond what instanceof says.
    ASSERT_TRUE(context.eval("LyrPoint2D.prototype.describe = function () { return 'point'; };", true, nullptr));

    auto* parent = new jsglue::ClassBinding();
    parent->setPrototypeFunction("LyrPoint2D");
    ASSERT_TRUE(context.addClassBinding("Point", parent));
    wrapAs(context, "Point", "pt");
    EXPECT_EQ(evalText(context, "[pt instanceof LyrPoint2D, pt.describe()].join()"), "true,point");

    auto* broken = new jsglue::ClassBinding();
    broken->addParentBinding(parent);
    // Evaluating this raises a ReferenceError, since `no` is not defined. The push still succeeds
    // with the parent's prototype, and the failure shows as one log line.
    broken->setPrototypeFunction("no.such.thing");
    ASSERT_TRUE(context.addClassBinding("Broken", broken));
    wrapAs(context, "Broken", "b");
    EXPECT_EQ(evalText(context, "b.describe()"), "point") << "the parents' prototype stays";
    ASSERT_EQ(log->lines.size(), 1u);
    EXPECT_EQ(log->lines[0].priority, lyr::log::CRITICAL);
    EXPECT_NE(log->lines[0].text.find("ReferenceError"), std::string::npos) << log->lines[0].text;

    // A result that is no object is logged and never applied, whether it is a value or nothing at all.
    for (const char* value : {"5", "null", "undefined", "'text'"}) {
        SCOPED_TRACE(value);
        // Cleared for each row, so that the count of 1 below belongs to this row alone.
        log->lines.clear();
        ASSERT_TRUE(context.eval(std::string("notAnObject = ") + value, true, nullptr));
        // Gives each row its own type name, NotAnObject1 to NotAnObject4 on a first run, so no row
        // meets the binding of an earlier one.
        static int serial = 0;
        const std::string name = "NotAnObject" + std::to_string(++serial);
        auto* valued = new jsglue::ClassBinding();
        valued->addParentBinding(parent);
        valued->setPrototypeFunction("notAnObject");
        ASSERT_TRUE(context.addClassBinding(name, valued));
        EXPECT_NO_THROW(wrapAs(context, name, "v"));
        EXPECT_EQ(evalText(context, "v.describe()"), "point");
        ASSERT_EQ(log->lines.size(), 1u);
        // The log line must name the expression, or nobody could tell which binding is at fault.
        EXPECT_NE(log->lines[0].text.find("notAnObject"), std::string::npos) << log->lines[0].text;
    }

    auto* alone = new jsglue::ClassBinding();
    alone->setPrototypeFunction("throw 1");
    ASSERT_TRUE(context.addClassBinding("Alone", alone));
    wrapAs(context, "Alone", "a");
    // With no parent to fall back on, the failed expression leaves the default: behind the object
    // with the methods comes Object.prototype.
    EXPECT_EQ(evalText(context, "Object.getPrototypeOf(Object.getPrototypeOf(a)) === Object.prototype"), "true");
    EXPECT_EQ(context.getTop(), 0);
}

// The prototype expression is read at every push: objects pushed after its value changed inherit from the new
// value, those pushed before keep theirs; the methods stay shared by every object of one prototype value.
TEST(JsglueClassBinding, PrototypeValueIsReadAtEveryPush)
{
    jsglue::Context context;
    ASSERT_TRUE(context.eval("var Protos = {current: {tag: 'first'}};", true, nullptr));
    auto* binding = new jsglue::ClassBinding();
    binding->addMethod("m", answer("", "method"));
    binding->setPrototypeFunction("Protos.current");
    ASSERT_TRUE(context.addClassBinding("P", binding));
    wrapAs(context, "P", "p1");
    wrapAs(context, "P", "p2");
    ASSERT_TRUE(context.eval("Protos.current = {tag: 'second'};", true, nullptr));
    wrapAs(context, "P", "p3");
    // p1 and p2 were pushed under the same value and share one methods object, hence the same `m`.
    // For p3 the expression reads the same but gives another object, so it needs its own; anything
    // kept by the expression's text alone would give p3 the tag 'first'.
    EXPECT_EQ(evalText(context, "[p1.tag, p2.tag, p3.tag, p1.m(), p3.m(), p1.m === p2.m,"
                                " Object.getPrototypeOf(p1) === Object.getPrototypeOf(p2),"
                                " Object.getPrototypeOf(p1) === Object.getPrototypeOf(p3)].join()"),
              "first,first,second,method,method,true,true,false");
}

// What a binding keeps per heap is made again for a new heap: after a reset, and for a binding applied in two
// contexts in turn.
TEST(JsglueClassBinding, EveryHeapGetsItsOwnFunctions)
{
    // Declared before both contexts and therefore destroyed after them. It is never added to
    // either, just applied by hand.
    jsglue::ClassBinding binding;
    binding.addMethod("m", answer("", "method"));
    binding.addAccessor("v", answer("", "value"), nullptr);
    jsglue::Context first;
    jsglue::Context second;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (jsglue::Context* context : {&first, &second}) {
            // No binding is added under this type name, so the push gives a bare wrapper and the
            // members come from wrapValue alone.
            context->pushUntypedVariant("none", new lyr::db::Variant(1), jsglue::Finalizer::finalize);
            binding.wrapValue(context);
            duk_put_global_string(context->context(), "o");
            EXPECT_EQ(evalText(*context, "o.m() + o.v"), "methodvalue");
        }
        // In the second round `first` has a new heap while `second` still has its old one, so the
        // binding must handle both a heap it has not seen and one it has.
        first.reset();
    }
}

// Members added to a binding, or to its parent, after objects were pushed reach the objects pushed later.
TEST(JsglueClassBinding, MembersAddedLaterReachLaterPushes)
{
    jsglue::Context context;
    auto* parent = new jsglue::ClassBinding();
    parent->addMethod("first", answer("", "1"));
    auto* child = new jsglue::ClassBinding();
    child->addParentBinding(parent);
    ASSERT_TRUE(context.addClassBinding("Parent", parent));
    ASSERT_TRUE(context.addClassBinding("Child", child));
    wrapAs(context, "Child", "before");
    // Added to the parent, not to the child that is pushed: the child has to notice changes
    // further up, or `after` would lack second().
    parent->addMethod("second", answer("", "2"));
    child->addAccessor("third", answer("", "3"), nullptr);
    wrapAs(context, "Child", "after");
    // `before` keeps the members it was pushed with, so typeof before.second is undefined.
    EXPECT_EQ(evalText(context, "[before.first(), typeof before.second, after.first(), after.second(), after.third]"
                                ".join()"),
              "1,undefined,1,2,3");
}

// A second binding applied in the same push (the real class after the type the object was pushed as): the members
// join, the second one's win, and the prototype value is the last one given.
TEST(JsglueClassBinding, SecondBindingInOnePush)
{
    jsglue::Context context;
    ASSERT_TRUE(context.eval("var ProtoA = {pa: 1}; var ProtoB = {pb: 2};", true, nullptr));
    auto* base = new jsglue::ClassBinding();
    base->addMethod("a", answer("", "base-a"));
    base->addMethod("same", answer("", "base"));
    base->addAccessor("v", answer("", "base-v"), nullptr);
    base->setPrototypeFunction("ProtoA");
    ASSERT_TRUE(context.addClassBinding("Base", base));
    auto* derived = new jsglue::ClassBinding();
    derived->addParentBinding(base);
    derived->addMethod("b", answer("", "derived-b"));
    derived->addMethod("same", answer("", "derived"));
    auto* other = new jsglue::ClassBinding();
    other->addMethod("b", answer("", "other-b"));
    other->addMethod("same", answer("", "other"));
    // The same members as `other` plus a prototype, so the last two rows differ in nothing else.
    auto* withPrototype = new jsglue::ClassBinding(*other);
    withPrototype->setPrototypeFunction("ProtoB");
    struct Row
    {
        const char* name;
        jsglue::ClassBinding* second;
        const char* expected;
    };
    // An unrelated binding without a prototype leaves ProtoA in place, so pa is a number and pb
    // undefined. With ProtoB given it is the other way round. In each row a() and v still come
    // from Base, while same() comes from the second binding.
    const Row rows[] = {
        {"a derived binding", derived, "base-a,derived-b,derived,base-v,number,undefined"},
        {"an unrelated binding", other, "base-a,other-b,other,base-v,number,undefined"},
        {"an unrelated binding with a prototype", withPrototype, "base-a,other-b,other,base-v,undefined,number"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The second push repeats the first, so anything the bindings keep from one push to the
        // next must lead to the same object.
        for (int push = 0; push < 2; ++push) {
            // The push applies Base first; the row's binding then goes over the object that is
            // already wrapped.
            context.pushUntypedVariant("Base", new lyr::db::Variant(1), jsglue::Finalizer::finalize);
            row.second->wrapValue(&context);
            duk_put_global_string(context.context(), "o");
            EXPECT_EQ(evalText(context, "[o.a(), o.b(), o.same(), o.v, typeof o.pa, typeof o.pb].join()"),
                      row.expected);
        }
    }
    EXPECT_EQ(context.getTop(), 0);
    // These three were applied directly and never added to the context, so the test deletes them.
    // `base` was added and is left alone.
    delete derived;
    delete other;
    delete withPrototype;
}

TEST(JsglueClassBinding, CopiesAreIndependent)
{
    std::string ran;
    auto* original = new jsglue::ClassBinding();
    original->addConstructor("Make", new TestCallable("", [&](jsglue::Context*, const std::vector<double>&) {
                                 ran += "made";
                                 return 0;
                             }, true));
    original->addMethod("m", answer("", "method"));
    original->addAccessor("v", answer("", "got"), nullptr);
    original->setPrototypeFunction("Object.prototype");
    auto* copy = new jsglue::ClassBinding(*original);
    // A copy has callables of its own. If the pointers were shared, deleting one binding would
    // leave the other with dangling ones.
    EXPECT_NE(copy->methods()[0].second, original->methods()[0].second);
    EXPECT_EQ(copy->prototypeFunction(), "Object.prototype");
    // Gone before the copy is first used, so the constructor, method and accessor below must work
    // without it.
    delete original;

    jsglue::Context context;
    ASSERT_TRUE(context.addClassBinding("C", copy));
    wrapAs(context, "C", "c");
    EXPECT_EQ(evalText(context, "new Make(); c.m() + c.v"), "methodgot");
    EXPECT_EQ(ran, "made");

    // And the other way round: the original works after its copy is gone.
    auto* second = new jsglue::ClassBinding();
    second->addMethod("m", answer("", "again"));
    // Makes a copy and destroys it at once. Had it taken over the callables of `second`, d.m()
    // would call a deleted object.
    delete new jsglue::ClassBinding(*second);
    ASSERT_TRUE(context.addClassBinding("D", second));
    wrapAs(context, "D", "d");
    EXPECT_EQ(evalText(context, "d.m()"), "again");
}

TEST(JsglueClassBinding, ClearKeepsPrototypeAndParents)
{
    jsglue::ClassBinding parent;
    jsglue::ClassBinding binding;
    binding.addMethod("m", answer("", "x"));
    binding.addConstructor("C", answer("", "x"));
    binding.addAccessor("a", answer("", "x"), answer("n", "y"));
    binding.addParentBinding(&parent);
    binding.setPrototypeFunction("P");
    // Drops the methods, constructors and accessors but not what the binding inherits from, so it
    // can be filled anew without setting parents and prototype again.
    binding.clear();
    EXPECT_TRUE(binding.methods().empty());
    EXPECT_TRUE(binding.constructors().empty());
    EXPECT_TRUE(binding.properties().empty());
    EXPECT_EQ(binding.parents().size(), 1u);
    EXPECT_EQ(binding.prototypeFunction(), "P");
}

} // namespace
