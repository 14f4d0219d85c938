// Card kinds, the card options the scripts tune and the nearest way point.
#include "../actortesting.h"

#include "game/cards/cardglobaloptions.h"
#include "game/cards/cards.h"
#include "game/cards/cardsettings.h"
#include "game/cards/cardspriteoptions.h"
#include "game/cards/nearestwaypoint.h"
#include "game/gamehelpers.h"
#include "game/screenscale.h"

#include "animations/animationstexture.h"
#include "scene/way.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

using game::cards::CardGlobalOptions;
using game::cards::CardSpriteOptions;

// Checks card kinds, the shared card options and the nearest way point directly, without placing a
// card. frames() builds the frame lists that init() turns into faces, and references() reads how
// many owners an animation has, so the copy and move tests can tell a shared list from a copied
// one. CardGlobalOptionsTest takes its options from the base fixture's process and changes the
// static default resolution, so it saves that value before each test and restores it afterwards.
lyr::Vector<lyr::String> frames(std::initializer_list<const char*> names)
{
    lyr::Vector<lyr::String> list;
    for (const char* name : names) {
        list.push_back(name);
    }
    return list;
}

// The count is 1 when a kind alone holds the animation and 2 when a Ref of the test holds it as
// well.
int references(const lyr::RefCountable* object)
{
    return object->refsCount();
}

// The empty middle list is dropped, so twoFaces has 2 faces. The front is face stage % 2 and the
// back is the one after it, wrapping: stage 3 gives 3 % 2 = 1, so "B1" in front and "A1" behind.
// With a single face both sides are the same at any stage.
TEST(CardSpriteOptionsTest, FacesCountOnlyNonEmptyListsAndWrapAround)
{
    CardSpriteOptions twoFaces;
    twoFaces.init({frames({"A1", "A2"}), frames({}), frames({"B1"})}, 300);
    CardSpriteOptions oneFace;
    oneFace.init({frames({"C1", "C2", "C3"})}, 300);
    // With no face at all there is nothing to take the stage modulo of, so the look-ups must give
    // an empty name, index 0 and a null animation.
    CardSpriteOptions noFace;
    noFace.init({frames({}), frames({})}, 300);

    struct Case
    {
        const CardSpriteOptions* kind;
        unsigned int stage;
        const char* front;
        const char* back;
        unsigned int index;
    };
    const Case cases[] = {
        {&twoFaces, 0, "A1", "B1", 0}, {&twoFaces, 1, "B1", "A1", 1}, {&twoFaces, 2, "A1", "B1", 0},
        {&twoFaces, 3, "B1", "A1", 1}, {&oneFace, 0, "C1", "C1", 0},  {&oneFace, 1, "C1", "C1", 0},
        {&oneFace, 7, "C1", "C1", 0},  {&noFace, 0, "", "", 0},       {&noFace, 5, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.front) + " at stage " + std::to_string(c.stage));
        EXPECT_EQ(c.kind->front(c.stage), c.front);
        EXPECT_EQ(c.kind->back(c.stage), c.back);
        EXPECT_EQ(c.kind->escapeIndex(c.stage), c.index);
        // maxLife() is the number of faces here; at 0 the animations are null and their lists
        // cannot be read.
        if (c.kind->maxLife() == 0) {
            EXPECT_EQ(c.kind->frontAnimation(c.stage), nullptr);
            EXPECT_EQ(c.kind->backAnimation(c.stage), nullptr);
        } else {
            ASSERT_NE(c.kind->frontAnimation(c.stage), nullptr);
            EXPECT_EQ(c.kind->frontAnimation(c.stage)->list()[0], c.front);
            EXPECT_EQ(c.kind->backAnimation(c.stage)->list()[0], c.back);
        }
    }
    EXPECT_EQ(twoFaces.maxLife(), 2u);
    // Each face animates through its whole list, looped, in the kind's time.
    lyr::animations::OptionList* first = twoFaces.frontAnimation(0);
    EXPECT_EQ(first->list(), frames({"A1", "A2"}));
    EXPECT_TRUE(first->looped());
    EXPECT_DOUBLE_EQ(first->time(), 300.0);
    // The kind must be the sole owner after init(); a second count would keep the list alive after
    // the kind releases it.
    EXPECT_EQ(references(first), 1);
}

