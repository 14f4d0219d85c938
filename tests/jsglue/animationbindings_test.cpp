// The animation classes, the animations process, instances, groups and easing as scripts see them.

#include "plugins/jsglue/context.h"

#include "enginetesting.h"
#include "jsgluetesting.h"

#include "animations/animationsanimations.h"
#include "jsglue/values.h"
#include "os/clock.h"
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <string>

using jsgluetesting::evalOrError;
using jsgluetesting::ScopedLogCapture;

namespace
{

// One table row: the code runs as a script and the text of its result must equal `expected`. A row
// that should throw expects the text "error: " followed by the error.
struct Case
{
    const char* name;
    const char* code;
    const char* expected;
};

// A full context on the process renderer, whose animations process runs on a manual clock. Callbacks hold
// references on the context, so it lives on the heap; the renderer's process is emptied first, then the reset
// drops every script object.
class Animations : public ::testing::Test
{
protected:
    // The fixture's own reference keeps the context alive while callbacks take and drop theirs;
    // the destructor gives it back last, after the reset.
    Animations() : holder(new lyr::jsglue::Context(true)), context(*holder) { holder->addRef(); }
    ~Animations() override
    {
        process()->clearNow();
        holder->reset();
        holder->delRef();
    }
    // The checks sit here and not in the constructor because the fatal ASSERT macros return from
    // the function they stand in, which a constructor does not allow. The renderer is shared by
    // the whole process, so its animations are cleared before a test counts them. The global
    // `anims` made here is used by the scripts of the later tests.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(jsgluetesting::initializeChecked(context));
        ASSERT_EQ(run("var anims = lyr.Renderer.ref().animations(); anims.clear(); anims.count()"), "0");
    }
    std::string run(const std::string& code) { return evalOrError(context, code); }
    // Rows run in order in one context, so a variable declared by one row can be used by the rows
    // after it. Moving or removing a row may therefore break those below it. The array size is
    // deduced, so a table needs no separate count.
    template <size_t N>
    void check(const Case (&cases)[N])
    {
        for (const Case& row : cases) {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(run(row.code), row.expected) << row.code;
        }
    }
    static lyr::animations::Animations* process() { return lyr::Renderer::ref()->animations(); }
    /// Names a script's process and sets its major id (scripts see neither on instances and groups).
    void name(const std::string& variable, const char* name, unsigned long long id)
    {
        ASSERT_TRUE(context.eval(variable, false, nullptr));
        lyr::animations::Process* p = jsglue::GetValue<lyr::animations::Process*>::perform(&context, -1).valueOr(nullptr);
        // Popped before the assertion, so the value stack is balanced even when the variable holds
        // no process and the function returns early.
        duk_pop(context.context());
        ASSERT_NE(p, nullptr);
        p->setObjectName(name);
        p->setMajorId(id);
    }
    // The clock moves before the process runs. A call of frames(1, 0) therefore plays one frame
    // without letting time pass; the tests use it to start what they have just added, so that the
    // following frames measure from a known zero.
    void frames(int count, double ms)
    {
        for (int i = 0; i < count; ++i) {
            clock.advance(ms);
            process()->process();
        }
    }

    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped{&clock};
    // Must stay declared before `context`, because members are initialized in declaration order
    // and the reference is bound to *holder.
    lyr::jsglue::Context* holder;
    lyr::jsglue::Context& context;
};

