#include "game/game.h"

#include "game/console/debugconsole.h"
#include "game/credits.h"
#include "game/gameplayprocess.h"
#include "game/highscoretable.h"
#include "game/jsonwriter.h"
#include "game/loaderscreen.h"
#include "game/optionsmenu.h"
#include "game/progressstatus.h"
#include "game/story/story3.h"
#include "game/storyscreen.h"
#include "utils/resourcetransferprocess.h"

#include "animations/animationsanimations.h"
#include "io/files.h"
#include "io/paths.h"
#include "log/log.h"
#include "log/scope.h"
#include "os/executablepath.h"
#include "os/sdl/closesignals.h"
#include "os/sdl/displayloss.h"
#include "render/mainloop.h"
#include "render/renderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const char* const ConfigFileName = "config.json";
const char* const HighscoresFileName = "highscores.json";
const char* const ProgressStatusFileName = "progressstatus.json";
using game::console::ConsoleHistory;

lyr::log::Log* gameLog()
{
    return lyr::log::Log::ref();
}

/// Where a bare file name is written: next to the executable.
lyr::String besideExecutable(const lyr::String& name)
{
    return lyr::util::concatPaths(lyr::os::executable_folder(), name);
}

/// The folder a file of the player's lies in, for the messages about it.
std::string folderOf(const lyr::String& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(static_cast<const std::string&>(path), error);
    return (error ? std::filesystem::path(static_cast<const std::string&>(path)) : absolute)
        .lexically_normal()
        .parent_path()
        .string();
}

/// The failure text of a file that start-up could not keep aside: the name, the reason, why it cannot be read, the
/// folder.
const char* const StartFailure =
    "{0} in {3} cannot be read ({2}) and could not be kept aside ({1}): it is left as it is";
/// The failure text of a file kept aside before a save.
const char* const SaveFailure = "Failed to save {0}: it cannot be read and could not be kept aside ({1})";

/// The names a file is kept aside under: "<file>.corrupt", then "<file>.corrupt.1" up to this number.
constexpr int MostAsideNumbers = 99;

/// Renames from to to unless something (a file, a folder, a dangling link) holds to: errno EEXIST then. Where the
/// file system cannot rename without replacing, a second link is made and the first removed.
bool renameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    if (::link(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    if (::unlink(from.c_str()) != 0) {
        const int error = errno;
        ::unlink(to.c_str());
        errno = error;
        return false;
    }
    return true;
}

/// Renames the file at path to the first of "<path>.corrupt", "<path>.corrupt.1" ... "<path>.corrupt.99" that no
/// file holds; what holds a name is never replaced nor touched. The suffix given, or none with the reason.
std::optional<std::string> renameAside(const std::string& path, std::string* reason)
{
    for (int number = 0; number <= MostAsideNumbers; ++number) {
        std::string suffix = ".corrupt";
        if (number > 0) {
            suffix += "." + std::to_string(number);
        }
        if (renameWithoutReplacing(path, path + suffix)) {
            return suffix;
        }
        if (errno != EEXIST) {
            *reason = std::strerror(errno);
            return std::nullopt;
        }
    }
    *reason = fmt::format("{0}.corrupt to {0}.corrupt.{1} are all taken",
                          std::filesystem::path(path).filename().string(), MostAsideNumbers);
    return std::nullopt;
}

/// Renames the saved file next to the executable to a name no file holds yet (renameAside), with a WARNING that
/// names both and why it cannot be read, so that nothing written later loses it; files kept aside before stay as
/// they are. A file a link there names is renamed in its own folder and the link stays, so that the next save goes
/// where the link says. When it cannot be moved the WARNING says so (failure: its text, the name, the reason, then
/// why) and false is returned.
bool moveAside(const lyr::String& name, const lyr::String& why, const char* failure)
{
    const lyr::String beside = besideExecutable(name);
    const lyr::String linked = lyr::writtenFile(beside);
    std::string reason;
    const std::optional<std::string> suffix = renameAside(linked, &reason);
    const std::string folder = folderOf(beside);
    if (!suffix) {
        gameLog()->warning(fmt::format(fmt::runtime(failure), std::string(name), reason, std::string(why), folder));
        return false;
    }
    if (linked == beside) {
        gameLog()->warning(fmt::format("{0} in {1} cannot be read ({2}): kept as {0}{3}", name, folder, why, *suffix));
    } else {
        gameLog()->warning(fmt::format("{0} in {1} cannot be read ({2}): the file it links to is kept as {3}{4}", name,
                                       folder, why, std::string(linked), *suffix));
    }
    return true;
}

/// Whether both paths lead to one thing, whatever its kind (std::filesystem::equivalent refuses two FIFOs or
/// devices).
bool isSameFile(const lyr::String& first, const lyr::String& second)
{
    struct stat one;
    struct stat other;
    return ::stat(first.c_str(), &one) == 0 && ::stat(second.c_str(), &other) == 0 && one.st_dev == other.st_dev &&
           one.st_ino == other.st_ino;
}

/// What lies where a save is written.
enum class SavePlace
{
    /// Nothing, or a link to nothing (saves write where it leads).
    Missing,
    /// A regular file, or a link to one.
    Regular,
    /// Something a save must not replace: a device, a FIFO, a socket, a folder, a link to one, a loop of links.
    Other,
};

SavePlace savePlace(const lyr::String& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) == 0) {
        return S_ISREG(info.st_mode) ? SavePlace::Regular : SavePlace::Other;
    }
    if (errno == ENOENT) {
        return SavePlace::Missing;
    }
    return ::lstat(path.c_str(), &info) == 0 ? SavePlace::Other : SavePlace::Missing;
}

