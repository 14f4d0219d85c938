// The spanning sprite: the tiles it lays out over its area (through a recording sink), its options and texture
// look-ups, its inner sprite's lifetime through scenes and renderer changes, and its reflection.
#include "sfx/spanningsprite.h"

#include "core/refcountable.h"
#include "db/schema.h"
#include "render/renderer.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

using Layout = sfx::SpanningSprite;

/// One tile: area x (or y) from a to b with texture x (or y) from ta to tb.
struct Span
{
    double a, b, ta, tb;
    // Exact comparison works because the expected coordinates are small whole numbers, which
    // doubles hold without rounding.
    friend bool operator==(const Span& l, const Span& r)
    {
        return l.a == r.a && l.b == r.b && l.ta == r.ta && l.tb == r.tb;
    }
};

// Lets the test framework print a readable list of spans when a layout differs.
std::ostream& operator<<(std::ostream& out, const Span& s)
{
    return out << "(" << s.a << "-" << s.b << " tex " << s.ta << "-" << s.tb << ")";
}

struct Tile
{
    lyr::Rect2D area;
    lyr::Rect2D texture;
};

class SpanningSpriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lyr::resource::Folder* root = renderer.tree("")->root();
        texture = new lyr::Texture();
        root->addResource("tiles", texture, true);
        // The usual tile is 32 by 32, so an area 100 wide takes three whole tiles and a cut one of
        // 4.
        addOptions("tile32", "tiles", lyr::Rect2D(0, 0, 32, 32));
        // No resource has this texture name, so the options can be found but their texture cannot.
        addOptions("orphan", "no such texture", lyr::Rect2D(0, 0, 16, 16));
        // The corners coincide, so these options are valid to look up but give a tile of no size.
        addOptions("empty", "tiles", lyr::Rect2D(5, 5, 5, 5));
        // Tiles this narrow need a hundred million steps to cross a width of 1000, which brings
        // the tile limit into play on an ordinary area.
        addOptions("thin", "tiles", lyr::Rect2D(0, 0, 1e-5, 32));
        // A fresh sprite has no options, no area and no scene; each test adds what it needs.
        sprite = lyr::makeRef<sfx::SpanningSprite>();
    }

    lyr::Sprite2D::Options* addOptions(const char* name, const char* textureName, const lyr::Rect2D& rectangle)
    {
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = textureName;
        options->TextureRectangle = rectangle;
        renderer.tree("")->root()->addResource(name, options, true);
        return options;
    }

    // Records the tiles in the order the sprite lays them out, and the tests compare that order
    // too: the anchor first, then its neighbours outwards.
    std::vector<Tile> tiles() const
    {
        std::vector<Tile> out;
        sprite->forEachTile([&out](const lyr::Rect2D& area, const lyr::Rect2D& texture) {
            out.push_back({area, texture});
        });
        return out;
    }
    /// The tiles along x of a one-row sprite.
    std::vector<Span> columns() const
    {
        std::vector<Span> out;
        for (const Tile& t : tiles()) {
            out.push_back({t.area.p0().x(), t.area.p2().x(), t.texture.p0().x(), t.texture.p2().x()});
        }
        return out;
    }
    /// The rows along y of a one-column sprite.
    std::vector<Span> rows() const
    {
        std::vector<Span> out;
        for (const Tile& t : tiles()) {
            out.push_back({t.area.p0().y(), t.area.p2().y(), t.texture.p0().y(), t.texture.p2().y()});
        }
        return out;
    }

    lyr::Renderer renderer;
    lyr::Texture* texture = nullptr;
    lyr::Ref<sfx::SpanningSprite> sprite;
};

