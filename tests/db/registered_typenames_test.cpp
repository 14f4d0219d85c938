// Every type name the engine promises, asked for through the type it names: a name that is not registered does
// not compile here, a misspelt one fails. Each area adds the rows of its own classes when it is built (animations,
// layouts, dialogues and scripts add theirs; the scene graph and physics add the rest of theirs).

#include "custom/customobject.h"
#include "custom/customschema.h"
#include "custom/schemafile.h"
#include "db/dbdatabase.h"
#include "db/dberrors.h"
#include "db/dbtable.h"
#include "db/dbtypename.h"
#include "db/dbvariant.h"
#include "db/layoutrecords.h"
#include "font/font.h"
#include "font/ftfont.h"
#include "font/texturemappedfont.h"
#include "gl/camera.h"
#include "gl/opengl.h"
#include "gl/primitiverenderer.h"
#include "gl/shader.h"
#include "gl/shaderfunction.h"
#include "hfsm/handler.h"
#include "hfsm/machine.h"
#include "hfsm/state.h"
#include "hfsm/transition.h"
#include "imageformats/loader.h"
#include "input/events.h"
#include "log/consoletarget.h"
#include "log/filetarget.h"
#include "log/log.h"
#include "log/target.h"
#include "pipeline/pipeline.h"
#include "p2d/body.h"
#include "p2d/collisiondetector.h"
#include "p2d/collisionevent.h"
#include "p2d/collisionshapes.h"
#include "p2d/collisiontest.h"
#include "p2d/forces.h"
#include "p2d/vectorgeometry.h"
#include "p2d/walls.h"
#include "p2d/world.h"
#include "render/mousecursor.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "render/window.h"
#include "resource/errors.h"
#include "resource/resource.h"
#include "resource/resourcefile.h"
#include "resource/tree.h"
#include "scene/formattedlabel.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/scenenode.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "sound/engine.h"
#include "sound/singlesound.h"
#include "sound/sound.h"
#include "texture/texture.h"
#include "textureatlas/textureatlasfile.h"
#include "threads/thread.h"
#include "threads/timer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>