// A name counts towards the 18 only if the member of lyr.animations and the global with the
// LyrAnimations prefix are the same function, so one missing or differing alias makes the number
// fall short.
TEST_F(Animations, EntryRegistersEighteenAliasesAndNoComposite)
{
    // Two steps up the prototype chain from an object stands the class function itself. The rows
    // use this to tell which class an object belongs to: a Typing made without new must still
    // reach Typing, and the clone of a Sequential must reach Sequential and not a shared base.
    const Case cases[] = {
        {"aliases",
         "var names = ['ArcMovement', 'SimpleMovement', 'Color', 'CameraRotation', 'CameraShaking', 'Blinking',"
         "'FontList', 'FontSize', 'OptionList', 'Typing', 'TextureCoordinatesList', 'TextureCoordinatesContinuous',"
         "'Resize', 'Rotate', 'Parallel', 'Sequential', 'WayMoving', 'WayInstance'];"
         "names.filter(function(n) { return lyr.animations[n] === this['LyrAnimations' + n]"
         " && typeof lyr.animations[n] == 'function'; }).length",
         "18"},
        {"no composite", "typeof lyr.animations.Composite + ',' + typeof LyrAnimationsComposite",
         "undefined,undefined"},
        {"the other members",
         "[lyr.animations.Instance === LyrAnimationsInstance, lyr.animations.Group === LyrAnimationsGroup,"
         "lyr.animations.Factory === LyrAnimationsFactory, lyr.animations.Animations === LyrAnimationsAnimations,"
         "lyr.animations.easing.Function === LyrAnimationsEasingFunction].join()",
         "true,true,true,true,true"},
        {"with and without new",
         "var t = LyrAnimationsTyping(); var u = new lyr.animations.Typing();"
         "[Object.getPrototypeOf(Object.getPrototypeOf(t)) === lyr.animations.Typing, typeof u.clone,"
         " typeof u.setLooped].join()",
         "true,function,function"},
        {"a parallel answers composite and base methods",
         "var p = new lyr.animations.Parallel(); [typeof p.add, typeof p.insert, typeof p.swap, typeof p.remove,"
         "typeof p.animation, typeof p.size, typeof p.clear, typeof p.setTable, typeof p.setAnimationsNames,"
         "typeof p.animationNames, typeof p.setAnimationsMajorId, typeof p.animationMajorIds, typeof p.setTime,"
         "typeof p.valid].every(function(t) { return t == 'function'; })",
         "true"},
        {"a way instance answers instance and process methods",
         "var w = new lyr.animations.WayInstance(); [typeof w.setWay, typeof w.wayMajorId, typeof w.setAnimation,"
         "typeof w.addCallbackOnEnd, typeof w.process, typeof w.isRelatedToMatchedObject].join()",
         "function,function,function,function,function,function"},
        {"a sequential clones to a sequential",
         "var s = new lyr.animations.Sequential(); s.setAnimationsMajorId([4, 5]); s.setLooped(true);"
         "var c = s.clone(); [Object.getPrototypeOf(Object.getPrototypeOf(c)) === lyr.animations.Sequential,"
         " c.animationMajorIds().join('+'),"
         "c.looped(), typeof c.add].join()",
         "true,4+5,true,function"},
        {"a group answers zero", "new LyrAnimationsGroup().count()", "0"},
    };
    check(cases);
}

// Setters that accept two types must store the same value for both: a point (10, 20) and a size
// (10, 20) read back alike. The size row first writes (0, 0), so it cannot pass on the value left
// by the row before it. Colour components reach scripts as one-character strings, hence
// charCodeAt(0) to read the number 4.
TEST_F(Animations, TypeMembers)
{
    // The composite row shows how bad positions are handled. Adding 7 gives [7], inserting 8 at 99
    // appends it, and inserting 6 at -1 appends as well, giving [7, 8, 6]. Swapping 0 with 5 and
    // removing 10 change nothing, since those positions do not exist. Reading past the end gives
    // null and not an error.
    const Case cases[] = {
        {"resize from a point", "var r = new lyr.animations.Resize(); r.setStartSize(new lyr.Point2D(10, 20));"
                                "r.startSize().x + ',' + r.startSize().y",
         "10,20"},
        {"resize from a size", "r.setStartSize(new lyr.Point2D(0, 0)); r.setStartSize(new lyr.Size2D(10, 20));"
                               "r.startSize().x + ',' + r.startSize().y",
         "10,20"},
        {"resize end forms agree", "r.setEndSize(new lyr.Size2D(3, 4)); var a = r.endSize();"
                                   "r.setEndSize(new lyr.Point2D(3, 4)); var b = r.endSize();"
                                   "[a.x, a.y, b.x, b.y].join()",
         "3,4,3,4"},
        {"movement points", "var m = new lyr.animations.SimpleMovement(); m.setEndingPoint(new lyr.Point2D(5, 6));"
                            "m.setClampFloatingPoints(true); [m.endingPoint().x, m.clampFloatingPoints()].join()",
         "5,true"},
        {"colour", "var c = new lyr.animations.Color(); c.setMaxColor(new lyr.AColor(1, 2, 3, 4));"
                   "c.maxColor().a.charCodeAt(0)",
         "4"},
        {"camera pivot", "var k = new lyr.animations.CameraRotation(); k.setPivot(new lyr.Point3D(1, 2, 3));"
                         "k.pivot().z",
         "3"},
        {"blinking of 0 is invalid", "var bl = new lyr.animations.Blinking(); bl.setFrequency(0); bl.valid()",
         "false"},
        {"lists", "var f = new lyr.animations.FontList(); f.setFonts(['a', 'b']); f.fonts().join('+')", "a+b"},
        {"texture rectangles", "var t = new lyr.animations.TextureCoordinatesContinuous();"
                               "t.setEndRect(new lyr.Rect2D(1, 2, 3, 4)); t.endRect().width()",
         "2"},
        {"tree name from either renderer",
         "var l = new lyr.animations.TextureCoordinatesList(); l.setTreeName(lyr.Renderer.ref(), 'a');"
         "l.setTreeName(new lyr.Renderer(), 'b'); 'ok'",
         "ok"},
        {"composite positions", "var q = new lyr.animations.Sequential(); q.add(7); q.insert(8, 99); q.insert(6, -1);"
                                "q.swap(0, 5); q.remove(10); q.animationMajorIds().join()",
         "7,8,6"},
        {"a composite index past the end", "q.animation(3)", "null"},
        {"a composite containing itself",
         "var s1 = new lyr.animations.Sequential(); s1.add(s1)", "error: Error: Caught exception while calling function"},
        {"a loop through another composite",
         "var p1 = new lyr.animations.Parallel(); var s2 = new lyr.animations.Sequential(); p1.add(s2);"
         "s2.insert(p1, 0)",
         "error: Error: Caught exception while calling function"},
        {"nothing added by a refused loop", "s1.size() + ',' + s2.size()", "0,0"},
        {"a method on another class", "new lyr.animations.Rotate().setMinAngle.call(new lyr.animations.Color(), 1)",
         "error: TypeError: Invalid type passed as this. Current object must have type lyr::animations::Rotate *"},
        {"a way instance clones its way id", "var wi = new lyr.animations.WayInstance(); wi.setWayMajorId(3000000000);"
                                             "wi.clone().wayMajorId()",
         "3000000000"},
        {"a null easing is an argument error", "new lyr.animations.Rotate().setEasing(null)",
         "error: TypeError: Invalid type passed for argument #1. Argument #1 must have type "
         "lyr::animations::easing::Function *"},
        {"clone on another class",
         "var rc = new lyr.animations.Rotate(); rc.clone.call(new lyr.animations.Color()) === undefined",
         "error: Error: The object, passed as this, is not a  lyr::animations::Rotate"},
    };
    // The loop rows depend on their order. s1 is refused as its own member, then p1 takes s2, so
    // putting p1 into s2 would close a circle and is refused too. The next row proves that both
    // refusals happened before anything was stored, as s1 and s2 still have size 0. The way id
    // 3000000000 does not fit a signed 32-bit integer, so it shows that a clone keeps the wide
    // value.
    check(cases);
}

