/*
 * Pins down the exact wording of the resource errors and how lists of them become text. Table rows
 * build one error each and compare its message, class name and ancestry. Other tests check that an
 * error keeps the raw value it was given, that malformed JSON is quoted in indented form, and that
 * joining a list either leaves its errors alive or deletes them. Messages are compared in full, so
 * a change of wording in an error class has to be repeated here.
 */
#include "resource/errors.h"

#include "db/jsonreaders.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

using namespace lyr::resource;

TEST(ResourceErrorsTest, Messages)
{
    struct Case
    {
        const char* className;
        // The row's const char* is converted to lyr::String at the call, so auto& in the generic
        // lambdas deduces a const lyr::String.
        std::function<Error*(const lyr::String&)> make;
        const char* value;
        const char* message;
    };
    // Empty values show where a placeholder steps in: ResourceAlreadyExists and ResourceLoadError
    // print "anonymous", while TreeNotFound and ResourceCannotBeLoadedFromArchive print empty
    // quotes.
    const Case cases[] = {
        {"lyr::resource::FileLoadError", [](auto& v) { return new FileLoadError(v); }, "a.json",
         "Cannot load file \"a.json\""},
        {"lyr::resource::JSONParseError", [](auto&) { return new JSONParseError(); }, "", "Failed to parse JSON"},
        {"lyr::resource::EmptyTextureAtlas", [](auto& v) { return new EmptyTextureAtlas(v); }, "atlas.json",
         "Texture atlas file \"atlas.json\" is empty"},
        {"lyr::resource::TreeNotFound", [](auto& v) { return new TreeNotFound(v); }, "", "Tree with name \"\" not found"},
        {"lyr::resource::MissingResource", [](auto& v) { return new MissingResource(v); }, "s",
         "Cannot reload resource \"s\", referenced by other resources, but missed in reloaded file"},
        {"lyr::resource::ResourceAlreadyExists", [](auto& v) { return new ResourceAlreadyExists(v); }, "",
         "Cannot load resource \"anonymous\", which is already exists in current database"},
        {"lyr::resource::CannotDeleteReferencedResource",
         [](auto& v) { return new CannotDeleteReferencedResource(v); }, "t",
         "Cannot delete resource \"t\", which is referenced in database"},
        {"lyr::resource::UnregisteredFileType", [](auto& v) { return new UnregisteredFileType(v); }, "x::Y",
         "Cannot load file type with name \"x::Y\""},
        {"lyr::resource::UnregisteredResourceType", [](auto& v) { return new UnregisteredResourceType(v); }, "x::Y",
         "Cannot load file type with name \"x::Y\""},
        {"lyr::resource::AnonymousResource", [](auto& v) { return new AnonymousResource(v); }, "lyr::Texture",
         "A resource with type  \"lyr::Texture\" has no type. Please review your JSON source and name it"},
        {"lyr::resource::FileLoadingNotImplemented", [](auto& v) { return new FileLoadingNotImplemented(v); },
         "f.snd", "A file of name does not implement  \"f.snd\" loading of type"},
        {"lyr::resource::ResourceLoadError", [](auto& v) { return new ResourceLoadError(v); }, "",
         "Cannot load or reload resource \"anonymous\""},
        {"lyr::resource::ResourceCannotBeLoadedFromArchive",
         [](auto& v) { return new ResourceCannotBeLoadedFromArchive(v); }, "",
         "Resource \"\" cannot be loaded from archive"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.className);
        // The maker hands over ownership, so the error is freed at the end of its row even when an
        // expectation fails.
        std::unique_ptr<Error> error(c.make(c.value));
        EXPECT_STREQ(error->what(), c.message);
        EXPECT_EQ(error->className(), c.className);
        EXPECT_TRUE(error->isInstanceOf("lyr::resource::Error"));
        EXPECT_TRUE(error->isInstanceOf(c.className));
        // Guards against an isInstanceOf that simply answers true to whatever name it gets.
        EXPECT_FALSE(error->isInstanceOf("lyr::resource::Resource"));
    }
}

// The "anonymous" placeholder belongs to the message alone: resourceName() still returns the empty
// string, and format_error() called by itself gives the same text as what().
TEST(ResourceErrorsTest, KeptValueStaysAsGiven)
{
    ResourceAlreadyExists exists("");
    EXPECT_EQ(exists.resourceName(), "");
    EXPECT_EQ(ResourceAlreadyExists::format_error(""), exists.what());
    FileLoadError load("x");
    EXPECT_EQ(load.fileName(), "x");
    EXPECT_EQ(UnregisteredFileType("t").typeName(), "t");
}

TEST(ResourceErrorsTest, MalformedEntryIsWrittenIndented)
{
    struct Case
    {
        const char* json;
        const char* message;
    };
    // picojson keeps object members in a sorted map, so keys come out alphabetically: "filename"
    // is expected before "type" although the input has them the other way round.
    const Case cases[] = {
        {R"({"type":"lyr::Texture","filename":"a.png"})",
         "Malformed entry {\n    \"filename\":\"a.png\",\n    \"type\":\"lyr::Texture\"\n}, please consider revising"},
        {R"({"a":[1,{"b":null}],"c":{}})",
         "Malformed entry {\n    \"a\":[\n        1,\n        {\n            \"b\":null\n        }\n    ],\n"
         "    \"c\":{\n    }\n}, please consider revising"},
        // Empty arrays and objects: the opening bracket, a line break, the indentation of their level, the closing one.
        {R"({"e":[],"o":[{}]})",
         "Malformed entry {\n    \"e\":[\n    ],\n    \"o\":[\n        {\n        }\n    ]\n}, please consider revising"},
        {R"("text")", "Malformed entry \"text\", please consider revising"},
        {"[]", "Malformed entry [\n], please consider revising"},
        {"{}", "Malformed entry {\n}, please consider revising"},
        {"2.5", "Malformed entry 2.5, please consider revising"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        const picojson::value value = picojson::parse_string(c.json);
        // The std::string makes EXPECT_EQ compare text; two const char* would be compared by
        // address.
        EXPECT_EQ(std::string(MalformedResourceEntry(value).what()), c.message);
    }
}

// Counts deletions through the object's destructor.
class CountingError : public Error
{
public:
    explicit CountingError(const lyr::String& message, int* deleted) : Error(message), m_deleted(deleted) {}
    ~CountingError() override { ++*m_deleted; }

private:
    // Not owned. The counter has to outlive the errors that point to it, so the test declares it
    // ahead of its lists.
    int* m_deleted;
};

// format() only reads the list, whereas errorsToString() consumes it: the deletion count is still
// 0 after both format() calls and 2 after errorsToString(), so the errors must not be used from
// then on.
TEST(ResourceErrorsTest, FormatAndErrorsToString)
{
    int deleted = 0;
    ErrorList none;
    // For an empty list the two functions differ: errorsToString() gives an empty Maybe, format()
    // an empty string.
    EXPECT_FALSE(errorsToString(none).exists());
    EXPECT_EQ(format(none, "> {0}", "; "), "");

    ErrorList two = {new CountingError("first", &deleted), new CountingError("second", &deleted)};
    // The separator goes between entries and not after the last one.
    EXPECT_EQ(format(two, "> {0}", "; "), "> first; > second");
    EXPECT_EQ(format(two, "{0} {", "|"), "first|second"); // a malformed format keeps the messages
    EXPECT_EQ(deleted, 0);
    const lyr::Maybe<lyr::String> text = errorsToString(two);
    ASSERT_TRUE(text.exists());
    EXPECT_EQ(text.value(), "first\nsecond");
    EXPECT_EQ(deleted, 2);
}

} // namespace
