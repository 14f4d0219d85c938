// The on-screen keyboard on the staged pictures and fonts, with the look and the two layouts keyboard.js gives it,
// on an 800 x 600 window and a Game for the key bindings (no sound loaded).
// keyboardDraw: the English layout, first key selected, against the same key pictures, symbols and labels as plain
// nodes of a scene, both in the same iteration, each measured to glFinish. Reports as medians keyboard_ms,
// baseline_ms and ratio (goal at most 1.2); the lit pixels of each frame show that both draw.
// keyboardInput: the heap allocations (goal 0) of navigation (each bound direction, with wrap-around), of character
// key presses and releases, and of the special keys (Caps Lock, the language switch, the arrows, Backspace, Enter),
// each per event, counted after one warm-up round; and the time of one navigation step in microseconds.

#include "bench/support/frametiming.h"
#include "bench/support/stage.h"
#include "tests/support/countingallocator.h"

#include "widgets/virtualkeyboard.h"
#include "widgets/virtualkeyboardbutton.h"

#include "game/config.h"
#include "game/game.h"
#include "game/keymapping.h"

#include "input/events.h"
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

using Button = widgets::VirtualKeyboardButton;
using Rows = lyr::Vector<lyr::Vector<lyr::String>>;

lyr::Vector<lyr::String> row(std::initializer_list<const char*> tokens)
{
    lyr::Vector<lyr::String> made;
    for (const char* token : tokens) {
        made.push_back(lyr::String(token));
    }
    return made;
}

/// The keyboard with keyboard.js's look and layouts, shown in a scene of a window.
class Stage : public benchsupport::Stage
{
public:
    bool open(benchmark::State& state)
    {
        Setup setup;
        setup.actualResolution = true;
        if (!benchsupport::Stage::open(state, setup)) {
            return false;
        }
        keyboard = lyr::makeRef<widgets::VirtualKeyboard>();
        keyboard->setGame(game.get());
        keyboard->bindOnEntered([this](const lyr::String& text) { entered += text.size(); });
        keyboard->bindOnArrowLeft([this] { ++others; });
        keyboard->bindOnArrowRight([this] { ++others; });
        keyboard->bindOnBackspace([this] { ++others; });
        keyboard->bindOnSubmit([this] { ++others; });
        keyboard->setOptionsForButtonType(0, "keyboard/key", "keyboard/key_pressed");
        keyboard->setOptionsForButtonType(1, "keyboard/long_key", "keyboard/long_key_pressed");
        const char* symbols[] = {"backspace", "caps_lock", "arrow_left", "arrow_right", "lang_switch", "enter"};
        for (int type = 1; type <= 6; ++type) {
            keyboard->setOptionsForOverlay(type, lyr::String("keyboard/") + symbols[type - 1]);
        }
        keyboard->setFont("DejaVu Sans", 18, lyr::AColor(255, 255, 255, 0));
        keyboard->setTopOffsets(8, 10);
        keyboard->setColors(lyr::AColor(200, 200, 220, 0), lyr::AColor(255, 220, 120, 0));
        const auto digits = row({"1!", "2@", "3#", "4$", "5%", "6^", "7&", "8*", "9(", "0)"});
        const auto lastRow = row({"CAPS_LOCK", "LANG_SWITCH", "BACKSPACE", "ENTER"});
        keyboard->addLayout(Rows{digits,
                                 row({"qQ", "wW", "eE", "rR", "tT", "yY", "uU", "iI", "oO", "pP"}),
                                 row({"aA", "sS", "dD", "fF", "gG", "hH", "jJ", "kK", "lL"}),
                                 row({"zZ", "xX", "cC", "vV", "bB", "nN", "mM", "ARROW_LEFT", "ARROW_RIGHT"}),
                                 lastRow});
        keyboard->addLayout(
            Rows{digits,
                 row({"йЙ", "цЦ", "уУ", "кК", "еЕ", "нН", "гГ", "шШ", "щЩ", "зЗ", "хХ", "ъЪ"}),
                 row({"фФ", "ыЫ", "вВ", "аА", "пП", "рР", "оО", "лЛ", "дД", "жЖ", "эЭ"}),
                 row({"яЯ", "чЧ", "сС", "мМ", "иИ", "тТ", "ьЬ", "бБ", "юЮ", "ARROW_LEFT", "ARROW_RIGHT"}), lastRow});
        keyboard->updateLayout();
        if (keyboard->font() == nullptr || keyboard->unpressedOptionsForType(Button::ButtonType::COMMON) == nullptr) {
            state.SkipWithError("the keyboard's look is not in the staged content");
            return false;
        }
        scene = lyr::makeRef<lyr::Scene>();
        renderer->add(scene.get());
        scene->addNode(keyboard.get());
        // Adding is queued until a frame.
        renderer->runOnce();
        return keyboard->scene() == scene.get();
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
        benchsupport::Stage::close();
    }