TEST(CardSpriteOptionsTest, CopiesOwnTheirAnimationsAndMovesHandThemOver)
{
    // On the heap, so that it can be deleted before the last counts are taken.
    auto* source = new CardSpriteOptions();
    source->init({frames({"A1", "A2"}), frames({"B1"})}, 200);
    source->frontAnimation(0)->setLooped(false);  // the copy takes the flag as it is
    // These references keep the lists alive whatever the kinds do, so the counts can be read to
    // the end: 1 for source plus 1 for a.
    lyr::Ref<lyr::animations::OptionList> a(source->frontAnimation(0));
    lyr::Ref<lyr::animations::OptionList> b(source->frontAnimation(1));
    EXPECT_EQ(references(a.get()), 2);

    CardSpriteOptions copy(*source);
    ASSERT_EQ(copy.maxLife(), 2u);
    // The copy needs animations of its own, or a flag set through one kind would show in the
    // other.
    EXPECT_NE(copy.frontAnimation(0), a.get());
    EXPECT_EQ(copy.frontAnimation(0)->list(), a->list());
    EXPECT_FALSE(copy.frontAnimation(0)->looped());
    EXPECT_TRUE(copy.frontAnimation(1)->looped());
    EXPECT_DOUBLE_EQ(copy.frontAnimation(1)->time(), 200.0);
    EXPECT_EQ(references(copy.frontAnimation(0)), 1);
    // Still only source and a: copying took no reference to the original list.
    EXPECT_EQ(references(a.get()), 2);

    // Assignment releases what the target held; self-assignment changes nothing.
    CardSpriteOptions assigned;
    assigned.init({frames({"X"})}, 10);
    // x makes the release visible: the count drops from 2 to 1 when the assignment lets go of the
    // target's old list.
    lyr::Ref<lyr::animations::OptionList> x(assigned.frontAnimation(0));
    assigned = *source;
    EXPECT_EQ(references(x.get()), 1);
    EXPECT_EQ(assigned.front(1), "B1");
    // Through this reference the source and the target are one object. Releasing the old lists
    // before copying would destroy what is about to be copied; the unchanged pointer and count
    // rule that out.
    const CardSpriteOptions& self = assigned;
    lyr::animations::OptionList* before = assigned.frontAnimation(0);
    assigned = self;
    EXPECT_EQ(assigned.frontAnimation(0), before);
    EXPECT_EQ(references(before), 1);

    // A moved-from kind is empty (construction) or holds the target's former lists (assignment).
    CardSpriteOptions moved(std::move(*source));
    EXPECT_EQ(source->maxLife(), 0u);
    // The pointer itself is handed over, so the count stays at 2, now for moved and a.
    EXPECT_EQ(moved.frontAnimation(0), a.get());
    EXPECT_EQ(references(a.get()), 2);
    CardSpriteOptions target;
    target.init({frames({"T"})}, 10);
    lyr::Ref<lyr::animations::OptionList> t(target.frontAnimation(0));
    target = std::move(moved);
    EXPECT_EQ(target.frontAnimation(1), b.get());
    EXPECT_EQ(moved.front(0), "T");
    // The list of "T" now belongs to moved, so it is released when moved is cleared and not by the
    // assignment.
    EXPECT_EQ(references(t.get()), 2);

    delete source;
    // After both are cleared only the test's own references are left. The move emptied source, so
    // deleting it must not release the lists a second time.
    target.clear();
    moved.clear();
    EXPECT_EQ(references(a.get()), 1);
    EXPECT_EQ(references(b.get()), 1);
    EXPECT_EQ(references(t.get()), 1);
}

TEST(CardSettingsTest, ADefaultCardHasOneLifeNoTemplateAndNoLightning)
{
    game::cards::CardSettings settings;
    EXPECT_EQ(settings.maxLife(), 1u);
    EXPECT_EQ(settings.damageTaken(), 0u);
    EXPECT_TRUE(settings.bulletBurstTemplate().empty());
    EXPECT_FALSE(settings.emitLightningOnDeath());
    EXPECT_EQ(settings.game(), nullptr);
    EXPECT_EQ(settings.center(), lyr::Point2D(0, 0));
    // Setters return the settings, so they chain; the same name without an argument reads the
    // value.
    settings.center(lyr::Point2D(1, 2)).options("cards/red").name("card_1");
    EXPECT_EQ(settings.options(), "cards/red");
    EXPECT_EQ(settings.name(), "card_1");
}

