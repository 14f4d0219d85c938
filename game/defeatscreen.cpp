/*
 * Shows the defeat text as single letters that fly from a scattered row into a centred word and
 * then bob. enterScreen queues the loading and starts the transition, which calls onPopulated to
 * build the scene and later onReady to schedule the flights and start the sound; each flight's end
 * starts that letter's bob. keyPressed submits the score and goes on to the highscores. Delayed
 * callbacks check m_alive, m_visit and m_leaving before they act, so those left from an earlier
 * visit do nothing. Scripts set the look through the functions registered in tryInitContext.
 */
#include "game/defeatscreen.h"

#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/highscoretable.h"
#include "game/leveltransition.h"
#include "game/natives/nativetable.h"
#include "game/natives/treelookup.h"
#include "game/randomdraws.h"
#include "utils/cp1251.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/animationsmovement.h"
#include "animations/callback.h"
#include "font/font.h"
#include "gl/camera.h"
#include "jsglue/callables.h"
#include "os/irrklang/irrklang.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "plugins/jsglue/context.h"
#include "render/renderer.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"

#include <cmath>
#include <functional>
#include <type_traits>
#include <utility>

namespace game
{

namespace
{

const char* const TreeName = "defeat_base";

// type_identity_t keeps the argument out of template deduction, so the caller names the parameter
// types and a lambda converts to std::function.
template <typename... A>
::jsglue::Callable* makeFunction(std::type_identity_t<std::function<void(A...)>> function)
{
    return new ::jsglue::VoidLambda<A...>(std::move(function));
}

lyr::Point2D centreOf(lyr::Label* label)
{
    const lyr::Rect2D area = label->area();
    // Takes area[0] as the left upper corner, with y growing upwards: a corner at (100, 80) and a
    // size of 20 by 40 give (110, 60).
    return lyr::Point2D(area[0].x() + area.width() / 2, area[0].y() - area.height() / 2);
}

} // namespace

DefeatScreen::DefeatScreen() : m_background(new lyr::Sprite2D())
{
    // The screen's own reference, given back in the destructor; it keeps the sprite across visits,
    // whatever the scenes do with theirs.
    m_background->addRef();
    m_background->setVisible(false);
    m_generator.seed(m_random_device());
}

DefeatScreen::~DefeatScreen()
{
    *m_alive = false;
    dropSound();
    clearLabels();
    m_background->delRef();
}

void DefeatScreen::setTexts(const lyr::String& first, const lyr::String& second)
{
    m_texts[0] = first;
    m_texts[1] = utf8_to_cp1251(second);
}

void DefeatScreen::setFontProperties(const lyr::String& fontName, unsigned int size, const lyr::AColor& color)
{
    // The font is looked up at once, so the game must be set and the font loaded by now. If it is
    // not found, size and colour keep their old values too.
    lyr::Font* font = m_game ? natives::findResource<lyr::Font>(m_game->renderer(), fontName) : nullptr;
    if (!font) {
        return;
    }
    m_font = font;
    m_font_size = size;
    m_color = color;
}

void DefeatScreen::setSpacingProperties(unsigned int letterSpacing, unsigned int scatterSpacing,
                                        unsigned int topOffset, double scatterHeight)
{
    // These values are read by build, so a change shows on the next visit. m_scatter_height is a
    // fraction of the screen's height, while the two spacings and the top offset are used
    // unscaled.
    m_letter_spacing = letterSpacing;
    m_scatter_spacing = scatterSpacing;
    m_top_offset = topOffset;
    m_scatter_height = scatterHeight;
}

void DefeatScreen::setAnimationProperties(double totalTime, double flightTime, double bobAmplitude, double bobTime)
{
    m_total_time = totalTime;
    m_flight_time = flightTime;
    m_bob_amplitude = bobAmplitude;
    m_bob_time = bobTime;
}

void DefeatScreen::enterScreen()
{
    if (!m_game) {
        return;
    }
    // Keys wait for the screen.
    m_leaving = true;
    Game* game = m_game;
    // Queued before startTransition, so that the pictures and fonts are there when onPopulated
    // looks for them.
    game->transition()->addTaskForPrefetchThread([game] { return game->performLoadingTree(TreeName, TreeName); });
    game->transition()->startTransition([this] { onPopulated(); }, [this] { onReady(); }, "defeat", LTT_Fade);
}

void DefeatScreen::onPopulated()
{
    m_leaving = false;
    // A new number for each visit: callbacks carry the number they were made with and stop when it
    // no longer matches.
    ++m_visit;
    lyr::Renderer* renderer = m_game ? m_game->renderer() : nullptr;
    if (!renderer) {
        return;
    }
    auto* scene = new lyr::Scene();
    scene->setRenderer(renderer);
    scene->setCamera(new lyr::OrthographicCamera());

    initBackground(m_background_name);
    const lyr::Pair<double, double>& actual = ScreenResolution::actualResolution();
    const double W = actual.first;
    const double H = actual.second;
    // Without options ever found the picture's size is unknown: the background is neither scaled nor placed.
    if (m_background_height > 0) {
        // Full height with the proportions kept: a 1024 by 768 picture on 1920 by 1080 becomes
        // 1440 wide and spans x from 240 to 1680. One that comes out wider than the screen starts
        // at a negative x and loses the same amount on both sides.
        const double w = H / m_background_height * m_background_width;
        m_background->setArea(lyr::Rect2D((W - w) / 2, 0, (W - w) / 2 + w, H));
    }
    scene->addNode(m_background);

    build();
    for (lyr::Label* letter : m_letters) {
        scene->addNode(letter);
    }
    renderer->add(scene);
}

void DefeatScreen::initBackground(const lyr::String& name)
{
    if (!m_game) {
        return;
    }
    const Game::SpriteOptionsAndTexture found = m_game->fetchSpriteOptionsByName(name);
    if (found.first) {
        // The size is kept even if the texture is missing, and an earlier size survives a failed
        // lookup; the caller scales with whichever was found last.
        m_background_width = found.first->Rectangle.width();
        m_background_height = found.first->Rectangle.height();
    }
    if (found.first && found.second) {
        // Followed by name, as every screen's pictures: a tree unloaded later is never reached through the sprite.
        m_background->setTexureName(found.first->Texture);
        m_background->setTextureCoordinates(found.first->TextureRectangle);
        m_background->setArea(found.first->Rectangle);
        m_background->setVisible(true);
    }
}

void DefeatScreen::clearBackground() const
{
    // Only hides the sprite and lets go of its texture; the remembered size stays.
    m_background->setVisible(false);
    m_background->setTexture(nullptr);
}

void DefeatScreen::build()
{
    clearLabels();
    if (!m_game) {
        return;
    }
    // Language 0 takes the first text, any other the second. The loop below makes one label per
    // byte, which is why the second text is stored in a single-byte code page.
    const lyr::String& text = m_texts[m_game->currentLanguage() == 0 ? 0 : 1];
    const lyr::Pair<double, double>& actual = ScreenResolution::actualResolution();
    const double W = actual.first;
    const double H = actual.second;
    const double Hd = ScreenResolution::defaultResolution().second;
    const double scale = Hd > 0 ? H / Hd : 1.0;
    // The size follows the screen's height and is rounded down: 60 at 1080 against a default of
    // 768 gives 84.375, so 84.
    const auto size = static_cast<unsigned int>(std::floor(m_font_size * scale));

    double sum = 0;
    double m = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        auto* letter = new lyr::Label();
        letter->addRef();
        // Keeps a letter from being read as the start of formatting marks.
        letter->setHasFormatting(false);
        if (m_font) {
            letter->setFont(m_font);
        }
        letter->setSize(size);
        letter->setColor(m_color);
        letter->setString(lyr::String(std::string(1, text[i])));
        const lyr::Rect2D area = letter->area();
        // The sum of the widths places both rows; the greatest height becomes the lower bound for
        // the scattered letters.
        sum += area.width();
        m = std::max(m, area.height());
        m_letters.push_back(letter);
    }
    const size_t n = m_letters.size();
    // Leaves before n - 1 is computed, which would wrap for an empty text.
    if (n == 0) {
        return;
    }