TEST_F(SpanningSpriteTest, LaysTilesOutFromTheirAnchorAndCutsThemAtTheBorder)
{
    struct Case
    {
        const char* name;
        bool alongX;
        lyr::Rect2D area;
        int horizontal;
        int vertical;
        lyr::Point2D offset;
        std::vector<Span> expected;
    };
    // The centred anchor shows the steps: the middle of 10-110 is 60, so the anchor is 44-76.
    // Tiles then go left, 12-44 and a cut 10-12 that keeps the texture's last 2 units, and after
    // that right, 76-108 and a cut 108-110 that keeps the first 2. Rows go down first and then up.
    // Past the anchor, a row cut at the lower border keeps the start of the texture and one cut at
    // the upper border keeps its end, the reverse of x.
    const Case cases[] = {
        {"left anchor", true, lyr::Rect2D(10, 0, 110, 32), 0, 0, {0, 0},
         {{10, 42, 0, 32}, {42, 74, 0, 32}, {74, 106, 0, 32}, {106, 110, 0, 4}}},
        {"centred anchor", true, lyr::Rect2D(10, 0, 110, 32), 1, 0, {0, 0},
         {{44, 76, 0, 32}, {12, 44, 0, 32}, {10, 12, 30, 32}, {76, 108, 0, 32}, {108, 110, 0, 2}}},
        {"right anchor", true, lyr::Rect2D(10, 0, 110, 32), 2, 0, {0, 0},
         {{78, 110, 0, 32}, {46, 78, 0, 32}, {14, 46, 0, 32}, {10, 14, 28, 32}}},
        // The anchor's neighbours start from its edges as drawn.
        {"left anchor shifted by 5", true, lyr::Rect2D(10, 0, 110, 32), 0, 0, {5, 0},
         {{15, 47, 0, 32}, {10, 15, 27, 32}, {47, 79, 0, 32}, {79, 110, 0, 31}}},
        {"top anchor", false, lyr::Rect2D(0, 50, 32, 150), 0, 0, {0, 0},
         {{118, 150, 0, 32}, {86, 118, 0, 32}, {54, 86, 0, 32}, {50, 54, 0, 4}}},
        {"bottom anchor", false, lyr::Rect2D(0, 50, 32, 150), 0, 2, {0, 0},
         {{50, 82, 0, 32}, {82, 114, 0, 32}, {114, 146, 0, 32}, {146, 150, 28, 32}}},
        // Layout 3 puts the anchor row at y 0 and ignores the offset; the same for x.
        {"vertical layout 3", false, lyr::Rect2D(0, -50, 32, 50), 0, 3, {0, 7},
         {{-16, 16, 0, 32}, {-48, -16, 0, 32}, {-50, -48, 0, 2}, {16, 48, 0, 32}, {48, 50, 30, 32}}},
        {"horizontal layout 3", true, lyr::Rect2D(-20, 0, 20, 32), 3, 0, {9, 0},
         {{-16, 16, 0, 32}, {-20, -16, 28, 32}, {16, 20, 0, 4}}},
        {"anchor row wholly below B", false, lyr::Rect2D(0, 50, 32, 150), 0, 0, {0, -200}, {}},
        {"anchor row wholly above T", false, lyr::Rect2D(0, 50, 32, 150), 0, 2, {0, 200}, {}},
        {"anchor tile wholly left of L", true, lyr::Rect2D(10, 0, 110, 32), 0, 0, {-500, 0}, {}},
        {"anchor tile wholly right of R", true, lyr::Rect2D(10, 0, 110, 32), 2, 0, {500, 0}, {}},
    };
    // One sprite serves all the cases, so each sets both layouts and the offset and nothing
    // carries over from the case before. An anchor moved wholly outside the area gives no tiles at
    // all, even where its neighbours would have reached into it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sprite->init(&renderer, "tile32", c.area);
        sprite->setHorizontalLayout(static_cast<Layout::HorizontalLayout>(c.horizontal));
        sprite->setVerticalLayout(static_cast<Layout::VerticalLayout>(c.vertical));
        sprite->setBasicOffset(c.offset);
        EXPECT_EQ(c.alongX ? columns() : rows(), c.expected);
        // Every tile has the row's (or column's) full extent the other way.
        for (const Tile& t : tiles()) {
            // The areas are exactly one tile across in the other direction, so nothing is cut
            // there and the whole texture extent is used.
            if (c.alongX) {
                EXPECT_EQ(t.area.p0().y(), 0);
                EXPECT_EQ(t.area.p2().y(), 32);
                EXPECT_EQ(t.texture.p0().y(), 0);
                EXPECT_EQ(t.texture.p2().y(), 32);
            } else {
                EXPECT_EQ(t.area.p0().x(), 0);
                EXPECT_EQ(t.area.p2().x(), 32);
            }
        }
    }
}

