/*
 * Makes the bounce solver, the collision detectors and the collision test usable from scripts.
 * Each expose function fills a class binding, hands it to the context, and then evaluates a script
 * snippet that aliases the constructor under lyr.p2d and adds members that are easier to write in
 * script. The order matters: a snippet reads the constructor by name as it runs, so the binding
 * has to be registered before it, and lyr.p2d must already exist. The detectors also share a
 * parent binding that is looked up by type name, so the base is registered before the concrete
 * classes.
 */
#include "plugins/jsglue/enginevalues.h"
#include "plugins/jsglue/p2d.h"

#include "jsglue/schemabinding.h"
#include "p2d/bouncesolver.h"
#include "p2d/collisiondetector.h"
#include "p2d/collisiontest.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace lyr::jsglue
{

using lyr::p2d::Body;
using lyr::p2d::BounceSolver;
using lyr::p2d::CollisionDetector;
using lyr::p2d::CollisionShape;
using lyr::p2d::CollisionTest;
using namespace p2dapi;

namespace
{

// The most samples a script's multisampling detector may take.
constexpr unsigned int MaxSampleCount = 1024;

// collides and sampleCount through the detector's own algorithm, bound for the class K.
template <typename K>
void addDetectorMembers(::jsglue::ClassBinding* b)
{
    addObjectMembers<K>(b);
    // The answer is a Maybe, so a pair without a result stays distinct from a result of 0.
    b->addMethod("collides", method<lyr::Maybe<double>, K, Body*, Body*, double>(
                                 [](K* d, Body* b1, Body* b2, double dt) { return d->collides(b1, b2, dt); }));
    b->addMethod("sampleCount", method<int, K>([](K* d) { return d->sampleCount(); }));
}

// Starts the binding of a concrete detector K. The parent is looked up at this moment, so the base
// detector has to be registered before the call. The members are bound again for K itself on top
// of the parent link. The caller still has to add the constructors and pass the result to
// addBinding, which takes it over.
template <typename K>
::jsglue::ClassBinding* detectorBinding(Context* context)
{
    auto* b = new ::jsglue::ClassBinding();
    b->addParentBinding(context->getClassBinding("lyr::p2d::CollisionDetector"));
    addDetectorMembers<K>(b);
    return b;
}

// The test's answer for two shapes; the shapes read from the script are released after it.
bool invokeTest(CollisionTest* test, CollisionShape* s1, CollisionShape* s2)
{
    // Both owners are in place before the test runs, so the shapes are deleted even if invoke
    // throws. The shapes must therefore be heap objects that nobody else deletes; the test itself
    // is only borrowed.
    std::unique_ptr<CollisionShape> first(s1);
    std::unique_ptr<CollisionShape> second(s2);
    return test->invoke(s1, s2);
}

} // namespace

void exposeP2DBounceSolver(Context* context)
{
    auto* b = new ::jsglue::ClassBinding();
    b->addConstructor("LyrP2BounceSolver", new ::jsglue::PtrConstructor<BounceSolver>());
    addObjectMembers<BounceSolver>(b);
    b->addMethod("bounce", method<bool, BounceSolver, Body*, Body*>(
                               [](BounceSolver* s, Body* b1, Body* b2) { return s->bounce(b1, b2); }));
    b->addMethod("enableDebug", method<void, BounceSolver>([](BounceSolver* s) { s->enableDebug(); }));
    getter<BounceSolver>(b, "dump", &BounceSolver::dump);
    setter<BounceSolver>(b, "toggleInelasticCollisions", &BounceSolver::toggleInelasticCollisions);
    getter<BounceSolver>(b, "isEnabledInelasticCollisions", &BounceSolver::isEnabledInelasticCollisions);
    getter<BounceSolver>(b, "toi", &BounceSolver::toi);
    getter<BounceSolver>(b, "correctedTOI", &BounceSolver::correctedTOI);
    // The collision type crosses to the script as a plain unsigned number; the snippet below gives
    // scripts names for 0, 1 and 2.
    setter<BounceSolver>(b, "setInelasticCollisionType", &BounceSolver::setInelasticCollisionTypeAsUnsignedInt);
    getter<BounceSolver>(b, "inelasticCollisionType", &BounceSolver::inelasticCollisionTypeAsUnsignedInt);
    setter<BounceSolver>(b, "setRecursionLimit", &BounceSolver::setRecursionLimit);
    getter<BounceSolver>(b, "recursionLimit", &BounceSolver::recursionLimit);
    setter<BounceSolver>(b, "setCollisionPrecisionStep", &BounceSolver::setCollisionPrecisionStep);
    getter<BounceSolver>(b, "collisionPrecisionStep", &BounceSolver::collisionPrecisionStep);
    setter<BounceSolver>(b, "setMaxSolverIterations", &BounceSolver::setMaxSolverIterations);
    getter<BounceSolver>(b, "maxSolverIterations", &BounceSolver::maxSolverIterations);
    setter<BounceSolver>(b, "toggleIgnoreContactPoints", &BounceSolver::toggleIgnoreContactPoints);
    getter<BounceSolver>(b, "getIgnoreContactPointsFlag", &BounceSolver::getIgnoreContactPointsFlag);
    setter<BounceSolver>(b, "toggleIgnoreNegativeTOI", &BounceSolver::toggleIgnoreNegativeTOI);
    getter<BounceSolver>(b, "getIgnoreNegativeTOIFlag", &BounceSolver::getIgnoreNegativeTOIFlag);
    setter<BounceSolver>(b, "pushRestitutionCoefficient", &BounceSolver::pushRestitutionCoefficient);
    addBinding(context, "lyr::p2d::BounceSolver", "LyrP2BounceSolver", b);

    // A free function instead of a bound method: it takes the solver as its first argument and
    // turns a false answer from the solver, meaning a bad index, into an exception.
    context->registerCallable("LyrP2DBounceSolverPushRotationFriction",
                              fn<void, BounceSolver*, double, int>([](BounceSolver* s, double value, int index) {
                                  if (!s->pushRotationFriction(value, index)) {
                                      throw std::logic_error("Invalid coefficient index for rotation friction");
                                  }
                              }),
                              true);
    // The script method forwards this to the native function. Without an index it sets the same
    // value for both indexes, so pushRotationFriction(0.5) makes two calls, (0.5, 1) and (0.5, 2),
    // while pushRotationFriction(0.5, 2) makes just the second.
    evalSnippet(context,
                "lyr.p2d.BounceSolver = LyrP2BounceSolver;lyr.p2d.BounceSolver.prototype.pushRotationFriction = "
                "function(r, index) { if (typeof index == \"undefined\")  { LyrP2DBounceSolverPushRotationFriction(this, "
                "r, 1); LyrP2DBounceSolverPushRotationFriction(this, r, 2); } else "
                "LyrP2DBounceSolverPushRotationFriction(this, r, index); "
                "};lyr.p2d.BounceSolver.InelasticCollisionType = "
                "{};lyr.p2d.BounceSolver.InelasticCollisionType.ICT_NO_INELASTIC_COLLISION = "
                "0;lyr.p2d.BounceSolver.InelasticCollisionType.ICT_FIRST = "
                "1;lyr.p2d.BounceSolver.InelasticCollisionType.ICT_SECOND = 2;");
    linkPrototype(context, "LyrP2BounceSolver");
}

void exposeP2DCollisionDetectors(Context* context)
{
    using lyr::p2d::BroadCollisionDetector;
    using lyr::p2d::MultisamplingCollisionDetector;
    using lyr::p2d::SimpleCollisionDetector;
    // The base gets neither a constructor nor a prototype function; it serves as the parent of the
    // concrete detectors. That is why it bypasses addBinding, which would set a prototype
    // function, and has to delete the binding itself when the type name is taken.
    auto* base = new ::jsglue::ClassBinding();
    addDetectorMembers<CollisionDetector>(base);
    if (!context->addClassBinding("lyr::p2d::CollisionDetector", base)) {
        delete base;
    }

    auto* simple = detectorBinding<SimpleCollisionDetector>(context);
    simple->addConstructor("LyrP2DSimpleCollisionDetector", new ::jsglue::PtrConstructor<SimpleCollisionDetector>());
    addBinding(context, "lyr::p2d::SimpleCollisionDetector", "LyrP2DSimpleCollisionDetector", simple);

    auto* broad = detectorBinding<BroadCollisionDetector>(context);
    broad->addConstructor("LyrP2DBroadCollisionDetector", new ::jsglue::PtrConstructor<BroadCollisionDetector>());
    addBinding(context, "lyr::p2d::BroadCollisionDetector", "LyrP2DBroadCollisionDetector", broad);

    auto* multi = detectorBinding<MultisamplingCollisionDetector>(context);
    // Both constructors of this class carry the same script name and differ in their arguments:
    // none here, a sample count in the next one.
    multi->addConstructor("LyrP2DMultisamplingCollisionDetector",
                          new ::jsglue::PtrConstructor<MultisamplingCollisionDetector>());
    // Every body of a world keeps a shape per sample: a count past the limit is refused (a negative count reads
    // as a huge one) instead of exhausting memory or looping for billions of samples per pair.
    multi->addConstructor("LyrP2DMultisamplingCollisionDetector",
                          heapFactory<MultisamplingCollisionDetector, unsigned int>([context](unsigned int samples) {
                              // The limit itself is accepted: 1024 samples pass and 1025 are
                              // refused. The check comes before the allocation, so a refused count
                              // leaves nothing to release.
                              if (samples > MaxSampleCount) {
                                  // The script error with its readable message is set first; the
                                  // C++ exception then leaves the factory, so no detector is
                                  // returned.
                                  context->throwError("The sample count of a collision detector must be at most " +
                                                          std::to_string(MaxSampleCount),
                                                      ::jsglue::ErrorCodes::RangeError);
                                  throw ::jsglue::ArgumentException();
                              }
                              return new MultisamplingCollisionDetector(samples);
                          }));
    addBinding(context, "lyr::p2d::MultisamplingCollisionDetector", "LyrP2DMultisamplingCollisionDetector", multi);

    // One snippet aliases all three classes, so it has to follow the last addBinding.
    evalSnippet(context, "lyr.p2d.SimpleCollisionDetector = LyrP2DSimpleCollisionDetector;lyr.p2d.BroadCollisionDetector "
                         "= LyrP2DBroadCollisionDetector;lyr.p2d.MultisamplingCollisionDetector = "
                         "LyrP2DMultisamplingCollisionDetector;");
}

void exposeP2DCollisionTest(Context* context)
{
    auto* b = new ::jsglue::ClassBinding();
    b->addConstructor("LyrP2DCollisionTest", new ::jsglue::Constructor<CollisionTest>());
    addBinding(context, "lyr::p2d::CollisionTest", "LyrP2DCollisionTest", b);
    // The native function takes the test as an ordinary first argument, which the script method
    // below fills with this.
    context->registerCallable("LyrP2DInvokeCollisionTest",
                              fn<bool, CollisionTest*, CollisionShape*, CollisionShape*>(&invokeTest), true);
    // Here collides is the same function object as invoke, not a wrapper around it, so it has to
    // be assigned after invoke and would not follow a later replacement of invoke.
    evalSnippet(context, "lyr.p2d.CollisionTest = LyrP2DCollisionTest;lyr.p2d.CollisionTest.prototype.invoke = "
                         "function(b1, b2)   { return LyrP2DInvokeCollisionTest(this, b1, b2) "
                         "};lyr.p2d.CollisionTest.prototype.collides = lyr.p2d.CollisionTest.prototype.invoke;");
    linkPrototype(context, "LyrP2DCollisionTest");
}

} // namespace lyr::jsglue