// A clone does not inherit the ids of its source. Both of its ids have all 64 bits set, and as a
// script number that value rounds to 2^64, which is why the row compares with Math.pow(2, 64). The
// source keeps 5 and 6, while ordinary properties such as the maximum angle of 2 are copied.
TEST_F(Animations, ClonesCarryAllOnesIdsAndPrototypeFunctionsReachEngineObjects)
{
    // An animation read back from an instance is a different script object from the one that was
    // set, so `back === r` is false and a function stored on `r` alone would not be found there. A
    // function stored on the class is found through the prototype chain: twice() gives 4 for the
    // maximum angle 2, and 0 for a fresh rotate from the factory. The factory row relies on
    // twice() having been added by the row before it.
    const Case cases[] = {
        {"clone ids",
         "var r = new lyr.animations.Rotate(); r.MajorId = 5; r.MinorId = 6; r.setMaxAngle(2); var c = r.clone();"
         "[c.MajorId == Math.pow(2, 64), c.MinorId == Math.pow(2, 64), r.MajorId, r.MinorId, c.maxAngle()].join()",
         "true,true,5,6,2"},
        {"instance clone", "var i = new lyr.animations.Instance(); i.setStartTime(12); i.setAnimationName('x');"
                           "var ic = i.clone(); [ic.startTime(), ic.animationName(), ic === i].join()",
         "12,x,false"},
        {"prototype function on an engine-returned rotate",
         "lyr.animations.Rotate.twice = function() { return 2 * this.maxAngle(); };"
         "var inst = new lyr.animations.Instance(); inst.setAnimation(r); var back = inst.animation();"
         "[back.twice(), back === r].join()",
         "4,false"},
        {"prototype function on a factory-made rotate",
         "new lyr.animations.Factory().create('lyr::animations::Rotate').twice()", "0"},
        {"a function added to the animations process", "lyr.animations.Animations.size = function() {"
                                                        "return this.count(); }; lyr.Renderer.ref().animations().size()",
         "0"},
    };
    check(cases);
}

