/*
 * Checks how a sprite keeps its area, angle and drawn corners in step, how pixel texture
 * coordinates turn into normalised ones, and how options and textures are found by name. The plain
 * tests work on a lone sprite and compare corners within a small tolerance. The fixture tests
 * register a texture and an options object in a tree on the shared renderer, then add sprites to a
 * scene so that names resolve through it. Table-driven tests build a fresh sprite for each row, so
 * geometry left by one row cannot affect the next.
 */
#include "scene/sprite2d.h"

#include "render/renderer.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using lyr::Point2D;
using lyr::Rect2D;
using lyr::Size2D;
using lyr::Sprite2D;

namespace
{

constexpr double Pi = 3.141592653589793;

void expectPoint(const Point2D& actual, const Point2D& expected, double precision = 1e-5)
{
    EXPECT_NEAR(actual.x(), expected.x(), precision);
    EXPECT_NEAR(actual.y(), expected.y(), precision);
}

// Corners are compared by index, so the same outline starting from another corner fails.
// Rect2D(x1, y1, x2, y2) counts them as (x1, y1), (x2, y1), (x2, y2), (x1, y2).
void expectRect(const Rect2D& actual, const Rect2D& expected, double precision = 1e-5)
{
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("corner " + std::to_string(i));
        expectPoint(actual[i], expected[i], precision);
    }
}

// The rectangle is taken by value, so the caller's one keeps its corners. The angle is narrowed to
// float here, which is why results are compared to about 1e-5 and not exactly.
Rect2D rotated(Rect2D rect, double angle)
{
    lyr::rotate(rect, static_cast<float>(angle));
    return rect;
}

// A texture of the given size without pixels: enough for normalising.
lyr::Ref<lyr::Texture> sizedTexture(uint32_t w, uint32_t h)
{
    lyr::Ref<lyr::Texture> texture(new lyr::Texture());
    texture->m_width = w;
    texture->m_height = h;
    return texture;
}

} // namespace

TEST(Sprite2D, Defaults)
{
    lyr::Ref<Sprite2D> s(new Sprite2D());
    EXPECT_EQ(s->color(), lyr::AColor(255, 255, 255, 0));
    EXPECT_EQ(s->angle(), 0.0);
    EXPECT_TRUE(s->changeSizeWhenOptionsAreChanged());
    EXPECT_TRUE(s->canBeRotated());
    EXPECT_FALSE(s->holdsGeometry());
    EXPECT_EQ(s->texture(), nullptr);
    // A sprite answers to the name of its base type as well as its own, while serializableName
    // gives its own.
    EXPECT_TRUE(s->isInstanceOf("lyr::SceneNode"));
    EXPECT_TRUE(s->isInstanceOf("lyr::Sprite2D"));
    EXPECT_EQ(s->serializableName(), "lyr::Sprite2D");
}

