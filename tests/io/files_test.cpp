/*
 * Runs lyr's file readers and writers against real files, in a folder that the fixture builds anew
 * for each test. The fixture makes the work folder the process's working directory and names the
 * bin folder as the executable's, so a relative name can mean two places and the content tells
 * which one was used. Both settings belong to the whole process, so they are put back afterwards.
 * Tests plant and inspect files with the fixture's own helpers rather than with the functions
 * under test. The later tests put links, FIFOs, devices and folders where a file is expected and
 * then check what is left in the folders.
 */
#include "io/files.h"

#include "os/executablepath.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// A temporary layout: <root>/bin is the executable's folder, <root>/work the working directory.
class FilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test's name make the folder unique, as in
        // lyr_files_4711_SlurpJson, so test processes running side by side do not delete each
        // other's files.
        root = fs::temp_directory_path() /
               ("lyr_files_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Makes bin and data in one step. The tests need data both as a subfolder to reach into
        // and as a folder standing where a file is expected.
        fs::create_directories(root / "bin" / "data");
        fs::create_directories(root / "work");
        // Must be read before the directory changes, or TearDown would go back to the very folder
        // it is about to delete.
        previous = fs::current_path();
        fs::current_path(root / "work");
        lyr::os::set_executable_folder((root / "bin").string());
    }
    void TearDown() override
    {
        lyr::os::set_executable_folder("");
        // Leaves the work folder before remove_all deletes it; a process standing in a deleted
        // folder can no longer ask for its current path.
        fs::current_path(previous);
        fs::remove_all(root);
    }
    // Plants the bytes exactly as given. The parent folder must be there already, since ofstream
    // makes none, and the stream closes on return, so the function under test finds the full
    // content.
    static void write(const fs::path& p, const std::string& text)
    {
        std::ofstream out(p, std::ios::binary);
        out << text;
    }
    // Reads the file whole, with no change to line ends. A missing file gives an empty string, so
    // a comparison with non-empty text also shows that the file exists.
    static std::string read(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path root;
    fs::path previous;
};

TEST_F(FilesTest, SlurpLooksInTheWorkingDirectoryThenNextToTheExecutable)
{
    write(root / "bin" / "only_exe.txt", "exe");
    write(root / "bin" / "both.txt", "exe");
    // The same name in both folders with different text: getting "work" shows that the working
    // directory is asked first.
    write(root / "work" / "both.txt", "work");
    // Only the pair \r\n becomes \n. The two \r that stand alone, before c and at the end, stay,
    // so the expected text is a\nb\n\rc\r.
    write(root / "bin" / "data" / "crlf.txt", "a\r\nb\r\n\rc\r");
    // An empty file has to come back as an existing empty string, unlike a missing one.
    write(root / "work" / "empty.txt", "");

    const struct
    {
        const char* name;
        bool found;
        const char* text;
    } cases[] = {
        {"only_exe.txt", true, "exe"},
        {"both.txt", true, "work"},
        {"data\\crlf.txt", true, "a\nb\n\rc\r"},
        {"empty.txt", true, ""},
        {"missing.txt", false, ""},
        {"data", false, ""},  // a folder is not read
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const lyr::Maybe<lyr::String> text = lyr::slurp(c.name);
        // An ASSERT, so that a wrong answer ends the test before value() is asked of a Maybe that
        // holds nothing.
        ASSERT_EQ(text.exists(), c.found);
        if (c.found)
        {
            EXPECT_EQ(text.value(), c.text);
        }
    }
    // An absolute name gets no second attempt next to the executable.
    EXPECT_FALSE(lyr::slurp((root / "work" / "only_exe.txt").string()).exists());
    // The counterpart of the line above: absolute names do work, so the refusal there comes from
    // the missing second attempt.
    EXPECT_TRUE(lyr::slurp((root / "bin" / "only_exe.txt").string()).exists());
}