/// Before a save: a file that start-up found unreadable and could not move is moved now, without reading it again.
/// False when it is still in the way (a WARNING said so): the save must not replace it. A device, a FIFO or a folder
/// in the file's place stays where it is.
bool clearTheWay(const lyr::String& name, std::map<std::string, Game::UnreadSave>& unreadable)
{
    const auto found = unreadable.find(name);
    if (found == unreadable.end()) {
        return true;
    }
    if (!found->second.movable) {
        gameLog()->debug(fmt::format("{0} is not a regular file: left as it is", name));
        return false;
    }
    if (!moveAside(name, found->second.why, SaveFailure)) {
        return false;
    }
    unreadable.erase(found);
    return true;
}

/// Writes a saved file of the player's; a failure is logged at WARNING with the name and, when the system gave
/// one, the reason. False when nothing was written.
bool saveLogged(const lyr::String& name, std::map<std::string, Game::UnreadSave>& unreadable,
                const std::function<bool()>& write)
{
    if (!clearTheWay(name, unreadable)) {
        return false;
    }
    errno = 0;
    if (write()) {
        return true;
    }
    const int error = errno;
    gameLog()->warning(fmt::format("Failed to save {0}: {1}", name,
                                   error != 0 ? std::strerror(error) : "the file could not be written"));
    return false;
}

/// The two texts of a kind, English then Russian; a file that cannot be read gives an empty text and a WARNING.
lyr::Vector<lyr::String> readTwoTexts(const char* english, const char* russian)
{
    // Both are read before either is used.
    const lyr::Maybe<lyr::String> texts[] = {lyr::slurp(english), lyr::slurp(russian)};
    const char* const names[] = {english, russian};
    lyr::Vector<lyr::String> found;
    for (int i = 0; i < 2; ++i) {
        if (texts[i].exists()) {
            found.push_back(texts[i].value());
        } else {
            gameLog()->warning(lyr::String("Failed to load ") + names[i]);
            found.push_back(lyr::String());
        }
    }
    return found;
}

/// The standard decimal string-to-int conversion: leading digits (after an optional sign) count, what follows is
/// ignored; false without digits or beyond an int.
bool readInt(const lyr::String& text, int* value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || number < INT_MIN || number > INT_MAX) {
        return false;
    }
    *value = static_cast<int>(number);
    return true;
}

unsigned int unsignedSide(int side)
{
    return side > 0 ? static_cast<unsigned int>(side) : 0u;
}

} // namespace