// setArea takes place and size from the given rectangle but ignores its turn. In the last row a
// rectangle turned by 1.2 goes to a sprite at -1.0: the angle stays -1.0, area() is the upright
// rectangle from (10, 20) to (50, 40), and the drawn corners are that rectangle turned by -1.0.
TEST(Sprite2D, SetAreaKeepsTheAngleAndAreaIsAxisAligned)
{
    struct Row
    {
        const char* what;
        double angle;
        Rect2D given;
        Point2D middle;
        Size2D size;
    };
    const Rect2D plain(10, 20, 50, 40);
    const Row rows[] = {
        {"unrotated sprite, plain rectangle", 0.0, plain, {30, 30}, {40, 20}},
        {"rotated sprite, plain rectangle", Pi / 6, plain, {30, 30}, {40, 20}},
        {"unrotated sprite, turned rectangle", 0.0, rotated(plain, 0.5), {30, 30}, {40, 20}},
        {"rotated sprite, turned rectangle", -1.0, rotated(plain, 1.2), {30, 30}, {40, 20}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        lyr::Ref<Sprite2D> s(new Sprite2D());
        // The angle goes in before the area, so a setArea that reset it or adopted the rectangle's
        // turn would be noticed.
        s->setAngle(row.angle);
        s->setArea(row.given);
        EXPECT_DOUBLE_EQ(s->angle(), row.angle);
        expectPoint(s->middle(), row.middle);
        EXPECT_NEAR(s->size().width, row.size.width, 1e-5);
        EXPECT_NEAR(s->size().height, row.size.height, 1e-5);
        expectRect(s->area(), plain);
        expectRect(s->renderableArea(), rotated(plain, row.angle));
    }
}

TEST(Sprite2D, GeometryOperations)
{
    lyr::Ref<Sprite2D> s(new Sprite2D());
    s->setArea(Rect2D(0, 0, 40, 20));
    s->setAngle(Pi / 2);
    expectRect(s->area(), Rect2D(0, 0, 40, 20));
    // The turn is about the middle (20, 10). Corner 0 lies at offset (-20, -10), a quarter turn
    // makes that (10, -20), and the drawn corner is (30, -10).
    expectRect(s->renderableArea(), Rect2D(Point2D(30, -10), Point2D(30, 30), Point2D(10, 30), Point2D(10, -10)));
    EXPECT_EQ(s->point(2), s->renderableArea()[2]);

    // Resizing works around the middle: the 40 by 20 area becomes 10 by 10, still centred on (20,
    // 10).
    s->setSize(Size2D(10, 10));
    expectPoint(s->middle(), Point2D(20, 10));
    s->moveBy(Point2D(5, -5));
    expectPoint(s->middle(), Point2D(25, 5));
    // The quarter turn set earlier survives both the resize and the move, so the upright square
    // has to be turned before comparing.
    expectRect(s->renderableArea(), rotated(Rect2D(20, 0, 30, 10), Pi / 2));
    s->moveTo(Point2D(0, 0));
    expectPoint(s->middle(), Point2D(0, 0));
    // rotate adds to the current angle, Pi / 2 + Pi / 2, where setAngle replaces it.
    s->rotate(Pi / 2);
    EXPECT_NEAR(s->angle(), Pi, 1e-12);

    // A turned rectangle as renderable area: the angle is recovered.
    s->setRenderableArea(rotated(Rect2D(0, 0, 40, 20), 0.25));
    EXPECT_NEAR(s->angle(), 0.25, 1e-5);
    expectRect(s->area(), Rect2D(0, 0, 40, 20), 1e-4);

    // The fast form takes the rectangle as it is.
    const Rect2D skewed(Point2D(0, 0), Point2D(10, 0), Point2D(10, 10), Point2D(0, 10));
    s->initFromRectangleFast(skewed);
    // The angle was 0.25 just before, so an exact zero shows that the fast form resets it and does
    // not work it out from the corners.
    EXPECT_EQ(s->angle(), 0.0);
    EXPECT_EQ(s->renderableArea(), skewed);

    // A trapezoid is drawn as given and reports its bounding box.
    const Rect2D trapezoid(Point2D(0, 0), Point2D(8, 0), Point2D(6, 4), Point2D(2, 4));
    // A trapezoid has no angle of its own to recover. The value 0.3 is set first to tell an
    // untouched angle from one reset to zero.
    s->setAngle(0.3);
    s->forceInvalidGeometry(trapezoid);
    EXPECT_EQ(s->renderableArea(), trapezoid);
    // The corners span x from 0 to 8 and y from 0 to 4, hence the middle (4, 2) and the size 8 by
    // 4.
    expectPoint(s->middle(), Point2D(4, 2));
    EXPECT_EQ(s->size(), Size2D(8, 4));
    EXPECT_DOUBLE_EQ(s->angle(), 0.3);

    lyr::Vector<Rect2D> regions;
    s->regions(regions);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0], trapezoid);
}