TEST_F(FilesTest, SpitWritesNextToTheExecutable)
{
    // A write that went by slurp's order would find this file first and overwrite it; the last
    // check of the group shows it untouched.
    write(root / "work" / "save.json", "old in work");
    ASSERT_TRUE(lyr::spit("save.json", "new"));
    EXPECT_EQ(read(root / "bin" / "save.json"), "new");
    EXPECT_EQ(read(root / "work" / "save.json"), "old in work");

    // The backslash in the name separates folders here as well, while the text goes out byte for
    // byte.
    ASSERT_TRUE(lyr::spit("data\\nested.txt", "a\nb"));
    EXPECT_EQ(read(root / "bin" / "data" / "nested.txt"), "a\nb");

    const fs::path absolute = root / "work" / "abs.txt";
    ASSERT_TRUE(lyr::spit(absolute.string(), "x"));
    EXPECT_EQ(read(absolute), "x");

    // A missing folder is not created for the file, and an empty name is refused instead of being
    // joined to the executable's folder.
    EXPECT_FALSE(lyr::spit("no_such_folder/file.txt", "x"));
    EXPECT_FALSE(lyr::spit("", "x"));
}

TEST_F(FilesTest, SpitReplacesTheTargetWhole)
{
    const fs::path target = root / "bin" / "config.json";
    // The old text is longer than the new, so writing over its beginning without replacing the
    // rest would leave a tail behind.
    write(target, "previous content that is longer");
    ::chmod(target.c_str(), 0600);
    ASSERT_TRUE(lyr::spit("config.json", "short"));
    EXPECT_EQ(read(target), "short");
    // The 0600 set above must survive the replacement. A new file gets 0644, as a later test
    // shows, so permissions that were not carried over would be noticed.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    int files = 0;
    // Counts regular files only: the data folder does not add to the number, and config.json alone
    // gives 1.
    for (const auto& entry : fs::directory_iterator(root / "bin"))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1) << "no temporary file is left behind";

    // A target that cannot be replaced (a folder) keeps its state and leaves no temporary file.
    EXPECT_FALSE(lyr::spit("data", "x"));
    EXPECT_TRUE(fs::is_directory(root / "bin" / "data"));
    files = 0;
    for (const auto& entry : fs::directory_iterator(root / "bin"))
        files += entry.is_regular_file() ? 1 : 0;
    // The one file is still config.json from the first half of the test.
    EXPECT_EQ(files, 1);
}

