// The speech boxes of the "portal" look on the staged content, configured as the level scripts configure them, on a
// manual clock that steps a 60th of a second a frame.
// dialogueFrame: two boxes, the upper typing a 200-character phrase over 10.5 s (about the content's pace, a new
// character every second or third frame; skipped and typed again, untimed, when it ends), the lower complete with
// its cursor blinking. A frame is the animations step and the draw of both boxes; the baseline frame draws the same
// band tiles, sprites and labels as plain nodes of a scene (the typed length and the cursor's blink copied over
// before it, untimed). Both run in the same iteration, each measured to glFinish. Reports per frame, as medians:
// dialogue_ms, baseline_ms and ratio (goal at most 1.2), and allocs, the heap allocations of 600 frames of one
// phrase typing (goal 0, counted before the timed ones); the lit pixels of each frame show that both draw.
// dialogueSkip: the player in a long dialogue of 200-character phrases; one skip while a phrase types (its cancel
// and the next phrase's start in the other box), as a median in microseconds, with its heap allocations.

#include "bench/support/frametiming.h"
#include "bench/support/stage.h"
#include "tests/support/countingallocator.h"

#include "widgets/commondialoguestate.h"
#include "widgets/dialogue.h"
#include "widgets/dialoguestyleregistry.h"
#include "widgets/dialoguewidget.h"

#include "game/game.h"
#include "sfx/spanningsprite.h"

#include "animations/animationsanimations.h"
#include "dialogue/dialogue.h"
#include "jsglue/compiledfunction.h"
#include "os/clock.h"
#include "render/renderer.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <ctime>

namespace
{

using benchsupport::median;

constexpr int Width = 800;
constexpr int Height = 600;
constexpr double Step = 1000.0 / 60.0;
constexpr double TypingTime = 10500.0;
constexpr double OpeningTime = 300.0;

/// 200 characters of words, so that the phrase breaks at spaces over a few lines.
lyr::String longPhrase()
{
    std::string text;
    static const char* words[] = {"the", "gate", "of", "ash", "opens", "only", "to", "those", "who", "bring", "light"};
    for (size_t i = 0; text.size() < 200; ++i) {
        text += words[i % std::size(words)];
        text += ' ';
    }
    text.resize(200);
    text.back() = '.';
    return lyr::String(text);
}

/// A window of 800 x 600 over the staged content, a game whose "portal" look is configured as the scripts do, the
/// dialogue player in that look, and a scene for the boxes.
class Stage : public benchsupport::Stage
{
public:
    bool open(benchmark::State& state)
    {
        Setup setup;
        setup.manualClock = true;
        setup.actualResolution = true;
        if (!benchsupport::Stage::open(state, setup)) {
            return false;
        }
        widgets::DialogueStyleRegistry* registry = game->dialogueStyleRegistry();
        registry->setCommonStyleDecorationProperties("portal", lyr::Point2D(14, 12), "dialogue/corner_ul",
                                                     "dialogue/corner_ur", "dialogue/corner_ll", "dialogue/corner_lr");
        registry->setCommonStyleOpeningAndClosingAnimationProperties(
            "portal", {"dialogue/band_1", "dialogue/band_2", "dialogue/band_3"}, OpeningTime);
        registry->setCommonStyleUnderlayOptions("portal", "dialogue/band_3");
        registry->setCommonStylePortraitProperties("portal", lyr::Size2D(72, 72), 24, lyr::AColor(40, 30, 70, 0),
                                                   "dialogue/portrait_frame");
        registry->setCommonStyleFontProperties("portal", lyr::Point2D(16, 6), lyr::AColor(255, 210, 120, 0),
                                               lyr::AColor(255, 255, 255, 0), "Barcade Brawl Regular",
                                               "DejaVu Sans", 18, 16);
        registry->setCommonStyleTriangleProperties("portal", lyr::Point2D(24, 18), "interface/dialoguecursor", 4,
                                                   1200);
        registry->toggleShouldRenderCommonDecorationsForCommonStyle("portal", true);
        player = std::make_unique<widgets::Dialogue>();
        player->setGame(game.get());
        player->setStyle("portal");
        player->setDialogueSize(120, 120);
        if (!state0() || !state1()) {
            state.SkipWithError("the \"portal\" look made no speech box states");
            return false;
        }
        scene = lyr::makeRef<lyr::Scene>();
        renderer->add(scene.get());
        // Adding is queued until a frame.
        renderer->runOnce();
        return true;
    }

