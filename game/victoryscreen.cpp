/*
 * Runs the ending screen from entry to the key that leaves it. Scripts fill in the backgrounds,
 * texts, offsets and fonts through the registered natives; enterScreen() then picks a picture and
 * queues the loading, and onPopulated() builds the scene once the transition calls it.
 * keyPressed() hands in the score, queues the unloading and moves on to the highscore screen.
 * m_leaving ties these together: it is set while the screen is on its way in or out, so keys count
 * only in between. m_trees_to_release collects the loaded picture trees until a key queues their
 * release.
 */
#include "game/victoryscreen.h"

#include "game/game.h"
#include "game/gamehelpers.h"
#include "game/gameplayprocess.h"
#include "game/highscoretable.h"
#include "game/leveltransition.h"
#include "game/natives/nativetable.h"
#include "game/natives/treelookup.h"
#include "utils/cp1251.h"

#include "font/font.h"
#include "gl/camera.h"
#include "jsglue/callables.h"
#include "os/irrklang/irrklang.h"
#include "plugins/jsglue/context.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <type_traits>
#include <utility>

namespace game
{

namespace
{

// Loaded on every visit beside the picture's own tree and unloaded after the key; both sides must
// use the same name.
const char* const BaseTree = "victory_base";

// The type_identity_t wrapper keeps the compiler from deducing A... out of the argument. Callers
// spell the types out, and a plain lambda can then convert to the std::function. The caller
// receives a newly allocated callable.
template <typename... A>
::jsglue::Callable* makeFunction(std::type_identity_t<std::function<void(A...)>> function)
{
    return new ::jsglue::VoidLambda<A...>(std::move(function));
}

// The position in the list is the language number that inLanguage() looks up: 0 for the first
// text, 1 for the second.
lyr::Vector<lyr::String> pairOfStrings(const lyr::String& first, const lyr::String& second)
{
    lyr::Vector<lyr::String> strings;
    strings.push_back(first);
    strings.push_back(utf8_to_cp1251(second));
    return strings;
}

} // namespace

VictoryScreen::VictoryScreen()
    : m_background(new lyr::Sprite2D()), m_top_label(new lyr::Label()), m_bottom_label(new lyr::Label())
{
    // These references belong to the screen, so the sprite and labels outlive the scene of any one
    // visit and can be added to the next one. The destructor gives them back.
    m_background->addRef();
    m_background->setVisible(false);
    m_top_label->addRef();
    m_bottom_label->addRef();
}

VictoryScreen::~VictoryScreen()
{
    dropSound();
    m_bottom_label->delRef();
    m_top_label->delRef();
    m_background->delRef();
}

void VictoryScreen::setTopStrings(const lyr::String& first, const lyr::String& second)
{
    m_top_strings = pairOfStrings(first, second);
}

void VictoryScreen::setBottomStrings(const lyr::String& first, const lyr::String& second)
{
    m_bottom_strings = pairOfStrings(first, second);
}

void VictoryScreen::setOffsets(double top, double bottom)
{
    m_top_offset = top;
    m_bottom_offset = bottom;
}

void VictoryScreen::setTopLabelFontProperties(const lyr::String& fontName, unsigned int size,
                                              const lyr::AColor& color)
{
    setFontProperties(m_top_label, fontName, size, color);
}

void VictoryScreen::setBottomLabelFontProperties(const lyr::String& fontName, unsigned int size,
                                                 const lyr::AColor& color)
{
    setFontProperties(m_bottom_label, fontName, size, color);
}

void VictoryScreen::setFontProperties(lyr::Label* label, const lyr::String& fontName, unsigned int size,
                                      const lyr::AColor& color) const
{
    // Without a game no font can be found, so a font setting made before setGame() leaves the
    // label as it was.
    lyr::Font* font = m_game ? natives::findResource<lyr::Font>(m_game->renderer(), fontName) : nullptr;
    if (!label || !font) {
        return;
    }
    label->setFont(font);
    label->setSize(size);
    label->setColor(color);
}

void VictoryScreen::clearBackground() const
{
    m_background->setVisible(false);
    m_background->setTexture(nullptr);
}

// The match is exact, with a capital X and no fallback to a near size: a window of 1024 by 768
// finds only "1024X768". The size comes from the renderer's settings, while onPopulated() lays the
// screen out by the actual resolution.
VictoryScreen::Backgrounds VictoryScreen::treesWithBackgrounds() const
{
    lyr::Renderer* renderer = m_game ? m_game->renderer() : nullptr;
    if (!renderer) {
        return Backgrounds();
    }
    const lyr::String key = lyr::String(std::to_string(renderer->settings()->width())) + "X" +
                            lyr::String(std::to_string(renderer->settings()->height()));
    const auto found = m_backgrounds.find(key);
    return found == m_backgrounds.end() ? Backgrounds() : found->second;
}

void VictoryScreen::enterScreen()
{
    if (!m_game) {
        return;
    }
    // Keys wait for the screen.
    m_leaving = true;
    Game* game = m_game;
    game->stopTheme();
    game->invalidateAndSaveProgress();

    const Backgrounds pairs = treesWithBackgrounds();
    if (pairs.empty()) {
        m_chosen = -1;
    } else if (pairs.size() == 1) {
        m_chosen = 0;
    } else {
        // The upper bound is the last index, so three pairs ask for a number from 0 to 2. The
        // cases above keep an empty list from asking for a range that ends at -1.
        m_chosen = game->randomInt(0, static_cast<int>(pairs.size()) - 1);
    }
    // The transition builds later, after those asked before it: it shows the picture picked now, whatever a
    // request made since has picked.
    Picture picture;
    if (m_chosen >= 0) {
        picture.setValue(pairs[static_cast<size_t>(m_chosen)]);
        const lyr::String tree = picture.value().first;
        // The task runs later, so it holds its own copy of the tree name and does not depend on
        // m_chosen or the table, which scripts may replace meanwhile.
        game->transition()->addTaskForPrefetchThread([game, tree] { return game->performLoadingTree(tree, tree); });
        // A tree picked on two visits before a key is pressed is listed once, so keyPressed()
        // queues one unloading for it.
        if (std::find(m_trees_to_release.begin(), m_trees_to_release.end(), tree) == m_trees_to_release.end()) {
            m_trees_to_release.push_back(tree);
        }
    }
    game->transition()->addTaskForPrefetchThread([game] { return game->performLoadingTree(BaseTree, BaseTree); });
    // Started after both loading tasks are queued. The picture is captured by value, which ties
    // this transition to its own pick.
    game->transition()->startTransition([this, picture] { onPopulated(picture); }, [] {}, "victory", LTT_Fade);
}

lyr::String VictoryScreen::inLanguage(const lyr::Vector<lyr::String>& strings) const
{
    const unsigned int language = m_game ? m_game->currentLanguage() : 0;
    // The size check covers lists the scripts never set as well as languages without a text: with
    // two strings, language 2 gives an empty string.
    return language < strings.size() ? strings[language] : lyr::String();
}

void VictoryScreen::onPopulated(const Picture& picture)
{
    // Cleared before the renderer check, so keys work again even when no scene can be built.
    m_leaving = false;
    lyr::Renderer* renderer = m_game ? m_game->renderer() : nullptr;
    if (!renderer) {
        return;
    }
    const lyr::Pair<double, double>& actual = ScreenResolution::actualResolution();
    const double W = actual.first;
    const double H = actual.second;

    auto* scene = new lyr::Scene();
    scene->setRenderer(renderer);
    scene->setCamera(new lyr::OrthographicCamera());
    // The sprite is kept between visits and may still be visible from the last one; it is shown
    // again only once this visit's picture is found.
    m_background->setVisible(false);

    if (picture.exists()) {
        const Game::SpriteOptionsAndTexture found = m_game->fetchSpriteOptionsByName(picture.value().second);
        const double w = found.first ? found.first->Rectangle.width() : 0;
        const double h = found.first ? found.first->Rectangle.height() : 0;
        // A picture without a width cannot be scaled to the window: left hidden.
        if (found.first && found.second && w > 0) {
            // Followed by name, as every screen's pictures: a tree unloaded later is never reached through the sprite.
            m_background->setTexureName(found.first->Texture);
            m_background->setTextureCoordinates(found.first->TextureRectangle);
            // The picture fills the window's width, keeps its proportions and is centred in
            // height. In an 800 by 600 window a 400 by 200 picture gets s = 400 and spans 100 to
            // 500; a 400 by 400 one gets s = 800 and runs from -100 to 700, cut equally at both
            // ends.
            const double s = W / w * h;
            m_background->setArea(lyr::Rect2D(0, (H - s) / 2, W, (H - s) / 2 + s));
            m_background->setVisible(true);
            scene->addNode(m_background);
        }
    }

    m_top_label->setHasFormatting(false);
    m_top_label->setString(inLanguage(m_top_strings));
    // Measured after the string is set, because the width depends on the text. Rounding down keeps
    // the label on whole coordinates: W 800 and a width of 301 give 249.5, placed at 249.
    const double topWidth = m_top_label->area().width();
    m_top_label->setPoint(std::floor(W / 2 - topWidth / 2), std::floor(H - m_top_offset));
    scene->addNode(m_top_label);

    m_bottom_label->setHasFormatting(false);
    m_bottom_label->setString(inLanguage(m_bottom_strings));
    const lyr::Rect2D bottomArea = m_bottom_label->area();
    // The text's own height is added to the offset, so a height of 20 and an offset of 10 put the
    // point at 30.
    m_bottom_label->setPoint(std::floor(W / 2 - bottomArea.width() / 2),
                             std::floor(bottomArea.height() + m_bottom_offset));
    scene->addNode(m_bottom_label);

    renderer->add(scene);
    // A sound kept from an earlier visit is let go of before the pointer is overwritten; otherwise
    // its reference would be lost while it may still be playing.
    dropSound();
    m_sound = m_game->playSound("victory", false, true);
    if (m_sound) {
        m_sound->grab();
    }
}

void VictoryScreen::onReady()
{
}

// The sound is stopped while the reference still keeps it alive, then dropped. Setting the pointer
// to null lets the destructor, onPopulated() and keyPressed() all call this without checking.
void VictoryScreen::dropSound()
{
    if (m_sound) {
        m_sound->stop();
        m_sound->drop();
        m_sound = nullptr;
    }
}

void VictoryScreen::keyPressed(const lyr::input::KeyPressEvent&)
{
    // The state's handler is off once the highscore transition starts; a second key of the same frame is ignored.
    if (!m_game || m_leaving) {
        return;
    }
    m_leaving = true;
    Game* game = m_game;
    dropSound();
    GameplayProcess* process = game->gameplayProcess();
    // Without a gameplay process there is no last score, and 0 is submitted.
    game->highscore()->submitHighscore(process ? process->lastPlayerScore() : 0);
    // Unloading waits until the old scene has been cleared, as its nodes use what these trees
    // hold. The background is this screen's own and survives the clearing, so its texture is let
    // go of separately, on the main thread.
    game->transition()->addAfterClearTask([this, game] {
        game->runOnMainThread([this] { clearBackground(); });
        game->performUnloadingTree(BaseTree);
    });
    // Every picture loaded since the last key, not only the last one picked: with requests queued, each visit
    // loaded its own. Named now: the tasks run in a later pass.
    for (const lyr::String& tree : m_trees_to_release) {
        // The name is copied into the task because the list it comes from is emptied right after
        // the loop.
        game->transition()->addAfterClearTask([game, tree] { game->performUnloadingTree(tree); });
    }
    m_trees_to_release.clear();
    // Comes last, so that the tasks above are already queued when the transition to the highscore
    // screen clears this one.
    game->enterHighscoreScreen();
}

bool VictoryScreen::tryInitContext(lyr::jsglue::Context& context, std::string& error)
{
    using Strings = std::function<void(lyr::String, lyr::String)>;
    using Font = std::function<void(lyr::String, unsigned int, lyr::AColor)>;
    struct Native
    {
        const char* member;
        const char* name;
        ::jsglue::Callable* callable;
    };
    const Native rows[] = {
        {"setBackgrounds", "_victory_screen_set_backgrounds",
         makeFunction<BackgroundTable>([this](BackgroundTable table) { setBackgrounds(table); })},
        {"setTopStrings", "_victory_screen_set_top_strings",
         makeFunction<lyr::String, lyr::String>(Strings([this](lyr::String a, lyr::String b) { setTopStrings(a, b); }))},
        {"setBottomStrings", "_victory_screen_set_bottom_strings",
         makeFunction<lyr::String, lyr::String>(
             Strings([this](lyr::String a, lyr::String b) { setBottomStrings(a, b); }))},
        {"setOffsets", "_victory_screen_set_offsets",
         makeFunction<double, double>([this](double top, double bottom) { setOffsets(top, bottom); })},
        {"setTopLabelFontProperties", "_victory_screen_set_top_label_font_properties",
         makeFunction<lyr::String, unsigned int, lyr::AColor>(
             Font([this](lyr::String font, unsigned int size, lyr::AColor color) {
                 setTopLabelFontProperties(font, size, color);
             }))},
        {"setBottomLabelFontProperties", "_victory_screen_set_bottom_label_font_properties",
         makeFunction<lyr::String, unsigned int, lyr::AColor>(
             Font([this](lyr::String font, unsigned int size, lyr::AColor color) {
                 setBottomLabelFontProperties(font, size, color);
             }))},
    };
    lyr::String snippet = "game.VictoryScreen = {};\n";
    for (const Native& row : rows) {
        // The window height is passed as a function and not as a number, because game and renderer
        // may not exist yet at registration; until they do, it answers 0.
        context.registerCallable(row.name, natives::screenNumbers(row.name, row.callable, [this] {
                                     return m_game && m_game->renderer() ? natives::windowHeightOf(m_game) : 0.0;
                                 }),
                                 true);
        // Each row adds a line such as "game.VictoryScreen.setOffsets =
        // _victory_screen_set_offsets;". The global has just been registered under that name, so
        // it exists when the snippet runs.
        snippet += "game.VictoryScreen." + lyr::String(row.member) + " = " + row.name + ";\n";
    }
    lyr::String message;
    // The snippet needs a script object named game to exist already. If it fails, the natives stay
    // registered under their global names.
    if (!context.eval(snippet, true, &message)) {
        error = std::string(message);
        return false;
    }
    return true;
}

} // namespace game
