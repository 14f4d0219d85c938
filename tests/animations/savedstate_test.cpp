/*
 * Checks how values that an animation changes are saved beforehand and put back afterwards, and
 * how the commands that change them reach their targets. Most tests save a value, disturb the
 * object through a command or by direct assignment, restore, and compare. The cache tests count
 * uses, restores and deletions through a small counting state, so ownership shows up as numbers.
 * Reference counts are compared as well, because the cache and the states with a stored body keep
 * objects alive. The later tests extend this to cameras, text limits, physics bodies and the shape
 * an instance derives from its body.
 */
#include "animations/savedobjectstate.h"
#include "animations/setstate.h"
#include "animations/textlimit.h"
#include "fakebody.h"
#include "gl/camera.h"
#include "gl/scenebase.h"
#include "testobjects.h"

#include <gtest/gtest.h>

namespace
{

using namespace lyr::animations;

// The same string is the creator's name and the cache key, so a state must be saved and restored
// under exactly this spelling.
const lyr::String positionName = "lyr::animations::SavedObjectPosition";

/// A state that counts its restores and deletions.
class CountingState : public SavedObjectState
{
public:
    // The counters belong to the test and have to outlive the state, because the destructor still
    // writes through its pointer.
    CountingState(lyr::db::Object* object, int* restored, int* deleted)
        : SavedObjectState(object), m_restored(restored), m_deleted(deleted)
    {
    }
    ~CountingState() override { ++*m_deleted; }
    void restore() override { ++*m_restored; }

private:
    int* m_restored;
    int* m_deleted;
};

// Use counts are paired with restores: the value is put back only when the last counted use is
// given up.
TEST(SavedObjectStateCache, TheLastUserRestoresAndTheObjectIsHeldMeanwhile)
{
    auto node = lyr::makeRef<animtest::Node>();
    int restored = 0;
    int deleted = 0;
    SavedObjectStateCache cache;
    EXPECT_FALSE(cache.lookup(node.get(), "x"));
    cache.restore(node.get(), "x");  // nothing saved: nothing happens
    // Nothing is saved under "x" yet, so this adds no use; the total of 3 below comes from the
    // accepted save, the refused save and the later increment.
    cache.increment(node.get(), "x");
    EXPECT_TRUE(cache.saveState(node.get(), "x", new CountingState(node.get(), &restored, &deleted)));
    // One reference is the test's own, the other lasts as long as the state stays in the cache.
    EXPECT_EQ(2, node->refsCount());
    auto* extra = new CountingState(node.get(), &restored, &deleted);
    EXPECT_FALSE(cache.saveState(node.get(), "x", extra));  // counted on the saved one; extra stays ours
    delete extra;
    cache.increment(node.get(), "x");
    // 1 for the accepted save, 1 for the refused one and 1 for the increment after it.
    EXPECT_EQ(3, cache.state(node.get(), "x")->useCount());
    cache.restore(node.get(), "x");
    cache.restore(node.get(), "x");
    // Two of the three uses are gone, but one remains, so the value is not put back yet.
    EXPECT_EQ(0, restored);
    cache.restore(node.get(), "x");
    EXPECT_EQ(1, restored);
    // One deletion is the test's own delete of the refused state, the other is the cache dropping
    // the saved state after its restore.
    EXPECT_EQ(2, deleted);
    EXPECT_EQ(0u, cache.objectCount());
    EXPECT_EQ(1, node->refsCount());
}

// States are looked up by object, so an entry must not outlive its object: a new object at the
// same address would otherwise find it.
TEST(SavedObjectStateCache, AnObjectAtAReusedAddressNeverMeetsAnotherOnesState)
{
    int restored = 0;
    int deleted = 0;
    SavedObjectStateCache cache;
    animtest::Node* first = new animtest::Node();
    // A plain pointer with a manual reference lets the test give up its share while the cache
    // keeps the object alive.
    first->addRef();
    cache.saveState(first, "x", new CountingState(first, &restored, &deleted));
    first->delRef();  // the cache still holds it, so no new object can take its address
    EXPECT_EQ(1, first->refsCount());
    auto second = lyr::makeRef<animtest::Node>();
    EXPECT_NE(static_cast<lyr::db::Object*>(second.get()), static_cast<lyr::db::Object*>(first));
    EXPECT_FALSE(cache.lookup(second.get(), "x"));
    // This ends the only use and with it the last reference, so the first object must not be
    // touched after this line.
    cache.restore(first, "x");
    EXPECT_EQ(1, restored);
}

// States are owned by one cache, so copying or assigning a cache hands none of them over.
TEST(SavedObjectStateCache, ClearCopyAndAssignDeleteWithoutRestoring)
{
    auto node = lyr::makeRef<animtest::Node>();
    int restored = 0;
    int deleted = 0;
    SavedObjectStateCache cache;
    cache.saveState(node.get(), "a", new CountingState(node.get(), &restored, &deleted));
    cache.saveState(node.get(), "b", new CountingState(node.get(), &restored, &deleted));
    SavedObjectStateCache copy(cache);
    EXPECT_EQ(0u, copy.objectCount());
    copy.saveState(node.get(), "c", new CountingState(node.get(), &restored, &deleted));
    // Assignment empties the target, which deletes "c", but takes neither "a" nor "b" from the
    // source.
    copy = cache;
    EXPECT_EQ(0u, copy.objectCount());
    EXPECT_EQ(1, deleted);
    cache.clear();
    // The one deletion from the assignment plus the two states this cache still held.
    EXPECT_EQ(3, deleted);
    EXPECT_EQ(0, restored);
    EXPECT_EQ(1, node->refsCount());
}

// Position restores only the centre and size only the extent about the present centre, so the two
// do not depend on their order.
TEST(SavedObjectStates, PositionAndSizeComeBackInEitherOrder)
{
    for (bool sizeFirst : {false, true}) {
        SCOPED_TRACE(sizeFirst);
        auto node = lyr::makeRef<animtest::Node>();
        node->area = lyr::Rect2D(lyr::Point2D(0, 0), lyr::Point2D(10, 4));
        SavedObjectStateCache cache;
        // The creator is a temporary that is gone after this statement; the state it made stays
        // with the cache.
        cache.saveState(node.get(), positionName, SavedObjectStateCreator<SavedObjectPosition>(positionName).create(node.get()));
        SavedObjectStateCreator<SavedObjectSize> sizeCreator("lyr::animations::SavedObjectSize");
        cache.saveState(node.get(), sizeCreator.name(), sizeCreator.create(node.get()));
        // Moved to (50, 50) and grown to 20 x 20.
        node->area = lyr::Rect2D(lyr::Point2D(40, 40), lyr::Point2D(60, 60));
        if (sizeFirst) {
            cache.restore(node.get(), sizeCreator.name());
            // Size alone is back: 10 x 4 around the moved centre (50, 50).
            EXPECT_EQ(lyr::Rect2D(lyr::Point2D(45, 48), lyr::Point2D(55, 52)), node->area);
            cache.restore(node.get(), positionName);
        } else {
            cache.restore(node.get(), positionName);
            // Position alone is back: the original centre (5, 2) with the grown 20 x 20 extent, so
            // 5 - 10 = -5 and 2 - 10 = -8.
            EXPECT_EQ(lyr::Rect2D(lyr::Point2D(-5, -8), lyr::Point2D(15, 12)), node->area);
            cache.restore(node.get(), sizeCreator.name());
        }
        EXPECT_EQ(lyr::Rect2D(lyr::Point2D(0, 0), lyr::Point2D(10, 4)), node->area);
    }
}

// Property states read their value when they are created and write it back by name, whatever its
// type.
TEST(SavedObjectStates, PropertiesByName)
{
    // Visibility, angle, font and font size differ from a new node's defaults, so after the reset
    // below only the states can bring them back.
    auto node = lyr::makeRef<animtest::Node>();
    node->color = lyr::AColor(1, 2, 3, 4);
    node->fontsize = 12;
    node->font = "serif";
    node->visible = false;
    node->angle = 0.5;
    lyr::PtrVector<SavedObjectState> states;
    SavedObjectStateCreators creators;
    creators.push_back(new SavedObjectPropertyCreator<lyr::AColor>("color"));
    creators.push_back(new SavedObjectPropertyCreator<unsigned int>("fontsize"));
    creators.push_back(new SavedObjectPropertyCreator<lyr::String>("font"));
    creators.push_back(new SavedObjectPropertyCreator<bool>("visible"));
    creators.push_back(new SavedObjectPropertyCreator<double>("angle"));
    creators.push_back(new SavedObjectPropertyCreator<lyr::Rect2D>("missing"));
    // Copying the list clones the creators, as the differing pointers show; two lists sharing
    // pointers would both claim them.
    SavedObjectStateCreators copied(creators);
    ASSERT_EQ(6u, copied.size());
    EXPECT_NE(creators[0], copied[0]);
    EXPECT_EQ("fontsize", copied[1]->name());
    for (AbstractSavedObjectStateCreator* creator : copied) {
        states.push_back(creator->create(node.get()));
    }
    *node = animtest::Node();
    for (SavedObjectState* state : states) {
        state->restore();  // the missing property's set fails quietly
    }
    EXPECT_EQ(lyr::AColor(1, 2, 3, 4), node->color);
    EXPECT_EQ(12u, node->fontsize);
    EXPECT_EQ("serif", node->font);
    EXPECT_FALSE(node->visible);
    EXPECT_EQ(0.5, node->angle);
    // Assignment replaces the earlier six creators instead of adding to them, so the size is 6 and
    // not 12.
    creators = copied;
    EXPECT_EQ(6u, creators.size());
}

// Setting a position moves the whole area, so a rotated rectangle keeps its rotation.
TEST(SetStateCommands, ValuesReachTheObject)
{
    auto node = lyr::makeRef<animtest::Node>();
    node->area = lyr::Rect2D(lyr::Point2D(0, 0), lyr::Point2D(2, 4));
    lyr::Rect2D turned = node->area;
    lyr::rotate(turned, 0.5f);
    node->area = turned;
    setstate::SetPositionProperty position(node.get());
    // A clone is bound to the same object but belongs to the caller, who deletes it.
    setstate::AbstractSetStateCommand* copy = position.clone();
    setstate::apply(copy, lyr::Point2D(10, 20));
    delete copy;
    EXPECT_NEAR(10, node->center().x(), 1e-9);
    EXPECT_NEAR(20, node->center().y(), 1e-9);
    lyr::Rect2D expected = turned;
    // The centre goes from (1, 2) to (10, 20), which is a shift of (9, 18) for every corner;
    // rotation leaves the centre where it was.
    lyr::moveBy(lyr::Point2D(9, 18), expected);
    EXPECT_TRUE(lyr::equal(expected, node->area));  // still turned

    setstate::SetProperty<lyr::AColor>(node.get(), "color").call(lyr::AColor(9, 8, 7, 6));
    EXPECT_EQ(lyr::AColor(9, 8, 7, 6), node->color);
    setstate::SetProperty<double>(node.get(), "nothing").call(1.0);  // ignored
    // A command without an object accepts the call and does nothing, so callers need no check of
    // their own.
    setstate::SetProperty<double>(nullptr, "angle").call(1.0);
    setstate::DummyCommand<double>().call(3.0);

    struct Target
    {
        void setSize(unsigned int v) { size = v; }
        unsigned int size = 0;
    } target;
    // The call goes to the target through a plain pointer, so the target has to outlive the
    // command; the command itself is the caller's to delete.
    setstate::TypedCommand<unsigned int>* call = setstate::makeMethodCall<unsigned int>(&target, &Target::setSize);
    call->call(7);
    EXPECT_EQ(7u, target.size);
    delete call;
}

TEST(SetStateCommands, CameraRotationAndTranslation)
{
    lyr::SceneBase scene;
    lyr::Camera* camera = scene.camera();
    // Starting from the x axis makes the later check meaningful: the command itself has to turn
    // the axis to z.
    camera->setRotationVectorDirection(lyr::Point3D(1, 0, 0));
    setstate::SetCameraRotation rotation(&scene, lyr::Point3D(5, 6, 0));
    rotation.call(0.25);
    EXPECT_EQ(0.25, camera->angle());
    EXPECT_EQ(lyr::Point3D(0, 0, 1), camera->rotationVectorDirection());
    EXPECT_EQ(lyr::Point3D(5, 6, 0), camera->temporaryRotationOffset());
    setstate::SetCameraTranslation(&scene).call(lyr::Point3D(1, 2, 3));
    EXPECT_EQ(lyr::Point3D(1, 2, 3), camera->translationOffset());
    setstate::SetCameraTranslation(nullptr).call(lyr::Point3D(1, 2, 3));
}

/// A database object that is also a scene, as the scene graph's scenes are.
class DbScene : public lyr::Object, public lyr::SceneBase
{
};

TEST(SavedObjectStates, CameraStatesPutTheEarlierValuesBack)
{
    // Created on the heap and counted through its database base, since the saved states and the
    // commands work on the same object.
    auto* scene = new DbScene();
    lyr::db::Object* object = scene;
    object->addRef();
    lyr::Camera* camera = scene->camera();
    camera->setAngle(0.1);
    camera->setRotationVectorDirection(lyr::Point3D(1, 0, 0));
    camera->setTemporaryRotationOffset(lyr::Point3D(2, 2, 0));
    camera->setTranslationOffset(lyr::Point3D(3, 3, 3));
    // Both states read the camera as they are constructed, so they must be made before the
    // commands below overwrite it.
    SavedCameraRotation rotation(scene);
    SavedCameraTranslation translation(scene);
    setstate::SetCameraRotation(scene, lyr::Point3D()).call(1.0);
    setstate::SetCameraTranslation(scene).call(lyr::Point3D());
    rotation.restore();
    translation.restore();
    EXPECT_EQ(0.1, camera->angle());
    EXPECT_EQ(lyr::Point3D(1, 0, 0), camera->rotationVectorDirection());
    EXPECT_EQ(lyr::Point3D(2, 2, 0), camera->temporaryRotationOffset());
    EXPECT_EQ(lyr::Point3D(3, 3, 3), camera->translationOffset());
    object->delRef();
}

TEST(SavedObjectStates, RenderingStringLimitIsClearedThroughTheRegisteredClass)
{
    // The registered operations are plain functions, so they count in statics: set them for this run.
    static int cleared;
    static double ratio;
    cleared = 0;
    ratio = -1;
    // Operations are registered under a class name and found by the object's class, which is why
    // the plain object further down has none.
    textlimit::registerClass(
        "animtest::Node", [](lyr::db::Object*, double r) { ratio = r; }, [](lyr::db::Object*) { ++cleared; });
    auto node = lyr::makeRef<animtest::Node>();
    setstate::SetRenderingStringLimit(node.get()).call(0.5);
    EXPECT_EQ(0.5, ratio);
    SavedRenderingStringLimit state(node.get());
    state.restore();
    EXPECT_EQ(1, cleared);
    lyr::db::Object plain;
    EXPECT_FALSE(textlimit::supports(&plain));
    // Clearing an object whose class has no registered operations is a no-op, so the count stays
    // at 1.
    textlimit::clear(&plain);
    EXPECT_EQ(1, cleared);
}

} // namespace