    void close()
    {
        if (renderer == nullptr) {
            return;
        }
        if (scene) {
            scene->clearNodes();
        }
        if (plain) {
            plain->clearNodes();
        }
        player.reset();
        renderer->animations()->clearNow();
        benchsupport::Stage::close();
    }

    widgets::CommonDialogueState* state0() const { return commonState(0); }
    widgets::CommonDialogueState* state1() const { return commonState(1); }

    /// One frame: the clock's step, the animations and the boxes' draw.
    void frame() const
    {
        clock.advance(Step);
        renderer->animations()->_process();
        scene->render();
    }
    /// Frames until the time has passed.
    void run(double ms) const
    {
        for (double t = 0; t < ms; t += Step) {
            frame();
        }
    }

    lyr::os::ManualClock& clock = benchsupport::programClock();
    std::unique_ptr<widgets::Dialogue> player;
    lyr::Ref<lyr::Scene> scene;
    lyr::Ref<lyr::Scene> plain;

protected:
    void dropScenes() override
    {
        scene = nullptr;
        plain = nullptr;
    }

private:
    widgets::CommonDialogueState* commonState(unsigned int box) const
    {
        return dynamic_cast<widgets::CommonDialogueState*>(player->widget(box)->state());
    }
};

/// What a box draws, as plain nodes of a scene, with the two things that change from frame to frame.
class PlainBox
{
public:
    void build(lyr::Scene* scene, const widgets::CommonDialogueState* box)
    {
        source = box;
        const sfx::SpanningSprite* band = box->underlay();
        const lyr::String texture = band->innerSprite()->textureName();
        const lyr::AColor color = band->color();
        band->forEachTile([&](const lyr::Rect2D& area, const lyr::Rect2D& coordinates) {
            lyr::Sprite2D* tile = add(scene);
            tile->setTexureName(texture);
            tile->setTextureCoordinates(coordinates);
            tile->setArea(area);
            tile->setColor(color);
        });
        for (const lyr::Sprite2D* sprite : {box->portraitBackground(), box->portrait(), box->portraitFrame()}) {
            copy(scene, sprite);
        }
        name = label(scene, box->nameLabel());
        phrase = label(scene, box->phraseLabel());
        for (int corner = 0; corner < 4; ++corner) {
            copy(scene, box->decoration(corner));
        }
        cursor = copy(scene, box->cursor());
        mirror();
    }

    /// The typed length and the cursor's blink, as the box shows them now.
    void mirror() const
    {
        const lyr::Maybe<unsigned int> limit = source->phraseLabel()->renderingStringLimit();
        if (limit.exists() && (!phrase->renderingStringLimit().exists() ||
                               phrase->renderingStringLimit().value() != limit.value())) {
            phrase->setRenderingStringLimit(limit.value());
        }
        const bool shown = source->cursor()->active() && source->cursor()->visible();
        if (cursor->visible() != shown) {
            cursor->setVisible(shown);
        }
    }

    size_t tiles = 0;

private:
    lyr::Sprite2D* add(lyr::Scene* scene)
    {
        auto* sprite = new lyr::Sprite2D();
        scene->addNode(sprite);
        ++tiles;
        return sprite;
    }

    lyr::Sprite2D* copy(lyr::Scene* scene, const lyr::Sprite2D* from)
    {
        auto* sprite = new lyr::Sprite2D();
        scene->addNode(sprite);
        sprite->setTexureName(from->textureName());
        sprite->setTextureCoordinates(from->textureCoordinates());
        sprite->setArea(from->area());
        sprite->setColor(from->color());
        return sprite;
    }