TEST_F(SpanningSpriteTest, GivesTheSpriteItsCornersInOrder)
{
    // An area of 30 by 20 is smaller than one tile, so the anchor alone covers it, cut to 30 of
    // the texture's width and 20 of its height.
    sprite->init(&renderer, "tile32", lyr::Rect2D(10, 50, 40, 70));
    sprite->setVerticalLayout(Layout::VL_Bottom);
    const std::vector<Tile> all = tiles();
    // Stops the test before all[0] is read from an empty list.
    ASSERT_EQ(all.size(), 1u);
    // Texture left and tv0 at p0, right and tv0 at p1, right and tv1 at p2, left and tv1 at p3.
    EXPECT_EQ(all[0].area, lyr::Rect2D(lyr::Point2D(10, 50), lyr::Point2D(40, 50), lyr::Point2D(40, 70),
                                       lyr::Point2D(10, 70)));
    EXPECT_EQ(all[0].texture, lyr::Rect2D(lyr::Point2D(0, 0), lyr::Point2D(30, 0), lyr::Point2D(30, 20),
                                          lyr::Point2D(0, 20)));
}

TEST_F(SpanningSpriteTest, DrawsNothingWithoutATileSizeOrWithSizesThatAreNotNumbers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        const char* options;
        lyr::Rect2D area;
        lyr::Point2D offset;
    };
    const Case cases[] = {
        {"no options applied", nullptr, lyr::Rect2D(0, 0, 100, 100), {0, 0}},
        {"an empty texture rectangle", "empty", lyr::Rect2D(0, 0, 100, 100), {0, 0}},
        {"a NaN area", "tile32", lyr::Rect2D(0, nan, 100, 100), {0, 0}},
        {"an infinite area", "tile32", lyr::Rect2D(-inf, 0, inf, 100), {0, 0}},
        {"a NaN offset", "tile32", lyr::Rect2D(0, 0, 100, 100), {nan, 0}},
        {"an infinite offset", "tile32", lyr::Rect2D(0, 0, 100, 100), {0, -inf}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sprite for each case, since options from an earlier case would stay and give the
        // next one a tile size.
        sprite = lyr::makeRef<sfx::SpanningSprite>();
        if (c.options) {
            sprite->init(&renderer, c.options, c.area);
        } else {
            // Without options init would store nothing, so the area is set directly and the
            // missing tile size is the only reason to draw nothing.
            sprite->setArea(c.area);
        }
        sprite->setBasicOffset(c.offset);
        EXPECT_TRUE(tiles().empty());
        // Nothing is checked on these two calls beyond their returning: they must cope with the
        // same input as the recorded layout.
        sprite->render();
        sprite->renderLine(0, 32, 0, 32);
    }
}