TEST(Sprite2D, MakeSpanBetweenPoints)
{
    struct Row
    {
        Point2D a, b;
        double angle;
        Point2D middle;
    };
    // Angles follow the direction from a to b and are expected from zero up to below a full turn,
    // so a span towards negative y gives 3 * Pi / 2 and not -Pi / 2.
    const Row rows[] = {
        {{0, 0}, {0, 10}, Pi / 2, {0, 5}},
        {{0, 0}, {0, -10}, 3 * Pi / 2, {0, -5}},
        {{0, 0}, {10, 0}, 0.0, {5, 0}},
        {{10, 10}, {0, 10}, Pi, {5, 10}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.b.x()) + "," + std::to_string(row.b.y()));
        lyr::Ref<Sprite2D> s(new Sprite2D());
        s->setArea(Rect2D(100, 100, 104, 106));  // height 6
        // The starting place, width and angle must leave no trace in the result; of the old
        // geometry just the height is kept.
        s->setAngle(0.7);
        s->makeSpanBetweenPoints(row.a, row.b);
        EXPECT_NEAR(s->size().width, 10.0, 1e-9);
        EXPECT_NEAR(s->size().height, 6.0, 1e-9);
        EXPECT_NEAR(s->angle(), row.angle, 1e-9);
        expectPoint(s->middle(), row.middle);
    }
}

TEST(Sprite2D, NormalisedTextureCoordinatesFollowTheFlips)
{
    struct Row
    {
        bool flip_x, flip_y;
        Rect2D expected;
    };
    // Even without a flip the v values are exchanged: corner 0 at pixel y 0 gets 16 / 64 = 0.25,
    // and corner 3 at pixel y 16 gets 0. The right edge gets u = 32 / 64 = 0.5. Each flip then
    // swaps the two values on its own axis.
    const Rect2D none(Point2D(0, 0.25), Point2D(0.5, 0.25), Point2D(0.5, 0), Point2D(0, 0));
    const Rect2D x(Point2D(0.5, 0.25), Point2D(0, 0.25), Point2D(0, 0), Point2D(0.5, 0));
    const Rect2D y(Point2D(0, 0), Point2D(0.5, 0), Point2D(0.5, 0.25), Point2D(0, 0.25));
    const Rect2D xy(Point2D(0.5, 0), Point2D(0, 0), Point2D(0, 0.25), Point2D(0.5, 0.25));
    const Row rows[] = {{false, false, none}, {true, false, x}, {false, true, y}, {true, true, xy}};
    // One texture serves all the rows. This reference is declared before the sprites, so it keeps
    // the texture alive until they are gone.
    lyr::Ref<lyr::Texture> texture = sizedTexture(64, 64);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.flip_x) + std::to_string(row.flip_y));
        lyr::Ref<Sprite2D> s(new Sprite2D(texture.get(), Rect2D(0, 0, 32, 16), Rect2D(0, 0, 64, 64)));
        s->setFlipX(row.flip_x);
        s->setFlipY(row.flip_y);
        expectRect(s->normalizedTextureCoordinates(), row.expected);
        // Changing one corner at a time gives the same as a full normalisation.
        lyr::Ref<Sprite2D> byCorner(new Sprite2D(texture.get(), Rect2D(), Rect2D(0, 0, 64, 64)));
        // The flips are set while the coordinates are still empty, so each later
        // setTextureCoordinate call has to apply them itself.
        byCorner->setFlipX(row.flip_x);
        byCorner->setFlipY(row.flip_y);
        const Rect2D pixels(0, 0, 32, 16);
        for (int i = 0; i < 4; ++i) {
            byCorner->setTextureCoordinate(i, pixels[i].x(), pixels[i].y());
        }
        expectRect(byCorner->normalizedTextureCoordinates(), row.expected);
        // Flips show up in the normalised coordinates alone; the pixel coordinates stay as they
        // were given.
        EXPECT_EQ(byCorner->textureCoordinates(), pixels);
    }
    // Out-of-range corners are refused.
    lyr::Ref<Sprite2D> s(new Sprite2D(texture.get(), Rect2D(0, 0, 32, 16), Rect2D(0, 0, 64, 64)));
    s->setTextureCoordinate(4, 1, 1);
    s->setTextureCoordinate(-1, 1, 1);
    EXPECT_EQ(s->textureCoordinates(), Rect2D(0, 0, 32, 16));
    expectRect(s->normalizedTextureCoordinates(), none);
}

TEST(Sprite2D, ATextureWithoutASizeLeavesTheCoordinatesAlone)
{
    // Normalising divides by the texture size, so a zero size would yield infinities or NaN. The
    // normalised rectangle has to stay at its default instead.
    lyr::Ref<lyr::Texture> empty = sizedTexture(0, 0);
    lyr::Ref<Sprite2D> s(new Sprite2D(empty.get(), Rect2D(0, 0, 32, 16), Rect2D(0, 0, 64, 64)));
    EXPECT_EQ(s->normalizedTextureCoordinates(), Rect2D());
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(std::isfinite(s->normalizedTextureCoordinates()[i].x()));
    }
}