    // The scattered row, in reversed order: the last letter stands leftmost.
    lyr::Vector<lyr::Point2D> starts(n);
    // Half the row's width left of the centre. On a screen 1000 wide, three letters of 40 with a
    // spacing of 20 take 160, so the last letter stands at 420, the middle one at 480 and the
    // first at 540.
    double x = W / 2 - ((n - 1) * static_cast<double>(m_scatter_spacing) + sum) / 2;
    for (size_t k = n; k-- > 0;) {
        lyr::Label* letter = m_letters[k];
        const double u = uniformUnit(m_generator);
        // The random factor spreads the heights between m and the given part of the screen: with m
        // = 50, a height of 1000, a fraction of 0.5 and u = 0.5, y is 50 + 0.5 * 450 = 275.
        letter->setPoint(x, m + u * (m_scatter_height * H - m));
        // Stored as a centre because the flight's end point is a centre as well.
        starts[k] = centreOf(letter);
        x += m_scatter_spacing + letter->area().width();
    }

    // The final word, centred; a blank takes its place but neither flies nor bobs.
    x = W / 2 - ((n - 1) * static_cast<double>(m_letter_spacing) + sum) / 2;
    const unsigned int visit = m_visit;
    const std::weak_ptr<bool> alive = m_alive;
    for (size_t k = 0; k < n; ++k) {
        lyr::Label* letter = m_letters[k];
        const lyr::Rect2D area = letter->area();
        if (letter->string() != " ") {
            // Puts the letter's lower edge m_top_offset below the top of the screen: for a height
            // of 768, an offset of 200 and a letter 40 high, the centre is at 588.
            const lyr::Point2D target(x + area.width() / 2, H - m_top_offset + area.height() / 2);

            auto* flight = new lyr::animations::SimpleMovement();
            flight->addRef();
            flight->setStartingPoint(starts[k]);
            flight->setEndingPoint(target);
            flight->setLooped(false);
            flight->setTime(m_flight_time);

            auto* bob = new lyr::animations::SimpleMovement();
            bob->addRef();
            bob->setStartingPoint(lyr::Point2D(target.x(), target.y() - m_bob_amplitude));
            bob->setEndingPoint(lyr::Point2D(target.x(), target.y() + m_bob_amplitude));
            bob->setLooped(true);
            bob->setTime(m_bob_time);

            auto* bobInstance = new lyr::animations::Instance();
            bobInstance->addRef();
            bobInstance->setAnimation(bob);
            bobInstance->setObject(letter);
            bobInstance->disableStateRestoringOnFinish();

            auto* flightInstance = new lyr::animations::Instance();
            flightInstance->addRef();
            flightInstance->setAnimation(flight);
            flightInstance->setObject(letter);
            // The letter is to stay where its flight ends, not return to the state it had before.
            flightInstance->disableStateRestoringOnFinish();
            // The callback holds its own reference, so the bob instance outlives a clearLabels
            // that comes before the flight's end.
            lyr::Ref<lyr::animations::Instance> heldBob(bobInstance);
            flightInstance->addCallbackOnEnd(new lyr::animations::FunctionCall([this, alive, visit, heldBob] {
                // The lock comes first, because the other tests read members through this and must
                // not run once the screen is gone.
                if (alive.lock() && visit == m_visit && !m_leaving && m_game && m_game->renderer()) {
                    m_game->renderer()->animations()->add(heldBob.get());
                }
            }));

            m_flight_animations.push_back(flight);
            m_flight_instances.push_back(flightInstance);
            m_bob_animations.push_back(bob);
            m_bob_instances.push_back(bobInstance);
        }
        // Runs for blanks too, so the gap between words stays open.
        x += m_letter_spacing + area.width();
    }
}