TEST_F(SpanningSpriteTest, HugeAreasStopAtTheTileLimitAndFarCoordinatesEnd)
{
    struct Case
    {
        const char* name;
        const char* options;
        lyr::Rect2D area;
        size_t expected;
    };
    // The limit counts all tiles of a frame and not those of one row, so the area that is a
    // trillion both ways stops at the same number. Near 1e20 neighbouring doubles are 16384 apart,
    // so adding 32 gives the same value again and a loop waiting to reach the border would never
    // end.
    const Case cases[] = {
        {"a trillion wide", "tile32", lyr::Rect2D(0, 0, 1e12, 32), sfx::SpanningSprite::MaxTilesPerFrame},
        {"a trillion both ways", "tile32", lyr::Rect2D(0, 0, 1e12, 1e12), sfx::SpanningSprite::MaxTilesPerFrame},
        {"tiles of 1e-5 over 1000", "thin", lyr::Rect2D(0, 0, 1000, 32), sfx::SpanningSprite::MaxTilesPerFrame},
        // Far from 0 a step of 32 no longer changes the coordinate: the row ends after its anchor.
        {"at 1e20", "tile32", lyr::Rect2D(1e20, 0, 2e20, 32), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sprite->init(&renderer, c.options, c.area);
        const size_t count = tiles().size();
        // An expected count of 0 stands for no exact number: such a row only has to end after a
        // few tiles.
        if (c.expected > 0) {
            EXPECT_EQ(count, c.expected);
        } else {
            EXPECT_LE(count, 4u);
        }
    }
}

TEST_F(SpanningSpriteTest, AZeroSizedAreaGivesOnlyEmptyTiles)
{
    // Covers an area with no size, one with only height and one with only width.
    for (const lyr::Rect2D& area : {lyr::Rect2D(10, 10, 10, 10), lyr::Rect2D(0, 0, 0, 100), lyr::Rect2D(0, 5, 100, 5)}) {
        sprite->init(&renderer, "tile32", area);
        // Both directions take the same layout number, so three pairs are tried: left with top,
        // both centred, right with bottom.
        for (int layout = 0; layout < 3; ++layout) {
            sprite->setHorizontalLayout(static_cast<Layout::HorizontalLayout>(layout));
            sprite->setVerticalLayout(static_cast<Layout::VerticalLayout>(layout));
            for (const Tile& t : tiles()) {
                // Tiles may still be handed out for such an area, as long as each has no width or
                // no height.
                EXPECT_TRUE(t.area.width() == 0 || t.area.height() == 0);
            }
        }
    }
}

TEST_F(SpanningSpriteTest, FindsOptionsOnlyThroughARendererAndKeepsWhatItHadOtherwise)
{
    // init with an unknown name: nothing, not even the area.
    sprite->init(&renderer, "no such options", lyr::Rect2D(0, 0, 50, 50));
    EXPECT_EQ(std::string(sprite->options()), "");
    EXPECT_EQ(sprite->area(), lyr::Rect2D());
    // The inner sprite exists from construction on, so it can be asked for its texture before any
    // init succeeds.
    EXPECT_EQ(sprite->innerSprite()->texture(), nullptr);
    // With no renderer there is nowhere to look the name up, so a known name fails just like an
    // unknown one.
    sprite->init(nullptr, "tile32", lyr::Rect2D(0, 0, 50, 50));
    EXPECT_EQ(sprite->area(), lyr::Rect2D());

    sprite->init(&renderer, "tile32", lyr::Rect2D(0, 0, 50, 50));
    EXPECT_EQ(std::string(sprite->options()), "tile32");
    EXPECT_EQ(sprite->area(), lyr::Rect2D(0, 0, 50, 50));
    // The rectangle comes from the options and gives the tile size; the area is the one passed to
    // init.
    EXPECT_EQ(sprite->textureRectangle(), lyr::Rect2D(0, 0, 32, 32));
    EXPECT_EQ(sprite->texRectWidth(), 32);
    EXPECT_EQ(sprite->innerSprite()->texture(), texture);

    // setOptions with no scene, then with a scene that has no renderer: unchanged.
    sprite->setOptions("orphan");
    EXPECT_EQ(std::string(sprite->options()), "tile32");
    // setOptions finds its renderer through the scene, so having a scene is not enough when that
    // scene was never added to a renderer.
    lyr::Ref<lyr::Scene> loose(new lyr::Scene());
    sprite->setScene(loose.get());
    sprite->setOptions("orphan");
    EXPECT_EQ(std::string(sprite->options()), "tile32");

    lyr::Ref<lyr::Scene> scene(new lyr::Scene());
    renderer.addScene(scene.get());
    sprite->setScene(scene.get());
    // Now the look-up is possible but the name is unknown, and the old name and texture both stay.
    sprite->setOptions("no such options");
    EXPECT_EQ(std::string(sprite->options()), "tile32");
    EXPECT_EQ(sprite->innerSprite()->texture(), texture);

    // Options whose texture is missing: name and rectangle taken, the inner texture null; the area stays.
    sprite->setOptions("orphan");
    EXPECT_EQ(std::string(sprite->options()), "orphan");
    EXPECT_EQ(sprite->textureRectangle(), lyr::Rect2D(0, 0, 16, 16));
    EXPECT_EQ(sprite->innerSprite()->texture(), nullptr);
    EXPECT_EQ(sprite->area(), lyr::Rect2D(0, 0, 50, 50));
    // A lost texture is not final: the next options that have one bring it back.
    sprite->setOptions("tile32");
    EXPECT_EQ(sprite->innerSprite()->texture(), texture);
    // The sprite belongs to the fixture and outlives this local scene, so it is detached before
    // the scene goes.
    sprite->setScene(nullptr);
    renderer.removeScene(scene.get());
}

TEST_F(SpanningSpriteTest, TheInnerSpriteKeepsItsTextureThroughScenesRenderersAndClones)
{
    // As the natives add it: init, the scene, then the scene's list.
    lyr::Ref<lyr::Scene> scene(new lyr::Scene());
    renderer.addScene(scene.get());
    sprite->init(&renderer, "tile32", lyr::Rect2D(0, 0, 100, 40));
    sprite->setScene(scene.get());
    scene->addNode(sprite.get());
    // The node passes its scene on to the inner sprite, though only the node itself is added to
    // the scene's list.
    EXPECT_EQ(sprite->innerSprite()->scene(), scene.get());
    EXPECT_EQ(sprite->innerSprite()->texture(), texture);
    // The inner sprite is not in the list.
    EXPECT_EQ(scene->objectCount(), 1u);
    // A renderer change makes the texture be settled again, and it must come out the same.
    sprite->rendererChanged();
    EXPECT_EQ(sprite->innerSprite()->texture(), texture);

    // A clone takes the look and layout but not the colour, and keeps the texture in another scene.
    sprite->setColor(lyr::AColor(1, 2, 3, 4));
    EXPECT_EQ(sprite->innerSprite()->color(), lyr::AColor(1, 2, 3, 4));
    sprite->setBasicOffset(lyr::Point2D(3, 4));
    sprite->setHorizontalLayout(Layout::HL_Right);
    sprite->setVerticalLayout(Layout::VL_Middle);
    sprite->innerSprite()->setAngle(0.5);
    sprite->render();
    // Set after render, so that no drawing changes these values before they are copied. They
    // differ from anything the layout would give, which shows that the clone takes the inner
    // sprite's own state.
    sprite->innerSprite()->setTextureCoordinates(lyr::Rect2D(1, 2, 3, 4));
    sprite->innerSprite()->setArea(lyr::Rect2D(5, 6, 7, 8));
    lyr::Ref<sfx::SpanningSprite> clone(new sfx::SpanningSprite());
    clone->copyState(*sprite);
    EXPECT_EQ(clone->innerSprite()->texture(), texture);
    EXPECT_EQ(clone->innerSprite()->textureCoordinates(), lyr::Rect2D(1, 2, 3, 4));
    EXPECT_EQ(clone->innerSprite()->angle(), 0.5);
    EXPECT_EQ(clone->innerSprite()->area(), sprite->innerSprite()->area());
    // The node's area and the inner sprite's area are separate values: the clone has 0-100 by 0-40
    // here and 5, 6, 7, 8 in its inner sprite.
    EXPECT_EQ(clone->area(), lyr::Rect2D(0, 0, 100, 40));
    EXPECT_EQ(clone->textureRectangle(), lyr::Rect2D(0, 0, 32, 32));
    EXPECT_EQ(std::string(clone->options()), "tile32");
    EXPECT_EQ(clone->basicOffset(), lyr::Point2D(3, 4));
    EXPECT_EQ(clone->horizontalLayout(), Layout::HL_Right);
    EXPECT_EQ(clone->verticalLayout(), Layout::VL_Middle);
    // This is the colour of a new sprite, not the 1, 2, 3, 4 set on the source.
    EXPECT_EQ(clone->color(), lyr::AColor(255, 255, 255, 0));
    // The scene is not copied either, so a clone has to be given one and added to it like any new
    // node.
    EXPECT_EQ(clone->scene(), nullptr);

    lyr::Ref<lyr::Scene> other(new lyr::Scene());
    renderer.addScene(other.get());
    clone->setScene(other.get());
    other->addNode(clone.get());
    EXPECT_EQ(clone->innerSprite()->texture(), texture);

    // The node holds the only reference on its inner sprite; a holder elsewhere keeps it past the node.
    lyr::Ref<lyr::Sprite2D> inner(sprite->innerSprite());
    // One reference is the node's and the other is the one just taken here.
    EXPECT_EQ(inner->refsCount(), 2);
    // The scene's list and the fixture both hold the node, so both must let go before it is
    // destroyed and releases its inner sprite.
    scene->clear();
    sprite = nullptr;
    EXPECT_EQ(inner->refsCount(), 1);
    // Locals are destroyed in reverse order, so this scene goes before the clone; emptying its
    // list first takes the clone out of it.
    other->clear();
    renderer.removeScene(scene.get());
    renderer.removeScene(other.get());
}

TEST_F(SpanningSpriteTest, ReflectsItsTypeAndThreeProperties)
{
    EXPECT_EQ(std::string(sprite->metaData()->name()), "sfx::SpanningSprite");
    EXPECT_TRUE(sprite->isInstanceOf("lyr::SceneNode"));
    EXPECT_EQ(std::string(lyr::db::TypeName<sfx::SpanningSprite>::name()), "sfx::SpanningSprite");
    lyr::Vector<lyr::String> names;
    sprite->schema()->getPropertyNames(names);
    lyr::Vector<lyr::String> base;
    lyr::SceneNode::basicSchema()->getPropertyNames(base);
    // The node's own three properties come before the inherited ones. A wrong count stops the test
    // here, before the fixed indexes and the range comparison below could read past the end.
    ASSERT_EQ(names.size(), base.size() + 3);
    EXPECT_EQ(std::string(names[0]), "options");
    EXPECT_EQ(std::string(names[1]), "area");
    EXPECT_EQ(std::string(names[2]), "color");
    EXPECT_TRUE(std::equal(base.begin(), base.end(), names.begin() + 3));

    sprite->init(&renderer, "tile32", lyr::Rect2D(0, 0, 1, 1));
    // Setting by name has the same effect as the setter, so an editor of properties and direct
    // calls can be mixed.
    EXPECT_TRUE(sprite->setProperty("area", lyr::Rect2D(1, 2, 3, 4)));
    EXPECT_EQ(sprite->area(), lyr::Rect2D(1, 2, 3, 4));
    EXPECT_TRUE(sprite->setProperty("color", lyr::AColor(9, 8, 7, 6)));
    // The colour set by name reaches the inner sprite, just as it does through setColor.
    EXPECT_EQ(sprite->innerSprite()->color(), lyr::AColor(9, 8, 7, 6));
    // The fallback is an empty string, so a property that cannot be read fails the comparison
    // instead of passing unnoticed.
    EXPECT_EQ(std::string(sprite->getProperty<lyr::String>("options").valueOr("")), "tile32");
}

} // namespace