// The temporary file a write makes is named so that nothing but a write makes that name: what mkstemp makes of the
// pattern is one, a player's copy of any other shape is none.
TEST_F(FilesTest, OnlyTheWritersTemporaryFileNamesAreTemporary)
{
    // mkstemp writes the name it chose over the pattern's last six characters, so the string must
    // be modifiable and holds the real path afterwards. The file it creates goes away with the
    // fixture's folder.
    std::string made = lyr::temporaryFilePattern((root / "bin" / "save.json").string());
    const int fd = ::mkstemp(made.data());
    ASSERT_GE(fd, 0);
    ::close(fd);
    const std::string name = fs::path(made).filename().string();
    EXPECT_TRUE(lyr::isTemporaryFileName(name, "save.json")) << name;
    // The target's name has to match in full: "save" is only the beginning of save.json and
    // "ave.json" only its end, so neither may claim the file.
    EXPECT_FALSE(lyr::isTemporaryFileName(name, "save")) << name;
    EXPECT_FALSE(lyr::isTemporaryFileName(name, "ave.json")) << name;

    const std::string pattern = lyr::temporaryFilePattern("save.json");
    // Cuts off the six characters mkstemp fills in. What remains is the fixed part, to which the
    // rows add endings of their own.
    const std::string marked = pattern.substr(0, pattern.size() - 6);
    // After the fixed part exactly six letters or digits must follow: Ab12C has five, Ab12Cd7
    // seven, and Ab-2Cd has six but one of them is a dash. save.json.Ab12Cd has a fitting ending
    // but lacks the fixed part, so it is refused too.
    const struct
    {
        std::string name;
        bool temporary;
    } rows[] = {
        {marked + "Ab12Cd", true},
        {marked + "000000", true},
        {marked + "Ab12C", false},
        {marked + "Ab12Cd7", false},
        {marked + "Ab-2Cd", false},
        {marked + "Ab 2Cd", false},
        {"save.json.Ab12Cd", false},
        {"save.json.backup", false},
        {"save.json.old001", false},
        {"save.json", false},
        {"x" + marked + "Ab12Cd", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(lyr::isTemporaryFileName(row.name, "save.json"), row.temporary) << row.name;
    }
}

TEST_F(FilesTest, SlurpJson)
{
    // A document is one value with nothing but blanks around it, so blank text and two objects in
    // a row are both refused. 1e999 lies past the largest double, about 1.8e308, and has to fail
    // rather than turn into infinity.
    const struct
    {
        const char* name;
        const char* text;
        bool parsed;
    } cases[] = {
        {"blank", " \n\t\r\n ", false},
        {"empty", "", false},
        {"two objects", "{\"a\":1}{\"b\":2}", false},
        {"syntax error", "{\"a\":}", false},
        {"number past the double range", "{\"score\": 1e999}", false},
        {"negative number past the range", "[-1e999]", false},
        {"object with blanks around", "\n  {\"a\": [1, 2]}  \r\n", true},
        {"decimal number", "2.5", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row overwrites the same file, so what slurpJson returns must come from the current
        // content.
        write(root / "work" / "doc.json", c.text);
        EXPECT_EQ(lyr::slurpJson("doc.json").exists(), c.parsed);
    }
    // Reads what the last row left in doc.json, so the row with 2.5 has to stay last.
    EXPECT_DOUBLE_EQ(lyr::slurpJson("doc.json").value().get<double>(), 2.5);
    EXPECT_FALSE(lyr::slurpJson("missing.json").exists());
}

TEST_F(FilesTest, SpitJsonRoundTrip)
{
    picojson::object o;
    o["name"] = picojson::value("zelt");
    o["score"] = picojson::value(1234.5);
    ASSERT_TRUE(lyr::spitJson("highscores.json", picojson::value(o)));
    const std::string text = read(root / "bin" / "highscores.json");
    EXPECT_NE(text.find("\n"), std::string::npos) << "indented form";
    // spitJson wrote to bin and work has no file of this name, so slurpJson gets here by its
    // second look, next to the executable.
    const lyr::Maybe<picojson::value> back = lyr::slurpJson("highscores.json");
    // Ends the test if nothing was parsed, since the lines below take the value out.
    ASSERT_TRUE(back.exists());
    EXPECT_EQ(back.value().get("name").get<std::string>(), "zelt");
    EXPECT_DOUBLE_EQ(back.value().get("score").get<double>(), 1234.5);
}

}

// Only a regular file is read, never more than the limit and one byte: a device or a FIFO in a file's place would
// never end (or block), and a file whose size the system does not tell (under /proc) is cut off at the limit.
TEST_F(FilesTest, OnlyARegularFileIsReadAndNeverBeyondTheLimit)
{
    // Ten bytes are tried against limits of 10 and 9: the limit itself is still allowed, and one
    // byte more is refused.
    write(root / "bin" / "ten.txt", "0123456789");
    fs::create_symlink("/dev/zero", root / "bin" / "zero.json");
    fs::create_directories(root / "bin" / "folder.json" / "inside");
    // Nobody opens the writing end, so a plain blocking open for reading would hang the test here.
    ASSERT_EQ(::mkfifo((root / "bin" / "fifo.json").c_str(), 0600), 0);
    // The size is filled in only for TooLarge. For ten.txt that is the true size, 10; for
    // /proc/self/status, whose reported size says nothing, it is the 101 bytes read before giving
    // up, the limit of 100 and one more. In each refused case the text stays empty, with no
    // partial content.
    struct Row
    {
        const char* name;
        std::string path;
        uintmax_t limit;
        lyr::FileReadStatus status;
        std::string text;
        uintmax_t size;
    };
    const Row rows[] = {
        {"within the limit", (root / "bin" / "ten.txt").string(), 10, lyr::FileReadStatus::Read, "0123456789", 0},
        {"one byte beyond", (root / "bin" / "ten.txt").string(), 9, lyr::FileReadStatus::TooLarge, "", 10},
        {"a link to /dev/zero", (root / "bin" / "zero.json").string(), 1024, lyr::FileReadStatus::NotRegular, "", 0},
        {"a folder", (root / "bin" / "folder.json").string(), 1024, lyr::FileReadStatus::NotRegular, "", 0},
        {"a FIFO without a writer", (root / "bin" / "fifo.json").string(), 1024, lyr::FileReadStatus::NotRegular, "",
         0},
        {"missing", (root / "bin" / "none.json").string(), 1024, lyr::FileReadStatus::Missing, "", 0},
        {"a size the system does not tell", "/proc/self/status", 100, lyr::FileReadStatus::TooLarge, "", 101},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const lyr::FileRead read = lyr::readRegularFile(row.path, row.limit);
        EXPECT_EQ(read.status, row.status);
        EXPECT_EQ(read.text, row.text);
        EXPECT_EQ(read.size, row.size);
    }
    // slurp and slurpJson take them as missing.
    for (const char* name : {"zero.json", "folder.json", "fifo.json"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(lyr::slurp(name).exists());
        EXPECT_FALSE(lyr::slurpJson(name).exists());
    }
}

// A FIFO, a device or a folder in the file's place, or a link to one, is left as it is and the save fails (errno
// telling a folder from the others); a new file gets the usual permissions.
TEST_F(FilesTest, SpitLeavesWhatIsNotARegularFileAsItIs)
{
    const fs::path target = root / "bin" / "save.json";
    const fs::path elsewhere = root / "elsewhere";
    struct Row
    {
        const char* name;
        // Puts the obstacle at the target. It runs inside the loop, after the cleanup, because all
        // rows use the same path.
        std::function<void()> place;
        int error;
    };
    const Row rows[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0); }, EINVAL},
        {"a link to a FIFO",
         [&] {
             ASSERT_EQ(::mkfifo((elsewhere / "pipe").c_str(), 0600), 0);
             fs::create_symlink(elsewhere / "pipe", target);
         },
         EINVAL},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", target); }, EINVAL},
        {"a folder", [&] { fs::create_directories(target / "inside"); }, EISDIR},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // remove_all takes away a link itself and not what it points to, so clearing the row with
        // /dev/zero leaves the device alone.
        fs::remove_all(target);
        fs::remove_all(elsewhere);
        fs::create_directories(elsewhere);
        row.place();
        // symlink_status does not follow links, so a link that was swapped for a regular file
        // would show as a changed kind.
        const fs::file_type kind = fs::symlink_status(target).type();
        // Successful calls need not reset errno, so an old EINVAL could otherwise pass for the
        // expected one.
        errno = 0;
        EXPECT_FALSE(lyr::spit("save.json", "new"));
        EXPECT_EQ(errno, row.error);
        EXPECT_EQ(fs::symlink_status(target).type(), kind) << "left as it was";
        // Both folders are searched, because a save that follows the link would put its temporary
        // file next to the link's goal. The name save.json has no dot after json and does not
        // match; a temporary name made from it does.
        for (const fs::path& folder : {root / "bin", elsewhere}) {
            for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
                EXPECT_EQ(entry.path().filename().string().find(".json."), std::string::npos) << entry.path();
            }
        }
    }
    EXPECT_TRUE(fs::is_character_file("/dev/zero"));
    fs::remove_all(target);
    ASSERT_TRUE(lyr::spit("save.json", "{}"));
    // This is 0644, not the 0600 with which mkstemp creates its files.
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