void Game::run()
{
    lyr::log::Scope scope("Game::run()", __FILE__, __LINE__, m_renderer->log());
    m_renderer->setWindowTitle("Zelt");
    m_renderer->makeFixedSize();
    appendTransferProcesses();
    // A lost display ends the process inside the display call that finds it: the files are saved from there.
    lyr::os::setDisplayLostAction([this] { onDisplayLost(); });
    struct ActionReset {
        ~ActionReset() { lyr::os::setDisplayLostAction(nullptr); }
    } actionReset;
    // The loop's close-signal handlers stay until the files are saved: a second signal of a shutdown that comes
    // after the loop took the first must not end the process before the saves.
    lyr::os::holdCloseSignalHandlers();
    struct HoldRelease {
        ~HoldRelease() { lyr::os::releaseCloseSignalHandlers(); }
    } holdRelease;
    // What lyr::Renderer::run does, with the shut-down sequence between the loop's end and the renderer's clean-up:
    // the clean-up deletes the pipeline's steps, the transfer processes among them, on which loading threads may
    // still wait. Game::quit and a fatal error end the loop without the quit event, so the sequence runs here too.
    if (m_renderer->initRendererBeforeLoop()) {
        m_renderer->mainLoop()->run(false);
        shutDown();
        m_renderer->deinitRendererAfterLoop();
    } else {
        m_exit_status = 1;
        shutDown();
    }

    // After a fatal start-up error nothing is saved, so that broken state never overwrites the player's files.
    if (m_exit_on_error) {
        return;
    }
    saveFilesAtEnd();
}

void Game::saveFilesAtEnd()
{
    lyr::log::Log* log = gameLog();
    // A file start-up never read (an early quit) is left as it is: the defaults would replace the player's file.
    if (m_console_history_read) {
        saveConsoleHistory();
    }
    log->debug("Started saving config.json");
    trySaveConfig(m_options_menu->parsedCurrentResolution());
    if (m_highscores_read) {
        log->debug("Started saving highscores.json");
        saveHighscores();
    } else {
        log->debug("highscores.json was never read: left as it is");
    }
    if (m_progress_status_read) {
        log->debug("Started saving progressstatus.json");
        saveProgressStatus();
    } else {
        log->debug("progressstatus.json was never read: left as it is");
    }
}

void Game::onDisplayLost()
{
    gameLog()->critical("The connection to the display was lost: the game saves its files and ends");
    shutDown();
    if (!m_exit_on_error) {
        saveFilesAtEnd();
    }
}

void Game::onQuit()
{
    shutDown();
}

void Game::shutDown()
{
    if (m_shut_down) {
        return;
    }
    m_shut_down = true;
    // From now on no thread waits for the main loop: hand-offs to it are refused, transfer waits end at once.
    markShuttingDown();
    m_upload_process->close();
    m_unload_process->close();
    m_transition.tryJoinPrefetchThread();
    m_transition.tryJoinAfterClearThread();
    // A cut scene's tree load ends at once now ("Shutting down").
    m_story_screen->getStory3Screen()->waitForCutsceneLoad();
    if (m_loader_screen != nullptr) {
        m_loader_screen->stopWorker();
    }
    if (lyr::animations::Animations* animations = m_renderer->animations()) {
        animations->clear();
    }
}

lyr::Vector<lyr::String> Game::loadListOfResolutions(const lyr::String& fileName) const
{
    lyr::Vector<lyr::String> resolutions;
    const lyr::Maybe<lyr::String> text = lyr::slurp(fileName);
    if (text.exists()) {
        lyr::String cleaned;
        for (char c : text.value()) {
            if (c != '\r' && c != '\t' && c != ' ') {
                cleaned.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
            }
        }
        for (const lyr::String& line : cleaned.split('\n', lyr::String::SkipEmpty)) {
            const lyr::Vector<lyr::String> parts = line.split('X', lyr::String::SkipEmpty);
            if (parts.size() != 2) {
                continue;
            }
            int width = 0;
            int height = 0;
            if (!readInt(parts[0], &width) || !readInt(parts[1], &height)) {
                gameLog()->debug("Invalid resolution provided: " + line);
                continue;
            }
            if (width > 0 && height > 0) {
                resolutions.push_back(std::to_string(width) + "X" + std::to_string(height));
            }
        }
    }
    if (resolutions.empty()) {
        resolutions.push_back("800X600");
    }
    return resolutions;
}

void Game::tryLoadConfig()
{
    const lyr::Vector<lyr::String>& supported = m_options_menu->possibleResolutions();
    const game::GameFileReading reading = game::readFromFirstPlace(
        ConfigFileName, [&](const lyr::String& place, lyr::String* why) { return m_config.load(place, supported, why); });
    if (reading.read.empty()) {
        gameLog()->warning("Cannot load config.json");
    }
    judgeSavedFile(ConfigFileName, reading);
}