// Out-of-range function types are treated differently by the two ways in: the constructor turns 40
// into 30, the setter turns it into 0. A duration of 0 counts as finished and gives 1, so there is
// no division by zero. The InBack curve first swings below its start, so eval(10, 100) is negative
// while evalBounded raises it to 0.
TEST_F(Animations, EasingAndFactory)
{
    // The variable `k` made by the clone row is shared with an animation in the next row and gets
    // its ids in the one after. The row after clear() expects "0," because join() writes null as
    // an empty string: no classes are left, and create() gives null. Clearing affects only that
    // factory object, and the last row makes a new one to ask for an unknown class.
    const Case cases[] = {
        {"constructor clamps to 30", "new lyr.animations.easing.Function(40, 1, 1).functionType()", "30"},
        {"setter turns 40 into 0",
         "var e = new lyr.animations.easing.Function(3, 0, 0); e.setFunctionType(40);"
         "[e.functionType(), e.functionTypeAsUnsignedInt()].join()",
         "0,0"},
        {"both setters, both getters", "e.setFunctionTypeAsUnsignedInt(5); var a = e.functionType();"
                                       "e.setFunctionType(6); [a, e.functionTypeAsUnsignedInt()].join()",
         "5,6"},
        {"duration 0 gives 1", "new lyr.animations.easing.Function().eval(5, 0)", "1"},
        {"a tiny duration gives 1 bounded", "new lyr.animations.easing.Function().evalBounded(5, 0.0005)", "1"},
        {"bounded below", "var back = new lyr.animations.easing.Function(lyr.animations.easing.ATTT_InBack, 1.70158, 0);"
                          "[back.eval(10, 100) < 0, back.evalBounded(10, 100)].join()",
         "true,0"},
        {"linear halfway", "new lyr.animations.easing.Function().eval(50, 100)", "0.5"},
        {"clone", "var k = new lyr.animations.easing.Function(7, 2, 3).clone();"
                  "[k.functionType(), k.overshootAmplitude(), k.period()].join()",
         "7,2,3"},
        {"shared with an animation", "var m = new lyr.animations.Rotate(); m.setEasing(k); m.easing().period()",
         "3"},
        {"ids", "k.MajorId = 11; k.setObjectName('e'); k.MajorId + k.objectName()", "11e"},
        {"factory makes every registered class",
         "var f = new lyr.animations.Factory(); var names = f.registeredClasses();"
         "[names.length > 10, names.every(function(n) { var a = f.create(n); return a !== null && a.valid"
         " !== undefined; })].join()",
         "true,true"},
        {"nothing after clear", "f.clear(); [f.registeredClasses().length, f.create('lyr::animations::Rotate')].join()",
         "0,"},
        {"an unknown class", "new lyr.animations.Factory().create('nope')", "null"},
    };
    check(cases);
}