// Options and textures found by name in the process renderer's default tree.
class SpriteResources : public ::testing::Test
{
protected:
    void SetUp() override
    {
        renderer = lyr::Renderer::ref();
        tree = new lyr::resource::Tree(renderer);
        renderer->addTree("", tree);
        texture = new lyr::Texture();
        texture->m_width = 64;
        texture->m_height = 64;
        tree->root()->addResource("atlas", texture, true);
        // The options refer to the texture by its name "atlas" and hold no pointer to it, so the
        // sprite has to look it up in the tree.
        big = options("atlas", Rect2D(0, 0, 32, 16), 100, 50);
        tree->root()->addResource("big", big, true);
        scene = new lyr::Scene();
        // The fixture holds its own reference to the scene, which TearDown gives back with delRef.
        scene->addRef();
        scene->setRenderer(renderer);
    }
    void TearDown() override
    {
        // The renderer is detached while the scene surely still exists, since delRef may destroy
        // it. The renderer is shared by the whole process, so the tree registered under "" has to
        // be removed before the next test adds its own.
        scene->clearRenderer();
        scene->delRef();
        renderer->removeTree("");
    }

    static Sprite2D::Options* options(const char* texture, const Rect2D& coordinates, double w, double h)
    {
        // Returned without a reference, so the caller has to hand it to an owner at once, such as
        // the tree or a Ref.
        auto* o = new Sprite2D::Options();
        o->Texture = texture;
        o->TextureRectangle = coordinates;
        o->Rectangle = Rect2D(0, 0, w, h);
        return o;
    }

    lyr::Renderer* renderer = nullptr;
    lyr::resource::Tree* tree = nullptr;
    lyr::Texture* texture = nullptr;
    Sprite2D::Options* big = nullptr;
    lyr::Scene* scene = nullptr;
};

TEST_F(SpriteResources, OptionsByNameGiveTextureRectangleAndSize)
{
    lyr::Ref<Sprite2D> s(new Sprite2D());
    scene->add(s.get());
    // The middle is set before the options to show that their 100 by 50 size is applied around it
    // and their rectangle's position is not used.
    s->setMiddle(Point2D(10, 10));
    s->set("big");
    EXPECT_EQ(s->getOptions(), big);
    EXPECT_EQ(s->texture(), texture);
    EXPECT_EQ(s->textureCoordinates(), Rect2D(0, 0, 32, 16));
    EXPECT_EQ(s->size(), Size2D(100, 50));
    expectPoint(s->middle(), Point2D(10, 10));
    expectRect(s->normalizedTextureCoordinates(),
               Rect2D(Point2D(0, 0.25), Point2D(0.5, 0.25), Point2D(0.5, 0), Point2D(0, 0)));

    // Options that do not resolve change nothing and are looked up again later.
    s->set("missing");
    EXPECT_EQ(s->getOptions(), nullptr);
    // The name stays stored although it finds nothing, and the size from the previous options
    // remains.
    EXPECT_EQ(s->size(), Size2D(100, 50));
    EXPECT_EQ(s->optionsName(), "missing");
}

TEST_F(SpriteResources, WithoutSizeFromOptionsAnExplicitSetStillTakesItOnce)
{
    lyr::Ref<Sprite2D> s(new Sprite2D());
    s->setChangeSizeWhenOptionsAreChanged(false);
    scene->add(s.get());
    s->set("big");
    EXPECT_EQ(s->size(), Size2D(100, 50));
    // A size unlike either options object, so the check below can tell whether the replacement's
    // 300 by 300 was applied.
    s->setSize(Size2D(7, 7));
    // An options resource replaced later does not change the size.
    lyr::Ref<Sprite2D::Options> replacement(options("atlas", Rect2D(0, 0, 8, 8), 300, 300));
    s->onOptionsChange(replacement.get());
    EXPECT_EQ(s->size(), Size2D(7, 7));
    EXPECT_EQ(s->textureCoordinates(), Rect2D(0, 0, 8, 8));
}