/// The process's options on an 800 x 600 renderer; the default resolution restored afterwards.
class CardGlobalOptionsTest : public gametesting::ActorTest
{
protected:
    void SetUp() override
    {
        // process comes from the base fixture, so its set-up has to run before the options are
        // fetched.
        ActorTest::SetUp();
        saved = ScreenResolution::defaultResolution();
        options = process->cardGlobalOptions();
    }
    void TearDown() override
    {
        // The default resolution is static and outlives the fixture, so a changed value would
        // reach the tests that run later.
        ScreenResolution::setDefaultResolution(saved.first, saved.second);
        ActorTest::TearDown();
    }

    lyr::Pair<double, double> saved;
    CardGlobalOptions* options = nullptr;
};

TEST_F(CardGlobalOptionsTest, TheFloatIsMappedToTheWindowAndTheSpinsAreNot)
{
    struct Case
    {
        double defaultWidth;
        double defaultHeight;
        double horizontal;
        double vertical;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each axis has its own factor, window size over default size: 800 / 400 = 2 turns 10 into 20.
    // A default that is zero, negative or not finite gives a factor of 1; dividing by infinity
    // would instead shrink the float to 0.
    const Case cases[] = {
        {400, 300, 20, 40},  // twice the default both ways
        {800, 600, 10, 20},
        {0, 300, 10, 40},    // a side of 0 maps unchanged
        {-5, 0, 10, 20},
        {nan, inf, 10, 20},
    };
    // Set once, before the default resolution changes, so the loop shows that amplitudes are
    // mapped when they are read and not when they are stored.
    options->setRotationProperties(4000, 2500, 10, 20);
    options->setHitProperties(350, 8);
    options->setDeathAnimationProperties(700, 16, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.defaultWidth) + " x " + std::to_string(c.defaultHeight));
        ScreenResolution::setDefaultResolution(c.defaultWidth, c.defaultHeight);
        EXPECT_DOUBLE_EQ(options->horizontalRotationAmplitude(), c.horizontal);
        EXPECT_DOUBLE_EQ(options->verticalRotationAmplitude(), c.vertical);
        EXPECT_EQ(options->mapToScreenSize(lyr::Point2D(10, 20)), lyr::Point2D(c.horizontal, c.vertical));
        EXPECT_DOUBLE_EQ(options->hitRotationVerticalAmplitude(), 8.0);
        EXPECT_DOUBLE_EQ(options->dieRotationAmplitude(), 16.0);
    }
    EXPECT_DOUBLE_EQ(options->fullRotationPeriodTime(), 4000.0);
    EXPECT_DOUBLE_EQ(options->innerRotationPeriodTime(), 2500.0);
    EXPECT_DOUBLE_EQ(options->hitRotationTime(), 350.0);
    EXPECT_DOUBLE_EQ(options->dieRotationTime(), 700.0);
    EXPECT_EQ(options->dieRotationCount(), 3u);
    // Without a renderer nothing is mapped.
    CardGlobalOptions alone;
    // The same default doubled the values above; without a renderer there is no window size to
    // divide, so 7 stays 7.
    ScreenResolution::setDefaultResolution(400, 300);
    EXPECT_DOUBLE_EQ(alone.mapXToScreenSize(7), 7.0);
    EXPECT_DOUBLE_EQ(game::screenAxisFactor(800, 400), 2.0);
}

TEST_F(CardGlobalOptionsTest, KindsAreNamedByTheirFirstTwoListsAndExtraNames)
{
    // The time is set before the kind exists, so a new kind has to pick up the current value.
    options->setTime(450);
    options->setCardProperties({frames({"a/1", "a/2"}), frames({"b/1"}), frames({"c/1"})}, {"kind/first"});
    CardSpriteOptions* first = options->spriteOptionsForCard("kind/first");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->maxLife(), 3u);
    EXPECT_DOUBLE_EQ(first->frontAnimation(2)->time(), 450.0);
    struct Case
    {
        const char* name;
        bool registered;
    };
    // Every frame of the first two lists becomes a name, not just the first one. The third list is
    // still a face of the kind, but "c/1" does not find it.
    const Case cases[] = {{"a/1", true}, {"a/2", true}, {"b/1", true}, {"c/1", false}, {"kind/first", true},
                          {"unknown", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(options->containsCardInfo(c.name), c.registered) << c.name;
        EXPECT_EQ(options->spriteOptionsForCard(c.name), c.registered ? first : nullptr) << c.name;
    }

    // A later kind sharing a name takes it; the earlier keeps its other names and stays valid.
    options->setCardProperties({frames({"b/1"})}, {"c/1"});
    CardSpriteOptions* second = options->spriteOptionsForCard("b/1");
    EXPECT_NE(second, first);
    EXPECT_EQ(options->spriteOptionsForCard("c/1"), second);
    EXPECT_EQ(options->spriteOptionsForCard("a/1"), first);
    // Only the look-up moved to the second kind; the face lists of the first are untouched.
    EXPECT_EQ(first->front(1), "b/1");
    // One that loses every name stays too.
    options->setCardProperties({frames({"a/1", "a/2"})}, {"kind/first"});
    // "b/1" went to the second kind and the other three names to the third, so no name finds the
    // first. It is still held, which keeps pointers handed out earlier valid.
    EXPECT_EQ(options->kinds().size(), 3u);
    EXPECT_EQ(first->front(0), "a/1");

    // The time reaches every face of every kind at once.
    options->setTime(90);
    // Going through kinds() and not through the names also reaches the kind that has no name left.
    for (const CardSpriteOptions* kind : options->kinds()) {
        for (const lyr::animations::OptionList* animation : kind->animations()) {
            EXPECT_DOUBLE_EQ(animation->time(), 90.0);
        }
    }
}