// Two instances and a group in the renderer's process: i1 "a" (id 7) and g "b" (id 3e9).
TEST_F(Animations, ProcessOverloadsAndPredicates)
{
    // The list holds i1 at 0 and g at 1; the second add of i1 is ignored, so the count is 2.
    // `bare` and `big` stay outside the list for now. The animation id 5000000000 needs more than
    // 32 bits, so a truncated id would fail to match.
    ASSERT_EQ(run("var s = new lyr.Sprite2D(); s.MajorId = 42; s.setObjectName('spr');"
                  "var rot = new lyr.animations.Rotate(); rot.setObjectName('turn'); rot.MajorId = 5000000000;"
                  "var i1 = new lyr.animations.Instance(); i1.setObject(s); i1.setAnimation(rot);"
                  "var g = new lyr.animations.Group(); var bare = new lyr.animations.Instance();"
                  "var big = new lyr.animations.Instance();"
                  "anims.add(i1); anims.add(g); anims.add(i1); anims.count()"),
              "2");
    // Runs after the script above, because name() evaluates the variable and needs the process to
    // exist.
    name("i1", "a", 7);
    name("g", "b", 3000000000ULL);
    name("bare", "n", 0);
    name("big", "", 3000000001ULL);
    // The insertion rows put x in, note its index and remove it again, so the next row starts from
    // [i1, g] once more. Before 'b' gives 1, before id 7 gives 0, and a type and name that do not
    // belong together, Group and 'a', match nothing, so x is appended at 2. The swap rows undo
    // their swap for the same reason. Later rows do change the state: rot gets the id 12, which
    // the animation predicates then use, and the group is removed near the end.
    const Case cases[] = {
        {"before a name", "var x = new lyr.animations.Instance(); anims.insertBefore('b', x);"
                          "var at = anims.find(x); anims.remove(x); at",
         "1"},
        {"before an id above 2^31", "anims.insertBefore(3000000000, x); at = anims.find(x); anims.remove(x); at",
         "1"},
        {"a number is no name", "anims.insertBefore(7, x); at = anims.find(x); anims.remove(x); at", "0"},
        {"before a type and name", "anims.insertBefore('lyr::animations::Group', 'b', x); at = anims.find(x);"
                                   "anims.remove(x); at",
         "1"},
        {"the type comes first", "anims.insertBefore('lyr::animations::Group', 'a', x); at = anims.find(x);"
                                 "anims.remove(x); at",
         "2"},
        {"before a process", "anims.insertBefore(g, x); at = anims.find(x); anims.remove(x); at", "1"},
        {"after an object", "anims.insertAfterInstanceWithObject(s, x); at = anims.find(x); anims.remove(x); at", "1"},
        {"before an animation id above 2^32", "anims.insertBeforeInstanceWithAnimation(5000000000, x);"
                                              "at = anims.find(x); anims.remove(x); at",
         "0"},
        {"swap by names", "anims.swap('a', 'b'); var order = anims.list().map(function(p) {"
                          "return p.serializableName(); }).join(); anims.swap(g, i1); order",
         "lyr::animations::Group,lyr::animations::Instance"},
        {"swap by ids", "anims.swap(7, 3000000000); var first = anims.find(g); anims.swap(3000000000, 7);"
                        "(first == 0) + ',' + (anims.find(i1) == 0)",
         "true,true"},
        {"queries", "[anims.queryProcessesByMajorId(3000000000)[0] === undefined,"
                    "anims.queryProcessesByMajorId(3000000000).length, anims.countProcessesRelatedToObject(s),"
                    "anims.hasProcessesRelatedToAnimationByTypeAndName('lyr::animations::Rotate', 'turn'),"
                    "anims.hasProcessesRelatedToAnimationByTypeAndName('lyr::animations::Color', 'turn'),"
                    "anims.countProcesses(i1), anims.list()[1].count()].join()",
         "false,1,1,true,false,1,0"},
        {"MajorId written by a script is what queries compare",
         "rot.MajorId = 12; [anims.countProcessesRelatedToAnimationByMajorId(12),"
         "anims.countProcessesRelatedToAnimationByMajorId(5000000000)].join()",
         "1,0"},
        {"the id predicate leaves the major id",
         "[i1.isRelatedToMatchedObject(42), s.MajorId, i1.isRelatedToMatchedObject(43), s.MajorId].join()",
         "true,42,false,42"},
        {"without an object", "[bare.isRelatedToMatchedObject(42), bare.isRelatedToMatchedObject('spr'),"
                              "bare.isRelatedToMatchedObject(s), i1.isRelatedToMatchedObject(s),"
                              "i1.isRelatedToMatchedObject('spr')].join()",
         "false,false,false,true,true"},
        {"type before name", "[bare.isRelatedToMatchedProcess('lyr::animations::Group', 'n'),"
                             "bare.isRelatedToMatchedProcess('lyr::animations::Instance', 'n'),"
                             "bare.isRelatedToMatchedProcess('lyr::animations::Process', 'n'),"
                             "bare.isRelatedToMatchedProcess(bare), bare.isRelatedToMatchedProcess(i1)].join()",
         "false,true,true,true,false"},
        {"animation predicates", "[i1.isRelatedToMatchedAnimation(rot), i1.isRelatedToMatchedAnimation(12),"
                                 "i1.isRelatedToMatchedAnimation('lyr::animations::Animation', 'turn')].join()",
         "true,true,true"},
        {"a process stop by id above 2^31 outside the walk",
         "anims.add(big);"
         "big.stopInstancesRelatedToMatchedProcess(anims, 3000000001); anims.find(big)",
         "-1"},
        {"a stop that does not match", "i1.stopInstancesRelatedToMatchedObject(anims, 43); anims.find(i1)", "0"},
        {"stop by removal", "anims.removeByNameAndType('lyr::animations::Group', 'b'); anims.count()", "1"},
        {"wrong arguments", "anims.insertBefore({}, x)",
         "error: TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::animations::Process *"},
    };
    // Types match through their bases: `bare` is an Instance and also answers to Process, and the
    // rotate answers to Animation. Asking an instance without an object about an object gives
    // false and not an error. Matching by id must only compare, so s.MajorId is read after both a
    // hit and a miss and has to stay 42.
    check(cases);
}

