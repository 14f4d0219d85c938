/*
 * Takes a sprite through its three concerns: the rectangle and two angles that place it in space,
 * its texture coordinates, and its saved form. The geometry test keeps one sprite through
 * successive calls, so each expectation builds on the state left by the calls before it. Expected
 * rectangles come from a helper that builds them unrotated at one z, and they are compared corner
 * by corner with a tolerance, because turning and turning back goes through rounding.
 */
#include "scene/sprite3d.h"

#include "db/schema.h"
#include "scene/scene.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <string>

using lyr::Point2D;
using lyr::Point3D;
using lyr::Rect2D;
using lyr::Rect3D;
using lyr::Sprite3D;

namespace
{

// Corners run round the edge: (x1, y1), (x2, y1), (x2, y2), (x1, y2). The index matters, since
// expectRect compares corner i with corner i.
Rect3D flat(double x1, double y1, double x2, double y2, double z)
{
    return Rect3D(Point3D(x1, y1, z), Point3D(x2, y1, z), Point3D(x2, y2, z), Point3D(x1, y2, z));
}

void expectRect(const Rect3D& actual, const Rect3D& expected)
{
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("corner " + std::to_string(i));
        EXPECT_NEAR(actual[i].x(), expected[i].x(), 1e-6);
        EXPECT_NEAR(actual[i].y(), expected[i].y(), 1e-6);
        EXPECT_NEAR(actual[i].z(), expected[i].z(), 1e-6);
    }
}

} // namespace

TEST(Sprite3D, AreaAndAngles)
{
    lyr::Ref<Sprite3D> s(new Sprite3D());
    EXPECT_TRUE(s->isInstanceOf("lyr::SceneNode"));
    EXPECT_EQ(s->serializableName(), "lyr::Sprite3D");
    // Both angles start away from 0, so the zeros expected below can only come from setting the
    // area.
    s->setAlpha(0.4);
    s->setTheta(0.2);
    // An unrotated rectangle sets both angles to 0.
    s->setRenderableArea(flat(0, 0, 40, 20, 5));
    EXPECT_NEAR(s->alpha(), 0.0, 1e-9);
    EXPECT_NEAR(s->theta(), 0.0, 1e-9);
    EXPECT_EQ(s->middle(), Point3D(20, 10, 5));
    EXPECT_EQ(s->size(), lyr::Size2D(40, 20));

    // Whatever the angles, "area" reads back unrotated; rotate(x) turns alpha only, rotate(x, y) both.
    s->rotate(0.3);
    EXPECT_NEAR(s->alpha(), 0.3, 1e-12);
    EXPECT_EQ(s->theta(), 0.0);
    s->rotate(0.1, 0.5);
    // Rotation adds to the current angles: 0.3 + 0.1 = 0.4 for alpha and 0 + 0.5 for theta.
    EXPECT_NEAR(s->alpha(), 0.4, 1e-12);
    EXPECT_NEAR(s->theta(), 0.5, 1e-12);
    expectRect(s->area(), flat(0, 0, 40, 20, 5));
    EXPECT_NE(s->renderableArea(), s->area());

    // A turned rectangle written as "area" gives its angles back.
    const Rect3D turned = s->renderableArea();
    // The second sprite is given nothing but the four corners, so its angles must be worked out
    // from them.
    lyr::Ref<Sprite3D> other(new Sprite3D());
    ASSERT_TRUE(other->setProperty("area", turned));
    EXPECT_NEAR(other->alpha(), 0.4, 1e-6);
    EXPECT_NEAR(other->theta(), 0.5, 1e-6);
    expectRect(other->area(), flat(0, 0, 40, 20, 5));

    // Moving in the plane leaves z alone.
    s->moveBy(Point2D(1, 2));
    EXPECT_EQ(s->middle(), Point3D(21, 12, 5));
    for (int i = 0; i < 4; ++i) {
        // The turned corners no longer share one z, so each is compared with its own earlier
        // value, not with 5.
        EXPECT_NEAR(s->point(i).z(), turned[i].z(), 1e-9);
    }
    s->moveTo(Point3D(0, 0, 0));
    EXPECT_EQ(s->middle(), Point3D(0, 0, 0));

    // The fast form takes the rectangle as it is.
    s->initFromRectangleFast(flat(0, 0, 2, 2, 1));
    EXPECT_EQ(s->alpha(), 0.0);
    EXPECT_EQ(s->renderableArea(), flat(0, 0, 2, 2, 1));
}

TEST(Sprite3D, FlipXOnAQuarterOfA64Texture)
{
    lyr::Ref<lyr::Texture> texture(new lyr::Texture());
    texture->m_width = 64;
    texture->m_height = 64;
    lyr::Ref<Sprite3D> s(new Sprite3D(texture.get(), Rect2D(0, 0, 32, 16), flat(0, 0, 10, 10, 0)));
    // 32 / 64 gives 0.5 and 16 / 64 gives 0.25. The larger y comes first, opposite to the order of
    // the area's corners.
    EXPECT_EQ(s->normalizedTextureCoordinates(),
              Rect2D(Point2D(0, 0.25), Point2D(0.5, 0.25), Point2D(0.5, 0), Point2D(0, 0)));
    s->setFlipX(true);
    // Flipping exchanges x between corners 0 and 1 and between 2 and 3, while y stays.
    EXPECT_EQ(s->normalizedTextureCoordinates(),
              Rect2D(Point2D(0.5, 0.25), Point2D(0, 0.25), Point2D(0, 0), Point2D(0.5, 0)));
    s->setTextureCoordinate(1, 64, 0);
    // The flip is still on, so stored corner 1 comes out at index 3, with 64 / 64 = 1.
    EXPECT_EQ(s->normalizedTextureCoordinates()[3], Point2D(1, 0));
    // Index 9 is outside the four corners, so the call is ignored and corner 1 keeps (64, 0).
    s->setTextureCoordinate(9, 1, 1);
    EXPECT_EQ(s->textureCoordinates()[1], Point2D(64, 0));
}

TEST(Sprite3D, SchemaRequiresEveryKey)
{
    lyr::Ref<Sprite3D> s(new Sprite3D("stone", Rect2D(0, 0, 8, 8), flat(0, 0, 4, 4, 2)));
    s->setColor(lyr::AColor(1, 2, 3, 4));
    picojson::value saved;
    s->save(saved);
    EXPECT_EQ(saved.get("texture").get<std::string>(), "stone");
    lyr::Ref<Sprite3D> loaded(new Sprite3D());
    ASSERT_TRUE(loaded->load(saved));
    EXPECT_EQ(loaded->textureName(), "stone");
    EXPECT_EQ(loaded->color(), lyr::AColor(1, 2, 3, 4));
    EXPECT_EQ(loaded->middle(), Point3D(2, 2, 2));
    for (const char* key : {"texture", "texturecoordinates", "area", "angle", "theta", "color", "flipx", "flipy"}) {
        SCOPED_TRACE(key);
        // A fresh copy for each key leaves exactly one missing; erasing from a shared value would
        // let an earlier gap cause the later failures.
        picojson::value missing = saved;
        missing.get<picojson::object>().erase(key);
        EXPECT_FALSE(lyr::Ref<Sprite3D>(new Sprite3D())->load(missing));
    }
}
