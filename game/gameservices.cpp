/*
 * Services that the rest of the game calls on Game: playing sounds, drawing random numbers,
 * evaluating scripts, and looking up sprites, key names and widget styles. Sounds and sprites are
 * found by name in the renderer's unnamed resource tree, which the start-up sequence fills. Looped
 * sounds started by scripts stay in m_looped_sounds under an integer handle until they are
 * cancelled with it. Evaluation runs in the shared m_context, and code that works on its value
 * stack directly brings it back to its earlier height. Both random functions draw from one
 * generator guarded by m_random_mutex.
 */
#include "game/game.h"

#include "game/maintheme.h"
#include "game/menu/bpmenustyleregistry.h"
#include "widgets/dialoguestyleregistry.h"
#include "widgets/hudstyleregistry.h"

#include "io/files.h"
#include "log/log.h"
#include "os/irrklang/irrklang.h"
#include "render/renderer.h"
#include "resource/tree.h"
#include "scene/sprite2doptions.h"
#include "sound/sound.h"
#include "texture/texture.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

namespace
{

/// The text without carriage returns and line feeds.
lyr::String withoutLineBreaks(const lyr::String& text)
{
    std::string result(text);
    result.erase(std::remove_if(result.begin(), result.end(), [](char c) { return c == '\r' || c == '\n'; }),
                 result.end());
    return lyr::String(result);
}

/// Evaluates the code with the file name in its error positions and cuts the stack back to the top it found, never
/// below: called from inside a native, the stack below holds that native's frame.
bool evalWithFileName(lyr::jsglue::Context& context, const lyr::String& code, const lyr::String& fileName,
                      lyr::String* error)
{
    ::jsglue::AbstractContext::Entry entry(&context, true, true);
    duk_context* c = context.handle();
    const int top = duk_get_top(c);
    // Duktape takes the file name from the top of the stack, so it goes on before the compile
    // call, which replaces it with the compiled function or the error.
    duk_push_lstring(c, fileName.data(), fileName.size());
    bool ok = duk_pcompile_lstring_filename(c, DUK_COMPILE_EVAL, code.data(), code.size()) == DUK_EXEC_SUCCESS;
    if (ok) {
        // The global object becomes "this" for the evaluated code.
        duk_push_global_object(c);
        ok = duk_pcall_method(c, 0) == DUK_EXEC_SUCCESS;
    }
    if (!ok && error != nullptr) {
        // The error is still on top of the stack here and must be read before the top is reset.
        const lyr::Maybe<lyr::String> text = context.errorOnStack(-1);
        *error = text.exists() ? text.value() : lyr::String(duk_safe_to_string(c, -1));
    }
    duk_set_top(c, top);
    return ok;
}

} // namespace

lyr::irrklang::Sound* Game::findSoundSource(const lyr::String& name) const
{
    lyr::resource::Tree* tree = m_renderer->tree("");
    return tree != nullptr ? tree->get<lyr::irrklang::Sound>(name) : nullptr;
}

// No reference is taken here, unlike in scriptedPlayLoopedSound: a caller that keeps the pointer
// beyond the life of the sound resource needs its own grab.
irrklang::ISound* Game::playSound(const lyr::String& name, bool looped, bool music) const
{
    lyr::irrklang::Sound* sound = findSoundSource(name);
    if (sound == nullptr) {
        return nullptr;
    }
    return sound->play2D(music ? m_config.m_music_volume : m_config.m_sound_volume, looped);
}

void Game::playTheme(const lyr::String& name)
{
    // An unknown name leaves the current theme as it is.
    if (lyr::irrklang::Sound* sound = findSoundSource(name)) {
        m_main_theme->play(sound, m_config.m_music_volume);
    }
}