// Adding a callback returns a handle, and removal works only through the list that holds that
// callback. A handle from the other list, from another instance or from a deleted callback, and
// null as well, must leave everything as it is.
TEST_F(Animations, CallbacksByHandle)
{
    // Four callbacks are added and two really go: e2 through the end list, and h2 through
    // removeCallback, which looks in both lists. The attempts with e1 on the start list and with
    // h1 on another instance change nothing, so s1 and e1 remain to be logged.
    ASSERT_EQ(run("var log = [];"
                  "var s = new lyr.Sprite2D(); s.setSize(new lyr.Size2D(2, 2), false);"
                  "var r = new lyr.animations.Rotate(); r.setTime(20);"
                  "function make() { var i = new lyr.animations.Instance(); i.setObject(s); i.setAnimation(r);"
                  "  return i; }"
                  "var i = make();"
                  "var h1 = i.start(context, function() { log.push('s1'); });"
                  "var h2 = i.addCallbackOnStart(context, function() { log.push('s2'); });"
                  "var e1 = i.addCallbackOnEnd(context, function() { log.push('e1'); });"
                  "var e2 = i.end(context, function() { log.push('e2'); });"
                  "i.removeCallbackOnStart(e1);"      // the wrong list: nothing
                  "i.removeCallbackOnEnd(e2);"        // gone
                  "i.removeCallback(h2);"             // found in the start list
                  "var other = make(); other.removeCallback(h1);"  // another instance's list: nothing
                  "i.removeCallback(null);"
                  "anims.add(i); 'ok'"),
              "ok");
    frames(1, 0);
    // Three frames of 10 ms pass the 20 ms of the rotation, so the end callback fires as well.
    frames(3, 10);
    EXPECT_EQ(run("log.join()"), "s1,e1");

    // A handle to a deleted callback removes nothing, even when a new callback may sit at its address.
    ASSERT_EQ(run("log = []; var j = make(); var old = j.end(context, function() { log.push('old'); });"
                  "j.removeCallbackOnEnd(old);"
                  "var fresh = j.end(context, function() { log.push('fresh'); });"
                  "j.removeCallbackOnEnd(old); j.removeCallback(old);"
                  "var g = new lyr.animations.Group(); var gh = g.end(context, function() { log.push('group'); });"
                  "g.removeCallbackOnStart(gh); g.add(j); anims.add(g); 'ok'"),
              "ok");
    frames(1, 0);
    // The member is over after 20 ms, and the further frames give the group time to end after it.
    // That is why "fresh" comes before "group".
    frames(4, 10);
    EXPECT_EQ(run("log.join()"), "fresh,group");

    // A callback that removes itself while its list fires runs once, and the rest of the list still runs.
    ASSERT_EQ(run("log = []; var m = make(); var own = m.start(context, function() { m.removeCallbackOnStart(own);"
                  "log.push('self'); });"
                  "m.start(context, function() { log.push('next'); }); anims.add(m); 'ok'"),
              "ok");
    frames(1, 0);
    EXPECT_EQ(run("log.join()"), "self,next");
    // A restart fires the start callbacks again. The first one removed itself during the earlier
    // run, so only "next" is left.
    ASSERT_EQ(run("log = []; m.restart(anims); 'ok'"), "ok");
    frames(1, 0);
    EXPECT_EQ(run("log.join()"), "next");

    // A start callback that throws keeps neither the instance nor the later callbacks from running.
    ScopedLogCapture log;
    ASSERT_EQ(run("log = []; var k = make(); k.start(context, function() { throw new Error('boom'); });"
                  "k.start(context, function() { log.push('after'); }); anims.add(k); 'ok'"),
              "ok");
    frames(1, 0);
    EXPECT_EQ(run("log.join()"), "after");
    bool logged = false;
    // Looks for one matching line and does not count lines, so other messages in the log do not
    // fail the test.
    for (const auto& line : log->lines) {
        logged = logged || (line.priority == lyr::log::CRITICAL && line.text.find("boom") != std::string::npos);
    }
    EXPECT_TRUE(logged);
}