TEST_F(SpriteResources, LoadingKeepsTheStoredAreaAndTextureCoordinates)
{
    // Rectangles in text are x;y;width;height, while the Rect2D constructor takes two corners:
    // "1;2;3;4" becomes Rect2D(1, 2, 1 + 3, 2 + 4), that is (1, 2, 4, 6).
    const picojson::value::object fields{
        {"majorid", picojson::value(1.0)},      {"minorid", picojson::value(1.0)},
        {"name", picojson::value("s")},         {"active", picojson::value(true)},
        {"visible", picojson::value(true)},     {"scene", picojson::value(0.0)},
        {"layer", picojson::value(0.0)},        {"options", picojson::value("big")},
        {"area", picojson::value("0;0;20;10")}, {"texturecoordinates", picojson::value("1;2;3;4")},
        {"angle", picojson::value(0.0)},        {"color", picojson::value(picojson::value::object{
                                                     {"r", picojson::value(1.0)}, {"g", picojson::value(2.0)},
                                                     {"b", picojson::value(3.0)}, {"a", picojson::value(4.0)}})},
        {"flipx", picojson::value(false)},      {"flipy", picojson::value(false)}};
    struct Row
    {
        const char* what;
        bool tree_before_load;
    };
    for (const Row& row : {Row{"options resolve while loading", true}, Row{"options resolve after loading", false}}) {
        SCOPED_TRACE(row.what);
        lyr::Ref<Sprite2D> s(new Sprite2D());
        if (row.tree_before_load) {
            // With a tree at hand the name "big" can resolve during load; otherwise that waits
            // until the sprite joins the scene. Both orders must end in the same state.
            s->setTreeName(renderer, "");
        }
        ASSERT_TRUE(s->load(picojson::value(fields)));
        EXPECT_FALSE(s->loadingMode());
        scene->add(s.get());  // resolves the options through the scene's renderer
        EXPECT_EQ(s->getOptions(), big);
        EXPECT_EQ(s->texture(), texture);
        // The stored 20 by 10 wins over the 100 by 50 of the options, even when they resolve after
        // load has returned.
        EXPECT_EQ(s->size(), Size2D(20, 10));
        EXPECT_EQ(s->textureCoordinates(), Rect2D(1, 2, 4, 6));
        EXPECT_EQ(s->color(), lyr::AColor(1, 2, 3, 4));
        picojson::value saved;
        s->save(saved);
        EXPECT_EQ(saved.get("options").get<std::string>(), "big");
        // The next options change (an atlas reload, or a reset and a new resolve) applies in full.
        s->resetTextureAndOptions();
        EXPECT_EQ(s->getOptions(), big);
        EXPECT_EQ(s->textureCoordinates(), Rect2D(0, 0, 32, 16));
        EXPECT_EQ(s->size(), Size2D(100, 50));
        // Puts the size back to 20 by 10, so the next check proves that naming the same options
        // again applies their size.
        s->setArea(Rect2D(0, 0, 20, 10));
        // Options named afterwards apply in full again.
        s->set("big");
        EXPECT_EQ(s->size(), Size2D(100, 50));
    }
}

TEST_F(SpriteResources, ATextureThatAppearsLaterIsPickedUp)
{
    // The name "later" is not in the tree yet, so the sprite has to remember it and look again
    // when asked for its texture.
    lyr::Ref<Sprite2D> s(new Sprite2D("later", Rect2D(0, 0, 16, 16), Rect2D(0, 0, 10, 10)));
    scene->add(s.get());
    EXPECT_EQ(s->texture(), nullptr);
    EXPECT_EQ(s->normalizedTextureCoordinates(), Rect2D());
    auto* later = new lyr::Texture();
    later->m_width = 32;
    later->m_height = 32;
    tree->root()->addResource("later", later, true);
    EXPECT_EQ(s->texture(), later);
    // With the 32 by 32 texture found, the 16 pixel coordinates given at construction become 16 /
    // 32 = 0.5.
    expectRect(s->normalizedTextureCoordinates(),
               Rect2D(Point2D(0, 0.5), Point2D(0.5, 0.5), Point2D(0.5, 0), Point2D(0, 0)));
}