namespace
{

// With a body stored, restoring the position only schedules the body's move, while the object's
// own area changes straight away.
TEST(SavedObjectStates, BodiesGetTheirPositionScheduledAndTheirShapeBack)
{
    auto node = lyr::makeRef<animtest::Node>();
    auto body = lyr::makeRef<animtest::FakeBody>(lyr::Rect2D(lyr::Point2D(0, 0), lyr::Point2D(4, 2)));
    SavedObjectPosition position(node.get());
    position.storeBodyState(body.get());
    SavedObjectSize size(node.get());
    size.storeBodyState(body.get());
    // The test holds one reference and the two states with a stored body hold one each.
    EXPECT_EQ(3, body->refsCount());

    body->moveTo(lyr::Point2D(10, 10));
    // This alters the body's live shape, so the 4 x 2 result below proves that the size state kept
    // a shape of its own.
    body->currentShape()->resizeBy(lyr::Point2D(5, 5));
    node->area = lyr::Rect2D(lyr::Point2D(20, 20), lyr::Point2D(30, 30));
    position.restore();
    EXPECT_EQ(lyr::Rect2D(lyr::Point2D(0, 0), lyr::Point2D(10, 10)), node->area);  // at once
    EXPECT_EQ(1, body->schedules);
    // (2, 1) is the centre of the body's first rectangle. The body itself still stands at (10,
    // 10), which is why the restored shape ends up around that point.
    EXPECT_EQ(lyr::Point2D(2, 1), body->scheduled);  // taken at the next world step
    size.restore();
    EXPECT_EQ(1, body->shapesSet);
    // A fresh copy of the stored shape, placed at the body's present position.
    EXPECT_EQ(lyr::Rect2D(lyr::Point2D(8, 9), lyr::Point2D(12, 11)), body->rect());
}

// An instance keeps its body's shape moved to the origin, so that it can be resized and then
// placed wherever the body is.
TEST(Instance, BodyShapeIsACentredCopy)
{
    auto body = lyr::makeRef<animtest::FakeBody>(lyr::Rect2D(lyr::Point2D(10, 10), lyr::Point2D(14, 12)));
    lyr::animations::Instance instance;
    instance.setBody(body.get());
    EXPECT_EQ(2, body->refsCount());
    ASSERT_NE(nullptr, instance.shape());
    EXPECT_NE(body->currentShape(), instance.shape());
    // The body's own shape is centred on (12, 11); only the copy is moved to the origin.
    EXPECT_EQ(lyr::Point2D(0, 0), instance.shape()->center());
    lyr::animations::Instance copy(instance);
    // A copied instance takes its own reference to the body and, as the next check shows, its own
    // shape.
    EXPECT_EQ(3, body->refsCount());
    EXPECT_NE(instance.shape(), copy.shape());
    instance.setBody(nullptr);
    EXPECT_EQ(nullptr, instance.shape());
    // Detaching the body gives back one reference; the test's and the copied instance's remain.
    EXPECT_EQ(2, body->refsCount());
}

} // namespace
