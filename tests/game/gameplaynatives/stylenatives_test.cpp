// The gameplay natives for the popup-menu, HUD and dialogue styles, the HUD and the dialogue widget, called from
// script on a Game's context.
#include "describe.h"

#include "tests/widgets/hudshown.h"
#include "gameplaynativetesting.h"

#include "game/menu/bpmenustyleregistry.h"
#include "game/menu/buttonmenucolumn.h"
#include "game/menu/columnbpmenuappearance.h"
#include "game/menu/portalbpmenuappearance.h"
#include "game/menu/veskbpmenuappearance.h"
#include "widgets/dialogue.h"
#include "widgets/commondialogueappearance.h"
#include "widgets/commondialoguestate.h"
#include "widgets/dialoguewidget.h"
#include "widgets/commondialoguestyle.h"
#include "widgets/dialoguestyleregistry.h"
#include "widgets/hud.h"
#include "widgets/hudstyleregistry.h"

#include "animations/animationsgeometry.h"
#include "core/refcountable.h"
#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "dialogue/dialogue.h"
#include "jsglue/compiledfunction.h"
#include "scene/scene.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using gametesting::describe::color;
using gametesting::describe::list;
using gametesting::describe::point;

// Stands beside an ASCII label in the life properties, so that text with multi-byte characters is
// shown to reach the HUD unchanged.
const std::string russian = "\xd0\x96\xd0\xb8\xd0\xb7\xd0\xbd\xd0\xb8";  // "Жизни" in UTF-8

// Gives the tests two ways to see what a native did: the recorded calls joined into one text, and
// looks built from the styles as they stand. The pictures have telling widths, so the width of a
// finished piece reveals which name it was made from.
class StyleNatives : public gametesting::GameplayNativeTest
{
protected:
    /// The recorded calls as one text, which empties the record.
    std::string calls()
    {
        // Calls are joined with " | ", so a native that makes one call too many fails the
        // comparison, and no calls at all give an empty text.
        std::string out;
        for (const std::string& call : takeCalls()) {
            out += (out.empty() ? "" : " | ") + call;
        }
        return out;
    }
    /// Pictures "<prefix>1" to "<prefix>9", each as wide as its number, on one fixture texture.
    void addPictures(const std::string& prefix)
    {
        lyr::resource::Folder* root = renderer.tree("")->root();
        // A test may add several prefixes, and they share this one texture, so it is added only
        // the first time.
        if (!root->resource("fixture/texture")) {
            root->addResource("fixture/texture", new lyr::Texture(), true);
        }
        // Stops at 9 so that each width is a single digit and columnWidths can join the widths
        // without separators.
        for (int i = 1; i <= 9; ++i) {
            auto* o = new lyr::Sprite2D::Options();
            o->Texture = "fixture/texture";
            o->TextureRectangle = lyr::Rect2D(0, 0, i, 10);
            o->Rectangle = lyr::Rect2D(0, 0, i, 10);
            root->addResource(prefix + std::to_string(i), o, true);
        }
    }
    /// A fresh appearance of the style as it is set now (the registry's cache emptied first).
    game::menu::BPMenuAppearance* menuLook(const char* name)
    {
        // A look cached before the style was changed would still show the old options, so a test
        // that skipped this reset could compare stale values.
        game->bpMenuStyleRegistry()->resetAppearance();
        return game->bpMenuStyleRegistry()->appearance(name, &renderer);
    }
    // Gives null both when the style makes no look and when the look is of another kind, so
    // callers check the result before using it.
    template <typename T>
    T* menuLookAs(const char* name)
    {
        return dynamic_cast<T*>(menuLook(name));
    }
    /// The widths of a column look's bars' and left column's pieces, "-" without a look.
    std::string columnWidths(const char* name)
    {
        // Nine digits come out, in the order top bar, bottom bar, left column, and within each of
        // them first piece, middle, last piece. "123456789" therefore means that names 1 to 3 made
        // the top bar, 4 to 6 the bottom bar and 7 to 9 the left column.
        auto* look = menuLookAs<game::menu::ColumnBPMenuAppearance>(name);
        if (!look) {
            return "-";
        }
        std::string out;
        for (game::menu::ButtonMenuColumn* c : {look->topBar(), look->bottomBar(), look->leftColumn()}) {
            for (lyr::Sprite2D* piece : {c->topLeft(), c->middle(), c->bottomRight()}) {
                // The cast keeps each width to one digit; to_string of a floating-point width
                // would add decimals.
                out += std::to_string(static_cast<int>(piece->area().width()));
            }
        }
        return out;
    }
    // The style is dereferenced unchecked, so the name must be one the registry knows.
    const widgets::CommonDialogueStyle& dialogueStyle(const char* name)
    {
        return *game->dialogueStyleRegistry()->style(name);
    }
};