TEST_F(CardGlobalOptionsTest, TemplatesKeepTheirEntriesInOrder)
{
    EXPECT_TRUE(options->getBulletBurstTemplate("ring").empty());
    options->addBulletBurst("ring", 100, 12, 0.5, 200, "needle", "sounds/burst");
    // Added between the two "ring" entries, so the entries have to be grouped by template and not
    // kept in one run.
    options->addBulletBurst("single", 0, 1, 0, 100, "orb", "");
    options->addBulletBurst("ring", 300, 8, 0, 150, "orb", "");
    const lyr::Vector<game::cards::BulletBurstSettings>& ring = options->getBulletBurstTemplate("ring");
    ASSERT_EQ(ring.size(), 2u);
    EXPECT_DOUBLE_EQ(ring[0].interval, 100.0);
    EXPECT_EQ(ring[0].bulletCount, 12u);
    EXPECT_DOUBLE_EQ(ring[0].initialAngle, 0.5);
    EXPECT_DOUBLE_EQ(ring[0].speed, 200.0);
    EXPECT_EQ(ring[0].bulletType, "needle");
    EXPECT_EQ(ring[0].sound, "sounds/burst");
    EXPECT_DOUBLE_EQ(ring[1].interval, 300.0);
    EXPECT_EQ(options->getBulletBurstTemplate("single").size(), 1u);
    // A misspelt name gives an empty template, even with others present, so a caller can loop over
    // the result without a check.
    EXPECT_TRUE(options->getBulletBurstTemplate("rnig").empty());
}

TEST(NearestWayPointTest, FindsTheEarliestNearestPoint)
{
    lyr::Ref<lyr::Way> one(new lyr::Way());
    one->addPoint(lyr::Point2D(5, 5));
    lyr::Ref<lyr::Way> three(new lyr::Way());
    three->addPoint(lyr::Point2D(0, 0));
    three->addPoint(lyr::Point2D(100, 0));
    three->addPoint(lyr::Point2D(20, 0));
    lyr::Ref<lyr::Way> empty(new lyr::Way());
    struct Case
    {
        lyr::Way* way;
        lyr::Point2D point;
        lyr::Point2D expected;
    };
    // The squared distances from (19, 3) are 370, 6570 and 10, so the third point wins. On a tie
    // the earlier point stays. Without a way, or with one that has no points, the given point
    // comes back unchanged.
    const Case cases[] = {
        {one.get(), lyr::Point2D(0, 0), lyr::Point2D(5, 5)},
        {one.get(), lyr::Point2D(-300, 900), lyr::Point2D(5, 5)},
        {three.get(), lyr::Point2D(10, 0), lyr::Point2D(0, 0)},  // as far from the first as from the third
        {three.get(), lyr::Point2D(19, 3), lyr::Point2D(20, 0)},
        {three.get(), lyr::Point2D(70, -40), lyr::Point2D(100, 0)},
        {nullptr, lyr::Point2D(3, 4), lyr::Point2D(3, 4)},
        {empty.get(), lyr::Point2D(3, 4), lyr::Point2D(3, 4)},
    };
    for (const Case& c : cases) {
        // The free function and the static member of Cards are two ways to the same rule and have
        // to agree.
        EXPECT_EQ(game::cards::findNearestWayPoint(c.point, c.way), c.expected)
            << c.point.x() << ", " << c.point.y();
        EXPECT_EQ(game::cards::Cards::findNearestWayPoint(c.point, c.way), c.expected);
    }
}

} // namespace
