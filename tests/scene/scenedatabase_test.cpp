// A database file of scenes and scene nodes loads through the default classes, saves back to the same
// text and populates the renderer's scene list.

#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "db/defaultclasses.h"
#include "db/populate.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/scenegraph.h"
#include "dialogue/dialogue.h"
#include "scene/sprite2d.h"
#include "scene/sprite3d.h"
#include "scene/way.h"
#include "tests/support/buildpaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace
{

lyr::String screenText()
{
    std::ifstream in(std::string(lyrtest::paths::sceneTestData) + "/screen.json", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return lyr::String(text);
}

lyr::Vector<lyr::String> names(const lyr::Vector<lyr::SceneNode*>& nodes)
{
    lyr::Vector<lyr::String> out;
    for (lyr::SceneNode* node : nodes) {
        out.push_back(node->objectName());
    }
    return out;
}

} // namespace

TEST(SceneDatabase, LoadsThroughTheDefaultClassesSavesTheSameTextAndPopulatesTheRenderer)
{
    lyr::registerSceneGraphClasses();
    for (const char* name : {"lyr::Scene", "lyr::Sprite2D", "lyr::Sprite3D", "lyr::Way", "lyr::dialogue::Dialogue"}) {
        EXPECT_TRUE(lyr::db::isDefaultClassProvided(name)) << name;
    }
    const lyr::String text = screenText();
    ASSERT_FALSE(text.empty());
    lyr::db::Database db;
    ASSERT_TRUE(db.load(text));
    EXPECT_EQ(db.save(), text);

    auto* a = dynamic_cast<lyr::Sprite2D*>(db.objectByName("a"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->area(), lyr::Rect2D(0, 0, 10, 20));
    EXPECT_DOUBLE_EQ(a->angle(), 0.5);
    EXPECT_TRUE(a->flipX());
    EXPECT_EQ(a->color(), lyr::AColor(255, 128, 0, 10));

    auto* d = dynamic_cast<lyr::Sprite3D*>(db.objectByName("d"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->textureName(), "stone");
    EXPECT_EQ(d->middle(), lyr::Point3D(4, 2, 3));
    EXPECT_TRUE(d->flipY());
    auto* patrol = dynamic_cast<lyr::Way*>(db.objectByName("patrol"));
    ASSERT_NE(patrol, nullptr);
    EXPECT_TRUE(patrol->closed());
    EXPECT_EQ(patrol->segmentTimes().size(), 4u);  // rebuilt once after loading
    EXPECT_EQ(patrol->getPointInTime(patrol->segmentTimes()[1]), lyr::Point2D(100, 0));
    auto* intro = dynamic_cast<lyr::dialogue::Dialogue*>(db.objectByName("intro"));
    ASSERT_NE(intro, nullptr);
    ASSERT_EQ(intro->phraseCount(), 2u);
    EXPECT_EQ(intro->getPhrase(1).phrase(), "Hi");
    EXPECT_EQ(intro->getPhrase(1).duration(), 1500.5);

    lyr::Renderer* renderer = lyr::Renderer::ref();
    lyr::db::populateScenesFromDatabase(renderer, &db, true);
    ASSERT_EQ(renderer->scenes().size(), 2u);
    auto* back = dynamic_cast<lyr::Scene*>(renderer->scenes()[0]);
    auto* front = dynamic_cast<lyr::Scene*>(renderer->scenes()[1]);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(back->objectName(), "back");
    EXPECT_EQ(front->objectName(), "front");
    EXPECT_EQ(back->renderer(), renderer);
    EXPECT_EQ(names(front->objects()), (lyr::Vector<lyr::String>{"b", "a"}));
    EXPECT_EQ(names(back->objects()), (lyr::Vector<lyr::String>{"c", "d"}));
    EXPECT_EQ(a->scene(), front);
    // A node whose scene is not in the file is placed nowhere.
    EXPECT_EQ(dynamic_cast<lyr::SceneNode*>(db.objectByName("lost"))->scene(), nullptr);

    // Placed in their scenes, the objects report the same layers and scene ids: the text is unchanged.
    EXPECT_EQ(db.save(), text);

    // The renderer's references keep the scenes and nodes alive after the database goes.
    renderer->clear();
    EXPECT_TRUE(renderer->scenes().empty());
}

TEST(SceneDatabase, ObjectsWithMissingKeysAreRefused)
{
    lyr::registerSceneGraphClasses();
    lyr::String text = screenText();
    // Without a sprite key the whole file is refused.
    text.replaceAllOccurrences("\"flipy\":false,", "");
    lyr::db::Database db;
    EXPECT_FALSE(db.load(text));
}
