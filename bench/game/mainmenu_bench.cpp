// The title screen's layout on a Game without a window, with graphics of the staged content's sizes and a font of
// known text sizes: the first populate (which builds everything), a later visit's populate and a language change
// alone. Goals: a later visit costs at most a fifth of the first; its allocations do not grow from visit to visit
// (the counters "allocations" of the second and the hundredth visit).

#include "tests/support/countingallocator.h"

#include "game/mainmenu.h"

#include "tests/scene/stubfont.h"

#include "game/game.h"

#include "animations/animationsanimations.h"
#include "plugins/jsglue/context.h"
#include "render/renderer.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{

/// A Game on a windowless renderer whose title menu has the look of menus.js over fixture graphics.
struct Title
{
    Title()
    {
        game = std::make_unique<Game>(&renderer);
        lyr::resource::Folder* root = renderer.tree("")->root();
        root->addResource("texture", new lyr::Texture(), true);
        font = new lyr::test::StubFont();
        root->addResource("DejaVu Sans", font, true);
        const struct
        {
            const char* name;
            double size[2];
        } graphics[] = {
            {"logo", {360, 200}}, {"logo_text", {280, 44}}, {"gate_top", {440, 40}}, {"gate_middle", {24, 32}},
            {"star", {16, 16}},   {"dpad", {64, 64}},       {"white", {8, 8}},        {"icon", {32, 32}},
        };
        for (const auto& graphic : graphics) {
            auto* options = new lyr::Sprite2D::Options();
            options->Texture = "texture";
            options->TextureRectangle = lyr::Rect2D(0, 0, graphic.size[0], graphic.size[1]);
            options->Rectangle = lyr::Rect2D(0, 0, graphic.size[0], graphic.size[1]);
            root->addResource(graphic.name, options, true);
        }
        lyr::String error;
        game->context()->eval("game = {};", true, &error);
        std::string message;
        game->mainMenu()->tryInitContext(*game->context(), message);
        game->context()->eval(
            "var c = new lyr.AColor(255, 255, 255, 0); var m = game.MainMenu;"
            "m.setLogoOptions('logo'); m.setLogoTextOptions('logo_text'); m.setGateTopOptions('gate_top');"
            "m.setGateMiddleOptions('gate_middle'); m.setStarOptions('star'); m.setDPadOptions('dpad');"
            "m.setWhiteOptions('white');"
            "['Shoot', 'Melee', 'Bomb', 'Select', 'Use'].forEach(function(k) { m['add' + k + 'EntryOptions']("
            "  ['icon', 'icon']); });"
            "m.setFontForMenu('DejaVu Sans', 24, c); m.setFontForControls('DejaVu Sans', 14, c);"
            "m.setFontForLeftControls('DejaVu Sans', 14, c); m.setFontForTitle('DejaVu Sans', 34, c);"
            "m.setFontForSubtitle('DejaVu Sans', 16, c);"
            "m.setTitleTexts(['Zelt', 'Zelt']); m.setSubtitleTexts(['The Book of Tavri', 'The Book']);"
            "m.setMenuTexts([['Continue', 'a'], ['New game', 'b'], ['Story', 'c'], ['Highscores', 'd'],"
            "  ['Options', 'e'], ['Credits', 'f'], ['Quit', 'g']]);"
            "m.setTopOffset(12); m.setLogoSpacing(4); m.setBottomOffset(36); m.setMenuPadding(6);"
            "m.setMenuTopPadding(12); m.setTopMenuItemPadding(2); m.setColumnOffsets(8, 32);"
            "m.setUnderlayPadding(16); m.setControlTableOffsetsAndPadding(20, 8, 96, 8, 6);"
            "m.setLeftControlTableOffset(20, 48, 4, 0); m.setMaxControlString('Backspace');"
            "m.setStarAnimationTime(2000);",
            true, &error);
        game->progressStatus().m_valid = true;
    }
    /// What the transition does before a visit's populate.
    void clear()
    {
        renderer.clear();
        renderer.animations()->clear();
        // The stub font keeps every call it is asked; the real one keeps nothing.
        font->draws.clear();
        font->measures.clear();
    }

    lyr::Renderer renderer;
    std::unique_ptr<Game> game;
    lyr::test::StubFont* font = nullptr;
};

void BM_FirstPopulate(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto title = std::make_unique<Title>();
        state.ResumeTiming();
        title->game->mainMenu()->populate();
        state.PauseTiming();
        title.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstPopulate)->Unit(benchmark::kMicrosecond);

void BM_LaterPopulate(benchmark::State& state)
{
    Title title;
    game::MainMenu* menu = title.game->mainMenu();
    menu->populate();
    long long second = 0;
    long long hundredth = 0;
    for (int visit = 2; visit <= 100; ++visit) {
        title.clear();
        const long long before = lyrtest::allocationCount();
        menu->populate();
        const long long used = lyrtest::allocationCount() - before;
        second = visit == 2 ? used : second;
        hundredth = visit == 100 ? used : hundredth;
    }
    for (auto _ : state) {
        state.PauseTiming();
        title.clear();
        state.ResumeTiming();
        menu->populate();
    }
    state.counters["allocations_second_visit"] = static_cast<double>(second);
    state.counters["allocations_hundredth_visit"] = static_cast<double>(hundredth);
}
BENCHMARK(BM_LaterPopulate)->Unit(benchmark::kMicrosecond);

void BM_LanguageChange(benchmark::State& state)
{
    Title title;
    game::MainMenu* menu = title.game->mainMenu();
    menu->populate();
    unsigned int language = 0;
    for (auto _ : state) {
        language = 1 - language;
        title.game->config().m_language = language;
        menu->onLanguageChanged();
    }
}
BENCHMARK(BM_LanguageChange)->Unit(benchmark::kMicrosecond);

} // namespace