int Game::scriptedPlayLoopedSound(const lyr::String& name)
{
    lyr::irrklang::Sound* sound = findSoundSource(name);
    if (sound == nullptr) {
        return INT_MIN;
    }
    // INT_MIN doubles as "no sounds yet" and as the failure result. The first handle is therefore
    // INT_MIN + 1, and no valid handle equals the failure value.
    int largest = INT_MIN;
    for (const auto& entry : m_looped_sounds) {
        largest = std::max(largest, entry.first);
    }
    // Checked before playing: a looped sound without a handle could never be stopped.
    if (largest == INT_MAX) {
        lyr::log::Log::ref()->warning(
            fmt::format("Cannot play looped sound {0}: every handle up to {1} is in use", std::string(name), INT_MAX));
        return INT_MIN;
    }
    irrklang::ISound* playing = sound->play2D(m_config.m_sound_volume, true);
    if (playing == nullptr) {
        return INT_MIN;
    }
    // Held by the game: the sound resource gives its handles back when it goes, the game's may outlive it.
    playing->grab();
    // One above the largest live handle: unique among running sounds, but the number of a
    // cancelled sound may be given out again.
    const int handle = largest + 1;
    m_looped_sounds.insert(handle, playing);
    return handle;
}

void Game::scriptedCancelLoopedSound(int handle)
{
    // Unknown handles are ignored, so cancelling twice or passing on the INT_MIN of a failed start
    // does nothing.
    const auto it = m_looped_sounds.find(handle);
    if (it == m_looped_sounds.end()) {
        return;
    }
    irrklang::ISound* playing = it->second;
    m_looped_sounds.erase(it);
    playing->stop();
    // Balances the grab from scriptedPlayLoopedSound. It comes after stop() because the sound may
    // be destroyed here.
    playing->drop();
}

int Game::randomInt(int a, int b)
{
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    // Unsigned subtraction, since hi - lo can exceed what an int holds.
    const uint32_t range = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo);
    std::lock_guard<std::mutex> lock(m_random_mutex);
    // The full range is handled apart: range + 1 would wrap to 0 and the division below would
    // divide by it.
    if (range == UINT32_MAX) {
        return static_cast<int>(static_cast<uint32_t>(lo) + static_cast<uint32_t>(m_generator()));
    }
    // Splits the draws into n equal buckets and redraws what is left over, so each result is
    // equally likely. For 1 to 6, n is 6, scaling 715827882 and limit 4294967292: the top four
    // draws are rejected, and a draw of 715827882 falls in bucket 1 and gives 2.
    const uint32_t n = range + 1;
    const uint32_t scaling = UINT32_MAX / n;
    const uint32_t limit = n * scaling;
    uint32_t draw = 0;
    do {
        draw = static_cast<uint32_t>(m_generator());
    } while (draw >= limit);
    return static_cast<int>(static_cast<uint32_t>(lo) + draw / scaling);
}

double Game::randomDouble(double a, double b)
{
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    uint32_t first = 0;
    uint32_t second = 0;
    {
        std::lock_guard<std::mutex> lock(m_random_mutex);
        first = static_cast<uint32_t>(m_generator());
        second = static_cast<uint32_t>(m_generator());
    }
    // The second draw supplies the high 32 bits and the first the low ones. With first 0 and
    // second 2147483648, u is 0.5, so a range of 2 to 4 gives 3.
    double u = (static_cast<double>(first) + static_cast<double>(second) * 4294967296.0) / 18446744073709551616.0;
    // The sum rounds up to 2^64 for the largest draws.
    if (u >= 1.0) {
        u = 0.9999999999999999;
    }
    return lo + u * (hi - lo);
}

void Game::evalInContext(const lyr::String& text) const
{
    lyr::String error;
    // The plain evaluation drops only what it left itself.
    if (!m_context.eval(text, true, &error)) {
        lyr::log::Log::ref()->warning("Failed to evaluate script:");
        lyr::log::Log::ref()->warning(error);
    }
}