void DefeatScreen::clearLabels()
{
    // Gives back only the references taken in build; scenes, running animations and pending
    // callbacks keep theirs.
    for (lyr::Label* letter : m_letters) {
        letter->delRef();
    }
    for (lyr::animations::Instance* instance : m_flight_instances) {
        instance->delRef();
    }
    for (lyr::animations::Instance* instance : m_bob_instances) {
        instance->delRef();
    }
    for (lyr::animations::Animation* animation : m_flight_animations) {
        animation->delRef();
    }
    for (lyr::animations::Animation* animation : m_bob_animations) {
        animation->delRef();
    }
    // Emptied because both build and the destructor come here; a pointer left in a list would be
    // released twice.
    m_letters.clear();
    m_flight_instances.clear();
    m_bob_instances.clear();
    m_flight_animations.clear();
    m_bob_animations.clear();
}

void DefeatScreen::onReady()
{
    if (!m_game) {
        return;
    }
    const size_t k = m_flight_instances.size();
    if (k > 0) {
        // Spaces the starts evenly, counting only the flying letters. A total of 3, a flight of 1
        // and four letters give a step of 0.5: starts at 0, 0.5, 1 and 1.5, with the last landing
        // at 2.5, one step before the total.
        const double step = (m_total_time - m_flight_time) / static_cast<double>(k);
        const unsigned int visit = m_visit;
        const std::weak_ptr<bool> alive = m_alive;
        for (size_t i = 0; i < k; ++i) {
            // The pending start holds its instance until it fires or is dropped with the pipeline's steps.
            lyr::Ref<lyr::animations::Instance> instance(m_flight_instances[i]);
            auto start = [this, alive, visit, instance] {
                if (alive.lock() && visit == m_visit && !m_leaving && m_game && m_game->renderer()) {
                    m_game->renderer()->animations()->add(instance.get());
                }
            };
            m_game->insertRendererStep(lyr::pipeline::PIT_End,
                                       new lyr::pipeline::DelayedTask(lyr::pipeline::makeFunction(start),
                                                                      static_cast<double>(i) * step));
        }
    }
    // Stops and releases a sound left from before, since m_sound is about to be overwritten.
    dropSound();
    m_sound = m_game->playSound("gameover", false, true);
    if (m_sound) {
        // Pairs with the drop in dropSound, so the handle stays valid for as long as m_sound
        // points to it.
        m_sound->grab();
    }
}