// Stops asked from a callback while the process walks its list wait for the end of the walk.
TEST_F(Animations, StopsFromCallbacksDuringTheWalk)
{
    // The process holds g, then `lone`. While g plays, the start callback of ia asks for three
    // stops: that of g's member for b, one that matches nothing, and that of `lone`. The callback
    // may name `lone` before its declaration because var is hoisted, and it has its value by the
    // time the first frame fires the callback.
    ASSERT_EQ(run("var a = new lyr.Sprite2D(); var b = new lyr.Sprite2D();"
                  "var r = new lyr.animations.Rotate(); r.setTime(1000); r.setMaxAngle(1);"
                  "var ia = new lyr.animations.Instance(); ia.setObject(a); ia.setAnimation(r);"
                  "var ib = new lyr.animations.Instance(); ib.setObject(b); ib.setAnimation(r);"
                  "var g = new lyr.animations.Group(); g.add(ia); g.add(ib);"
                  "var seen = -1;"
                  "ia.start(context, function() {"
                  "  g.stopInstancesRelatedToMatchedObject(anims, b);"
                  "  g.stopInstancesRelatedToMatchedObject(anims, 'nothing');"
                  "  lone.stopInstancesRelatedToMatchedProcess(anims, lone);"
                  "  seen = anims.find(lone); });"
                  "var lone = new lyr.animations.Instance(); lone.setObject(b); lone.setAnimation(r);"
                  "anims.add(g); anims.add(lone); 'ok'"),
              "ok");
    frames(1, 0);
    EXPECT_EQ(run("seen"), "1");  // still listed while the walk ran
    // Once the walk is over, `lone` has left the process, but g is still at 0 with both members:
    // stopping a member does not take it out of its group.
    EXPECT_EQ(run("[anims.find(lone), anims.find(g), g.count()].join()"), "-1,0,2");
    // Halfway through the 1000 ms, a has turned and b has not. Both ib and `lone` would have
    // turned b, so an angle of exactly 0 shows that neither went on playing.
    frames(1, 500);
    EXPECT_EQ(run("[a.angle > 0, b.angle].join()"), "true,0");
}

// A member's callback that clears or empties its running group (nothing else holds the members) ends the
// member's frame safely. A clear does not end the group's run (no end callbacks): the group finds nothing to play on
// its next frame and leaves.
TEST_F(Animations, CallbacksEmptyingTheirRunningGroup)
{
    // The members are held by their groups alone, since member() is called without keeping its
    // result in a variable. par is emptied by its first member's start callback, so 'b' is never
    // logged. seq is cleared when its first member ends at 20 ms, so 'second' is never logged.
    // `both` removes position 1 before position 0, because removing 0 first would shift the other
    // member down and get(1) would find nothing.
    ASSERT_EQ(run("var log = [];"
                  "var s = new lyr.Sprite2D(); s.setSize(new lyr.Size2D(2, 2), false);"
                  "function member(g) { var r = new lyr.animations.Rotate(); r.setTime(20);"
                  "  var i = new lyr.animations.Instance(); i.setObject(s); i.setAnimation(r); g.add(i); return i; }"
                  "var seq = new lyr.animations.Group(); seq.toggleIsSequential(true);"
                  "member(seq).end(context, function() { seq.clear(); log.push('first'); });"
                  "member(seq).start(context, function() { log.push('second'); });"
                  "seq.end(context, function() { log.push('seq'); });"
                  "var par = new lyr.animations.Group();"
                  "member(par).start(context, function() { par.clear(); log.push('a'); });"
                  "member(par).start(context, function() { log.push('b'); });"
                  "par.end(context, function() { log.push('par'); });"
                  "var both = new lyr.animations.Group(); both.toggleIsSequential(true);"
                  "member(both).end(context, function() { both.remove(both.get(1)); both.remove(both.get(0));"
                  "  log.push('removed'); });"
                  "member(both);"
                  "anims.add(seq); anims.add(par); anims.add(both); 'ok'"),
              "ok");
    frames(1, 0);
    // Two frames reach the end of the first members at 20 ms, and the other two let the emptied
    // groups notice that nothing is left to play. The order "first,removed" follows the order in
    // which seq and `both` were added.
    frames(4, 10);
    EXPECT_EQ(run("[log.join(), seq.count(), par.count(), both.count(), anims.count()].join(';')"),
              "a,first,removed;0;0;0;0");
}