// A save through a link to a regular file, or to none yet, replaces the file the last link names, in its own folder,
// and every link stays; a loop of links is replaced by the file, and a link to a folder is left as it is.
TEST_F(FilesTest, SpitWritesThroughALinkToARegularFileInItsOwnFolder)
{
    const fs::path bin = root / "bin";
    const fs::path elsewhere = root / "elsewhere";
    struct Row
    {
        const char* name;
        std::function<void()> place;  // puts what lies at bin/save.json
        bool written;
        /// The file that then holds the text; empty: the link itself was replaced by a file.
        fs::path holder;
        // Checked with is_symlink after the save. In the loop row only other.json is listed, since
        // save.json itself turns into a file.
        std::vector<fs::path> linksThatStay;
    };
    const Row rows[] = {
        {"an absolute link", [&] {
             write(elsewhere / "kept.json", "old");
             fs::create_symlink(elsewhere / "kept.json", bin / "save.json");
         },
         true, elsewhere / "kept.json", {bin / "save.json"}},
        {"a relative link", [&] {
             write(elsewhere / "kept.json", "old");
             // A relative link is resolved from the folder it lies in, so this means
             // bin/../elsewhere/kept.json, whatever the working directory is.
             fs::create_symlink("../elsewhere/kept.json", bin / "save.json");
         },
         true, elsewhere / "kept.json", {bin / "save.json"}},
        {"a chain of links", [&] {
             write(elsewhere / "kept.json", "old");
             fs::create_symlink("../elsewhere/middle.json", bin / "save.json");
             // The second link's text counts from elsewhere, not from bin, so each step of the
             // chain has to be resolved in its own link's folder.
             fs::create_symlink("kept.json", elsewhere / "middle.json");
         },
         true, elsewhere / "kept.json", {bin / "save.json", elsewhere / "middle.json"}},
        {"a dangling link", [&] { fs::create_symlink(elsewhere / "new.json", bin / "save.json"); }, true,
         elsewhere / "new.json", {bin / "save.json"}},
        {"a dangling link into a missing folder",
         [&] { fs::create_symlink(elsewhere / "gone" / "new.json", bin / "save.json"); }, false, fs::path(),
         {bin / "save.json"}},
        {"a link to a folder", [&] {
             fs::create_directories(elsewhere / "folder.json");
             fs::create_symlink(elsewhere / "folder.json", bin / "save.json");
         },
         false, fs::path(), {bin / "save.json"}},
        {"a loop of links", [&] {
             // Two links naming each other: following them never reaches a file, so there is no
             // goal to write to.
             fs::create_symlink("other.json", bin / "save.json");
             fs::create_symlink("save.json", bin / "other.json");
         },
         true, fs::path(), {bin / "other.json"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(elsewhere);
        fs::create_directories(elsewhere);
        // Removes the link and not its goal, and is no error when nothing is there, as with
        // other.json in the rows that do not make it.
        fs::remove(bin / "save.json");
        fs::remove(bin / "other.json");
        row.place();
        EXPECT_EQ(lyr::spit("save.json", "new"), row.written);
        for (const fs::path& link : row.linksThatStay) {
            EXPECT_TRUE(fs::is_symlink(link)) << link;
        }
        if (!row.written) {
            // The row with the missing folder must not have it created on the way to failing; for
            // the link to a folder this holds anyway.
            EXPECT_FALSE(fs::exists(elsewhere / "gone"));
        } else if (row.holder.empty()) {
            EXPECT_FALSE(fs::is_symlink(bin / "save.json"));
            EXPECT_EQ(read(bin / "save.json"), "new");
        } else {
            // Reads the goal by its own path, so the new text is known to have arrived there and
            // not merely somewhere the link leads.
            EXPECT_EQ(read(row.holder), "new");
        }
        // No temporary file is left on either side.
        for (const fs::path& folder : {bin, elsewhere}) {
            for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
                EXPECT_EQ(entry.path().filename().string().find(".json."), std::string::npos) << entry.path();
            }
        }
    }
}