    /// The English layout's keys as plain sprites and labels of their own scene.
    size_t buildPlain()
    {
        plain = lyr::makeRef<lyr::Scene>();
        renderer->add(plain.get());
        size_t nodes = 0;
        widgets::VirtualKeyboard::eachLayout(keyboard->layouts()[0], [&](Button* button) {
            for (const lyr::Sprite2D* from : {button->sprite(), button->overlay()}) {
                if (from == nullptr) {
                    continue;
                }
                auto* sprite = new lyr::Sprite2D();
                plain->addNode(sprite);
                sprite->setTexureName(from->textureName());
                sprite->setTextureCoordinates(from->textureCoordinates());
                sprite->setArea(from->area());
                sprite->setColor(from->color());
                ++nodes;
            }
            if (const lyr::Label* from = button->label()) {
                auto* label = new lyr::Label(from->font(), from->point(), from->string());
                label->setSize(from->size());
                label->setColor(from->color());
                plain->addNode(label);
                ++nodes;
            }
        });
        renderer->runOnce();
        return nodes;
    }

    int key(game::KeyMappingConfigEntry entry) const { return game->config().m_key_mapping.value(entry); }
    void tap(game::KeyMappingConfigEntry entry) const
    {
        lyr::input::KeyPressEvent press;
        press.Key = key(entry);
        keyboard->handleKeyPressed(press);
        lyr::input::KeyReleaseEvent release;
        release.Key = key(entry);
        keyboard->handleKeyReleased(release);
    }

    lyr::Ref<widgets::VirtualKeyboard> keyboard;
    lyr::Ref<lyr::Scene> scene;
    lyr::Ref<lyr::Scene> plain;
    size_t entered = 0;
    int others = 0;

protected:
    void dropScenes() override
    {
        keyboard = nullptr;
        scene = nullptr;
        plain = nullptr;
    }
};

void keyboardDraw(benchmark::State& state)
{
    Stage stage;
    if (!stage.open(state)) {
        if (!state.error_occurred()) {
            state.SkipWithError("the keyboard did not join its scene");
        }
        stage.close();
        return;
    }
    const size_t nodes = stage.buildPlain();
    // Warm-up: glyphs cached, quads taken, textures uploaded.
    for (int frame = 0; frame < 10; ++frame) {
        stage.scene->render();
        stage.plain->render();
    }
    glFinish();
    const double keyboardLit = benchsupport::litPixels(stage.scene.get(), Width, Height);
    const double plainLit = benchsupport::litPixels(stage.plain.get(), Width, Height);
    std::vector<double> keyboardMs, plainMs, keyboardCpu, plainCpu;
    keyboardMs.reserve(state.max_iterations);
    plainMs.reserve(state.max_iterations);
    keyboardCpu.reserve(state.max_iterations);
    plainCpu.reserve(state.max_iterations);
    long allocations = 0;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        const long before = lyrtest::allocationCount();
        double wall = benchsupport::nowMs(CLOCK_MONOTONIC);
        double cpu = benchsupport::nowMs(CLOCK_PROCESS_CPUTIME_ID);
        stage.scene->render();
        glFinish();
        keyboardMs.push_back(benchsupport::nowMs(CLOCK_MONOTONIC) - wall);
        keyboardCpu.push_back(benchsupport::nowMs(CLOCK_PROCESS_CPUTIME_ID) - cpu);
        allocations += lyrtest::allocationCount() - before;
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        wall = benchsupport::nowMs(CLOCK_MONOTONIC);
        cpu = benchsupport::nowMs(CLOCK_PROCESS_CPUTIME_ID);
        stage.plain->render();
        glFinish();
        plainMs.push_back(benchsupport::nowMs(CLOCK_MONOTONIC) - wall);
        plainCpu.push_back(benchsupport::nowMs(CLOCK_PROCESS_CPUTIME_ID) - cpu);
    }
    const double k = median(keyboardMs), p = median(plainMs);
    const double kc = median(keyboardCpu), pc = median(plainCpu);
    state.counters["keyboard_ms"] = k;
    state.counters["baseline_ms"] = p;
    state.counters["ratio"] = p > 0 ? k / p : 0.0;
    state.counters["keyboard_cpu_ms"] = kc;
    state.counters["baseline_cpu_ms"] = pc;
    state.counters["cpu_ratio"] = pc > 0 ? kc / pc : 0.0;
    // Drawing is not an allocation goal here; shown for completeness, per frame.
    state.counters["draw_allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["plain_nodes"] = static_cast<double>(nodes);
    state.counters["keyboard_lit_pixels"] = keyboardLit;
    state.counters["baseline_lit_pixels"] = plainLit;
    state.SetLabel(stage.renderer->drawsWithShaders() ? "shader path" : "fixed-function path");
    stage.close();
}
BENCHMARK(keyboardDraw)->Iterations(2000)->Unit(benchmark::kMicrosecond);