/// A script call and what its receiver holds, or was given, afterwards.
struct Case
{
    std::string code;
    // Called only after the code has run. It either reads the receiver itself or returns calls(),
    // which empties the record as it reads it.
    std::function<std::string()> held;
    std::string expected;
};

// The arguments of a call mostly differ from one another, so two that were swapped on the way
// would change the text that is compared.
TEST_F(StyleNatives, EveryStyleNativeForwardsItsArgumentsInOrder)
{
    // The script global is set from the raw pointer, while this reference holds the animation
    // until the test ends.
    lyr::Ref<lyr::animations::Rotate> spin(new lyr::animations::Rotate());
    setGlobal<lyr::animations::Animation*>("spin", spin.get());
    // One prefix for each kind of menu look: m for the column styles, p for portal and v for vesk.
    // The looks are built from these names, so the pictures must be there before the first case
    // runs.
    for (const char* prefix : {"m", "p", "v"}) {
        addPictures(prefix);
    }
    // One colour is a plain object and the other an AColor, so both ways of writing a colour in
    // script are covered. The alphas 10 and 20 differ as well, which shows that the fourth
    // component is carried over.
    run("var red = {r: 255, g: 0, b: 0, a: 10}; var blue = new lyr.AColor(0, 0, 255, 20);");
    const std::string lives = "['Lives', '" + russian + "']";

    // The cases run in order on one game, and what a case sets stays set: the animation time of
    // 'portal' is read from a look that uses the p pictures of an earlier case. A case that is
    // moved or taken out can therefore affect later ones. Points are given both as plain objects
    // and as Point2D, and an empty frame list must arrive as an empty list.
    const Case cases[] = {
        // Popup-menu styles, read from the appearances they make.
        {"_column_menu_style_set_column_options('eyes', 'm1', 'm2', 'm3', 'm4', 'm5', 'm6');"
         "_column_menu_style_set_horizontal_offsets('eyes', 3.5, -2)",
         [this] {
             // The "-" makes a missing look fail the comparison with a readable text instead of
             // dereferencing null; the other menu cases that cast the look do the same.
             auto* look = menuLookAs<game::menu::ColumnBPMenuAppearance>("eyes");
             return look ? fmt::format("{0} {1}", look->firstOffset(), look->secondOffset()) : "-";
         },
         "3.5 -2"},
        {"_portal_menu_style_set_options('p1', 'p2', 'p3', 'p4', 'p5', 'p6')",
         [this] {
             // The first two names are read back from the strips as text. The last is recognised
             // by width: corner 3 is 6 wide, so it was made from p6.
             auto* look = menuLookAs<game::menu::PortalBPMenuAppearance>("portal");
             return look ? fmt::format("{0} {1} {2}", std::string(look->topStrip()->options()),
                                       std::string(look->leftStrip()->options()), look->corner(3)->area().width())
                         : "-";
         },
         "p1 p2 6"},
        {"_vesk_menu_style_set_column_options('v1', 'v2', 'v3', 'v4', 'v5', 'v6')",
         [this] {
             // Checks the two ends of the six names: the first piece of the top bar is 1 wide,
             // from v1, and the last piece of the left column is 6 wide, from v6.
             auto* look = menuLookAs<game::menu::VeskBPMenuAppearance>("vesk");
             return look ? fmt::format("{0} {1}", look->topBar()->topLeft()->area().width(),
                                       look->leftColumn()->bottomRight()->area().width())
                         : "-";
         },
         "1 6"},
        {"_menu_style_set_animation_time('portal', 250)",
         [this] { return fmt::format("{0}", menuLook("portal")->time()); }, "250"},
        {"_menu_style_set_underlay_color('vesk', red)", [this] { return color(menuLook("vesk")->underlayColor()); },
         "rgba(255,0,0,10)"},
        {"_column_menu_style_set_column_options('redwood', 'm1', 'm2', 'm3', 'm4', 'm5', 'm6');"
         "_menu_style_set_label_underlay_color('redwood', blue)",
         [this] { return color(menuLook("redwood")->labelUnderlayColor()); }, "rgba(0,0,255,20)"},
        {"_menu_style_registry_init_default_appearance()",
         [this] {
             // The default look is asked for directly, not by a style name, and must be a column
             // look with a time of 200 and an opaque white underlay.
             auto* fallback =
                 dynamic_cast<game::menu::ColumnBPMenuAppearance*>(game->bpMenuStyleRegistry()->defaultAppearance());
             return fallback ? fmt::format("{0} {1}", fallback->time(), color(fallback->underlayColor())) : "-";
         },
         "200 rgba(255,255,255,255)"},

        // HUD styles.
        {"redwood_style_set_background_properties('b1', 'b2', 'b3')", [this] { return calls(); },
         "HUDStyleRegistry::setRedWoodBackgroundProperties b1 b2 b3"},
        {"redwood_style_set_column_properties('column', {x: 140, y: 136})", [this] { return calls(); },
         "HUDStyleRegistry::setRedWoodColumnProperties column (140,136)"},
        {"redwood_style_set_blinking_properties('blink', {x: 1, y: 2}, ['f1', 'f2'], 300)",
         [this] { return calls(); }, "HUDStyleRegistry::setRedWoodBlinkingProperties blink (1,2) [f1,f2] 300"},
        {"portal_style_set_background_properties('a', 'b', 'c', 'd', 40)", [this] { return calls(); },
         "HUDStyleRegistry::setPortalBackgroundProperties a b c d 40"},
        {"portal_style_set_column_properties('pc', new lyr.Point2D(5, 6))", [this] { return calls(); },
         "HUDStyleRegistry::setPortalColumnProperties pc (5,6)"},
        {"portal_style_set_options(['o1', 'o2', 'o3'], 70)", [this] { return calls(); },
         "HUDStyleRegistry::setPortalOptions [o1,o2,o3] 70"},
        {"vesk_style_set_background_properties('a', 'b', 'c', 'd', 'e')", [this] { return calls(); },
         "HUDStyleRegistry::setVeskBackgroundProperties a b c d e"},
        {"vesk_style_set_column_properties({x: 1, y: 2}, {x: 3, y: 4})", [this] { return calls(); },
         "HUDStyleRegistry::setVeskColumnProperties (1,2) (3,4)"},
        {"vesk_style_set_animations(['a1'], 10, ['b1', 'b2'], 20)", [this] { return calls(); },
         "HUDStyleRegistry::setVeskAnimations [a1] 10 [b1,b2] 20"},
        {"eyes_style_set_background_properties(['a1'], 10, [], 20, 'column')", [this] { return calls(); },
         "HUDStyleRegistry::setEyesBackgroundProperties [a1] 10 [] 20 column"},
        {"eyes_style_set_column_properties('ec', {x: -1, y: 0.5})", [this] { return calls(); },
         "HUDStyleRegistry::setEyesColumnProperties ec (-1,0.5)"},
        {"eyes_style_set_portrait_overlay_properties(['e1', 'e2'], 90)", [this] { return calls(); },
         "HUDStyleRegistry::setEyesPortraitOverlayProperties [e1,e2] 90"},
        {"style_set_portrait_colors('eyes', [red, blue])", [this] { return calls(); },
         "HUDStyleRegistry::setStylePortraitColors eyes [rgba(255,0,0,10),rgba(0,0,255,20)]"},

        // The HUD: label lists arrive as the script gave them, the renderer-first forms get the game's renderer.
        {"_hud_set_style('portal')", [this] { return std::string(process->game()->hudStyleRegistry()->styleName()); }, "portal"},
        {"_hud_set_portrait_properties({x: 8, y: 136}, [1000, 500], ['player/portrait', 'player/hurt'])",
         [this] { return calls(); },
         "HUD::setPortraitProperties game renderer (8,136) [1000,500] [player/portrait,player/hurt]"},
        {"_hud_set_font_properties('Mono', 25, 4, 2.5)", [this] { return calls(); },
         "HUD::setFontProperties game renderer Mono 25 4 2.5"},
        {"_hud_set_time_properties(0.2, ['Time', 'T'])", [this] { return calls(); },
         "HUD::setTimeProperties 0.2 [Time,T]"},
        {"_hud_set_artifact_properties('Mono', {x: 0, y: -8}, {x: 36, y: 0}, red, blue)", [this] { return calls(); },
         "HUD::setArtifactProperties game renderer Mono (0,-8) (36,0) rgba(255,0,0,10) rgba(0,0,255,20)"},
        {"_hud_set_life_properties(" + lives + ", 'hud/life', spin)", [this] { return calls(); },
         "HUD::setLifeProperties [Lives," + russian + "] hud/life animation"},
        {"_hud_set_enemy_life_properties(['Cards', 'C'], 'hud/card', null)", [this] { return calls(); },
         "HUD::setEnemyLifeProperties [Cards,C] hud/card null"},
        {"_hud_set_first_column_properties('Mono', 4)", [this] { return calls(); },
         "HUD::setFirstColumnProperties Mono 4"},
        {"_hud_set_metrics_properties(8, ['A', 'B'], ['C', 'D'])", [this] { return calls(); },
         "HUD::setMetricsProperties 8 [A,B] [C,D]"},
        {"_hud_set_text_color_properties(red, blue)", [this] { return calls(); },
         "HUD::setTextColorProperties rgba(255,0,0,10) rgba(0,0,255,20)"},
        {"_hud_set_bomb_properties(['Bombs', 'B'], 'hud/bomb', 'hud/bomb2', null, [blue])", [this] { return calls(); },
         "HUD::setBombProperties [Bombs,B] hud/bomb hud/bomb2 null [rgba(0,0,255,20)]"},
        {"_hud_set_score_properties(['Score', 'S'])", [this] { return calls(); }, "HUD::setScoreProperties [Score,S]"},

        // Dialogue styles and the dialogue widget.
        {"dialogue_set_size(320, 96.5)",
         [this] { return fmt::format("{0}x{1}", process->dialogue()->sizeA(), process->dialogue()->sizeB()); },
         "320x96.5"},
        {"dialogue_set_style('eyes')", [this] { return std::string(game->dialogueStyleRegistry()->currentName()); },
         "eyes"},
        {"dialogue_style_registry_init_default_appearance()", [this] { return calls(); }, ""},
        {"dialogue_style_registry_set_common_style_opening_and_closing_animation_properties('portal', ['a', 'b'], 150)",
         [this] {
             // The frames and their time come from one call, so they are read together; a list cut
             // short or a lost time changes the text.
             return list(dialogueStyle("portal").openingFrames()) + " " +
                    fmt::format("{0}", dialogueStyle("portal").openingAndClosingTime());
         },
         "[a,b] 150"},
        {"dialogue_style_registry_set_common_style_underlay_options('eyes', 'underlay')",
         [this] { return std::string(dialogueStyle("eyes").underlay()); }, "underlay"},
        {"dialogue_style_registry_set_common_style_decoration_properties('portal', {x: 2, y: 3}, 'ul', 'ur', 'll', "
         "'lr')",
         [this] {
             // The four decorations are told apart only by their place in the list, so the order
             // ul, ur, ll, lr is part of what is checked.
             return point(dialogueStyle("portal").decorationOffset()) + " " + list(dialogueStyle("portal").decorations());
         },
         "(2,3) [ul,ur,ll,lr]"},
        {"dialogue_style_registry_set_common_style_portrait_properties('eyes', {width: 64, height: 48}, 4, red, "
         "'frame')",
         [this] {
             // Width 64 and height 48 differ, so swapped sides of the size object would show, as
             // would a padding of 4 that landed in either of them.
             const auto& s = dialogueStyle("eyes");
             return fmt::format("{0}x{1} {2} {3} {4}", s.portraitSize().width, s.portraitSize().height,
                                s.portraitPadding(), color(s.portraitColor()), std::string(s.portraitFrame()));
         },
         "64x48 4 rgba(255,0,0,10) frame"},
        {"dialogue_style_registry_set_common_style_font_properties('portal', {x: 5, y: 6}, red, blue, 'Name', "
         "'Phrase', 20, 16)",
         [this] {
             // Two colours, two fonts and two sizes lie next to each other in the argument list.
             // The name must get red, Name and 20, and the phrase blue, Phrase and 16.
             const auto& s = dialogueStyle("portal");
             return fmt::format("{0} {1} {2} {3} {4} {5} {6}", point(s.textOffset()), color(s.nameColor()),
                                color(s.phraseColor()), std::string(s.nameFont()), std::string(s.phraseFont()),
                                s.nameSize(), s.phraseSize());
         },
         "(5,6) rgba(255,0,0,10) rgba(0,0,255,20) Name Phrase 20 16"},
        {"dialogue_style_registry_set_common_style_triangle_properties('eyes', {x: 7, y: 8}, 'tri', 3, 450)",
         [this] {
             // Frequency 3 and time 450 are neighbouring numbers in the call, so their order in
             // the text shows that they were not exchanged.
             const auto& s = dialogueStyle("eyes");
             return fmt::format("{0} {1} {2} {3}", point(s.cursorOffset()), std::string(s.cursorOptions()),
                                s.cursorFrequency(), s.cursorTime());
         },
         "(7,8) tri 3 450"},
        // Sets, does not flip: twice true stays true.
        {"dialogue_style_registry_toggle_common_style_should_render_common_decorations('portal', true);"
         "dialogue_style_registry_toggle_common_style_should_render_common_decorations('portal', true)",
         [this] { return std::string(dialogueStyle("portal").renderCommonDecorations() ? "drawn" : "not drawn"); },
         "drawn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        run(c.code);
        EXPECT_EQ(c.held(), c.expected);
        // Cases that read an object instead of calls() leave the record as it is, so it is emptied
        // here before the next case compares its own calls.
        takeCalls();
    }
}

// The style name counts as an argument, so seven strings are a name and six pictures, and ten are
// a name and nine pictures.
TEST_F(StyleNatives, ColumnOptionsTakeSevenOrTenStringsForColumnStylesOnly)
{
    addPictures("n");
    // Seven and ten strings reach the two overloads; the six or nine names replace the style's column options.
    run("_column_menu_style_set_column_options('redwood', 'n1', 'n2', 'n3', 'n4', 'n5', 'n6')");
    // With six names the bottom bar reuses the first three: top 123, bottom 123 again, left column
    // 456.
    EXPECT_EQ(columnWidths("redwood"), "123123456");
    run("_column_menu_style_set_column_options('eyes', 'n1', 'n2', 'n3', 'n4', 'n5', 'n6', 'n7', 'n8', 'n9')");
    EXPECT_EQ(columnWidths("eyes"), "123456789") << "long form: the bottom bar from names 4 to 6";

    struct Refused
    {
        const char* code;
        const char* expected;
    };
    // Eight arguments fit neither form, and the message then speaks of the seven of the short one.
    // The last entry has a fitting count, so its number 6 gets as far as the type check, which
    // counts the style name as argument 1.
    const Refused refused[] = {
        {"_column_menu_style_set_column_options('redwood', 'a', 'b', 'c', 'd', 'e', 'f', 'g')",
         "Error: Function expects 7 arguments, but 8 given"},
        {"_column_menu_style_set_column_options('redwood')", "Error: Function expects 7 arguments, but 1 given"},
        {"_column_menu_style_set_column_options('redwood', 'a', 'b', 'c', 'd', 'e', 6)",
         "TypeError: Invalid type passed for argument #7. Argument #7 must have type lyr::String"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(error(r.code), r.expected);
    }
    // The refused names must not have replaced any of the pictures set above, so the widths are
    // the same as after the short form.
    EXPECT_EQ(columnWidths("redwood"), "123123456");

    // A style that is not a column style, or no style, is left as it was.
    run("_portal_menu_style_set_options('n1', 'n2', 'n3', 'n4', 'n5', 'n6');");
    // The first two are styles of another kind and the third is unknown. Both forms of the options
    // and the offsets are tried on each, and the script must run through without an error.
    for (const char* style : {"portal", "vesk", "nonesuch"}) {
        SCOPED_TRACE(style);
        run(std::string("_column_menu_style_set_column_options('") + style + "', 'x', 'x', 'x', 'x', 'x', 'x');" +
            "_column_menu_style_set_column_options('" + style + "', 'y', 'y', 'y', 'y', 'y', 'y', 'y', 'y', 'y');" +
            "_column_menu_style_set_horizontal_offsets('" + style + "', 9, 9);");
    }
    auto* portal = menuLookAs<game::menu::PortalBPMenuAppearance>("portal");
    // Ends the test here on a missing look, because the next line dereferences it.
    ASSERT_NE(portal, nullptr);
    EXPECT_EQ(std::string(portal->topStrip()->options()), "n1");
    EXPECT_NE(menuLookAs<game::menu::VeskBPMenuAppearance>("vesk"), nullptr);
    // Setting options for an unknown name must not create a style under that name.
    EXPECT_EQ(game->bpMenuStyleRegistry()->style("nonesuch"), nullptr);

    // Resetting the in-game sprites empties the registry's cache.
    game->bpMenuStyleRegistry()->appearance("eyes", &renderer);
    // The look of 'eyes' is made just before this, so there is something in the cache for the
    // reset to drop.
    run("_reset_in_game_sprites(false)");
    EXPECT_EQ(game->bpMenuStyleRegistry()->currentName(), lyr::String());
}

// A refused call must both throw the exact message and leave the record empty; the message alone
// would not show that the handler never ran.
TEST_F(StyleNatives, ArgumentChecksComeBeforeTheHandler)
{
    struct Refused
    {
        const char* code;
        const char* expected;
    };
    // Argument numbers count from 1, and the type in the message is the C++ one. One bad element
    // refuses a whole list: [{r: 1}] lacks the other components and is no list of colours. For an
    // animation 5 is refused, although null is accepted by the same kind of parameter elsewhere.
    const Refused refused[] = {
        {"_hud_set_font_properties('Mono', 'big', 4, 2)",
         "TypeError: Invalid type passed for argument #2. Argument #2 must have type unsigned int"},
        {"_hud_set_portrait_properties({x: 8, y: 136}, [1000], 'player/portrait')",
         "TypeError: Invalid type passed for argument #3. Argument #3 must have type lyr::Vector<lyr::String>"},
        {"_hud_set_life_properties(['Lives'], 'hud/life', 5)",
         "TypeError: Invalid type passed for argument #3. Argument #3 must have type lyr::animations::Animation*"},
        {"_hud_set_score_properties()", "Error: Function expects 1 arguments, but 0 given"},
        {"redwood_style_set_column_properties('column', 3)",
         "TypeError: Invalid type passed for argument #2. Argument #2 must have type lyr::Point2D"},
        {"style_set_portrait_colors('eyes', [{r: 1}])",
         "TypeError: Invalid type passed for argument #2. Argument #2 must have type lyr::Vector<lyr::AColor>"},
        {"dialogue_play('db', 'talk', 'not a function')",
         "TypeError: Invalid type passed for argument #3. Argument #3 must have type lyr::jsglue::CompiledFunction"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(error(r.code), r.expected);
        EXPECT_TRUE(takeCalls().empty());
    }
}

TEST_F(StyleNatives, HudVisibilityHidesWithoutChangingTheValues)
{
    widgets::HUD* hud = process->hud();
    // The values are put in directly, without script, and all differ, so the text "3 1200 2" shows
    // which one changed if hiding touched any of them.
    hud->onLifeUpdated(3);
    hud->onScoreUpdated(1200);
    hud->onBombsUpdated(2);
    const auto values = [hud] {
        const widgets::HUD::PlayerInfo shown = hudtesting::shown(hud);
        return fmt::format("{0} {1} {2}", shown.life, shown.score, shown.bombs);
    };
    // The HUD has to start visible, or the first check after hiding it would prove nothing.
    ASSERT_TRUE(hud->visible());

    run("hud_set_visible(false)");
    EXPECT_FALSE(hud->visible());
    EXPECT_EQ(values(), "3 1200 2");
    // Sets, does not flip.
    run("hud_set_visible(false)");
    EXPECT_FALSE(hud->visible());
    run("hud_set_visible(true)");
    EXPECT_TRUE(hud->visible());
    EXPECT_EQ(values(), "3 1200 2");
}

// Adds small builders for the objects that a database table is filled with, and a way to read
// which dialogue the player took.
class DialoguePlay : public StyleNatives
{
protected:
    /// A dialogue whose one phrase is the text.
    static lyr::dialogue::Dialogue* dialogue(const char* name, const char* phrase)
    {
        // Made with new and returned bare: the caller has to hand it on, as the tests do to a
        // table or to a Ref.
        auto* made = new lyr::dialogue::Dialogue();
        made->setObjectName(name);
        lyr::dialogue::Phrase line;
        line.setPhrase(phrase);
        made->addPhrase(line);
        return made;
    }
    // An object that carries a dialogue's name but is not one, for showing that the search looks
    // at the kind as well as the name.
    static lyr::db::Object* other(const char* name)
    {
        auto* sprite = new lyr::Sprite2D();
        sprite->setObjectName(name);
        return sprite;
    }
    /// The first phrase of the dialogue the player holds, or "<none>".
    std::string played()
    {
        const lyr::dialogue::Dialogue* held = process->dialogue()->dialogue();
        return held && held->phraseCount() ? std::string(held->getPhrase(0).phrase()) : "<none>";
    }
};

TEST_F(DialoguePlay, PlaysTheLastDialogueOfTheNameInTheTopScene)
{
    struct Setup
    {
        const char* name;
        // A function instead of a ready list, so the objects are made only when their setup runs
        // and go straight into that setup's table.
        std::function<std::vector<lyr::db::Object*>()> objects;  // in query order, one table
        bool scene;
        bool database;
        std::string played;
    };
    // In the first setup the last object named "talk" is a sprite, yet "first" plays: the search
    // passes over other kinds instead of giving up on them. In the second, two dialogues share the
    // name and the later one wins.
    const Setup setups[] = {
        {"a dialogue, then an object of another kind", [] { return std::vector<lyr::db::Object*>{dialogue("talk", "first"), other("talk")}; },
         true, true, "first"},
        {"two dialogues: the last one", [] { return std::vector<lyr::db::Object*>{dialogue("talk", "first"), dialogue("talk", "second")}; },
         true, true, "second"},
        {"another name only", [] { return std::vector<lyr::db::Object*>{dialogue("chat", "first")}; }, true, true,
         "<none>"},
        {"no dialogue of the name", [] { return std::vector<lyr::db::Object*>{other("talk")}; }, true, true,
         "<none>"},
        {"no database of the name", [] { return std::vector<lyr::db::Object*>{dialogue("talk", "first")}; }, true,
         false, "<none>"},
        {"no scene", [] { return std::vector<lyr::db::Object*>{dialogue("talk", "first")}; }, false, true,
         "<none>"},
    };
    for (const Setup& s : setups) {
        SCOPED_TRACE(s.name);
        lyr::Ref<lyr::db::Database> database(new lyr::db::Database());
        auto* table = new lyr::db::Table();
        ASSERT_TRUE(database->addTable("objects", table));
        for (lyr::db::Object* object : s.objects()) {
            table->add(object);
        }
        // When this is skipped the table is still filled, so the only thing lacking is a database
        // registered as "story".
        if (s.database) {
            ASSERT_TRUE(renderer.addDatabase("story", database.get()));
        }
        lyr::Ref<lyr::Scene> scene = lyr::makeRef<lyr::Scene>();
        // The scene is made in either case, so the layer check below can ask it even when the
        // renderer was never given it.
        if (s.scene) {
            renderer.addScene(scene.get());
        }
        // The function is rebuilt from its bytecode: it sees the globals, not the locals around it.
        gametesting::LogCapture log;
        // The callback would set finished to 1 if it cannot see local and to 2 if it can.
        // Declaring finished again with 0 in each round clears what an earlier setup might have
        // left.
        run("var finished = 0; (function() { var local = 5; dialogue_play('story', 'talk', function() {"
            "  finished = typeof local === 'undefined' ? 1 : 2; }); })();");
        const bool expectPlay = s.played != "<none>";
        // findLayer gives -1 for a widget that is not in the scene, so the comparison with -1 must
        // come out as expectPlay in both directions.
        EXPECT_EQ(scene->findLayer(process->dialogue()->widget(0)) != -1, expectPlay);
        // Nothing played: the function is dropped, and a warning names the dialogue and the database.
        const auto warnings = log.atLeast(lyr::log::WARNING);
        // An assertion rather than an expectation, because warnings[0] is read next and must
        // exist.
        ASSERT_EQ(warnings.size(), expectPlay ? 0u : 1u);
        if (!expectPlay) {
            EXPECT_NE(warnings[0].text.find("\"talk\" of database \"story\""), std::string::npos) << warnings[0].text;
        }
        // The setups share one player, which may still hold a dialogue from an earlier round, so
        // what it holds is only compared when something should have played.
        if (expectPlay) {
            EXPECT_EQ(played(), s.played);
        }
        // A dialogue with phrases calls back at the end of its closing, after the skips.
        EXPECT_EQ(text("'' + finished"), "0");

        // Without this, the setup with no database would find the "story" of the round before, and
        // the one with no scene would play in an old scene.
        renderer.removeDatabase("story");
        renderer.clearScenes();
    }
}

// Uses a dialogue without phrases because its function is called before dialogue_play returns,
// which is the one moment when an error could reach the calling script.
TEST_F(DialoguePlay, AnErrorOfTheFinishingFunctionIsLoggedAndNeverReachesTheCaller)
{
    lyr::Ref<lyr::db::Database> database(new lyr::db::Database());
    auto* table = new lyr::db::Table();
    ASSERT_TRUE(database->addTable("objects", table));
    table->add(dialogue("talk", "line"));
    ASSERT_TRUE(renderer.addDatabase("story", database.get()));
    lyr::Ref<lyr::Scene> scene = lyr::makeRef<lyr::Scene>();
    renderer.addScene(scene.get());

    auto* silent = new lyr::dialogue::Dialogue();
    silent->setObjectName("silent");
    // Added after the database was registered, next to "talk", so the native has to find it by
    // name among two dialogues.
    table->add(silent);

    // A dialogue without phrases calls back inside the native; the script goes on.
    gametesting::LogCapture log;
    // The flag is set only after the call, so it stays false if the error thrown by the function
    // breaks off the script.
    run("var after = false; dialogue_play('story', 'silent', function() { throw new Error('broken ending'); });"
        "after = true;");
    EXPECT_EQ(text("'' + after"), "true");
    const auto critical = log.atLeast(lyr::log::CRITICAL);
    // Exactly one entry is allowed: the error must be neither swallowed nor logged twice. The
    // check also guards the access to critical[0] below.
    ASSERT_EQ(critical.size(), 1u);
    EXPECT_NE(critical[0].text.find("broken ending"), std::string::npos);
    // The renderer gives up the scene and the database while the references in this test still
    // hold both.
    renderer.clearScenes();
    renderer.removeDatabase("story");
}

// Goes through three situations in turn on the same player: boxes with the default's states, boxes
// with those of a chosen style, and boxes with none. Only the first may change when a new default
// is made.
TEST_F(DialoguePlay, ANewDefaultLookReachesOnlyBoxesHoldingTheOldDefault)
{
    widgets::Dialogue* player = process->dialogue();
    widgets::DialogueStyleRegistry* registry = game->dialogueStyleRegistry();
    using States = std::pair<widgets::DialogueState*, widgets::DialogueState*>;
    // Compares by pointer and not by content, so two looks with equal settings still count as
    // different. It reads the boxes at each call, while a kept result such as portal stays as it
    // was taken.
    const auto held = [player] { return States(player->widget(0)->state(), player->widget(1)->state()); };
    ASSERT_NE(player->widget(0)->state(), nullptr) << "the boxes take the default's states with the game";

    // No style chosen: the boxes take the new default's states, never the deleted old ones (ASan).
    run("dialogue_style_registry_init_default_appearance()");
    // The registry is asked again after the script has run, so the boxes are compared with the
    // states of the new default.
    EXPECT_EQ(held(), States(registry->defaultAppearance()->state(0), registry->defaultAppearance()->state(1)));
    lyr::Ref<lyr::Scene> scene = lyr::makeRef<lyr::Scene>();
    lyr::Ref<lyr::dialogue::Dialogue> talk(dialogue("talk", "line"));
    // Playing makes the box work with its new states, which a comparison of pointers alone would
    // not do. The empty function stands for no callback.
    player->playDialogue(talk.get(), scene.get(), jsglue::CompiledFunction());
    EXPECT_NE(scene->findLayer(player->widget(0)), -1);
    scene->clearNodes();

    // A chosen style keeps its states.
    run("dialogue_set_style('portal')");
    // Taken after the style was chosen and before the default is made anew, so any box that
    // switched to the new default would differ from it.
    const auto portal = held();
    run("dialogue_style_registry_init_default_appearance()");
    EXPECT_EQ(held(), portal);

    // A reset player stays without states.
    player->resetStyle();
    // The player lets go of its states first, so no box still refers to a look when the registry
    // drops its own.
    registry->resetAppearance();
    run("dialogue_style_registry_init_default_appearance()");
    // Having no states must not be taken for holding the old default, or a player that was reset
    // on purpose would be given a look again.
    EXPECT_EQ(held(), States(nullptr, nullptr));
}

} // namespace