namespace
{

// One registered type reduced to plain function pointers, so that types with nothing in common can
// sit in one array. Since the row holds functions and not their results, building the arrays reads
// no registered name; the names are fetched when a test runs.
struct Row
{
    // Written out by hand and not taken from the registration, so a changed or misspelt
    // registration shows up as a mismatch.
    const char* expected;
    // Stated by hand in a row<> entry, worked out from the class itself in a defined<> entry.
    bool isObject;
    // The address of the TypeName function is stored here directly, so that function must have
    // exactly this signature, returning a reference to a lyr::String. The same holds for baseName
    // and pointerName.
    const lyr::String& (*name)();
    const lyr::String& (*baseName)();
    bool (*isLyrObject)();
    int (*pointerStarsCount)();
    // Comes from TypeName<T*>, a separate instantiation from the one behind the other four
    // functions, so a row also covers the pointer form of its type.
    const lyr::String& (*pointerName)();
};

// Builds a row without needing T to be complete: only TypeName<T> and TypeName<T*> are used, never
// the size or the bases of T. That is why a class that is merely declared can be listed, with its
// object flag passed in by the caller, as in row<lyr::Way>("lyr::Way", true).
template <typename T>
Row row(const char* expected, bool isObject)
{
    using N = lyr::db::TypeName<T>;
    // The values are matched to the fields of Row by position. name, baseName and pointerName
    // share one type, so swapping them would still compile and only show up when the tests run.
    // The lambdas capture nothing, which lets them convert to function pointers, and they turn
    // whatever TypeName returns into the bool or int the row expects.
    return Row{expected,
               isObject,
               &N::name,
               &N::baseName,
               [] { return N::isLyrObject(); },
               [] { return N::pointerStarsCount(); },
               &lyr::db::TypeName<T*>::name};
}

// A class defined by now: its object flag must be whether it derives from lyr::db::Object.
template <typename T>
Row defined(const char* expected)
{
    // sizeof does not compile for a class that is only declared, so a row cannot become defined<>
    // before the header with the class is included. The base check below needs the complete class
    // as well.
    static_assert(sizeof(T) > 0);
    // is_base_of also holds for a class and itself, so defined<lyr::db::Object> expects the flag
    // to be true. A class that does not derive from it expects false, and a registration that
    // claims otherwise fails in checkRows.
    return row<T>(expected, std::is_base_of_v<lyr::db::Object, T>);
}

// The built-in names, in the order the type-name unit registers them. Types of areas not built yet are only
// declared: their object flag is the one the registration promises (a row becomes defined<> once its area is).
const Row builtIns[] = {
    row<bool>("bool", false),
    row<char>("char", false),
    row<const char>("const char", false),
    row<signed char>("signed char", false),
    row<unsigned char>("unsigned char", false),
    row<short>("short", false),
    row<unsigned short>("unsigned short", false),
    row<int>("int", false),
    row<unsigned int>("unsigned int", false),
    row<long>("long", false),
    row<unsigned long>("unsigned long", false),
    row<long long>("long long", false),
    row<unsigned long long>("unsigned long long", false),
    row<float>("float", false),
    row<double>("double", false),
    row<long double>("long double", false),
    row<lyr::Clipboard>("lyr::Clipboard", false),
    row<std::string>("std::string", false),
    row<lyr::String>("lyr::String", false),
    row<lyr::Point2<double>>("lyr::Point2D", false),
    row<lyr::Point2<int>>("lyr::Point2I", false),
    row<lyr::Point3<double>>("lyr::Point3D", false),
    row<lyr::Point3<int>>("lyr::Point3I", false),
    row<lyr::Rect<lyr::Point3<double>>>("lyr::Rect<lyr::Point3D>", false),
    row<lyr::Rect<lyr::Point2<double>>>("lyr::Rect2D", false),
    row<lyr::Rect<lyr::Point2<int>>>("lyr::Rect2I", false),
    row<lyr::Color>("lyr::Color", false),
    row<lyr::AColor>("lyr::AColor", false),
    row<lyr::Size2<double>>("lyr::Size2D", false),
    row<lyr::Size2<unsigned int>>("lyr::Size2I", false),
    defined<lyr::Thread>("lyr::Thread"),
    defined<lyr::Timer>("lyr::Timer"),
    row<lyr::Vector<lyr::Vector<lyr::AColor>>>("lyr::Vector<lyr::Vector<lyr::AColor> >", false),
    row<lyr::Vector<lyr::Point2<double>>>("lyr::Vector<lyr::Point2D>", false),
    row<lyr::dialogue::Phrase>("lyr::dialogue::Phrase", false),
    row<lyr::Vector<lyr::dialogue::Phrase*>>("lyr::Vector<lyr::dialogue::Phrase*>", false),
    row<lyr::Vector<lyr::dialogue::Phrase>>("lyr::Vector<lyr::dialogue::Phrase>", false),
    row<lyr::Vector<unsigned long long>>("lyr::Vector<unsigned long long>", false),
    row<lyr::Vector<lyr::String>>("lyr::Vector<lyr::String>", false),
    row<lyr::Vector<lyr::p2d::Body*>>("lyr::Vector<lyr::p2d::Body*>", false),
    row<lyr::Vector<lyr::p2d::BasicCollisionHandler*>>("lyr::Vector<lyr::p2d::BasicCollisionHandler*>", false),
    row<lyr::Vector<lyr::layouts::SerializableCell>>("lyr::Vector<lyr::layouts::SerializableCell>", false),
    defined<lyr::p2d::Bound>("lyr::p2d::Bound"),
    defined<lyr::p2d::Line>("lyr::p2d::Line"),
    defined<lyr::p2d::Rectangle>("lyr::p2d::Rectangle"),
    defined<lyr::p2d::Circle>("lyr::p2d::Circle"),
    defined<lyr::p2d::InfiniteLine>("lyr::p2d::InfiniteLine"),
    defined<lyr::p2d::CollisionShape>("lyr::p2d::CollisionShape"),
    defined<lyr::p2d::AbstractMovementDeltaListener<lyr::Point2D>>(
        "lyr::p2d::AbstractMovementDeltaListener<lyr::p2d::Vector>"),
    defined<lyr::p2d::AbstractMovementDeltaListener<double>>("lyr::p2d::AbstractMovementDeltaListener<double>"),
    defined<lyr::p2d::Weight>("lyr::p2d::Weight"),
    defined<lyr::p2d::BasicCollisionEvent>("lyr::p2d::BasicCollisionEvent"),
    defined<lyr::p2d::BasicCollisionHandler>("lyr::p2d::BasicCollisionHandler"),
    defined<lyr::p2d::CollisionTest>("lyr::p2d::CollisionTest"),
    row<lyr::animations::Factory>("lyr::animations::Factory", false),
    row<lyr::animations::Animations>("lyr::animations::Animations", false),
    row<lyr::layouts::LengthValue>("lyr::layouts::LengthValue", false),
    row<lyr::layouts::HorizontalAlignment>("lyr::layouts::HorizontalAlignment", false),
    row<lyr::layouts::VerticalAlignment>("lyr::layouts::VerticalAlignment", false),
    row<lyr::layouts::StackingType>("lyr::layouts::StackingType", false),
    row<lyr::layouts::Unit>("lyr::layouts::Unit", false),
    row<lyr::layouts::Cell>("lyr::layouts::Cell", false),
    defined<lyr::db::Object>("lyr::db::Object"),
    defined<lyr::Object>("lyr::Object"),
    defined<lyr::Scene>("lyr::Scene"),
    row<lyr::Way>("lyr::Way", true),
    row<lyr::dialogue::Dialogue>("lyr::dialogue::Dialogue", true),
    defined<lyr::db::Variant>("lyr::db::Variant"),
    row<lyr::Maybe<lyr::String>>("lyr::Maybe<lyr::String>", false),
    defined<lyr::ShaderFunction>("lyr::ShaderFunction"),
};

// The names each area registers for its own classes.
const Row areaNames[] = {
    // log
    defined<lyr::log::Log>("lyr::log::Log"),
    defined<lyr::log::Target>("lyr::log::Target"),
    defined<lyr::log::FileTarget>("lyr::log::FileTarget"),
    defined<lyr::log::ConsoleTarget>("lyr::log::ConsoleTarget"),
    // pipeline
    defined<lyr::pipeline::Pipeline>("lyr::pipeline::Pipeline"),
    // input events, in their registration order
    defined<lyr::input::QuitEvent>("lyr::input::QuitEvent"),
    defined<lyr::input::ActivateEvent>("lyr::input::ActivateEvent"),
    defined<lyr::input::DeactivateEvent>("lyr::input::DeactivateEvent"),
    defined<lyr::input::KeyPressEvent>("lyr::input::KeyPressEvent"),
    defined<lyr::input::KeyReleaseEvent>("lyr::input::KeyReleaseEvent"),
    defined<lyr::input::MouseMoveEvent>("lyr::input::MouseMoveEvent"),
    defined<lyr::input::MouseEnterEvent>("lyr::input::MouseEnterEvent"),
    defined<lyr::input::MouseLeaveEvent>("lyr::input::MouseLeaveEvent"),
    defined<lyr::input::MousePressEvent>("lyr::input::MousePressEvent"),
    defined<lyr::input::MouseReleaseEvent>("lyr::input::MouseReleaseEvent"),
    defined<lyr::input::MouseDoubleClickEvent>("lyr::input::MouseDoubleClickEvent"),
    defined<lyr::input::MouseWheelEvent>("lyr::input::MouseWheelEvent"),
    defined<lyr::input::ResizeEvent>("lyr::input::ResizeEvent"),
    // state machine
    defined<lyr::hfsm::AbstractHandler>("lyr::hfsm::AbstractHandler"),
    defined<lyr::hfsm::State>("lyr::hfsm::State"),
    defined<lyr::hfsm::Shared>("lyr::hfsm::Shared"),
    defined<lyr::hfsm::Machine>("lyr::hfsm::Machine"),
    defined<lyr::hfsm::Transition>("lyr::hfsm::Transition"),
    // database
    defined<lyr::db::Error>("lyr::db::Error"),
    defined<lyr::db::NotImplemented>("lyr::db::NotImplemented"),
    defined<lyr::db::InvalidPointer>("lyr::db::InvalidPointer"),
    defined<lyr::db::Table>("lyr::db::Table"),
    defined<lyr::db::Database>("lyr::db::Database"),
    // renderer and OpenGL layer
    defined<lyr::Renderer>("lyr::Renderer"),
    defined<lyr::Settings>("lyr::Settings"),
    defined<lyr::Window>("lyr::Window"),
    defined<lyr::MouseCursor>("lyr::MouseCursor"),
    defined<lyr::OpenGL>("lyr::OpenGL"),
    defined<lyr::Shader>("lyr::Shader"),
    defined<lyr::Camera>("lyr::Camera"),
    defined<lyr::OrthographicCamera>("lyr::OrthographicCamera"),
    defined<lyr::PrimitiveRenderer>("lyr::PrimitiveRenderer"),
    // resources
    defined<lyr::resource::Resource>("lyr::resource::Resource"),
    defined<lyr::resource::ResourceFile>("lyr::resource::ResourceFile"),
    defined<lyr::resource::Tree>("lyr::resource::Tree"),
    defined<lyr::resource::Error>("lyr::resource::Error"),
    defined<lyr::resource::FileLoadError>("lyr::resource::FileLoadError"),
    defined<lyr::resource::JSONParseError>("lyr::resource::JSONParseError"),
    defined<lyr::resource::MalformedResourceEntry>("lyr::resource::MalformedResourceEntry"),
    defined<lyr::resource::EmptyTextureAtlas>("lyr::resource::EmptyTextureAtlas"),
    defined<lyr::resource::TreeNotFound>("lyr::resource::TreeNotFound"),
    defined<lyr::resource::MissingResource>("lyr::resource::MissingResource"),
    defined<lyr::resource::ResourceAlreadyExists>("lyr::resource::ResourceAlreadyExists"),
    defined<lyr::resource::CannotDeleteReferencedResource>("lyr::resource::CannotDeleteReferencedResource"),
    defined<lyr::resource::UnregisteredFileType>("lyr::resource::UnregisteredFileType"),
    defined<lyr::resource::UnregisteredResourceType>("lyr::resource::UnregisteredResourceType"),
    defined<lyr::resource::AnonymousResource>("lyr::resource::AnonymousResource"),
    defined<lyr::resource::FileLoadingNotImplemented>("lyr::resource::FileLoadingNotImplemented"),
    defined<lyr::resource::ResourceLoadError>("lyr::resource::ResourceLoadError"),
    defined<lyr::resource::ResourceCannotBeLoadedFromArchive>("lyr::resource::ResourceCannotBeLoadedFromArchive"),
    defined<lyr::resource::TextureAtlasFile>("lyr::resource::TextureAtlasFile"),
    // textures, fonts, sound
    defined<lyr::Texture>("lyr::Texture"),
    defined<lyr::imageformats::Loader>("lyr::imageformats::Loader"),
    defined<lyr::Font>("lyr::Font"),
    defined<lyr::TextureMappedFont>("lyr::TextureMappedFont"),
    defined<lyr::freetype::Font>("lyr::freetype::Font"),
    defined<lyr::irrklang::Engine>("lyr::irrklang::Engine"),
    defined<lyr::irrklang::Sound>("lyr::irrklang::Sound"),
    defined<lyr::irrklang::SingleSound>("lyr::irrklang::SingleSound"),
    // scene graph
    defined<lyr::SceneNode>("lyr::SceneNode"),
    defined<lyr::Sprite2D>("lyr::Sprite2D"),
    defined<lyr::Sprite2D::Options>("lyr::Sprite2D::Options"),
    defined<lyr::Label>("lyr::Label"),
    defined<lyr::FormattedLabel>("lyr::FormattedLabel"),
    // custom schemas and objects
    defined<lyr::db::custom::Schema>("lyr::db::custom::Schema"),
    defined<lyr::db::custom::SchemaFile>("lyr::db::custom::SchemaFile"),
    defined<lyr::db::custom::Object>("lyr::db::custom::Object"),
    // physics
    defined<lyr::p2d::Body>("lyr::p2d::Body"),
    defined<lyr::p2d::CollisionDetector>("lyr::p2d::CollisionDetector"),
    defined<lyr::p2d::SimpleCollisionDetector>("lyr::p2d::SimpleCollisionDetector"),
    defined<lyr::p2d::MultisamplingCollisionDetector>("lyr::p2d::MultisamplingCollisionDetector"),
    defined<lyr::p2d::BroadCollisionDetector>("lyr::p2d::BroadCollisionDetector"),
    defined<lyr::p2d::Force<double>>("lyr::p2d::Force<double>"),
    defined<lyr::p2d::Force<lyr::Point2D>>("lyr::p2d::Force<lyr::p2d::Vector>"),
    defined<lyr::p2d::ImpulseForce<double>>("lyr::p2d::ImpulseForce<double>"),
    defined<lyr::p2d::ImpulseForce<lyr::Point2D>>("lyr::p2d::ImpulseForce<lyr::p2d::Vector>"),
    defined<lyr::p2d::ElasticForce>("lyr::p2d::ElasticForce"),
    defined<lyr::p2d::Wall>("lyr::p2d::Wall"),
    defined<lyr::p2d::Walls>("lyr::p2d::Walls"),
    defined<lyr::p2d::World>("lyr::p2d::World"),
};

// Compares the rows of the half-open range [begin, end) with what the registrations return. An
// empty range passes without checking anything. The checks are EXPECTs, so one wrong row does not
// hide the ones after it.
void checkRows(const Row* begin, const Row* end)
{
    for (const Row* r = begin; r != end; ++r) {
        // Adds the type's name to any failure below; without it a failure would show only the
        // loop's line and not the row. It lasts for one pass of the loop.
        SCOPED_TRACE(r->expected);
        // One side is a lyr::String, so this compares text and not the addresses of two character
        // arrays.
        EXPECT_EQ(r->expected, r->name());
        // The types listed are not pointers themselves, so there is nothing to strip and the base
        // name equals the full name.
        EXPECT_EQ(r->expected, r->baseName());
        // For a defined<> row this compares the registration with the real inheritance; for a
        // row<> entry, with the flag written in the table.
        EXPECT_EQ(r->isObject, r->isLyrObject());
        // Only stars on the type itself count. lyr::Vector<lyr::p2d::Body*> must give 0 too,
        // because its star belongs to the template argument.
        EXPECT_EQ(0, r->pointerStarsCount());
        // The pointer form adds a space and a star: "int" becomes "int *", and
        // "lyr::Vector<lyr::p2d::Body*>" becomes "lyr::Vector<lyr::p2d::Body*> *", where the inner
        // star keeps its place without a space.
        EXPECT_EQ(std::string(r->expected) + " *", r->pointerName());
    }
}

// Covers the fixed set of names, including types whose areas supply only a declaration so far.
TEST(RegisteredTypeNames, BuiltInNames)
{
    // Guards against a row being dropped by accident, which checkRows could not notice since it
    // sees only the rows that are there. Turning a row<> into a defined<> keeps the count at 70;
    // adding or removing a built-in name means changing the number here. The u suffix keeps the
    // comparison with the unsigned std::size free of mixed signs.
    EXPECT_EQ(70u, std::size(builtIns));
    checkRows(std::begin(builtIns), std::end(builtIns));
}

// Has no count to keep in step, because this table grows as areas add rows for their own classes.
// A class left out of the table is therefore not reported here.
TEST(RegisteredTypeNames, AreaNames)
{
    checkRows(std::begin(areaNames), std::end(areaNames));
}

// Two types under one name would pass each other's checks in variants, links and scripts.
TEST(RegisteredTypeNames, EveryNameIsRegisteredOnce)
{
    // Shared by both calls below, so a name is caught when it appears twice in one table and also
    // when it appears once in each.
    std::set<std::string> seen;
    // Captures seen by reference; a copy would start empty for each use of its own and miss
    // repeats between the two tables.
    auto add = [&seen](const Row* begin, const Row* end) {
        for (const Row* r = begin; r != end; ++r) {
            // insert returns a pair whose second member is false when the name was already there.
            // The registered name is used and not the expected text, so two types registered alike
            // are found even if their rows spell them differently. The name is printed because the
            // loop sets no trace. Listing the same type twice fails in the same way.
            EXPECT_TRUE(seen.insert(r->name()).second) << r->name();
        }
    };
    // The order of the two calls does not change whether a repeat is found, only which of the two
    // entries is reported: the later one.
    add(std::begin(builtIns), std::end(builtIns));
    // A class that moves from one table to the other must be taken out of the first, or its second
    // entry fails here.
    add(std::begin(areaNames), std::end(areaNames));
}

} // namespace