void DefeatScreen::dropSound()
{
    if (m_sound) {
        m_sound->stop();
        m_sound->drop();
        m_sound = nullptr;
    }
}

void DefeatScreen::keyPressed(const lyr::input::KeyPressEvent&)
{
    // The state's handler is off once the highscore transition starts; a second key of the same frame is ignored.
    if (!m_game || m_leaving) {
        return;
    }
    // Besides blocking further keys, this keeps flights and bobs that are still pending from
    // starting while the screen fades.
    m_leaving = true;
    dropSound();
    GameplayProcess* process = m_game->gameplayProcess();
    // Without a gameplay process a score of 0 is submitted.
    m_game->highscore()->submitHighscore(process ? process->lastPlayerScore() : 0);
    Game* game = m_game;
    // Queued before the request: a task queued once the transition has started waits for the one after it.
    game->transition()->addAfterClearTask([this, game] {
        // The sprite is changed through the main thread, and this is requested ahead of unloading
        // the tree its texture comes from.
        game->runOnMainThread([this] { clearBackground(); });
        game->performUnloadingTree(TreeName);
    });
    game->enterHighscoreScreen();
}

bool DefeatScreen::tryInitContext(lyr::jsglue::Context& context, std::string& error)
{
    struct Native
    {
        const char* member;
        const char* name;
        ::jsglue::Callable* callable;
    };
    // Each row pairs the member name that scripts use with the global name of the registered
    // callable. The lambdas capture this, so the screen must outlive any script call to them.
    const Native rows[] = {
        {"setBackground", "defeat_screen_set_background",
         makeFunction<lyr::String>([this](lyr::String name) { setBackground(name); })},
        {"setTexts", "defeat_screen_set_texts",
         makeFunction<lyr::String, lyr::String>([this](lyr::String first, lyr::String second) {
             setTexts(first, second);
         })},
        {"setFontProperties", "defeat_screen_set_font_properties",
         makeFunction<lyr::String, unsigned int, lyr::AColor>(
             [this](lyr::String font, unsigned int size, lyr::AColor color) { setFontProperties(font, size, color); })},
        {"setSpacingProperties", "defeat_screen_set_spacing_properties",
         makeFunction<unsigned int, unsigned int, unsigned int, double>(
             [this](unsigned int letter, unsigned int scatter, unsigned int top, double height) {
                 setSpacingProperties(letter, scatter, top, height);
             })},
        {"setAnimationProperties", "defeat_screen_set_animation_properties",
         makeFunction<double, double, double, double>([this](double total, double flight, double amplitude,
                                                             double bob) {
             setAnimationProperties(total, flight, amplitude, bob);
         })},
    };
    lyr::String snippet = "game.DefeatScreen = {};\n";
    for (const Native& row : rows) {
        // The height is passed as a function, not a number, so it can be asked for after this
        // registration; without a renderer it gives 0.
        context.registerCallable(row.name, natives::screenNumbers(row.name, row.callable, [this] {
                                     return m_game && m_game->renderer() ? natives::windowHeightOf(m_game) : 0.0;
                                 }),
                                 true);
        snippet += "game.DefeatScreen." + lyr::String(row.member) + " = " + row.name + ";\n";
    }
    lyr::String message;
    // Evaluated after the loop because the snippet refers to the registered names; it also needs a
    // global "game" object in the context. On failure the message goes to error, and the callables
    // stay registered.
    if (!context.eval(snippet, true, &message)) {
        error = std::string(message);
        return false;
    }
    return true;
}

} // namespace game