void Game::trySaveConfig(const lyr::Size2I& resolution) const
{
    const lyr::Size2<unsigned int> size(unsignedSide(resolution.width), unsignedSide(resolution.height));
    if (!clearTheWay(ConfigFileName, m_unreadable_saves)) {
        return;
    }
    if (!m_config.save(besideExecutable(ConfigFileName), size)) {
        gameLog()->warning("Cannot save config.json");
    }
}

void Game::saveProgressStatus() const
{
    saveLogged(ProgressStatusFileName, m_unreadable_saves,
               [this] { return m_progress_status.save(ProgressStatusFileName); });
}

bool Game::saveHighscores() const
{
    return saveLogged(HighscoresFileName, m_unreadable_saves,
                      [this] { return m_highscore_table.save(HighscoresFileName); });
}

bool Game::saveConsoleHistory() const
{
    // A script may ask before it loaded the history: the file it never read stays.
    if (!m_console_history_read) {
        gameLog()->debug("console_history.txt was never read: left as it is");
        return false;
    }
    return saveLogged(ConsoleHistory::FileName, m_unreadable_saves, [this] { return m_debug_console->save(); });
}

void Game::save() const
{
    m_gameplay_process->saveProgress();
    saveProgressStatus();
}

void Game::invalidateAndSaveProgress()
{
    m_progress_status.m_valid = false;
    saveProgressStatus();
}

lyr::String Game::whyUnreadableSave(const lyr::String& name, const lyr::String& path) const
{
    if (name == ProgressStatusFileName) {
        return game::ProgressStatus::whyUnreadableFile(path, m_book.levelCount());
    }
    if (name == ConsoleHistory::FileName) {
        return ConsoleHistory::whyUnreadableFile(path);
    }
    const bool table = name == HighscoresFileName;
    const game::GameFile file =
        game::readGameFile(path, table ? game::HighscoreTable::MaxFileSize : game::Config::MaxFileSize,
                           table ? "a highscore table" : "a configuration");
    if (!file.found || !file.why.empty()) {
        return file.why;
    }
    // Any JSON value is a configuration (the key bindings of a text that does not parse would be lost).
    return table ? game::HighscoreTable::whyUnreadable(file.document) : lyr::String();
}

void Game::judgeSavedFile(const lyr::String& name, const game::GameFileReading& reading)
{
    const lyr::String target = besideExecutable(name);
    const SavePlace place = savePlace(target);
    // Why the file that saves replace cannot be read.
    lyr::String reason;
    const auto isTarget = [&target](const lyr::String& path) { return path == target || isSameFile(path, target); };
    bool judged = !reading.read.empty() && isTarget(reading.read);
    for (const game::GameFileReading::Unread& unread : reading.unread) {
        if (isTarget(unread.path)) {
            reason = unread.why;
            judged = true;
        } else {
            // A copy in the working folder, where nothing is written: it is only reported.
            gameLog()->warning(
                fmt::format("{0} in {1} cannot be read ({2})", name, folderOf(unread.path), unread.why));
        }
    }
    // The file that saves replace was not tried (a copy in the working folder was read): judged now, once.
    if (!judged && place != SavePlace::Missing) {
        reason = whyUnreadableSave(name, target);
    }
    if (reason.empty()) {
        return;
    }
    if (place == SavePlace::Regular) {
        if (!moveAside(name, reason, StartFailure)) {
            m_unreadable_saves[name] = {reason, true};
        }
        return;
    }
    // A device, a FIFO or a folder is never renamed, nor replaced by a save.
    gameLog()->warning(fmt::format("{0} in {1} cannot be read ({2})", name, folderOf(target), reason));
    m_unreadable_saves[name] = {reason, false};
}

void Game::tryReadCredits() const
{
    m_credits->setTexts(readTwoTexts("../texts/credits.txt", "../texts/credits_ru.txt"));
}

void Game::tryReadDisclaimers() const
{
    m_story_screen->setDisclaimerTexts(readTwoTexts("../texts/disclaimer.txt", "../texts/disclaimer_ru.txt"));
}