    static lyr::Label* label(lyr::Scene* scene, const lyr::Label* from)
    {
        auto* made = new lyr::Label(from->font(), from->point(), from->string());
        made->setHasFormatting(false);
        made->setSize(from->size());
        made->setColor(from->color());
        made->setLineSpacingRatio(from->lineSpacingRatio());
        made->setBreakText(from->breakText());
        made->setMaximalLineWidth(from->maximalLineWidth());
        made->setVisible(from->visible());
        scene->addNode(made);
        return made;
    }

    const widgets::CommonDialogueState* source = nullptr;
    lyr::Label* name = nullptr;
    lyr::Label* phrase = nullptr;
    lyr::Sprite2D* cursor = nullptr;
};

void dialogueFrame(benchmark::State& state)
{
    Stage stage;
    if (!stage.open(state)) {
        stage.close();
        return;
    }
    widgets::DialogueWidget* upper = stage.player->widget(0);
    widgets::DialogueWidget* lower = stage.player->widget(1);
    const lyr::Point2D middle(Width / 2.0, Height / 2.0);
    upper->moveTo(lyr::Point2D(middle.x(), middle.y() + 120));
    lower->moveTo(lyr::Point2D(middle.x(), middle.y() - 120));
    stage.scene->addNode(upper);
    stage.scene->addNode(lower);
    upper->setWidgetState(stage.renderer, "dialogue/keeper", "Keeper");
    lower->setWidgetState(stage.renderer, "dialogue/tavri", "Tavri");
    upper->playOpeningAnimation([] {});
    lower->playOpeningAnimation([] {});
    stage.renderer->runOnce();
    stage.run(OpeningTime + 50);
    // The lower box's short phrase ends at once and its cursor blinks.
    const lyr::String phrase = longPhrase();
    const auto retype = [&] {
        upper->trySkipPhrase(stage.renderer);
        upper->playPhraseAnimation(stage.renderer, stage.game.get(), phrase, TypingTime, "", [] {});
    };
    upper->playPhraseAnimation(stage.renderer, stage.game.get(), phrase, TypingTime, "", [] {});
    lower->playPhraseAnimation(stage.renderer, stage.game.get(), "The road is clear.", 100, "yellow", [] {});
    stage.run(2000);
    if (!stage.state0()->phrasePlaying() || !stage.state1()->cursor()->active()) {
        state.SkipWithError("the boxes are not typing and blinking");
        stage.close();
        return;
    }

    stage.plain = lyr::makeRef<lyr::Scene>();
    stage.renderer->add(stage.plain.get());
    stage.renderer->runOnce();
    PlainBox plainUpper, plainLower;
    plainUpper.build(stage.plain.get(), stage.state0());
    plainLower.build(stage.plain.get(), stage.state1());
    stage.renderer->runOnce();

    // Warm-up over a whole phrase and many blinks: glyphs cached, quads taken, textures uploaded, and the driver's
    // code for every state the frames reach compiled (a software driver compiles it on first use, allocating).
    retype();
    for (int frame = 0; frame < 700; ++frame) {
        stage.frame();
        plainUpper.mirror();
        plainLower.mirror();
        stage.plain->render();
    }
    glFinish();
    const double boxLit = benchsupport::litPixels(stage.scene.get(), Width, Height);
    const double plainLit = benchsupport::litPixels(stage.plain.get(), Width, Height);
    // 600 frames of one phrase typing from its start.
    retype();
    long allocations = 0;
    long firstFrameAllocations = 0;
    for (int frame = 0; frame < 600; ++frame) {
        const long before = lyrtest::allocationCount();
        stage.frame();
        const long made = lyrtest::allocationCount() - before;
        allocations += made;
        firstFrameAllocations += frame == 0 ? made : 0;
    }
    if (!stage.state0()->phrasePlaying()) {
        state.SkipWithError("the phrase ended within the counted frames");
        stage.close();
        return;
    }
    int phrases = 0;

    std::vector<double> boxMs, plainMs, boxCpu, plainCpu;
    boxMs.reserve(state.max_iterations);
    plainMs.reserve(state.max_iterations);
    boxCpu.reserve(state.max_iterations);
    plainCpu.reserve(state.max_iterations);
    for (auto _ : state) {
        if (!stage.state0()->phrasePlaying()) {
            retype();
            ++phrases;
        }
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        double wall = benchsupport::nowMs(CLOCK_MONOTONIC);
        double cpu = benchsupport::nowMs(CLOCK_PROCESS_CPUTIME_ID);
        stage.frame();
        glFinish();
        boxMs.push_back(benchsupport::nowMs(CLOCK_MONOTONIC) - wall);
        boxCpu.push_back(benchsupport::nowMs(CLOCK_PROCESS_CPUTIME_ID) - cpu);
        plainUpper.mirror();
        plainLower.mirror();
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        wall = benchsupport::nowMs(CLOCK_MONOTONIC);
        cpu = benchsupport::nowMs(CLOCK_PROCESS_CPUTIME_ID);
        stage.plain->render();
        glFinish();
        plainMs.push_back(benchsupport::nowMs(CLOCK_MONOTONIC) - wall);
        plainCpu.push_back(benchsupport::nowMs(CLOCK_PROCESS_CPUTIME_ID) - cpu);
    }
    const double d = median(boxMs), p = median(plainMs);
    const double dc = median(boxCpu), pc = median(plainCpu);
    state.counters["dialogue_ms"] = d;
    state.counters["baseline_ms"] = p;
    state.counters["ratio"] = p > 0 ? d / p : 0.0;
    state.counters["dialogue_cpu_ms"] = dc;
    state.counters["baseline_cpu_ms"] = pc;
    state.counters["cpu_ratio"] = pc > 0 ? dc / pc : 0.0;
    state.counters["allocs"] = static_cast<double>(allocations);
    state.counters["allocs_first_frame"] = static_cast<double>(firstFrameAllocations);
    state.counters["dialogue_lit_pixels"] = boxLit;
    state.counters["baseline_lit_pixels"] = plainLit;
    state.counters["band_tiles"] = static_cast<double>(plainUpper.tiles + plainLower.tiles);
    state.counters["phrases_typed_again"] = phrases;
    state.SetLabel(stage.renderer->drawsWithShaders() ? "shader path" : "fixed-function path");
    stage.close();
}
BENCHMARK(dialogueFrame)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void dialogueSkip(benchmark::State& state)
{
    Stage stage;
    if (!stage.open(state)) {
        stage.close();
        return;
    }
    const int phrases = static_cast<int>(state.max_iterations) + 4;
    auto dialogue = lyr::makeRef<lyr::dialogue::Dialogue>();
    const lyr::String text = longPhrase();
    for (int i = 0; i < phrases; ++i) {
        lyr::dialogue::Phrase phrase;
        phrase.setActorName(i % 2 ? "Tavri" : "Keeper");
        phrase.setActorPortrait(i % 2 ? "dialogue/tavri" : "dialogue/keeper");
        phrase.setPhrase(text);
        phrase.setDuration(5000);
        dialogue->addPhrase(phrase);
    }
    stage.player->playDialogue(dialogue.get(), stage.scene.get(), jsglue::CompiledFunction());
    stage.renderer->runOnce();
    stage.run(OpeningTime + 50);
    if (stage.player->phraseIndex() != 0) {
        state.SkipWithError("the first phrase did not start");
        stage.close();
        return;
    }
    std::vector<double> skipUs;
    skipUs.reserve(state.max_iterations);
    long allocations = 0;
    for (auto _ : state) {
        // The phrase typing for a few frames, then skipped.
        for (int frame = 0; frame < 3; ++frame) {
            stage.frame();
        }
        const long before = lyrtest::allocationCount();
        const double wall = benchsupport::nowMs(CLOCK_MONOTONIC);
        stage.player->trySkipPhrase();
        skipUs.push_back((benchsupport::nowMs(CLOCK_MONOTONIC) - wall) * 1000.0);
        allocations += lyrtest::allocationCount() - before;
    }
    state.counters["skip_us"] = median(skipUs);
    state.counters["skip_allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["phrases_skipped"] = stage.player->phraseIndex();
    stage.close();
}
BENCHMARK(dialogueSkip)->Iterations(1000)->Unit(benchmark::kMicrosecond);

} // namespace
