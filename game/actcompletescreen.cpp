/*
 * Runs the screen that ends a chapter, on which the player takes one of several offered artifacts.
 * Scripts first store texts, fonts, colours and distances through the callables of tryInitContext;
 * enterScreen then queues the loading of the pictures and starts a transition, whose callback
 * onPopulated builds the scene from those values. Keys and clicks move m_selected through
 * m_offered, and displayCurrentArtifact shows the result; a key without a direction takes the
 * artifact and goes on. The sprites and labels live as long as the screen and serve each showing
 * again, so leaving it strips the sprites of their textures and unloads the picture tree.
 */
#include "game/actcompletescreen.h"

#include "game/artifacts/abstractartifact.h"
#include "game/artifacts/registry.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/keymapping.h"
#include "game/leveltransition.h"
#include "utils/cp1251.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "core/refcountable.h"
#include "font/font.h"
#include "gl/camera.h"
#include "input/events.h"
#include "input/keys.h"
#include "jsglue/callables.h"
#include "plugins/jsglue/context.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/tree.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace game
{

namespace
{

// Loading in enterScreen and unloading in releaseAfterClear both use this name, so that the tree
// which goes is the one that came.
const char* const TreeName = "artifactselect_base";
const lyr::AColor OpaqueWhite(255, 255, 255, 0);

// The entry of the language; entry 0 when the list has none for it; the empty text for an empty list.
lyr::String forLanguage(const lyr::Vector<lyr::String>& texts, unsigned int language)
{
    // With two texts, language 1 gets entry 1, while language 5 falls back to entry 0.
    if (language < texts.size()) {
        return texts[language];
    }
    return texts.empty() ? lyr::String() : texts[0];
}

// Texts from scripts: the second one (Russian) reaches the bitmap fonts in code page 1251.
lyr::Vector<lyr::String> convertSecondText(lyr::Vector<lyr::String> texts)
{
    if (texts.size() >= 2) {
        texts[1] = utf8_to_cp1251(texts[1]);
    }
    return texts;
}

// Measures the label with its present font and string, so callers set both before they ask.
lyr::Size2D labelSize(lyr::Label* label)
{
    const lyr::Rect2D area = label->area();
    return lyr::Size2D(area.width(), area.height());
}

// The options' texture (followed by name, so that a tree unloaded later is never reached through the sprite) and
// texture rectangle.
void takePicture(lyr::Sprite2D* sprite, const lyr::Sprite2D::Options& options)
{
    sprite->setTexureName(options.Texture);
    sprite->setTextureCoordinates(options.TextureRectangle);
}

// Callers read through the first pointer without a further check, so this has to hold before they
// do.
bool found(const Game::SpriteOptionsAndTexture& options)
{
    return options.first != nullptr && options.second != nullptr;
}

// Null when the renderer, its default tree or the font is missing; onPopulated then leaves the
// label concerned out of the scene.
lyr::Font* defaultTreeFont(lyr::Renderer* renderer, const lyr::String& name)
{
    lyr::resource::Tree* tree = renderer ? renderer->tree("") : nullptr;
    return tree ? tree->get<lyr::Font>(name) : nullptr;
}

// y grows upwards: a sprite 100 high with its middle at 300 has its top at 350 and its bottom at
// 250.
double top(const lyr::Sprite2D* sprite)
{
    return sprite->middle().y() + sprite->size().height / 2.0;
}

double bottom(const lyr::Sprite2D* sprite)
{
    return sprite->middle().y() - sprite->size().height / 2.0;
}

// type_identity_t keeps the compiler from deducing A from the argument. The caller names the
// types, and a lambda can then convert to the std::function.
template <typename... A>
::jsglue::Callable* makeFunction(std::type_identity_t<std::function<void(A...)>> function)
{
    return new ::jsglue::VoidLambda<A...>(std::move(function));
}

void setLabelLook(lyr::Label* label, const lyr::AColor& color, unsigned int size, double lineSpacing)
{
    label->setColor(color);
    label->setSize(size);
    label->setLineSpacingRatio(static_cast<float>(lineSpacing));
}

} // namespace

ActCompleteScreen::ActCompleteScreen()
    : m_background(new lyr::Sprite2D()), m_overlay(new lyr::Sprite2D()), m_title_label(new lyr::Label()),
      m_key_hint_label(new lyr::Label()), m_selection_underlay(new lyr::Sprite2D()),
      m_selection_overlay(new lyr::Sprite2D()), m_frame_list(new lyr::animations::OptionList()),
      m_frame_instance(new lyr::animations::Instance()), m_artifact_icon(new lyr::Sprite2D()),
      m_left_arrow(new lyr::Sprite2D()), m_right_arrow(new lyr::Sprite2D()), m_artifact_text_label(new lyr::Label())
{
    // The screen's own reference to each node, given back in the destructor. It keeps the nodes
    // alive while the scenes that show them come and go.
    for (lyr::Sprite2D* sprite : sprites()) {
        sprite->addRef();
    }
    for (lyr::Label* label : {m_title_label, m_key_hint_label, m_artifact_text_label}) {
        label->addRef();
    }
    m_frame_list->addRef();
    m_frame_instance->addRef();
}

ActCompleteScreen::~ActCompleteScreen()
{
    // The instance holds the selection overlay and the frame list itself while the animations process runs it.
    lyr::RefCountable::delRefInstance(m_frame_instance);
    lyr::RefCountable::delRefInstance(m_frame_list);
    m_frame_instance = nullptr;
    m_frame_list = nullptr;
    // Moves the labels in use to the free list, so that the loop below releases used and spare
    // ones alike, once each.
    clearAndResetAllocatedLabels();
    for (lyr::Label* label : m_free_line_labels) {
        label->delRef();
    }
    m_free_line_labels.clear();
    for (lyr::Label* label : {m_title_label, m_key_hint_label, m_artifact_text_label}) {
        label->delRef();
    }
    for (lyr::Sprite2D* sprite : sprites()) {
        sprite->delRef();
    }
}

// The constructor, the destructor, onPopulated and clearSprites go through this list. A sprite
// member missing here would get no reference, no tree name and no release of its texture.
lyr::Vector<lyr::Sprite2D*> ActCompleteScreen::sprites() const
{
    return {m_background,      m_overlay,       m_selection_underlay, m_selection_overlay,
            m_artifact_icon,   m_left_arrow,    m_right_arrow};
}

// Has to come before the screen is entered: without a parent game() is null, and enterScreen,
// onPopulated and the key handlers return at once.
void ActCompleteScreen::setParent(GameplayProcess* process)
{
    m_parent = process;
    m_frame_instance->setObject(m_selection_overlay);
    m_frame_instance->setAnimation(m_frame_list);
}

Game* ActCompleteScreen::game() const
{
    return m_parent ? m_parent->game() : nullptr;
}

// Registers the setters through which scripts describe the screen. Colours and sizes reach the
// nodes at once, while names, texts and distances wait in members until onPopulated reads them.
// The lambdas hold this, so the screen must live as long as scripts can call them.
bool ActCompleteScreen::tryInitContext(lyr::jsglue::Context& context, std::string&)
{
    using Texts = lyr::Vector<lyr::String>;
    const std::pair<const char*, ::jsglue::Callable*> functions[] = {
        {"act_complete_screen_set_overlay_properties",
         makeFunction<double, lyr::AColor>([this](double margin, lyr::AColor color) {
             m_margin = margin;
             m_overlay->setColor(color);
         })},
        {"act_complete_screen_set_title_properties",
         makeFunction<Texts, lyr::AColor, lyr::String, unsigned int, double>(
             [this](Texts texts, lyr::AColor color, lyr::String font, unsigned int size, double lineSpacing) {
                 m_title_texts = convertSecondText(std::move(texts));
                 setLabelLook(m_title_label, color, size, lineSpacing);
                 // Just the name is kept; the font is looked up in the default tree when the
                 // screen is built.
                 m_title_font_name = font;
             })},
        {"act_complete_screen_set_key_hint_properties",
         makeFunction<Texts, lyr::AColor, lyr::String, unsigned int, double>(
             [this](Texts texts, lyr::AColor color, lyr::String font, unsigned int size, double lineSpacing) {
                 m_key_hint_texts = convertSecondText(std::move(texts));
                 setLabelLook(m_key_hint_label, color, size, lineSpacing);
                 m_key_hint_font_name = font;
             })},
        {"act_complete_screen_set_selection_underlay_properties",
         makeFunction<lyr::AColor, double, double>([this](lyr::AColor color, double width, double height) {
             // this-> is needed because the new local already hides the method of the same name in
             // its own initialiser.
             Game* game = this->game();
             const Game::SpriteOptionsAndTexture white =
                 game ? game->fetchSpriteOptionsByName("white") : Game::SpriteOptionsAndTexture();
             if (!found(white)) {
                 return;
             }
             takePicture(m_selection_underlay, *white.first);
             m_selection_underlay->setColor(color);
             // Only the size counts here; onPopulated moves the underlay to its place.
             m_selection_underlay->setArea(lyr::Rect2D(0, 0, width, height));
         })},
        {"act_complete_screen_set_selection_overlay_properties",
         makeFunction<Texts, double, double, double, double>(
             [this](Texts frames, double frameTime, double topOffset, double, double) {
                 // Kept apart from the list, because onPopulated needs the first frame's size for
                 // the layout before the animation has run. An empty list leaves an empty name.
                 m_first_frame_name = frames.empty() ? lyr::String() : frames[0];
                 m_frame_list->setList(frames);
                 m_frame_list->setTime(frameTime);
                 m_frame_list->setLooped(true);
                 m_overlay_top_offset = topOffset;
             })},
        {"act_complete_screen_set_arrow_properties",
         makeFunction<lyr::String, lyr::String, lyr::String, lyr::String, double>(
             [this](lyr::String leftNormal, lyr::String leftPressed, lyr::String rightNormal, lyr::String rightPressed,
                    double gap) {
                 m_left_arrow_normal = leftNormal;
                 m_left_arrow_pressed = leftPressed;
                 m_right_arrow_normal = rightNormal;
                 m_right_arrow_pressed = rightPressed;
                 m_arrow_gap = gap;
             })},
        {"act_complete_screen_set_artifact_description_properties",
         makeFunction<lyr::String, lyr::AColor, unsigned int, double, double>(
             [this](lyr::String font, lyr::AColor color, unsigned int size, double lineSpacing, double textOffset) {
                 // Kept as well as given to the name's label: the description labels are made
                 // later and take the font, colour and size from here, and the measuring of the
                 // name uses size and spacing.
                 m_description_font_name = font;
                 m_description_color = color;
                 m_description_size = size;
                 m_description_line_spacing = static_cast<float>(lineSpacing);
                 m_text_offset = textOffset;
                 setLabelLook(m_artifact_text_label, color, size, lineSpacing);
             })},
    };
    for (const auto& [name, callable] : functions) {
        context.registerCallable(name, callable, true);
    }
    return true;
}

void ActCompleteScreen::enterScreen()
{
    Game* game = this->game();
    if (!game) {
        return;
    }
    // Cleared for each showing, or a choice made on an earlier one would make leaveWithoutChoice
    // do nothing on this one.
    m_left_by_key = false;
    game->stopTheme();
    // onPopulated looks pictures up by name, so their loading is queued before the transition that
    // calls it starts.
    game->transition()->addTaskForPrefetchThread(
        [game]() { return game->performLoadingTree(TreeName, TreeName); });
    game->transition()->startTransition([this]() { onPopulated(); }, [this]() { onReady(); }, "playing", LTT_Fade);
}

// Builds the scene in an order the layout depends on: the underlay is placed from the screen's
// edge, the selection overlay from the underlay, the icon, name and lines from the overlay, and
// the arrows from the overlay's sides. Moving a step ahead of the one it measures would use
// positions left from an earlier showing.
void ActCompleteScreen::onPopulated()
{
    Game* game = this->game();
    if (!game) {
        return;
    }
    lyr::Renderer* renderer = game->renderer();
    const double W = renderer->settings()->width();
    const double H = renderer->settings()->height();
    const double m = m_margin;
    const unsigned int language = game->currentLanguage();
    // The chapter of the level shown last, which a request made since may have moved on from.
    const int32_t shownChapter = m_parent->placeShown().chapter;
    // The game counts chapters from 0, the scripts from 1: chapter 0 is asked for as "1".
    const std::string chapter = std::to_string(shownChapter + 1);

    // 1. The scene. Names the sprites take resolve in the renderer's default tree from now on.
    lyr::Ref<lyr::Scene> scene = lyr::makeRef<lyr::Scene>();
    scene->setCamera(new lyr::OrthographicCamera());
    scene->setRenderer(renderer);
    for (lyr::Sprite2D* sprite : sprites()) {
        sprite->setTreeName(renderer, "");
    }

    // 2. The offer.
    const lyr::Maybe<unsigned int> count =
        game->evalAndGet<unsigned int>("game.GameplayProcess.maxArtifactsForSelection");
    game::player::Status* status = m_parent->getPlayerStatus();
    // The offer takes the player's active and passive artifacts into account. When the script
    // value is missing, a count of 0 is asked for.
    m_offered = game->artifactRegistry()->randomArtifacts(status->active_artifacts, status->passive_artifacts,
                                                           static_cast<unsigned int>(shownChapter + 1),
                                                           count.exists() ? count.value() : 0);
    // The offer is new, so an index from the last showing might lie past its end.
    m_selected = 0;

    // 3. The chapter's theme, picture and number.
    auto text = [game](const std::string& expression) {
        // An expression without a value gives an empty text, and the build goes on.
        const lyr::Maybe<lyr::String> value = game->evalAndGet<lyr::String>(expression);
        return value.exists() ? value.value() : lyr::String();
    };
    const lyr::String theme = text("game.GameplayProcess.actCompleteThemeForChapter(" + chapter + ")");
    const lyr::String background = text("game.GameplayProcess.actCompleteMainScreen(" + chapter + ")");
    const lyr::String roman = text("game.toRomanNumber(" + chapter + ")");

    // 4. The background covers the screen: scaled by the larger factor, centred, the overflow cut by the edges.
    const Game::SpriteOptionsAndTexture picture = game->fetchSpriteOptionsByName(background);
    if (found(picture)) {
        takePicture(m_background, *picture.first);
        const double w = picture.first->Rectangle.width();
        const double h = picture.first->Rectangle.height();
        // An empty rectangle would make the scale a division by 0.
        if (w > 0 && h > 0) {
            // On an 800 x 600 screen a 1024 x 600 picture has the factors 0.78125 and 1. The
            // larger, 1, keeps it 1024 wide, from x = -112 to 912, so 112 is cut off at each side
            // and no gap shows.
            const double scale = std::max(W / w, H / h);
            const double width = w * scale;
            const double height = h * scale;
            m_background->setArea(
                lyr::Rect2D(W / 2 - width / 2, H / 2 - height / 2, W / 2 + width / 2, H / 2 + height / 2));
        }
        m_background->setAngle(0);
        m_background->setColor(OpaqueWhite);
    }
    scene->add(m_background);

    // 5. The overlay, inset by the margin.
    const Game::SpriteOptionsAndTexture white = game->fetchSpriteOptionsByName("white");
    if (found(white)) {
        takePicture(m_overlay, *white.first);
        m_overlay->setAngle(0);
        // With a margin of 20 on an 800 x 600 screen this runs from (20, 20) to (780, 580).
        m_overlay->setArea(lyr::Rect2D(m, m, W - m, H - m));
    }
    scene->add(m_overlay);

    // 6. The title.
    if (lyr::Font* font = defaultTreeFont(renderer, m_title_font_name)) {
        m_title_label->setFont(font);
        m_title_label->setHasFormatting(false);
        // The replacement works on the text forLanguage returns by value, so the stored title
        // keeps its {0} for the next chapter.
        m_title_label->setString(forLanguage(m_title_texts, language).replaceAllOccurrences("{0}", roman));
        m_title_label->setPoint((W - labelSize(m_title_label).width) / 2, H - m);
        scene->add(m_title_label);
    }

    // 7. The key hint.
    if (lyr::Font* font = defaultTreeFont(renderer, m_key_hint_font_name)) {
        const KeyMappingConfig& keys = game->config().m_key_mapping;
        lyr::String hint = forLanguage(m_key_hint_texts, language);
        // The order fixes the placeholders for the scripts' texts: {0} is left, {1} up, {2} right
        // and {3} down.
        const KeyMappingConfigEntry entries[] = {KMCE_Left, KMCE_Up, KMCE_Right, KMCE_Down};
        for (int i = 0; i < 4; ++i) {
            hint.replaceAllOccurrences(lyr::String("{") + lyr::String::number(i) + "}",
                                       game->keyToString(keys.value(entries[i])));
        }
        m_key_hint_label->setFont(font);
        m_key_hint_label->setHasFormatting(false);
        m_key_hint_label->setString(hint);
        // The point is the text's upper left corner, so the height is added to rest the lower edge
        // on the margin: margin 20 and height 40 give y = 60.
        m_key_hint_label->setPoint(m, m + labelSize(m_key_hint_label).height);
        scene->add(m_key_hint_label);
    }

    // 8. The scripts' part.
    game->evalInContext("widgets.CompletionBonusPopup.initForActCompletion(" + chapter + ")");
    game->evalInContext("game.ActCompleteScreen.init(" + chapter + ")");

    // 9. The selection underlay, centred at the right.
    m_selection_underlay->setMiddle(lyr::Point2D(W - m - m_selection_underlay->size().width / 2, H / 2));

    // 10. The selection overlay, hanging from the underlay's top.
    const Game::SpriteOptionsAndTexture frame = game->fetchSpriteOptionsByName(m_first_frame_name);
    if (found(frame)) {
        takePicture(m_selection_overlay, *frame.first);
        m_selection_overlay->setColor(OpaqueWhite);
        // Gives the overlay the frame's size; the position that comes with it is replaced by
        // setMiddle below.
        m_selection_overlay->setArea(frame.first->Rectangle);
    }
    // With the underlay's top at 500, an offset of 10 and an overlay 100 high, the middle lies at
    // y = 500 - 10 - 50 = 440.
    m_selection_overlay->setMiddle(
        lyr::Point2D(m_selection_underlay->middle().x(),
                     top(m_selection_underlay) - m_overlay_top_offset - m_selection_overlay->size().height / 2));

    // 11. The icon and the artifact's name.
    m_artifact_icon->set(lyr::String());
    m_artifact_icon->setColor(OpaqueWhite);
    m_description_font = defaultTreeFont(renderer, m_description_font_name);
    if (m_description_font) {
        m_artifact_text_label->setFont(m_description_font);
    }

    // 12. The description lines of every offered artifact, hidden.
    clearAndResetAllocatedLabels();
    for (unsigned int id : m_offered) {
        lyr::Vector<lyr::Label*> lines;
        if (artifacts::AbstractArtifact* artifact = game->artifactRegistry()->artifact(id)) {
            for (const lyr::String& piece : forLanguage(artifact->descriptions(), language).split('\n')) {
                if (piece.empty()) {
                    // A null entry stands for an empty line: it needs no label but still takes up
                    // a step when the block is laid out.
                    lines.push_back(nullptr);
                    continue;
                }
                lyr::Label* label = takeDescriptionLabel();
                label->setString(piece);
                label->setVisible(false);
                lines.push_back(label);
            }
        }
        // Added even when the registry has no artifact for the id, so that entry i here belongs to
        // entry i of m_offered.
        m_description_lines.push_back(lines);
    }

    // 13.
    displayCurrentArtifact();

    // 14. The selection overlay's frames run from now on.
    m_frame_instance->clearCallbacks();
    m_frame_instance->clearFinished();
    renderer->animations()->add(m_frame_instance);

    // 15. The selection and the arrows, above what is there.
    const double overlayLeft = m_selection_overlay->middle().x() - m_selection_overlay->size().width / 2;
    const double overlayRight = m_selection_overlay->middle().x() + m_selection_overlay->size().width / 2;
    const double overlayMiddle = m_selection_overlay->middle().y();
    for (lyr::Sprite2D* arrow : {m_left_arrow, m_right_arrow}) {
        // Puts back the normal picture if the screen was left with an arrow pressed. It comes
        // before the placing below, which reads the arrow's width.
        arrow->set(arrow == m_left_arrow ? m_left_arrow_normal : m_right_arrow_normal);
        arrow->setColor(OpaqueWhite);
        arrow->setVisible(true);
    }
    // With the overlay's left edge at 630, a gap of 10 and an arrow 20 wide, the middle lies at x
    // = 610; the right arrow mirrors this.
    m_left_arrow->setMiddle(
        lyr::Point2D(overlayLeft - m_arrow_gap - m_left_arrow->size().width / 2, overlayMiddle));
    m_right_arrow->setMiddle(
        lyr::Point2D(overlayRight + m_arrow_gap + m_right_arrow->size().width / 2, overlayMiddle));

    scene->add(m_selection_underlay);
    if (m_artifact_icon->getOptions()) {
        scene->add(m_artifact_icon);
    }
    // Added after the icon, so that the frame lies over the picture it surrounds.
    scene->add(m_selection_overlay);
    scene->add(m_artifact_text_label);
    // The lines of the whole offer go in, hidden ones too, so a change of selection just switches
    // visibility and leaves the scene's list of nodes alone.
    for (const lyr::Vector<lyr::Label*>& lines : m_description_lines) {
        for (lyr::Label* label : lines) {
            if (label) {
                scene->add(label);
            }
        }
    }
    scene->add(m_left_arrow);
    scene->add(m_right_arrow);

    // 16.
    renderer->add(scene.get());

    // 17. The completion bonus once more, its popup over this screen.
    m_parent->giveCompletionScoreAndDisplayCompletionPopup();

    // 18.
    game->playTheme(theme);
}

// The transition asks for a second callback, but onPopulated has already built everything.
void ActCompleteScreen::onReady() {}

// Lays out the selected artifact around the selection overlay, which must have its place by now.
// Called at the build and after each change of selection; with no offer, or an id the registry
// does not know, it leaves the nodes as they are.
void ActCompleteScreen::displayCurrentArtifact()
{
    Game* game = this->game();
    if (!game || m_offered.empty() || m_selected >= m_offered.size()) {
        return;
    }
    artifacts::AbstractArtifact* artifact = game->artifactRegistry()->artifact(m_offered[m_selected]);
    if (!artifact) {
        return;
    }
    const unsigned int language = game->currentLanguage();
    const double centre = m_selection_overlay->middle().x();
    const double overlayBottom = bottom(m_selection_overlay);

    // 1. The icon in the selection overlay.
    m_selection_overlay->setVisible(true);
    m_artifact_icon->set(forLanguage(artifact->pictures(), language));
    m_artifact_icon->setMiddle(m_selection_overlay->middle());
    m_artifact_icon->setVisible(true);

    // 2. The name below it.
    lyr::String name = forLanguage(artifact->names(), language);
    if (name.empty()) {
        name = "\t\t";
    }
    double width = 0.0;
    if (m_description_font) {
        // The font is measured at the description's size and spacing, set for this block alone.
        // Without a font the width stays 0 and the name starts at the centre.
        lyr::Font::ScopedState state(m_description_font, m_description_size, m_description_line_spacing);
        width = m_description_font->size(name, 0).width;
    }
    m_artifact_text_label->setString(name);
    // Rounded down to whole units, so the text does not start between two pixels: centre 680 and
    // width 101 give 629.5, so x is 629.
    m_artifact_text_label->setPoint(std::floor(centre - width / 2), std::floor(overlayBottom - m_text_offset));

    // 3.
    for (const lyr::Vector<lyr::Label*>& lines : m_description_lines) {
        for (lyr::Label* label : lines) {
            if (label) {
                label->setVisible(false);
            }
        }
    }

    // 4. The selected artifact's lines, one step apart; an empty line leaves a blank.
    const lyr::Vector<lyr::Label*>& lines = m_description_lines[m_selected];
    double blockWidth = 0.0;
    double step = 0.0;
    for (lyr::Label* label : lines) {
        if (label) {
            const lyr::Size2D size = labelSize(label);
            blockWidth = std::max(blockWidth, size.width);
            // The step comes from the last line that has a label: a height of 18 at a ratio of
            // 1.25 gives 22.5, rounded up to 23.
            step = std::ceil(size.height * m_description_line_spacing);
        }
    }
    // Leaves one text offset above the name and one below it. With the overlay's bottom at 390, an
    // offset of 10 and a name of size 16 at ratio 1, the lines start at 390 - 20 - 16 = 354; a
    // step of 23 then puts the next ones at 331 and 308.
    double y = std::floor(overlayBottom - 2 * m_text_offset -
                          m_artifact_text_label->size() * m_artifact_text_label->lineSpacingRatio());
    const double x = std::floor(centre - blockWidth / 2);
    for (lyr::Label* label : lines) {
        if (label) {
            label->setPoint(x, y);
            label->setVisible(true);
        }
        y -= step;
    }
}

void ActCompleteScreen::selectNextArtifact()
{
    // An offer exists only after onPopulated found a game, so past this check game() can be used
    // directly.
    if (m_offered.empty()) {
        return;
    }
    game()->playSound("sounds/click", false, false);
    // The pressed picture stays until the key or the mouse button is released.
    m_right_arrow->set(m_right_arrow_pressed);
    // Wraps at the end: with three offers the index runs 0, 1, 2 and then 0 again.
    m_selected = m_selected + 1 >= m_offered.size() ? 0 : m_selected + 1;
    displayCurrentArtifact();
}

void ActCompleteScreen::selectPreviousArtifact()
{
    if (m_offered.empty()) {
        return;
    }
    game()->playSound("sounds/click", false, false);
    m_left_arrow->set(m_left_arrow_pressed);
    // Index 0 is handled apart, since the unsigned index would wrap to a huge number on
    // subtraction: with three offers 0 goes to 2.
    m_selected = m_selected == 0 ? static_cast<unsigned int>(m_offered.size() - 1) : m_selected - 1;
    displayCurrentArtifact();
}

// Up and left step back, down and right step forward; any other key accepts the selection and
// leaves.
void ActCompleteScreen::keyPressed(const lyr::input::KeyPressEvent& event)
{
    Game* game = this->game();
    if (!game) {
        return;
    }
    const KeyMappingConfig& keys = game->config().m_key_mapping;
    const int key = event.key();
    if (key == keys.value(KMCE_Up) || key == keys.value(KMCE_Left)) {
        selectPreviousArtifact();
        return;
    }
    if (key == keys.value(KMCE_Down) || key == keys.value(KMCE_Right)) {
        selectNextArtifact();
        return;
    }

    game->playSound("sounds/click", false, false);
    // With nothing offered the key still ends the screen, just without an artifact, so the player
    // cannot get stuck here.
    if (!m_offered.empty()) {
        m_parent->givePlayerArtifact(m_offered[m_selected]);
    }
    game->evalInContext("widgets.CompletionBonusPopup.restore()");
    m_parent->clearCompletionPopupDisplayFlags();
    // The popup was restored just above, so the task is told not to do it again.
    releaseAfterClear(false);
    // Set before the next level is asked for, so that a call of leaveWithoutChoice from then on
    // does not queue a second release.
    m_left_by_key = true;
    m_parent->proceedToNextLevel();
}

// The way out when the screen goes without a key having accepted an artifact: no artifact is given
// and no level is started from here.
void ActCompleteScreen::leaveWithoutChoice()
{
    Game* game = this->game();
    if (!game || m_left_by_key) {
        return;
    }
    m_parent->clearCompletionPopupDisplayFlags();
    // The screen's build gives the popup its act look: the level look comes back only once the screen has gone.
    releaseAfterClear(true);
}

// Shared by both ways out. restorePopup tells whether the popup's look still has to be put back:
// false from keyPressed, true from leaveWithoutChoice.
void ActCompleteScreen::releaseAfterClear(bool restorePopup)
{
    Game* game = this->game();
    // The screen's sprites let go of the tree's pictures before the tree goes. The task runs on the after-clear
    // thread: the sprites give their quads back to the renderer's pools, which belong to the main thread.
    game->transition()->addAfterClearTask([this, game, restorePopup]() {
        game->runOnMainThread([this, game, restorePopup] {
            if (restorePopup) {
                game->evalInContext("widgets.CompletionBonusPopup.restore()");
            }
            clearSprites();
        });
        game->performUnloadingTree(TreeName);
    });
}

void ActCompleteScreen::keyReleaseEvent(const lyr::input::KeyReleaseEvent& event)
{
    Game* game = this->game();
    if (!game) {
        return;
    }
    const KeyMappingConfig& keys = game->config().m_key_mapping;
    const int key = event.key();
    // The pairs of keys have to match those in keyPressed, or an arrow would keep its pressed
    // picture after the release.
    if (key == keys.value(KMCE_Up) || key == keys.value(KMCE_Left)) {
        m_left_arrow->set(m_left_arrow_normal);
    }
    if (key == keys.value(KMCE_Down) || key == keys.value(KMCE_Right)) {
        m_right_arrow->set(m_right_arrow_normal);
    }
}

void ActCompleteScreen::mouseButtonPressed(const lyr::input::MousePressEvent& event)
{
    // Only the left button on an arrow has an effect; a click elsewhere neither accepts the
    // artifact nor leaves the screen.
    if (m_offered.empty() || event.button() != lyr::MouseLeft) {
        return;
    }
    if (lyr::isWithin(event.pos2D(), m_left_arrow->area())) {
        selectPreviousArtifact();
    } else if (lyr::isWithin(event.pos2D(), m_right_arrow->area())) {
        selectNextArtifact();
    }
}

void ActCompleteScreen::mouseReleasePressed(const lyr::input::MouseReleaseEvent&)
{
    // Both arrows are put back without asking where the pointer is, since it may have left the
    // arrow between press and release.
    m_left_arrow->set(m_left_arrow_normal);
    m_right_arrow->set(m_right_arrow_normal);
}

// Makes the sprites give up textures and options so that the picture tree can go. They are
// attached to a temporary scene that knows the renderer, because the screen's own scene has been
// cleared by the time this runs.
void ActCompleteScreen::clearSprites()
{
    Game* game = this->game();
    lyr::Ref<lyr::Scene> scratch = lyr::makeRef<lyr::Scene>();
    if (game) {
        scratch->setRenderer(game->renderer());
    }
    for (lyr::Sprite2D* sprite : sprites()) {
        sprite->setScene(scratch.get());
        sprite->resetTextureAndOptions();
    }
    // The sprites forget the scratch scene when it goes.
}

// Takes the description labels out of use without releasing them: each moves to the free list
// along with the one reference the screen holds. Null entries for empty lines are skipped, as
// takeDescriptionLabel and the destructor use what they find there unchecked.
void ActCompleteScreen::clearAndResetAllocatedLabels()
{
    for (const lyr::Vector<lyr::Label*>& lines : m_description_lines) {
        for (lyr::Label* label : lines) {
            if (label) {
                m_free_line_labels.push_back(label);
            }
        }
    }
    m_description_lines.clear();
}

// Hands out a spare label if there is one, otherwise a new one. The caller has to store it in
// m_description_lines, from where it finds its way back to the free list.
lyr::Label* ActCompleteScreen::takeDescriptionLabel()
{
    lyr::Label* label = nullptr;
    if (!m_free_line_labels.empty()) {
        label = m_free_line_labels.back();
        m_free_line_labels.pop_back();
        label->setHasFormatting(false);
    } else {
        label = new lyr::Label();
        // Taken once, when the label is made; a label from the free list still has its reference,
        // and a second one would keep it from ever being deleted.
        label->addRef();
    }
    // Set on reused labels too, because scripts may have changed the font, colour or size since
    // the label was last shown.
    label->setFont(m_description_font);
    label->setColor(m_description_color);
    label->setSize(m_description_size);
    return label;
}

} // namespace game