// Instances and texture lists keep a renderer scripts made alive while they name it, and a texture list holds
// the tree it found first: a renderer collected or a tree removed meanwhile is never read freed.
TEST_F(Animations, TreeNamesKeepScriptRenderersAndSurviveRemovedTrees)
{
    // Setting `own` to null drops the script's last reference to the renderer, so from here on
    // only the two instances can keep it alive, the clone as well as its source.
    ASSERT_EQ(run("var own = new LyrRenderer(); var named = new lyr.animations.Instance();"
                  "named.setAnimationName('anims/walk'); named.setTreeName(own, 'tree');"
                  "named.setObject(new lyr.Sprite2D()); var copy = named.clone(); own = null; anims.add(named); anims.add(copy); 'ok'"),
              "ok");
    // The first texture list names a tree in a renderer that the script lets go of, the second a
    // tree in the process renderer, which does exist but is empty. With the two instances from
    // above the process now holds 4. The collection is asked for twice because Duktape may need a
    // second pass to free objects whose finalizers ran in the first.
    ASSERT_EQ(run("function play(t) { t.setList(['a', 'b']); t.setTime(1000); var i = new lyr.animations.Instance();"
                  "  i.setObject(new lyr.Sprite2D()); i.setAnimation(t); anims.add(i); }"
                  "var own = new LyrRenderer(); var first = new lyr.animations.TextureCoordinatesList();"
                  "first.setTreeName(own, 'tree'); play(first); own = null;"
                  "var R = lyr.Renderer.ref(); var tree = new lyr.resource.Tree(R); tree.tryLoadFromString('[]');"
                  "R.addTree('texture-list-tree', tree); tree = null;"
                  "var second = new lyr.animations.TextureCoordinatesList(); second.setTreeName(R, 'texture-list-tree');"
                  "play(second); Duktape.gc(); Duktape.gc(); anims.count()"),
              "4");
    frames(1, 0);
    frames(2, 10);
    // Removed while the second list is still playing and has had frames in which to find the tree.
    // The script gave up its own variable earlier, so the list may now be the last holder, and the
    // three frames below must still be able to use it.
    ASSERT_EQ(run("R.removeTree('texture-list-tree'); Duktape.gc(); Duktape.gc(); R.tree('texture-list-tree')"), "null");
    frames(3, 10);
    // The two texture lists have 1000 ms to run and only 50 have passed, so they are the 2 still
    // listed. The animation name of the other two was never resolved: animation() gives null for
    // both, which join() writes as empty strings.
    EXPECT_EQ(run("[anims.count(), named.animation(), copy.animation()].join()"), "2,,");
}

// Instances, groups and animations take only a table that holds them: another table never tells them it is gone.
TEST_F(Animations, ScriptsGiveATableOnlyToWhatItHolds)
{
    jsgluetesting::ScopedLogCapture log;
    // `t` exists only inside the inner function, so it can be collected while i, g and w live on,
    // and none of them may have kept it. Afterwards all three are added to `held`, and giving that
    // table to i is accepted because it does hold i. The length of 3 shows that the refused calls
    // did not prevent a later, proper registration.
    EXPECT_EQ(run("var i = new lyr.animations.Instance(), g = new lyr.animations.Group(), w = new lyr.animations.WayMoving();"
                  "(function() { var t = new lyr.db.Table(); i.setTable(t); g.setTable(t); w.setTable(t); })();"
                  "Duktape.gc(); Duktape.gc(); var held = new lyr.db.Table(); held.add(i); held.add(g); held.add(w);"
                  "i.setTable(held); held.objectList().length"),
              "3");
    EXPECT_TRUE(log->contains("A database object can only be given a table that holds it"));
}

// A group of a movement and a colour animation made by a script moves and tints a sprite.
TEST_F(Animations, ScriptGroupMovesAndTintsASprite)
{
    // Both animations get an instance of their own on the same sprite and play side by side in the
    // group. The process counts the group as one entry, hence "1". Movement and tint last 600 ms
    // each and start from zero, so the values expected at half time are simply half of the end
    // values.
    ASSERT_EQ(run("var s = new lyr.Sprite2D(); s.setSize(new lyr.Size2D(10, 10), false);"
                  "s.setMiddle(new lyr.Point2D(0, 0));"
                  "var move = new lyr.animations.SimpleMovement(); move.setStartingPoint(new lyr.Point2D(0, 0));"
                  "move.setEndingPoint(new lyr.Point2D(600, 60)); move.setTime(600);"
                  "var tint = new lyr.animations.Color(); tint.setMinColor(new lyr.AColor(0, 0, 0, 255));"
                  "tint.setMaxColor(new lyr.AColor(200, 100, 50, 255)); tint.setTime(600);"
                  "var g = new lyr.animations.Group();"
                  "[move, tint].forEach(function(a) { var i = new lyr.animations.Instance(); i.setObject(s);"
                  "  i.setAnimation(a); g.add(i); });"
                  "var ended = 0; g.end(context, function() { ended++; });"
                  "lyr.Renderer.ref().animations().add(g); anims.count()"),
              "1");
    frames(1, 0);
    // After 300 of 600 ms the movement towards (600, 60) stands at (300, 30), and the tint towards
    // red 200 and green 100 stands at 100 and 50. The end callback must not have fired yet.
    frames(30, 10);
    EXPECT_EQ(run("[s.middle().x, s.middle().y, s.color().r.charCodeAt(0), s.color().g.charCodeAt(0), ended].join()"),
              "300,30,100,50,0");
    // Brings the total to 610 ms, one frame past the end. The group must then have ended exactly
    // once and have left the process.
    frames(31, 10);
    EXPECT_EQ(run("[ended, anims.count()].join()"), "1,0");
}

} // namespace