void Game::evalWithResult(const lyr::String& code, const lyr::String& name)
{
    if (code.empty()) {
        return;
    }
    lyr::log::Log* log = lyr::log::Log::ref();
    log->user((lyr::String("> ") + code).c_str(), __FILE__, __LINE__, name);
    lyr::String error;
    lyr::String result;
    bool ok = false;
    {
        ::jsglue::AbstractContext::Entry entry(&m_context, false, false);
        const int top = m_context.getTop();
        // The value is left on the stack for dumpTopToString to read. A failure in either call
        // ends in the same error message.
        ok = m_context.eval(code, false, &error) && m_context.dumpTopToString(error, result);
        // Only ever shrinks the stack: setting a higher top would push undefined values.
        if (m_context.getTop() > top) {
            duk_set_top(m_context.handle(), top);
        }
    }
    if (!ok) {
        log->user((lyr::String("Failed to evaluate script : ") + withoutLineBreaks(error)).c_str(), __FILE__, __LINE__,
                  name);
        return;
    }
    // Statements without a value print nothing beyond the echoed input.
    if (!result.empty() && result != "undefined") {
        log->user(withoutLineBreaks(result).c_str(), __FILE__, __LINE__, name);
    }
}

bool Game::tryLoadLocalScript(const lyr::String& name)
{
    const lyr::String path = lyr::String("../scripts/") + name;
    const lyr::Maybe<lyr::String> text = lyr::slurp(path, m_renderer);
    if (!text.exists()) {
        lyr::log::Log::ref()->fatal(lyr::String("Unable to load ") + path);
        return false;
    }
    lyr::String error;
    // Error positions show the bare script name, while the log lines around them show the path.
    if (!evalWithFileName(m_context, text.value(), name, &error)) {
        lyr::log::Log::ref()->fatal(lyr::String("Failed to eval ") + path);
        lyr::log::Log::ref()->fatal(error);
        return false;
    }
    return true;
}

Game::SpriteOptionsAndTexture Game::fetchSpriteOptionsByName(const lyr::String& name) const
{
    SpriteOptionsAndTexture found;
    lyr::resource::Tree* tree = m_renderer->tree("");
    if (tree == nullptr) {
        return found;
    }
    found.first = tree->get<lyr::Sprite2D::Options>(name);
    // The options name their texture, which is looked up in the same tree. Options can thus come
    // back without a texture, so callers check both halves.
    if (found.first != nullptr) {
        found.second = tree->get<lyr::Texture>(found.first->Texture);
    }
    return found;
}

Game::SpriteOptionsAndTexture Game::fetchSpriteOptionsFromVariable(const lyr::String& expression) const
{
    const lyr::Maybe<lyr::String> name = evalAndGet<lyr::String>(expression);
    // An expression that yields no string gives the default pair, as a missing tree does.
    return name.exists() ? fetchSpriteOptionsByName(name.value()) : SpriteOptionsAndTexture();
}

lyr::String Game::keyToString(lyr::KeyboardKey key) const
{
    // The leading :: is needed: inside the class the plain name finds this one-argument member,
    // not the free function.
    return ::keyToString(key, m_config.m_language);
}

void Game::requestHUDAppearanceChange(const lyr::String& styleName) const
{
    // The HUD style is kept in the registry, so getHUDAppearance takes no name. The menu and
    // dialogue lookups below are given theirs on each call.
    m_hud_style_registry->setStyle(styleName);
}

widgets::HUDAppearance* Game::getHUDAppearance() const
{
    return m_hud_style_registry->appearance(m_renderer);
}

game::menu::BPMenuAppearance* Game::bpMenuAppearance(const lyr::String& styleName) const
{
    return m_bp_menu_style_registry->appearance(styleName, m_renderer);
}

widgets::DialogueAppearance* Game::dialogueAppearance(const lyr::String& styleName) const
{
    return m_dialogue_style_registry->appearance(styleName, m_renderer);
}