/// Allocations of a kind of input and its events (a press and a release each).
struct Round
{
    long navigation = 0, characters = 0, specials = 0;
    long navigationEvents = 0, characterEvents = 0, specialEvents = 0;
};

void keyboardInput(benchmark::State& state)
{
    Stage stage;
    if (!stage.open(state)) {
        if (!state.error_occurred()) {
            state.SkipWithError("the keyboard did not join its scene");
        }
        stage.close();
        return;
    }
    using game::KMCE_Bomb;
    using game::KMCE_Down;
    using game::KMCE_Left;
    using game::KMCE_Melee;
    using game::KMCE_Right;
    using game::KMCE_Shoot;
    using game::KMCE_Up;
    const auto count = [](long& into, long& events, int n, const auto& what) {
        const long before = lyrtest::allocationCount();
        what();
        into += lyrtest::allocationCount() - before;
        events += n;
    };
    // One round from the first key: around the rows both ways, a character typed with each press key, then every
    // special key pressed (Caps Lock and the language switch twice, so that it ends as it began); back on layout 0's
    // first key in lower case.
    const auto round = [&](Round& r) {
        const auto nav = [&](game::KeyMappingConfigEntry entry, int n) {
            count(r.navigation, r.navigationEvents, 2 * n, [&] {
                for (int i = 0; i < n; ++i) {
                    stage.tap(entry);
                }
            });
        };
        const auto hit = [&](int n) {
            count(r.specials, r.specialEvents, 2 * n, [&] {
                for (int i = 0; i < n; ++i) {
                    stage.tap(KMCE_Shoot);
                }
            });
        };
        nav(KMCE_Right, 11); // past the end of row 0 to key 1 of row 1
        nav(KMCE_Down, 6);   // round all five rows
        nav(KMCE_Left, 1);
        nav(KMCE_Up, 1); // "q"
        count(r.characters, r.characterEvents, 3 * 2, [&] {
            stage.tap(KMCE_Shoot);
            stage.tap(KMCE_Melee);
            stage.tap(KMCE_Bomb);
        });
        nav(KMCE_Up, 2); // up past row 0 to Caps Lock
        hit(2);
        nav(KMCE_Right, 1); // the language switch
        hit(2);
        nav(KMCE_Right, 1); // Backspace
        hit(1);
        nav(KMCE_Right, 1); // Enter
        hit(1);
        nav(KMCE_Up, 1);
        nav(KMCE_Right, 4); // the left arrow
        hit(1);
        nav(KMCE_Right, 1); // the right arrow
        hit(1);
        nav(KMCE_Right, 1); // on to the last row's first key
        nav(KMCE_Down, 1);  // and round to the first key
    };
    Round warmUp;
    round(warmUp);
    Round counted;
    std::vector<double> stepUs;
    stepUs.reserve(state.max_iterations);
    for (auto _ : state) {
        round(counted);
        lyr::input::KeyPressEvent press;
        press.Key = stage.key(KMCE_Right);
        const double wall = benchsupport::nowMs(CLOCK_MONOTONIC);
        stage.keyboard->handleKeyPressed(press);
        stepUs.push_back((benchsupport::nowMs(CLOCK_MONOTONIC) - wall) * 1000.0);
        stage.tap(KMCE_Left);
    }
    const auto per = [](long allocations, long events) {
        return events > 0 ? static_cast<double>(allocations) / static_cast<double>(events) : 0.0;
    };
    state.counters["navigation_allocs"] = per(counted.navigation, counted.navigationEvents);
    state.counters["character_allocs"] = per(counted.characters, counted.characterEvents);
    state.counters["special_allocs"] = per(counted.specials, counted.specialEvents);
    state.counters["step_us"] = median(stepUs);
    state.counters["entered_bytes"] = static_cast<double>(stage.entered);
    state.counters["other_callbacks"] = stage.others;
    state.counters["layout"] = stage.keyboard->currentLayout();
    state.counters["lower_case"] = stage.keyboard->isLowerCase() ? 1 : 0;
    state.counters["back_at_first_key"] = stage.keyboard->currentRow() == 0 && stage.keyboard->currentKey() == 0;
    stage.close();
}
BENCHMARK(keyboardInput)->Iterations(200)->Unit(benchmark::kMicrosecond);

} // namespace
