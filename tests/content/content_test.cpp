// Loads the staged runtime folder the way the game does (working folder bin/) and looks up every name the game
// reads by fixed name, with its class; loads the book, the level and screen databases and the scripts as the game
// does. Runs in the build tree's runtime/bin.

#include "animations/animationsanimation.h"
#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "animations/registration.h"
#include "core/refcountable.h"
#include "custom/customclasses.h"
#include "custom/customobject.h"
#include "custom/customschema.h"
#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "dialogue/dialogue.h"
#include "font/font.h"
#include "font/ftfont.h"
#include "game/book.h"
#include "game/gamehelpers.h"
#include "jsglue/compiledfunction.h"
#include "plugins/jsglue/context.h"
#include "render/renderer.h"
#include "resource/errors.h"
#include "resource/factory.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/scenegraph.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "scene/way.h"
#include "sound/sound.h"
#include "texture/texture.h"
#include "textureatlas/textureatlasfile.h"

#include <duktape.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Selects the branch checkName takes for a name: the class the tree lookup asks for and the
// properties checked on the object it gives back. A new value here needs a branch of its own
// there, because the switch has no default and a kind without a branch would pass unchecked.
enum class Kind
{
    Options,
    Texture,
    Font,
    Sound,
    // An animation; a frame list's frames are sprite options of the given size.
    Animation,
};

// A name the game looks up. Width and height, when not 0, are the sprite's size (options) or the image's (a texture).
struct Name
{
    // The full name inside its tree, folder part included, such as "hud/life". A SCOPED_TRACE
    // prints it with each failure, so it needs no repeating in the messages of checkName.
    std::string name;
    Kind kind;
    // For sprite options a width of 0 skips the size check altogether, height included. A texture
    // has no such way out: its width and height are compared in any case, so a texture entry must
    // carry its real size.
    double width = 0;
    double height = 0;
};

// One resource tree of the game: the lists loaded into it in order (relative to bin/) and the names it must hold.
struct TreeCase
{
    // Also the key of the cache in loadedTree and the name treeCase searches for, so two rows must
    // not share it: the second one would be given the first one's loaded tree.
    std::string tree;
    // Loaded one after another into the same tree, in this order. The paths are opened relative to
    // the working folder, which has to be the staged bin folder.
    std::vector<std::string> lists;
    // Names that must resolve in this tree alone. A name found only in another tree counts as
    // missing, since checkName asks no other tree.
    std::vector<Name> names;
    // Whether the textures of this tree are built without mipmaps (the full-screen pictures).
    bool noMipmaps = false;
    // Textures built without mipmaps in a tree whose others have them.
    std::vector<std::string> noMipmapTextures = {};
};

// The numbers run from 1 up to and including count, so numbered("hud/vesk_left_", 3,
// Kind::Options, 60, 44) gives hud/vesk_left_1, hud/vesk_left_2 and hud/vesk_left_3, all 60 x 44.
// A count of 0 gives an empty list.
std::vector<Name> numbered(const std::string& prefix, int count, Kind kind, double width = 0, double height = 0)
{
    std::vector<Name> names;
    for (int i = 1; i <= count; ++i)
        names.push_back({prefix + std::to_string(i), kind, width, height});
    return names;
}

// The first list is taken by value and the second appended to that copy, so a caller can write
// names = join(names, more) or nest the calls inside the table. Names listed twice stay in twice,
// which only means that they are looked up twice.
std::vector<Name> join(std::vector<Name> a, const std::vector<Name>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Adds the folder "sounds/" in front of each name, so "bonus/2" becomes "sounds/bonus/2". A sound
// that lives outside that folder, such as "gameover", has to be written as a Name of its own.
std::vector<Name> sounds(const std::vector<std::string>& names)
{
    std::vector<Name> result;
    for (const std::string& name : names)
        result.push_back({"sounds/" + name, Kind::Sound});
    return result;
}

// Every frame of Tavri: 64 x 96, so that a frame list never resizes her sprite.
std::vector<Name> tavriFrames()
{
    // Adds up to 37 names: 9 listed poses, 8 hurt frames, 4 walking frames, 6 listed kicks, then 3
    // punches, 4 flip kicks and 3 frames of flying up. The frames come from two folders,
    // tavri_main and tavri_punch.
    std::vector<Name> names;
    for (const char* frame : {"tavri_back_1", "tavri_back_2", "tavri_idle1", "tavri_idle2", "tavri_turn_1",
                              "tavri_walk_shoot_1", "tavri_walk_shoot_2", "tavri_idle_shoot_1", "tavri_idle_shoot_2"})
        names.push_back({std::string("tavri_main/") + frame, Kind::Options, 64, 96});
    // Four directions with two frames each, from tavri_main/tavri_hurt_ul_1 to
    // tavri_main/tavri_hurt_dr_2. The number comes after the direction, so one call of numbered
    // could not give them all.
    for (const char* direction : {"ul", "ur", "dl", "dr"})
        for (int i = 1; i <= 2; ++i)
            names.push_back({"tavri_main/tavri_hurt_" + std::string(direction) + "_" + std::to_string(i),
                             Kind::Options, 64, 96});
    names = join(names, numbered("tavri_main/tavri_walk_", 4, Kind::Options, 64, 96));
    for (const char* frame : {"tavri_slide_kick_jump_1", "tavri_slide_kick_jump_2", "tavri_slide_kick_1",
                              "tavri_slide_kick_2", "tavri_kick_1", "tavri_kick_2"})
        names.push_back({std::string("tavri_punch/") + frame, Kind::Options, 64, 96});
    names = join(names, numbered("tavri_punch/tavri_punch_", 3, Kind::Options, 64, 96));
    names = join(names, numbered("tavri_punch/tavri_flip_kick_", 4, Kind::Options, 64, 96));
    return join(names, numbered("tavri_punch/fly_up_", 3, Kind::Options, 64, 96));
}

// The animations the player plays, by the names its instances give.
std::vector<Name> tavriAnimations()
{
    // The 64 x 96 given with these names is not a size of the animation itself. For a frame list
    // checkName hands it on to each frame, so one frame of another size fails under the trace of
    // the animation that uses it.
    std::vector<Name> names;
    for (const char* name : {"idle_back", "idle", "walk", "punch", "slide_kick_jump", "slide_kick_kick", "flip_kick",
                             "hurt_up_left", "hurt_up_right", "hurt_down_left", "hurt_down_right", "front_kick",
                             "fly_up", "hurt_blinking"})
        names.push_back({std::string("tavri_main/") + name, Kind::Animation, 64, 96});
    return names;
}

// The first boss's forms with their glows, and every animation its actions play (frames of any size).
std::vector<Name> ombraskNames()
{
    // The six still pictures have exact sizes, and in each pair the glow is 16 larger than the
    // form both ways: the ball is 96 x 96 and its underlay 112 x 112. The two rotations are
    // animations without a size, so only the presence of their frames is checked.
    std::vector<Name> names = {{"ombrask/ball", Kind::Options, 96, 96},
                               {"ombrask/female", Kind::Options, 96, 128},
                               {"ombrask/male", Kind::Options, 112, 128},
                               {"ombrask/ball_underlay", Kind::Options, 112, 112},
                               {"ombrask/female_underlay", Kind::Options, 112, 144},
                               {"ombrask/male_underlay", Kind::Options, 128, 144},
                               {"ombrask/rotate_ball", Kind::Animation},
                               {"ombrask/rotate_ball_attack", Kind::Animation}};
    std::vector<std::string> lists = {"f_attack_homing", "f_attack_laser", "m_attack_circled", "m_attack_field"};
    // The six form changes are the ordered pairs of the three forms b, f and m. A change and its
    // reverse are two separate animations, so both directions are listed.
    for (const char* change : {"b_to_f", "f_to_b", "b_to_m", "m_to_b", "m_to_f", "f_to_m"})
        lists.push_back(change);
    // Gives six names, f_move_start to m_move_end. The ball form b has no such lists here.
    for (const char* form : {"f", "m"})
        for (const char* part : {"start", "middle", "end"})
            lists.push_back(std::string(form) + "_move_" + part);
    // Sixteen lists have gathered by now: four attacks, six form changes and six parts of moves.
    // Each is entered with its _underlay partner, which makes 32 animations, so a body whose glow
    // list is missing fails here instead of playing without its glow.
    for (const std::string& list : lists) {
        names.push_back({"ombrask/" + list, Kind::Animation});
        names.push_back({"ombrask/" + list + "_underlay", Kind::Animation});
    }
    return names;
}

// The second boss: the middle eye, its ball frames and glows, every eye state's frames, the circles, the beam,
// the star and the anchor dot, and the animations the level script hands the boss.
std::vector<Name> oculMorthNames()
{
    // The body pictures are 160 x 160 and their underlays 200 x 200. The last entry checks the
    // whole atlas image: its exact size of 1024 x 1024 counts, because textures are always
    // compared by size.
    std::vector<Name> names = {{"oculmorth/body", Kind::Options, 160, 160},
                               {"oculmorth/body_underlay", Kind::Options, 200, 200},
                               {"oculmorth/circle_barrage_start", Kind::Options, 80, 80},
                               {"oculmorth/circle_barrage_end", Kind::Options, 80, 80},
                               {"oculmorth/beam_head", Kind::Options, 24, 40},
                               {"oculmorth/star_ball", Kind::Options, 24, 24},
                               {"oculmorth/lightning_default", Kind::Options, 16, 64},
                               {"oculmorth/anchor", Kind::Options, 12, 12},
                               {"textures/oculmorth", Kind::Texture, 1024, 1024}};
    // Four ball frames, each with its underlay. The number stands before the suffix, as in
    // oculmorth/body_ball_1_underlay, so numbered cannot build these names.
    for (int k = 1; k <= 4; ++k)
    {
        names.push_back({"oculmorth/body_ball_" + std::to_string(k), Kind::Options, 160, 160});
        names.push_back({"oculmorth/body_ball_" + std::to_string(k) + "_underlay", Kind::Options, 200, 200});
    }
    // Eight eye looks with four lists of four frames each make 128 names, from
    // oculmorth/eye_mid_appear_1 to oculmorth/eye_a6_underlay_disappear_4. These are the frames
    // that the boss's level script passes when it describes the eye states.
    for (const char* state : {"mid", "a0", "a1", "a2", "a3", "a4", "a5", "a6"})
        for (const char* list : {"_appear_", "_underlay_appear_", "_disappear_", "_underlay_disappear_"})
            names = join(names, numbered(std::string("oculmorth/eye_") + state + list, 4, Kind::Options, 48, 48));
    names = join(names, numbered("oculmorth/circle_", 8, Kind::Options, 80, 80));
    names = join(names, numbered("oculmorth/beam_body_", 4, Kind::Options, 24, 16));
    names = join(names, numbered("oculmorth/lightning_", 4, Kind::Options, 16, 64));
    for (const char* animation : {"appear", "disappear", "idle", "ball"})
    {
        names.push_back({std::string("oculmorth/") + animation, Kind::Animation});
        names.push_back({std::string("oculmorth/") + animation + "_underlay", Kind::Animation});
    }
    // These three have no underlay partner, so they stay out of the loop above, which always
    // enters pairs.
    for (const char* animation : {"circle_charge", "circle_charge_barrage", "anchor_bob"})
        names.push_back({std::string("oculmorth/") + animation, Kind::Animation});
    return names;
}

// The HUD looks' animated pieces.
std::vector<Name> hudLookPictures()
{
    // The counts are the numbers of frames the pieces have: numbered starts at 1, so
    // hud/eyes_left_ with 3 asks for hud/eyes_left_1 to hud/eyes_left_3. Removing a frame from the
    // atlas means lowering the count here, and adding one leaves it unchecked until the count is
    // raised.
    std::vector<Name> names = numbered("hud/redwood_gem_", 4, Kind::Options, 16, 16);
    names = join(names, numbered("hud/eyes_left_", 3, Kind::Options, 100, 44));
    names = join(names, numbered("hud/eyes_right_", 2, Kind::Options, 96, 44));
    names = join(names, numbered("hud/eyes_overlay_", 4, Kind::Options, 14, 14));
    names = join(names, numbered("hud/portal_strip_", 4, Kind::Options, 32, 44));
    names = join(names, numbered("dialogue/band_", 3, Kind::Options, 32, 110));
    names = join(names, {{"dialogue/corner_ul", Kind::Options, 24, 24},
                         {"dialogue/corner_ur", Kind::Options, 24, 24},
                         {"dialogue/corner_ll", Kind::Options, 24, 24},
                         {"dialogue/corner_lr", Kind::Options, 24, 24},
                         {"dialogue/portrait_frame", Kind::Options, 80, 80},
                         {"dialogue/tavri", Kind::Options, 72, 72},
                         {"dialogue/keeper", Kind::Options, 72, 72},
                         {"interface/dialoguecursor", Kind::Options, 16, 10}});
    names = join(names, numbered("hud/vesk_left_", 3, Kind::Options, 60, 44));
    return join(names, numbered("hud/vesk_right_", 3, Kind::Options, 96, 44));
}

// The trees and names of the first playable set. Extend a row's lists and names for new content.
std::vector<TreeCase> treeCases()
{
    // The size of a full-screen picture. The size of the story atlas is worked out from it as
    // well: 2 * 800 + 4 = 1604 wide and 2 * 600 + 4 = 1204 high.
    const double W = 800, H = 600;
    // In each row stand the tree, its lists, its names and then, where needed, the two mipmap
    // settings. A row that ends with true expects no mipmaps on any texture its options use, while
    // the oculmorth row passes false and names the single texture that is the exception.
    return {
        {"", {"resources_core.json", "sounds.json"},
         join(join(join({{"white", Kind::Options, 8, 8},
                    {"interface/transparency", Kind::Options},
                    {"interface/panel", Kind::Options},
                    {"interface/highlight", Kind::Options},
                    {"hud/life", Kind::Options},
                    {"hud/bomb", Kind::Options},
                    {"hud/portrait_low", Kind::Options},
                    {"hud/portrait_mid", Kind::Options},
                    {"hud/portrait_high", Kind::Options},
                    {"hud/life_small", Kind::Options},
                    {"hud/card_small", Kind::Options},
                    {"hud/bomb_small", Kind::Options},
                    {"hud/bomb_mark", Kind::Options},
                    {"hud/artifact_frame", Kind::Options},
                    {"hud/redwood_left", Kind::Options, 100, 44},
                    {"hud/redwood_right", Kind::Options, 96, 44},
                    {"hud/redwood_middle", Kind::Options, 32, 40},
                    {"hud/redwood_column", Kind::Options, 4, 44},
                    {"hud/eyes_middle", Kind::Options, 32, 40},
                    {"hud/eyes_column", Kind::Options, 4, 44},
                    {"hud/portal_left", Kind::Options, 100, 44},
                    {"hud/portal_right", Kind::Options, 96, 44},
                    {"hud/portal_strip_low", Kind::Options, 32, 3},
                    {"hud/portal_column", Kind::Options, 4, 44},
                    {"hud/vesk_inner", Kind::Options, 40, 40},
                    {"hud/vesk_strip_top", Kind::Options, 16, 41},
                    {"hud/vesk_strip_low", Kind::Options, 16, 3},
                    {"player/portrait", Kind::Options},
                    {"textures/ball", Kind::Texture, 360, 288},
                    {"ball_frames/frame_0", Kind::Options, 24, 24},
                    {"ball_frames/frame_179", Kind::Options, 24, 24},
                    {"ball/overlay", Kind::Options, 24, 24},
                    {"tavri_main/omamori", Kind::Options, 8, 12},
                    {"tavri_main/omamori_hit", Kind::Options, 24, 24},
                    {"title/logo", Kind::Options, 360, 200},
                    {"title/logo_text", Kind::Options, 280, 44},
                    {"title/gate_top", Kind::Options, 440, 40},
                    {"title/gate_middle", Kind::Options, 24, 32},
                    {"title/star", Kind::Options, 16, 16},
                    {"title/dpad", Kind::Options, 64, 64},
                    {"title/key_shoot", Kind::Options, 32, 32},
                    {"title/key_melee", Kind::Options, 32, 32},
                    {"title/key_bomb", Kind::Options, 32, 32},
                    {"title/key_select", Kind::Options, 32, 32},
                    {"title/key_use", Kind::Options, 32, 32},
                    {"textures/keyboard", Kind::Texture, 236, 80},
                    {"keyboard/key", Kind::Options, 36, 36},
                    {"keyboard/key_pressed", Kind::Options, 36, 36},
                    {"keyboard/long_key", Kind::Options, 90, 36},
                    {"keyboard/long_key_pressed", Kind::Options, 90, 36},
                    {"keyboard/backspace", Kind::Options, 20, 20},
                    {"keyboard/caps_lock", Kind::Options, 20, 20},
                    {"keyboard/arrow_left", Kind::Options, 20, 20},
                    {"keyboard/arrow_right", Kind::Options, 20, 20},
                    {"keyboard/lang_switch", Kind::Options, 20, 20},
                    {"keyboard/enter", Kind::Options, 20, 20},
                    {"menu/redwood_bar_left", Kind::Options, 24, 24},
                    {"menu/redwood_bar_middle", Kind::Options, 16, 12},
                    {"menu/redwood_bar_right", Kind::Options, 24, 24},
                    {"menu/redwood_column_top", Kind::Options, 12, 20},
                    {"menu/redwood_column_middle", Kind::Options, 12, 16},
                    {"menu/redwood_column_bottom", Kind::Options, 12, 20},
                    {"menu/eyes_top_left", Kind::Options, 28, 28},
                    {"menu/eyes_top_middle", Kind::Options, 16, 14},
                    {"menu/eyes_top_right", Kind::Options, 28, 28},
                    {"menu/eyes_bottom_left", Kind::Options, 28, 28},
                    {"menu/eyes_bottom_middle", Kind::Options, 16, 14},
                    {"menu/eyes_bottom_right", Kind::Options, 28, 28},
                    {"menu/eyes_column_top", Kind::Options, 14, 22},
                    {"menu/eyes_column_middle", Kind::Options, 14, 16},
                    {"menu/eyes_column_bottom", Kind::Options, 14, 22},
                    {"menu/vesk_bar_left", Kind::Options, 20, 20},
                    {"menu/vesk_bar_middle", Kind::Options, 16, 10},
                    {"menu/vesk_bar_right", Kind::Options, 20, 20},
                    {"menu/vesk_column_top", Kind::Options, 10, 18},
                    {"menu/vesk_column_middle", Kind::Options, 10, 16},
                    {"menu/vesk_column_bottom", Kind::Options, 10, 18},
                    {"console/background", Kind::Options, 64, 64},
                    {"options/speaker_0", Kind::Options, 24, 24},
                    {"options/speaker_1", Kind::Options, 24, 24},
                    {"options/speaker_2", Kind::Options, 24, 24},
                    {"options/speaker_3", Kind::Options, 24, 24},
                    {"options/bar", Kind::Options, 160, 8},
                    {"options/marker", Kind::Options, 12, 20},
                    {"textures/popups", Kind::Texture, 148, 36},
                    {"menu/portal_strip_horizontal", Kind::Options, 32, 12},
                    {"menu/portal_strip_vertical", Kind::Options, 12, 32},
                    {"menu/portal_corner_tl", Kind::Options, 20, 20},
                    {"menu/portal_corner_tr", Kind::Options, 20, 20},
                    {"menu/portal_corner_bl", Kind::Options, 20, 20},
                    {"menu/portal_corner_br", Kind::Options, 20, 20},
                    {"bullets/boss_orb", Kind::Options, 16, 16},
                    {"bullets/boss_needle", Kind::Options, 8, 20},
                    {"bullets/om_orb", Kind::Options, 14, 14},
                    {"bullets/om_ring", Kind::Options, 12, 12},
                    {"bomb/picture_0", Kind::Options, 160, 160},
                    {"bomb/picture_1", Kind::Options, 160, 160},
                    {"rocket/look_0", Kind::Options, 24, 24},
                    {"rocket/look_1", Kind::Options, 18, 18},
                    {"rocket/look_2", Kind::Options, 12, 12},
                    {"rocket/look_3", Kind::Options, 8, 8}},
                   join(join(tavriFrames(), tavriAnimations()), hudLookPictures())),
              sounds({"ball_hit", "pad_hit", "click", "click2", "misc_menu", "pause", "unpause", "bonus/2",
                      "broken_glass", "graze", "card_hit", "card_hit2", "turret_fire", "portal_in", "portal_out",
                      "burst", "footstep", "footstep_slow", "typing", "slide_kick_main", "bullet", "swing1", "swing2",
                      "death1", "death2", "themes/act1", "themes/act2", "themes/level1", "themes/act_complete", "laser", "ombrask_whoosh", "ombrask_transform",
                      "ombrask_laser_prepare", "ombrask_ci_atk_wd", "ombrask_ci_atk_b", "ombrask_ci_atk_fa",
                      "ombrask_ci_atk_wa", "ombrask_fi_atk_wd", "ombrask_fi_atk_b", "ombrask_fi_atk_fa",
                      "ombrask_fi_atk_wa", "themes/boss1", "themes/story", "bomb_start", "bomb_whoosh",
                      "bomb_impact", "om_star_transform", "om_star_pwrup", "om_star_rotation", "om_laser_start",
                      "om_lightning_pwrup", "lightning_sound_3", "om_c1_appear", "bullet_large_1",
                      "bullet_large_2", "bullet_large_3", "om_tb_start", "themes/boss2"})),
              {{"Title Theme", Kind::Sound}})},
        {"fonts",
         {"fonts.json"},
         {{"DejaVu Sans", Kind::Font},
          {"DejaVu Sans Mono", Kind::Font},
          {"Barcade Brawl Regular", Kind::Font},
          {"New Computer Modern Bold", Kind::Font}}},
        {"loader_base",
         {"resources/base/loader_base.json"},
         join({{"loader/white", Kind::Options},
               {"loader/image", Kind::Options, 160, 160},
               {"Barcade Brawl Regular", Kind::Font},
               {"New Computer Modern Bold", Kind::Font}},
              numbered("loader/petal_", 27, Kind::Options))},
        {"acttransition_base",
         {"resources/base/acttransition_base.json"},
         {{"act/chapter1", Kind::Options, W, H}, {"act/chapter2", Kind::Options, W, H}},
         true},
        {"chapter1",
         {"resources/base/chapter1.json"},
         {{"cards/red", Kind::Options, 40, 56},
          {"cards/blue", Kind::Options, 40, 56},
          {"cards/gold", Kind::Options, 40, 56},
          {"backgrounds/level1", Kind::Options, W, H},
          {"backgrounds/level2", Kind::Options, W, H},
          {"backgrounds/level3", Kind::Options, W, H},
          {"effects/flowers", Kind::Options, 64, 40},
          {"effects/mist", Kind::Options, 512, 160},
          {"effects/stars", Kind::Options, 256, 256},
          {"glyphs/glyph_1_shine", Kind::Options, 48, 48},
          {"glyphs/glyph_8_shine", Kind::Options, 48, 48},
          {"hints/start_en", Kind::Options, 448, 64},
          {"hints/start_ru", Kind::Options, 448, 64},
          {"smoke/puff", Kind::Animation, 64, 64},
          {"smoke/cloud", Kind::Animation, 192, 96}},
         true},
        {"ombrask", {"resources/base/ombrask.json"}, ombraskNames()},
        // The second boss and its backdrop (whose atlas has no mipmaps).
        {"oculmorth",
         {"resources/base/oculmorth.json"},
         join(oculMorthNames(),
              {{"oculmorth_bk/sky", Kind::Options, 256, 616},
               {"oculmorth_bk/ground", Kind::Options, 800, 120},
               {"oculmorth_bk/pyramid", Kind::Options, 360, 240},
               {"oculmorth_bk/lightning", Kind::Options, 40, 360},
               {"textures/oculmorth_bk", Kind::Texture, 800, 744}}),
         false,
         {"textures/oculmorth_bk"}},
        {"artifactselect_base",
         {"resources/base/artifactselect_base.json"},
         {{"artifactselect/background", Kind::Options, W, H}, {"artifactselect/placeholder", Kind::Options, 64, 64}},
         true},
        {"highscore_base",
         {"resources/base/highscore_base.json"},
         {{"highscore/background", Kind::Options, W, H},
          {"highscore/tavri", Kind::Options, 300, 600},
          {"highscore/underlay", Kind::Options, 64, 64}},
         true},
        {"story_base",
         {"resources/base/story_base.json"},
         {{"story/dim", Kind::Options, 64, 64},
          {"story/road", Kind::Options, W, H},
          {"story/bridge", Kind::Options, W, H},
          {"story/slope", Kind::Options, W, H},
          {"textures/story", Kind::Texture, 2 * W + 4, 2 * H + 4},
          {"story/disclaimer_title", Kind::Animation},
          {"story/disclaimer_text", Kind::Animation},
          {"story/disclaimer_sign", Kind::Animation},
          {"story/caption_reveal", Kind::Animation}},
         true},
        {"defeat_base",
         {"resources/base/defeat_base.json"},
         {{"defeat/background", Kind::Options, W, H}, {"textures/defeat", Kind::Texture, W, H},
          {"gameover", Kind::Sound}},
         true},
        {"victory_base", {"resources/base/victory_base.json"}, {{"victory", Kind::Sound}}},
        {"credits_base",
         {"resources/base/credits_base.json"},
         {{"title_controls/arrowup", Kind::Options, 24, 24},
          {"title_controls/arrowup_pressed", Kind::Options, 24, 24},
          {"title_controls/arrowdown", Kind::Options, 24, 24},
          {"title_controls/arrowdown_pressed", Kind::Options, 24, 24},
          {"title_controls/line", Kind::Options, 8, 64},
          {"title_controls/marker", Kind::Options, 16, 40},
          {"title_controls/marker_pressed", Kind::Options, 16, 40}},
         true},
        {"victory_dawn",
         {"resources/base/victory_dawn.json"},
         {{"victory_dawn/background", Kind::Options, W, H}, {"textures/victory_dawn", Kind::Texture, W, H}},
         true},
        {"victory_dusk",
         {"resources/base/victory_dusk.json"},
         {{"victory_dusk/background", Kind::Options, W, H}, {"textures/victory_dusk", Kind::Texture, W, H}},
         true},
        {"victory_wide",
         {"resources/base/victory_wide.json"},
         {{"victory_wide/background", Kind::Options, 1280, 720}, {"textures/victory_wide", Kind::Texture, 1280, 720}},
         true},
    };
}

// A tree as the game makes one: FreeType fonts everywhere, sounds in every tree but "fonts".
lyr::Ref<lyr::resource::Tree> makeTree(const std::string& name)
{
    // Each call makes a new tree with a factory of its own, so a type added here is known to this
    // tree alone. loadedTree calls this once for each tree name and keeps the result.
    lyr::Ref<lyr::resource::Tree> tree = lyr::makeRef<lyr::resource::Tree>();
    lyr::resource::Factory* factory = tree->factory();
    // Registers the FreeType font class under the type name that its own metadata gives. It must
    // happen before a list is loaded, since the lists are read through the tree's factory.
    factory->add(lyr::freetype::Font::globalMetaData()->name(), new lyr::resource::CreatorFor<lyr::freetype::Font>());
    // The row for the fonts tree names no sound, so that tree goes without the sound type. Every
    // other tree gets it, even those whose row lists only pictures.
    if (name != "fonts")
        lyr::irrklang::registerSoundType(*factory);
    return tree;
}

// The rectangle's width (axis 0) or height (axis 1).
double extent(const lyr::Rect2D& r, int axis)
{
    // Works from the smallest and largest coordinate of the four corners, so neither the order of
    // the corners nor the direction of the y axis matters. Corners at x -80, 80, 80 and -80 give a
    // width of 160.
    double lo = 0, hi = 0;
    for (int i = 0; i < 4; ++i)
    {
        const double v = axis == 0 ? r[i].x() : r[i].y();
        // The first corner sets both ends. If they started from 0 instead, a rectangle away from
        // the origin would come out too large: x from 100 to 180 would measure 180 and not 80.
        lo = i == 0 ? v : std::min(lo, v);
        hi = i == 0 ? v : std::max(hi, v);
    }
    return hi - lo;
}

// Looks a name up in the tree with its class (and its size, when the table gives one).
void checkName(lyr::resource::Tree& tree, const Name& n)
{
    // A failed ASSERT in a branch leaves only this function. The calling loop goes on to the next
    // name, so one run reports every missing name of a tree and not just the first.
    switch (n.kind)
    {
    case Kind::Options: {
        // The lookup is typed, so the test asks for the name and the class in one step. The
        // pointer is used below without another check, which is why the null case has to end the
        // function here.
        auto* options = tree.get<lyr::Sprite2D::Options>(n.name);
        ASSERT_NE(options, nullptr);
        // Entries without a size, such as "hud/life", stop after the lookup. For the others both
        // extents must match exactly, with no tolerance.
        if (n.width > 0)
        {
            EXPECT_EQ(extent(options->Rectangle, 0), n.width);
            EXPECT_EQ(extent(options->Rectangle, 1), n.height);
        }
        break;
    }
    case Kind::Texture: {
        auto* texture = tree.get<lyr::Texture>(n.name);
        ASSERT_NE(texture, nullptr);
        // The image's dimensions are converted to double because the table keeps every size as
        // double. Whole numbers of this size are exact in double, so comparing for equality is
        // sound.
        EXPECT_EQ(double(texture->m_width), n.width);
        EXPECT_EQ(double(texture->m_height), n.height);
        break;
    }
    case Kind::Font: {
        // Asks the tree for the general font class first and then narrows it, so a font that is
        // present but of another class fails the assertion as well. The loading screen's and the
        // menus' names are all meant to be FreeType fonts.
        auto* font = dynamic_cast<lyr::freetype::Font*>(tree.get<lyr::Font>(n.name));
        ASSERT_NE(font, nullptr);
        // The 27 lies inside the range of 25 to 30 that SetUpTestSuite sets for the cached font
        // sizes. The state is scoped to this branch and has to be alive while the text is measured
        // on the next line.
        lyr::Font::ScopedState state(font, 27, 1.0f);
        // A font can resolve by name and still be unable to draw. A text of positive width shows
        // that the font gives real measurements for ordinary letters.
        EXPECT_GT(font->size("Loading...", 0).width, 0.0);
        break;
    }
    case Kind::Sound: {
        auto* sound = tree.get<lyr::irrklang::Sound>(n.name);
        ASSERT_NE(sound, nullptr);
        EXPECT_NE(sound->s(), nullptr);
        break;
    }
    case Kind::Animation: {
        auto* animation = tree.get<lyr::animations::Animation>(n.name);
        ASSERT_NE(animation, nullptr);
        // An animation of no length would show its last state at once, so a missing time in the
        // list has to be caught here. This applies to every kind of animation, not only to frame
        // lists.
        EXPECT_GT(animation->time(), 0.0);
        // Animations of other classes, such as the reveals of the story screens, have no frames to
        // look up and end with the check of their time.
        if (auto* frames = dynamic_cast<lyr::animations::OptionList*>(animation))
        {
            // An empty list would make the loop below check nothing and pass, so it is refused
            // first. Each frame is then checked as sprite options of the same tree through this
            // same function; the nesting ends there, as options lead to no further names. A width
            // of 0 is handed on too and leaves the frames' sizes open.
            EXPECT_FALSE(frames->list().empty());
            for (const lyr::String& frame : frames->list())
                checkName(tree, {std::string(frame), Kind::Options, n.width, n.height});
        }
        break;
    }
    }
}

// Sprite options show a part of a texture of the same tree.
void checkOptions(lyr::resource::Tree& tree, const lyr::Sprite2D::Options& options, const TreeCase& c)
{
    // The options keep the name of their texture, not the texture, so the name has to be resolved
    // again. It is searched in the same tree on purpose: options whose image sits in another tree
    // fail here. The lines below read the texture, so null ends the function.
    auto* texture = tree.get<lyr::Texture>(options.Texture);
    ASSERT_NE(texture, nullptr) << options.Texture;
    // A texture goes without mipmaps when its whole tree does or when the row names it. In the
    // oculmorth row the flag is false and textures/oculmorth_bk is named, so that texture must
    // have none while textures/oculmorth must have them. The list can only take mipmaps away,
    // never ask for them.
    const bool noMipmaps = c.noMipmaps || std::find(c.noMipmapTextures.begin(), c.noMipmapTextures.end(),
                                                    std::string(options.Texture)) != c.noMipmapTextures.end();
    EXPECT_EQ(texture->m_build_mipmaps, !noMipmaps);
    // The rectangle is measured in pixels of the image. Corner 0 is read as the low end and corner
    // 2, opposite to it, as the high end, which is enough to bound the whole rectangle.
    const lyr::Rect2D& r = options.TextureRectangle;
    EXPECT_GE(r[0].x(), 0);
    EXPECT_GE(r[0].y(), 0);
    EXPECT_LE(r[2].x(), double(texture->m_width));
    EXPECT_LE(r[2].y(), double(texture->m_height));
    // An empty rectangle inside the image would pass the four bounds above, yet it would draw
    // nothing, so both extents must be positive.
    EXPECT_GT(extent(r, 0), 0);
    EXPECT_GT(extent(r, 1), 0);
}


// A tree of treeCases() loaded once for the whole run, with the errors its lists gave.
struct LoadedTree
{
    // Holds a reference for as long as the cache lives, so the plain pointers and references the
    // tests take from it stay valid between tests.
    lyr::Ref<lyr::resource::Tree> tree;
    // Kept because the lists are loaded only once. The test that goes through every tree turns
    // these texts into failures; other tests that use the same tree do not report them a second
    // time.
    std::vector<std::string> errors;
};

// Finds a row by its tree name, or gives null. The table is built at the first call and never
// changed, so a returned pointer stays good for the whole run. Calls with a fixed name use the
// result at once; names read from the book or the scripts are first checked for null.
const TreeCase* treeCase(const std::string& name)
{
    static const std::vector<TreeCase> cases = treeCases();
    for (const TreeCase& c : cases)
        if (c.tree == name)
            return &c;
    return nullptr;
}

// Loads a tree the first time it is asked for and hands out the same one afterwards, since
// decoding all pictures and sounds again for each test would be slow. The resource classes must be
// registered before the first call: a tree loaded too early would keep its gaps for the rest of
// the run.
const LoadedTree& loadedTree(const TreeCase& c)
{
    // A std::map does not move its elements when others are added, so a reference returned earlier
    // survives the loading of further trees. Tests rely on this when they hold the core tree and a
    // chapter's tree at the same time.
    static std::map<std::string, LoadedTree> trees;
    auto found = trees.find(c.tree);
    if (found != trees.end())
        return found->second;
    // The entry is made before the lists are read, and it stays even if they give errors. A tree
    // with errors is therefore not tried again; what did load remains usable.
    LoadedTree& loaded = trees[c.tree];
    loaded.tree = makeTree(c.tree);
    for (const std::string& list : c.lists)
    {
        // An error in one list does not stop the loop, so the remaining lists are still loaded.
        // The text is stored with the list's path in front, because the message is printed later,
        // when the list in question is no longer known.
        const lyr::Maybe<lyr::String> errors = loaded.tree->tryLoadFromFile(list);
        if (errors.exists())
            loaded.errors.push_back(list + ":\n" + errors.value());
    }
    return loaded;
}

std::string readText(const std::string& path)
{
    // Opened in binary mode so that no line ending is converted, as the database test compares the
    // text with its saved form byte by byte. A file that cannot be opened gives an empty text; the
    // tests of databases and scripts assert against that before going on.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The fixture for the tests that need resources. It holds no members: the loaded trees live in the
// static cache of loadedTree and are shared, while StartUpScripts derives from this class and adds
// a script context for each test.
class ContentTest : public ::testing::Test
{
protected:
    // Called by googletest before the first test of a suite. StartUpScripts inherits it and is a
    // suite of its own, so the registrations can run twice in one process. They come before any
    // tree is loaded, because a list is read with the classes known at that moment.
    static void SetUpTestSuite()
    {
        lyr::registerTextureResourceTypes();
        lyr::resource::registerTextureAtlasFileType();
        lyr::registerSceneGraphClasses();
        lyr::animations::registerDefaultClasses();
        lyr::db::custom::registerCustomClasses();
        // With the next line this sets the cached font sizes to 25 up to 30. The size of 27 that
        // checkName uses for its measurement lies between them.
        lyr::freetype::Font::setMinCacheFontSize(25);
        lyr::freetype::Font::setMaxCacheFontSize(30);
    }
};

// Works in two passes for each tree. The first goes through the names of the table and asks
// whether each is there; the second goes through what the tree really holds and asks whether each
// picture is usable. The second pass thus also covers pictures that the table does not name.
TEST_F(ContentTest, EveryListLoadsAndEveryNameResolvesWithItsClass)
{
    for (const TreeCase& c : treeCases())
    {
        SCOPED_TRACE("tree \"" + c.tree + "\"");
        // Trees that another test has loaded already come from the cache here, together with the
        // errors their loading gave at that time.
        const LoadedTree& loaded = loadedTree(c);
        // The errors are added as failures without ending the test. The names are still looked up
        // afterwards, which shows what a broken list entry makes unavailable.
        for (const std::string& error : loaded.errors)
            ADD_FAILURE() << error;
        for (const Name& n : c.names)
        {
            SCOPED_TRACE(n.name);
            checkName(*loaded.tree, n);
        }

        lyr::Vector<lyr::resource::Resource*> resources;
        // Collects the resources from the root of the tree. The check that follows for emptiness
        // matters because the loop below would otherwise pass without having looked at a single
        // picture.
        loaded.tree->root()->collectResources(resources);
        EXPECT_FALSE(resources.empty());
        for (lyr::resource::Resource* resource : resources)
        {
            // Resources of other classes are passed over. Their contents are checked only where
            // the table names them, through checkName.
            if (auto* options = dynamic_cast<lyr::Sprite2D::Options*>(resource))
            {
                SCOPED_TRACE(options->name());
                checkOptions(*loaded.tree, *options, c);
            }
        }
    }
}

// A database file of the game: its path from bin/ and the scene its nodes belong to.
struct DatabaseCase
{
    // Starts with "../" because the working folder is bin and the levels and screens are stored
    // beside it.
    std::string path;
    std::string scene;
    // The layer the loaded scene must report. It is 1 for the levels' scene and 0 for the scenes
    // of the screens.
    unsigned int sceneLayer;
};

// The five levels share the scene name "main", and a screen uses a name of its own. The three
// story screens come in three forms: one without a size in its name, one for 1024 x 768 and one
// for 1280 x 720, which makes nine files.
std::vector<DatabaseCase> databaseCases()
{
    return {
        {"../levels/1-1.json", "main", 1},
        {"../levels/1-2.json", "main", 1},
        {"../levels/2-1.json", "main", 1},
        {"../levels/1-3.json", "main", 1},
        {"../levels/2-2.json", "main", 1},
        {"../screens/transition.json", "act", 0},
        {"../screens/highscores.json", "highscores", 0},
        {"../screens/disclaimer.json", "disclaimer", 0},
        {"../screens/story1.json", "story", 0},
        {"../screens/story2.json", "story", 0},
        {"../screens/story3.json", "story", 0},
        {"../screens/story1_1024_768.json", "story", 0},
        {"../screens/story2_1024_768.json", "story", 0},
        {"../screens/story3_1024_768.json", "story", 0},
        {"../screens/story1_1280_720.json", "story", 0},
        {"../screens/story2_1280_720.json", "story", 0},
        {"../screens/story3_1280_720.json", "story", 0},
    };
}

// The first object of that name that is a T, or null.
template <typename T>
T* byName(const lyr::db::Database& db, const std::string& name)
{
    // A name need not be unique among the classes, so objects of another class with the same name
    // are passed over. Null therefore means either that the name is unknown or that it belongs
    // only to objects that are no T.
    for (lyr::db::Object* object : db.queryByName(name))
        if (T* found = dynamic_cast<T*>(object))
            return found;
    return nullptr;
}

// Every object of a table, in the table's order.
lyr::Vector<lyr::db::Object*> objectsOf(const lyr::db::Database& db, const std::string& table)
{
    // A table that is not in the database gives an empty list instead of a failure. A loop over
    // the result then checks nothing, so a test that needs entries asserts that there are some;
    // levels without a "dialogues" table rely on the empty list.
    lyr::Vector<lyr::db::Object*> objects;
    if (lyr::db::Table* t = db.table(table))
        t->objects(objects);
    return objects;
}

// While alive, the core tree is the renderer's default tree, where custom objects find their schemas as in the game.
class CoreTreeAsDefault
{
public:
    // The renderer pointer is set first and then used to read the tree to be saved. This works
    // because m_renderer is declared before m_saved: members are initialised in the order of their
    // declaration, whatever the order written here.
    CoreTreeAsDefault() : m_renderer(lyr::Renderer::ref()), m_saved(m_renderer->tree(""))
    {
        // The tree comes from the cache, so making this object a second time does not load the
        // core lists again.
        m_renderer->addTree("", loadedTree(*treeCase("")).tree.get());
    }
    // Undoes the constructor in reverse: first the core tree is taken out, then the tree that was
    // there before is put back, if there was one. Tests that run later thus find the renderer as
    // it was.
    ~CoreTreeAsDefault()
    {
        m_renderer->removeTree("");
        if (m_saved)
            m_renderer->addTree("", m_saved.get());
    }

private:
    // The shared renderer, used but not owned. It is needed again in the destructor and must not
    // be moved below the next member.
    lyr::Renderer* m_renderer;
    // A counted reference, so the earlier tree stays alive while the renderer does not hold it. It
    // is null when the renderer had no default tree.
    lyr::Ref<lyr::resource::Tree> m_saved;
};

// Each file is loaded and saved again, and the two texts are compared, so a file edited by hand
// must keep the exact layout that saving produces. After that the nodes are checked against the
// scene they name.
TEST_F(ContentTest, DatabaseFilesSaveBackByteForByteAndTheirNodesFindTheirScene)
{
    // Lives until the end of the test, so every database below is loaded while the custom objects
    // can find their schemas.
    const CoreTreeAsDefault core;
    // Checked once before the loop: without the schema "card" the levels' custom cards could not
    // be read properly, and each level would fail with a message that hides the cause.
    ASSERT_NE(loadedTree(*treeCase("")).tree->get<lyr::db::custom::Schema>("card"), nullptr);
    for (const DatabaseCase& c : databaseCases())
    {
        SCOPED_TRACE(c.path);
        const std::string text = readText(c.path);
        // Without this a missing file would show up only as a failed load, which says nothing
        // about the path being wrong.
        ASSERT_FALSE(text.empty());
        lyr::db::Database db;
        ASSERT_TRUE(db.load(lyr::String(text)));
        // Saved straight after loading, before anything below asks the objects questions, so the
        // text reflects the file alone.
        const std::string saved = db.save();
        // The saved text is what the file must hold.
        if (saved != text)
        {
            // Finds the line of the first difference by counting the line breaks in the common
            // beginning of both texts. If they agree up to a place after two line breaks, the
            // result is 3. When one text is merely longer, the loop ends at the shorter one's
            // length.
            size_t line = 1;
            for (size_t i = 0; i < std::min(saved.size(), text.size()) && saved[i] == text[i]; ++i)
                line += text[i] == '\n' ? 1 : 0;
            // Prints the whole saved text, which can be copied into the file when the change was
            // intended. The failure does not end the test, so the scene and its nodes are still
            // checked.
            ADD_FAILURE() << "the file differs from its saved form from line " << line << "; saved back as:\n"
                          << saved;
        }

        auto* scene = byName<lyr::Scene>(db, c.scene);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->cachedSceneLayer(), c.sceneLayer);
        // The cards compare a node's scene with the major id, populating the renderer with the minor id.
        EXPECT_EQ(scene->majorId(), scene->minorId());
        // Each entry of the table must be a scene node and must point to the scene found above. A
        // node with another scene id would load without an error and then not belong to the scene
        // being shown.
        const lyr::Vector<lyr::db::Object*> nodes = objectsOf(db, "scenenodes");
        EXPECT_FALSE(nodes.empty());
        for (lyr::db::Object* object : nodes)
        {
            auto* node = dynamic_cast<lyr::SceneNode*>(object);
            ASSERT_NE(node, nullptr) << object->objectName();
            EXPECT_EQ(node->sceneId(), scene->majorId()) << object->objectName();
        }
    }
}

// Checks the three story screens at each of their three sizes, nine files in all. Each screen has
// its own number of captions, and only the first has the help line.
TEST_F(ContentTest, TheWalkingScreensHoldTheirCaptionsRevealsAndHelpLine)
{
    // The reveals are looked up in this tree, because the story screens' databases name the
    // animations without holding them.
    lyr::resource::Tree& story = *loadedTree(*treeCase("story_base")).tree;
    struct Screen
    {
        std::string name;
        // How many captions the screen has, numbered from 1. The test uses it for both directions:
        // captions up to this number must exist, and those above it must not.
        int captions;
        bool help;
    };
    for (const Screen& screen : {Screen{"story1", 3, true}, Screen{"story2", 2, false}, Screen{"story3", 0, false}})
    {
        // The same content is expected at each size, so a caption added to one file and forgotten
        // in its two siblings fails here under the path of the file that lacks it.
        for (const std::string suffix : {"", "_1024_768", "_1280_720"})
        {
            const std::string path = "../screens/" + screen.name + suffix + ".json";
            SCOPED_TRACE(path);
            lyr::db::Database db;
            ASSERT_TRUE(db.load(lyr::String(readText(path))));
            // Always runs to 3, the largest number of captions, so that surplus ones are noticed
            // too. For story2 with its two captions, Label1 and Label2 have to be found and Label3
            // has to be missing.
            for (int i = 1; i <= 3; ++i)
            {
                const std::string index = std::to_string(i);
                auto* caption = byName<lyr::Label>(db, "Label" + index);
                auto* reveal = byName<lyr::animations::Instance>(db, "AnimateLabel" + index);
                // Compares two truth values instead of asking only for presence. The same
                // comparison follows for the reveal, so a caption without its animation, or an
                // animation left over without a caption, fails as well.
                ASSERT_EQ(caption != nullptr, i <= screen.captions) << index;
                ASSERT_EQ(reveal != nullptr, i <= screen.captions) << index;
                // Reached with null only when the caption is rightly absent, as the assertions
                // above have already compared both with the expected number. The lines below use
                // the pointers.
                if (!caption)
                    continue;
                EXPECT_EQ(std::string(caption->fontName()), "DejaVu Sans");
                EXPECT_EQ(caption->size(), 24u);
                // The screen finds the reveals in that table, each fading its own caption in.
                EXPECT_NE(db.table("animationinstances"), nullptr);
                // Both objects come from the same database, so comparing the addresses shows that
                // AnimateLabel1 really drives Label1 and not one of the other captions.
                EXPECT_EQ(reveal->object(), caption);
                EXPECT_NE(story.get<lyr::animations::Animation>(reveal->animationName()), nullptr)
                    << reveal->animationName();
            }
            auto* help = byName<lyr::Label>(db, "Help");
            // On story2 and story3 this demands that there is no help line. An ASSERT is used so
            // that the test does not go on with a screen of the wrong make.
            ASSERT_EQ(help != nullptr, screen.help);
            if (help)
            {
                EXPECT_TRUE(help->visible());
                EXPECT_EQ(help->size(), 18u);
            }
            EXPECT_NE(byName<lyr::Sprite2D>(db, "Tavri"), nullptr);
        }
    }
}

// Writes a rectangle as its four corners in order, so that a mismatch prints the coordinates.
// std::to_string gives six digits after the point, and differences smaller than that do not show.
// The order of the corners does count here, unlike in extent.
std::string describe(const lyr::Rect2D& r)
{
    std::string text;
    for (int i = 0; i < 4; ++i)
        text += "(" + std::to_string(r[i].x()) + ", " + std::to_string(r[i].y()) + ")";
    return text;
}

// A card of a level database, with the tree its options live in.
void checkCard(const lyr::Sprite2D& card, lyr::resource::Tree& tree)
{
    // Compares a card as stored in the level with the options it names. The level keeps its own
    // copy of the texture coordinates and of the size, and that copy goes stale when the atlas is
    // packed again or a picture changes.
    SCOPED_TRACE(card.objectName());
    auto* options = tree.get<lyr::Sprite2D::Options>(card.optionsName());
    ASSERT_NE(options, nullptr) << card.optionsName();
    // Compared as text through describe, so a failure shows both sets of corners side by side.
    EXPECT_EQ(describe(card.textureCoordinates()), describe(options->TextureRectangle));
    // Only the extents are compared, not the corners: where the card stands is the level's
    // business, while its width and height must be those of the picture.
    EXPECT_EQ(extent(card.area(), 0), extent(options->Rectangle, 0));
    EXPECT_EQ(extent(card.area(), 1), extent(options->Rectangle, 1));
}

// Follows the names outward from the book: from a chapter to its picture, theme, trees and levels,
// from a level to its cards, ways, boss and dialogues, and from a dialogue to the speakers'
// pictures. Each name is looked up in the tree that is expected to hold it at that point.
TEST_F(ContentTest, TheBookLoadsAndEveryNameItAndItsLevelsGiveResolves)
{
    // Must outlive the level databases loaded below, whose custom cards read their properties
    // through the schemas of the core tree.
    const CoreTreeAsDefault customSchemas;
    const lyr::Maybe<game::Book> book = game::load_book("chapters.json");
    ASSERT_TRUE(book.exists());
    // An ASSERT, since the loop below takes the first chapter as the first act and any other as
    // the second. With another number of chapters its branches would no longer fit.
    ASSERT_EQ(book.value().m_chapters.size(), 2u);
    EXPECT_EQ(book.value().levelCount(), 5u);

    lyr::resource::Tree& core = *loadedTree(*treeCase("")).tree;
    lyr::resource::Tree& act = *loadedTree(*treeCase("acttransition_base")).tree;
    for (const game::Chapter& chapter : book.value().m_chapters)
    {
        SCOPED_TRACE(chapter.m_sprite);
        // A chapter has its name in two languages, and neither text may be missing.
        EXPECT_EQ(chapter.m_names.size(), 2u);
        for (const lyr::String& name : chapter.m_names)
            EXPECT_FALSE(name.empty());
        EXPECT_NE(act.get<lyr::Sprite2D::Options>(chapter.m_sprite), nullptr);
        EXPECT_NE(core.get<lyr::irrklang::Sound>(chapter.m_act_theme), nullptr) << chapter.m_act_theme;
        EXPECT_FALSE(chapter.m_script_hint.empty());
        // The first act ends with the first boss's level, its own script hint and tree.
        if (&chapter == &book.value().m_chapters[0])
        {
            ASSERT_EQ(chapter.m_special_levels.size(), 1u);
            // The keys count from 0, so 2 is the third level of the first chapter, stored as 1-3.
            const auto boss = chapter.m_special_levels.find(2u);
            ASSERT_NE(boss, chapter.m_special_levels.end());
            EXPECT_EQ(boss->second.m_script_hint, "game.OmbraskLevel");
            EXPECT_EQ(boss->second.m_tree, "ombrask");
            EXPECT_NE(treeCase(std::string(boss->second.m_tree)), nullptr);
        }
        else
        {
            // The second ends with the second boss's.
            ASSERT_EQ(chapter.m_special_levels.size(), 1u);
            // Counted from 0 again: 1 is the second of this chapter's two levels, stored as 2-2.
            const auto boss = chapter.m_special_levels.find(1u);
            ASSERT_NE(boss, chapter.m_special_levels.end());
            EXPECT_EQ(boss->second.m_script_hint, "game.OculMorthLevel");
            EXPECT_EQ(boss->second.m_tree, "oculmorth");
            // The boss's own tree must have a row in the table above. Otherwise its resources
            // would be loaded by no test, and the lookups further down would have no tree to ask.
            EXPECT_NE(treeCase(std::string(boss->second.m_tree)), nullptr);
            EXPECT_EQ(chapter.m_levels.size(), 2u);
        }
        // The chapters use the common tree alone and have no tree of their own beside it.
        // EveryLevelsBackgroundEffectsNamePicturesOfItsTrees still handles one, should a chapter
        // gain it.
        EXPECT_FALSE(chapter.m_tree.exists());
        ASSERT_TRUE(chapter.m_common_tree.exists());
        // The common tree is one of the trees the check loads from its own list.
        const TreeCase* common = treeCase(chapter.m_common_tree.value());
        ASSERT_NE(common, nullptr) << chapter.m_common_tree.value();
        // The tree in which the chapter's cards must find their pictures, handed to checkCard
        // further down.
        lyr::resource::Tree& tree = *loadedTree(*common).tree;

        ASSERT_FALSE(chapter.m_levels.empty());
        for (const lyr::String& level : chapter.m_levels)
        {
            SCOPED_TRACE(level);
            lyr::db::Database db;
            // The book's entry is used as the path as it stands, so this also checks that the
            // names in the book lead to real files.
            ASSERT_TRUE(db.load(lyr::String(readText(level))));
            ASSERT_NE(db.table("scenes"), nullptr);
            EXPECT_NE(byName<lyr::Scene>(db, "main"), nullptr);
            // The theme is a property of the database itself and not of an object in it. It has to
            // be a sound of the core tree, which also holds the sounds of the levels' themes.
            const lyr::Maybe<lyr::String> theme = db.getProperty<lyr::String>("theme");
            ASSERT_TRUE(theme.exists());
            EXPECT_NE(core.get<lyr::irrklang::Sound>(theme.value()), nullptr) << theme.value();
            EXPECT_TRUE(db.getProperty<int>("completion_bonus").exists());
            EXPECT_NE(byName<lyr::Way>(db, "ball_position"), nullptr);
            // A level that does not state the property counts as an ordinary level and must
            // therefore have cards.
            const bool bossLevel = db.getProperty<bool>("is_boss_level").valueOr(false);
            // Every level with cards needs the pivot points, and so does the first boss's level,
            // 1-3. That leaves 2-2 as the one level that may go without them.
            if (!bossLevel || level.find("1-3") != std::string::npos)
            {
                EXPECT_NE(byName<lyr::Way>(db, "pivot_points_for_cards"), nullptr);
            }
            int cards = 0;
            for (lyr::db::Object* object : objectsOf(db, "scenenodes"))
            {
                auto* sprite = dynamic_cast<lyr::Sprite2D*>(object);
                // rfind with the position 0 can match at the very beginning only, so this asks
                // whether the name starts with "card_" without searching the rest of it.
                if (sprite && sprite->objectName().rfind("card_", 0) == 0)
                {
                    checkCard(*sprite, tree);
                    ++cards;
                }
                // A card may also be stored as a custom object. It has no copied picture data to
                // compare, so its schema, its options and its life are checked instead of going
                // through checkCard.
                auto* custom = dynamic_cast<lyr::db::custom::Object*>(object);
                if (custom && custom->objectName().rfind("card_", 0) == 0)
                {
                    SCOPED_TRACE(custom->objectName());
                    EXPECT_EQ(custom->schemaName(), "card");
                    EXPECT_NE(tree.get<lyr::Sprite2D::Options>(custom->options()), nullptr) << custom->options();
                    // A card without the property reads as 0 here and fails, as does a card stored
                    // with a life of 0. At least one hit has to be needed.
                    EXPECT_GE(custom->getProperty<unsigned int>("life").valueOr(0), 1u);
                    ++cards;
                }
            }
            // A boss level has no cards: the boss's hit points end it. The first boss's sprite shows its first form;
            // the second boss's level holds its middle, five anchors, eyes, eye glows and hidden magic circles.
            if (bossLevel && level.find("2-2") != std::string::npos)
            {
                EXPECT_EQ(cards, 0);
                // Hit points are stored as text and not as a number, so the comparison is with
                // "16". A missing property gives another text and fails.
                EXPECT_EQ(db.getProperty<lyr::String>("boss_hps").valueOr(""), "16");
                EXPECT_EQ(db.getProperty<int>("completion_bonus").valueOr(0), 5000);
                EXPECT_EQ(theme.value(), "sounds/themes/boss2");
                // The boss's pictures come from its own tree. The chapter's common tree, used for
                // cards, is not asked here.
                lyr::resource::Tree& own = *loadedTree(*treeCase("oculmorth")).tree;
                // Grows to 22 names: the body and its underlay, then five each of anchors, eyes,
                // eye underlays and magic circles, numbered from 0.
                std::vector<std::string> names = {"om_body", "om_body_underlay"};
                for (const char* prefix : {"om_anchor_", "om_eye_", "om_eye_underlay_", "om_magic_circle_"})
                    for (int i = 0; i < 5; ++i)
                        names.push_back(prefix + std::to_string(i));
                for (const std::string& name : names)
                {
                    auto* sprite = byName<lyr::Sprite2D>(db, name);
                    ASSERT_NE(sprite, nullptr) << name;
                    EXPECT_NE(own.get<lyr::Sprite2D::Options>(sprite->optionsName()), nullptr) << name;
                    // The magic circles are placed in the level from the start but must be hidden,
                    // since they would otherwise be seen before the fight calls for them.
                    if (name.rfind("om_magic_circle_", 0) == 0)
                    {
                        EXPECT_FALSE(sprite->visible()) << name;
                    }
                }
                // With all 22 names found above, an equal count means that the level has no
                // further nodes. A stray object left in the file would fail here.
                EXPECT_EQ(objectsOf(db, "scenenodes").size(), names.size());
                // The middles of the five anchors in the order of their numbers. The first is
                // above the body, 125 over its middle at 400, 420, and the others mirror each
                // other about x 400: 232 and 568 are both 168 away, 290 and 510 both 110.
                const lyr::Point2D anchors[] = {{400, 545}, {232, 360}, {290, 305}, {568, 360}, {510, 305}};
                for (int i = 0; i < 5; ++i)
                    EXPECT_EQ(byName<lyr::Sprite2D>(db, "om_anchor_" + std::to_string(i))->middle(), anchors[i]) << i;
                EXPECT_EQ(byName<lyr::Sprite2D>(db, "om_body")->middle(), lyr::Point2D(400, 420));
            }
            else if (bossLevel)
            {
                EXPECT_EQ(cards, 0);
                EXPECT_EQ(db.getProperty<lyr::String>("boss_hps").valueOr(""), "24");
                EXPECT_EQ(db.getProperty<int>("completion_bonus").valueOr(0), 3000);
                // The sprite must carry exactly this name, as the boss is found by it. Its picture
                // is looked up in the boss's own tree, not in the one the cards use.
                auto* boss = byName<lyr::Sprite2D>(db, "ombrask");
                ASSERT_NE(boss, nullptr);
                lyr::resource::Tree& own = *loadedTree(*treeCase("ombrask")).tree;
                EXPECT_NE(own.get<lyr::Sprite2D::Options>(boss->optionsName()), nullptr);
            }
            else
                EXPECT_GT(cards, 0);
            // Every speaker's picture resolves in the core list, where the speech boxes find it.
            for (lyr::db::Object* object : objectsOf(db, "dialogues"))
            {
                // The table may hold nothing but dialogues, and a dialogue without phrases would
                // open a speech box with nothing to say.
                auto* dialogue = dynamic_cast<lyr::dialogue::Dialogue*>(object);
                ASSERT_NE(dialogue, nullptr) << object->objectName();
                EXPECT_GT(dialogue->phraseCount(), 0u);
                // Every phrase names its own portrait, so the speaker can change within a dialogue
                // and each name has to be looked up.
                for (const lyr::dialogue::Phrase& phrase : dialogue->copyPhrases())
                    EXPECT_NE(core.get<lyr::Sprite2D::Options>(phrase.actorPortrait()), nullptr)
                        << phrase.actorPortrait();
            }
        }
    }
    // The second act opens with the Keeper's greeting.
    lyr::db::Database second;
    // Loaded once more outside the loop, since these checks concern a single dialogue of a single
    // level.
    ASSERT_TRUE(second.load(lyr::String(readText("../levels/2-1.json"))));
    auto* arrival = byName<lyr::dialogue::Dialogue>(second, "arrival");
    ASSERT_NE(arrival, nullptr);
    ASSERT_EQ(arrival->phraseCount(), 3u);
    // Phrases are counted from 0, so this is the second of the three and the next index, 2, is the
    // last one.
    EXPECT_EQ(arrival->getPhrase(1).actorName(), "Tavri");
    EXPECT_EQ(arrival->getPhrase(1).viewHint(), "yellow");
    EXPECT_EQ(arrival->getPhrase(2).duration(), 2200.0);
}

// The game's scripts, in the order the game evaluates them: resolutions.js, init.js, main.js and the files main.js
// queues.
const std::vector<std::string>& scriptFiles()
{
    // Built at the first call and then shared, so the returned reference stays valid for the whole
    // run. EveryScriptCompiles goes through it; the start-up tests follow the list that main.js
    // queues itself.
    static const std::vector<std::string> files = {"resolutions.js", "init.js",  "main.js",
                                                    "hooks.js",       "backgrounds.js", "act.js",
                                                    "chapters.js",    "gameplay_looks.js", "bosses.js", "keyboard.js",
                                                    "menus.js",       "screens.js", "story.js", "intro.js"};
    return files;
}

// Only compiles the scripts and runs none of them, so it finds syntax errors without needing the
// natives. A mistake that appears when code runs is left to the StartUpScripts tests.
TEST_F(ContentTest, EveryScriptCompiles)
{
    // One context serves all files. Since nothing is executed, no script leaves anything behind
    // for the next.
    lyr::jsglue::Context context;
    for (const std::string& name : scriptFiles())
    {
        SCOPED_TRACE(name);
        const std::string text = readText("../scripts/" + name);
        ASSERT_FALSE(text.empty());
        ::jsglue::AbstractContext::Entry entry(&context, false, false);
        duk_context* handle = context.handle();
        // Duktape takes the file name for its error messages from the top of the stack, so it is
        // pushed just before the call.
        duk_push_string(handle, name.c_str());
        // The protected form returns 0 on success and does not throw. Either way the file name is
        // replaced by one value, the compiled function or the error, so a single pop afterwards
        // restores the stack.
        const bool compiled = duk_pcompile_lstring_filename(handle, 0, text.data(), text.size()) == 0;
        // The message is built only when the check fails, and the value on top is then the error
        // with its file name and line.
        EXPECT_TRUE(compiled) << duk_safe_to_string(handle, -1);
        duk_pop(handle);
    }
}

// A native the scripts call: its name, the argument count the game registers it with and, as script text, what
// its stand-in gives back.
struct Native
{
    const char* name;
    int arguments;
    const char* result;
};

std::vector<Native> natives()
{
    return {
        {"setDefaultResolution", 2, "undefined"},
        {"setActualResolution", 2, "undefined"},
        {"set_main_theme_decay_time", 1, "undefined"},
        {"toggle_fps", 0, "undefined"},
        {"set_fps_widget_properties", 5, "undefined"},
        {"_game_player_Player_setPlayerBoundingBoxOffsets", 3, "undefined"},
        {"_game_player_Player_setGameplayBoundingBoxOffset", 1, "undefined"},
        {"_game_player_Player_setGameplayBodyProperties", 4, "undefined"},
        {"enqueueJSFiles", 1, "undefined"},
        {"set_ball_parameters", 4, "undefined"},
        {"toggle_load_level_as_transparency", 2, "undefined"},
        {"get_renderer", 0, "function() { return lyr.Renderer.ref(); }"},
        {"query_sprite2d", 2, "function() { return new lyr.Sprite2D(); }"},
        {"get_lang_string", 1, "function(texts) { return texts[0]; }"},
        {"get_text_size", 3, "function() { return new lyr.Size2D(240, 32); }"},
        {"_game_get_current_chapter_name", 0, "'Act I: The Gate'"},
        {"_game_get_current_chapter_sprite", 0, "'act/chapter1'"},
        {"_add_node_to_last_scene", 1, "undefined"},
        {"add_spanning_sprite", 6, "undefined"},
        {"add_panning_sprite", 5, "undefined"},
        {"run_white_ring_animation", 8, "undefined"},
        {"start_waving_action_hint", 10, "undefined"},
        {"is_continuing_game", 0, "function() { return game.continuingForTest === true; }"},
        {"make_smoke_fountain", 9, "function() { return {run: function() { calls.smoke_run = (calls.smoke_run || 0) + 1; }}; }"},
        {"add_smoke_fountain", 2, "undefined"},
        {"make_wandering_smoke_cloud_generator", 6,
         "function() { return {run: function() { calls.clouds_run = (calls.clouds_run || 0) + 1; }}; }"},
        {"add_wandering_smoke_cloud_generator", 2, "undefined"},
        {"make_and_return_spanning_sprite", 6, "function() { return {spanning: true}; }"},
        {"_add_delayed_task", 2, "undefined"},
        {"_game_act_transition_proceed_to_next_level", 0, "undefined"},
        {"_game_play_theme", 1, "undefined"},
        {"_game_credits_update", 1, "undefined"},
        {"_game_credits_set_offset", 4, "undefined"},
        {"_game_credits_set_credits_roll_properties", 4, "undefined"},
        {"_game_credits_set_hint_properties", 3, "undefined"},
        {"_game_credits_set_header_properties", 3, "undefined"},
        {"_game_credits_set_underlay_properties", 4, "undefined"},
        {"_game_credits_set_title_texts", 1, "undefined"},
        {"_game_credits_set_template_hints", 1, "undefined"},
        {"_game_credits_set_link_templates", 1, "undefined"},
        {"_set_highscore_max_editable_length", 1, "undefined"},
        {"_set_highscore_paddings", 5, "undefined"},
        {"_set_highscore_titles", 2, "undefined"},
        {"_story_screen_set_disclaimer_texts", 2, "undefined"},
        {"_story1_set_default_positions", 1, "undefined"},
        {"_story1_set_positions_for_resolutions", 3, "undefined"},
        {"_story1_set_texts", 1, "undefined"},
        {"_story2_set_default_positions", 1, "undefined"},
        {"_story2_set_positions_for_resolutions", 3, "undefined"},
        {"_story2_set_texts", 1, "undefined"},
        {"_set_highscore_bottom_label_properties", 3, "undefined"},
        {"_set_highscore_screen_leaving_hints", 2, "undefined"},
        {"_set_highscore_typing_hints", 2, "undefined"},
        {"_set_highscore_inner_paddings", 5, "undefined"},
        {"query_tree_animation", 1, "null"},
        {"_game_console_debugconsole_set_font", 2, "undefined"},
        {"_game_console_debugconsole_set_history_max_commands", 1, "undefined"},
        {"_game_console_debugconsole_try_load", 0, "undefined"},
        {"build_moving_balls_coordinate_caches", 1, "undefined"},
        {"set_moving_balls_pivot_points", 4, "undefined"},
        {"set_moving_balls_center_max_values", 3, "undefined"},
        {"set_moving_balls_gate_limit", 3, "undefined"},
        {"init_moving_balls_properties", 7, "undefined"},
        {"set_moving_balls_spawn_limits", 2, "undefined"},
        {"start_moving_balls", 1, "undefined"},
        {"set_moving_balls_colors", 1, "undefined"},
    };
}

// Stand-ins record their arguments in calls[name] and refuse another argument count, as the binding layer does.
const char* const kStandIns = R"(
var calls = {};
var order = [];
function standIn(name, count, result) {
    return function() {
        if (Array.isArray(count) ? count.indexOf(arguments.length) < 0 : arguments.length !== count) {
            throw new Error(name + " expects " + count + " arguments, but " + arguments.length + " given");
        }
        (calls[name] = calls[name] || []).push(Array.prototype.slice.call(arguments));
        order.push([name].concat(Array.prototype.slice.call(arguments)));
        return typeof result === "function" ? result.apply(null, arguments) : result;
    };
}
// The effect classes scripts construct: each object records its calls; made[name] lists the objects in order. Only
// the methods the game binds exist.
var made = {};
function recordingClass(name, methods) {
    var C = function() {
        if (arguments.length !== 0) {
            throw new Error(name + " takes no arguments");
        }
        this.calls = {};
        (made[name] = made[name] || []).push(this);
    };
    methods.forEach(function(m) {
        C.prototype[m] = function() {
            (this.calls[m] = this.calls[m] || []).push(Array.prototype.slice.call(arguments));
        };
    });
    return C;
}
SFXCirculateSpanningSprite = recordingClass("SFXCirculateSpanningSprite",
                                            ["setRenderer", "setSprite", "setMaxTime", "setMoveVector"]);
SFXMovingHieroglyphsProcess = recordingClass("SFXMovingHieroglyphsProcess",
                                             ["setMovePeriod", "setRotationPeriod", "setNode", "start"]);
SFXMovingHieroglyphs = recordingClass("SFXMovingHieroglyphs", ["init", "setColor", "setMoveVector"]);
// What the scripts add to the renderer's animations process.
var animationsAdded = [];
Object.getPrototypeOf(lyr.Renderer.ref()).animations = function() {
    return {add: function(process) { animationsAdded.push(process); }};
};
)";

// A gameplay native that gameplay_looks.js calls: the member the game's snippets give it (empty for a global), its
// global name and its argument count.
struct GameplayNative
{
    // A dotted path such as "game.HUD.setStyle". SetUp assigns the same function to it, so a call
    // through the path is recorded under the global name below.
    const char* member;
    // The key of the recorded calls. Tests read calls._hud_set_style even though the scripts may
    // have called game.HUD.setStyle.
    const char* name;
    // The accepted number of arguments, or the first of two when the field below is set, as for
    // the column options of the menu style, which take 7 or 10.
    int arguments;
    /// A second accepted argument count (a multi-method), 0 when there is none.
    int alternative = 0;
    /// As script text, what its stand-in gives back.
    const char* result = "undefined";
};

std::vector<GameplayNative> gameplayNatives()
{
    // Each entry with a path needs its parent object to exist when SetUp runs the generated
    // assignments, so a new group such as game.Something must also be created at the start of that
    // text. Entries without a result take the default of the struct and return undefined.
    return {
        {"", "_artifact_rockets_set_ball_lightning_properties", 6},
        {"", "_homing_ball_effect_init_impulse_properties", 4},
        {"", "_homing_ball_effect_init_animation_properties", 2},
        {"", "_homing_ball_effect_init_particle_properties", 6},
        {"", "_repel_ball_force_set_parameters", 3},
        {"game.player.Player.setBallRepelFieldAnimation", "_game_player_set_ball_repel_field_animation", 3},
        {"game.ArtifactRegistry.addPassiveArtifact", "_artifact_registry_add_passive_artifact", 6},
        {"game.ArtifactRegistry.addActiveArtifact", "_artifact_registry_add_active_artifact", 7},
        {"game.ArtifactRegistry.setDefaultIconSize", "_artifact_registry_set_default_icon_size", 2},
        {"game.ArtifactRegistry.setDefaultIcons", "_artifact_registry_set_default_icons", 1},
        {"", "redwood_style_set_background_properties", 3},
        {"", "redwood_style_set_column_properties", 2},
        {"", "redwood_style_set_blinking_properties", 4},
        {"", "eyes_style_set_background_properties", 5},
        {"", "eyes_style_set_column_properties", 2},
        {"", "eyes_style_set_portrait_overlay_properties", 2},
        {"", "portal_style_set_background_properties", 5},
        {"", "portal_style_set_column_properties", 2},
        {"", "portal_style_set_options", 2},
        {"", "vesk_style_set_background_properties", 5},
        {"", "vesk_style_set_column_properties", 2},
        {"", "vesk_style_set_animations", 4},
        {"", "style_set_portrait_colors", 2},
        {"", "dialogue_style_registry_init_default_appearance", 0},
        {"", "dialogue_style_registry_set_common_style_decoration_properties", 6},
        {"", "dialogue_style_registry_set_common_style_opening_and_closing_animation_properties", 3},
        {"", "dialogue_style_registry_set_common_style_underlay_options", 2},
        {"", "dialogue_style_registry_set_common_style_portrait_properties", 5},
        {"", "dialogue_style_registry_set_common_style_font_properties", 8},
        {"", "dialogue_style_registry_set_common_style_triangle_properties", 5},
        {"", "dialogue_style_registry_toggle_common_style_should_render_common_decorations", 2},
        {"", "dialogue_set_size", 2},
        {"", "dialogue_set_style", 1},
        {"", "dialogue_play", 3},
        {"", "toggle_is_in_boss_cut_scene", 1},
        {"", "_menu_style_registry_init_default_appearance", 0},
        {"", "_menu_style_set_animation_time", 2},
        {"", "_menu_style_set_underlay_color", 2},
        {"", "_menu_style_set_label_underlay_color", 2},
        {"", "_column_menu_style_set_column_options", 7, 10},
        {"", "_column_menu_style_set_horizontal_offsets", 3},
        {"", "_portal_menu_style_set_options", 6},
        {"", "_vesk_menu_style_set_column_options", 6},
        {"", "_gameplay_process_set_max_continues", 1},
        {"game.PauseMenu.setTextProperties", "_pause_menu_set_text_properties", 5},
        {"game.PauseMenu.setPadding", "_pause_menu_set_padding", 4},
        {"game.PauseMenu.setMenuItemsAnimationTime", "_pause_menu_set_menu_items_animation_time", 1},
        {"game.PauseMenu.setStyle", "_pause_menu_set_style", 1},
        {"game.ContinueMenu.setTextProperties", "_continue_menu_set_text_properties", 5},
        {"game.ContinueMenu.setPadding", "_continue_menu_set_padding", 4},
        {"game.ContinueMenu.setMenuItemsAnimationTime", "_continue_menu_set_menu_items_animation_time", 1},
        {"game.ContinueMenu.setStyle", "_continue_menu_set_style", 1},
        {"game.ContinueMenu.setTextTemplates", "_continue_menu_set_text_templates", 1},
        {"game.ChangeResolutionConfirmMenu.setTextProperties", "_change_resolution_confirm_menu_set_text_properties",
         5},
        {"game.ChangeResolutionConfirmMenu.setPadding", "_change_resolution_confirm_menu_set_padding", 4},
        {"game.ChangeResolutionConfirmMenu.setMenuItemsAnimationTime",
         "_change_resolution_confirm_menu_set_menu_items_animation_time", 1},
        {"game.ChangeResolutionConfirmMenu.setStyle", "_change_resolution_confirm_menu_set_style", 1},
        {"game.HUD.setStyle", "_hud_set_style", 1},
        {"game.HUD.setPortraitProperties", "_hud_set_portrait_properties", 3},
        {"game.HUD.setFontProperties", "_hud_set_font_properties", 4},
        {"game.HUD.setTimeProperties", "_hud_set_time_properties", 2},
        {"game.HUD.setArtifactProperties", "_hud_set_artifact_properties", 5},
        {"game.HUD.setLifeProperties", "_hud_set_life_properties", 3},
        {"game.HUD.setEnemyLifeProperties", "_hud_set_enemy_life_properties", 3},
        {"game.HUD.setFirstColumnProperties", "_hud_set_first_column_properties", 2},
        {"game.HUD.setMetricsProperties", "_hud_set_metrics_properties", 3},
        {"game.HUD.setTextColorProperties", "_hud_set_text_color_properties", 2},
        {"game.HUD.setBombProperties", "_hud_set_bomb_properties", 5},
        {"game.HUD.setScoreProperties", "_hud_set_score_properties", 1},
        {"game.CardGlobalOptions.setCardAnimationTime", "_card_global_options_set_card_animation_time", 1},
        {"game.CardGlobalOptions.setCardProperties", "_card_global_options_set_card_properties", 2},
        {"game.CardGlobalOptions.setRotationProperties", "_card_global_options_set_rotation_properties", 4},
        {"game.CardGlobalOptions.setHitProperties", "_card_global_options_set_hit_properties", 2},
        {"game.CardGlobalOptions.setDeathAnimationProperties", "_card_global_options_set_death_animation_properties",
         3},
        {"", "_cards_set_card_hit_sounds", 2},
        {"", "_pads_add_settings_for_rectangular_pads", 3},
        {"", "_pads_add_settings_for_destructible_rectangular_pads", 5},
        {"", "_pads_add_settings_for_destructible_radial_pads", 6},
        {"", "_pads_set_damage_cooldown", 1},
        {"", "_turrets_add_turret_options", 11},
        {"game.Portals.setSpriteOptions", "_portals_set_sprite_options", 3},
        {"game.Portals.setDefaultPortalAnimation", "_portals_set_default_portal_animation", 3},
        {"game.Portals.setDefaultCloudAnimation", "_portals_set_default_cloud_animation", 3},
        {"game.Portals.setExpandingPortalAnimation", "_portals_set_expanding_portal_animation", 3},
        {"game.Portals.setExpandingCloudAnimation", "_portals_set_expanding_cloud_animation", 3},
        {"game.Portals.setShrinkPortalAnimation", "_portals_set_shrink_portal_animation", 3},
        {"game.Portals.setShrinkCloudAnimation", "_portals_set_shrink_cloud_animation", 3},
        {"game.Portals.setBodyProperties", "_portals_set_body_properties", 3},
        {"game.Portals.setResizeProperties", "_portals_set_resize_properties", 3},
        {"game.Portals.setSounds", "_portals_set_sounds", 3},
        {"game.Portals.setTeleportProperties", "_portals_set_teleport_properties", 5},
        {"", "_task_list_set_lightning_strike_properties", 10},
        {"", "build_ball_caches", 2},
        {"game.CardGlobalOptions.addBulletBurst", "_card_global_options_add_bullet_burst", 7},
        {"game.BonusGlobalOptions.setDestructionAnimation", "_bonus_global_options_set_destruction_animation", 1},
        {"game.BonusGlobalOptions.setBouncingSpeed", "_bonus_global_options_set_bouncing_speed", 1},
        {"game.BonusGlobalOptions.setBouncingCount", "_bonus_global_options_set_bouncing_count", 1},
        {"game.BonusGlobalOptions.setLifeComboCount", "_bonus_global_options_set_life_combo_count", 1},
        {"game.BonusGlobalOptions.setBonusComboMultiplier", "_bonus_global_options_set_bonus_combo_multiplier", 1},
        {"game.BonusGlobalOptions.setScoreFontLabelProperties",
         "_bonus_global_options_set_score_font_label_properties", 6},
        {"game.BonusGlobalOptions.addDefinitionWithAnimationFromTree",
         "_bonus_global_options_add_definition_with_animation_from_tree", 6},
        {"", "set_bonus_on_card_death", 2},
        {"", "_bullet_type_registry_add_simple_type", 4},
        {"", "_bullet_type_registry_add_three_part_type", 8},
        {"game.Snow.setLabelProperties", "_snow_set_label_properties", 6},
        {"game.Snow.setMinSpeed", "_snow_set_min_speed", 4},
        {"game.Snow.setMaxSpeed", "_snow_set_max_speed", 4},
        {"game.Snow.setBulletType", "_snow_set_bullet_type", 1},
        {"game.Snow.setTimeToFinishLevel", "_snow_set_time_to_finish_level", 1},
        {"game.Snow.setBoundsToEmitBullets", "_snow_set_bounds_to_emit_bullets", 1},
        {"game.Snow.setEmitFrequencyDistribution", "_snow_set_emit_frequency_distribution", 2},
        {"game.Snow.setAmountDistribution", "_snow_set_amount_distribution", 2},
        {"game.Bombs.setSpriteParameters", "_bombs_set_sprite_parameters", 6},
        {"game.Bombs.setRocketEmitProperties", "_bombs_set_rocket_emit_properties", 2},
        {"game.Bombs.setRocketCount", "_bombs_set_rocket_count", 1},
        {"game.Bombs.setRocketPartOptions", "_bombs_set_rocket_part_options", 1},
        {"game.Bombs.setRocketPartsCount", "_bombs_set_rocket_parts_count", 1},
        {"game.Bombs.setRocketColors", "_bombs_set_rocket_colors", 1},
        {"game.Bombs.setRocketHeadRotationPeriod", "_bombs_set_rocket_head_rotation_period", 1},
        {"game.Bombs.setRocketHitProximity", "_bombs_set_rocket_hit_proximity", 1},
        {"game.Bombs.setRocketExplosionProperties", "_bombs_set_rocket_explosion_properties", 2},
        {"game.Bombs.setBezierPivotVectors", "_bombs_set_bezier_pivot_vectors", 2},
        {"", "act_complete_screen_set_overlay_properties", 2},
        {"", "act_complete_screen_set_title_properties", 5},
        {"", "act_complete_screen_set_key_hint_properties", 5},
        {"", "act_complete_screen_set_selection_underlay_properties", 3},
        {"", "act_complete_screen_set_selection_overlay_properties", 5},
        {"", "act_complete_screen_set_arrow_properties", 5},
        {"", "act_complete_screen_set_artifact_description_properties", 5},
        {"widgets.CompletionBonusPopup.setLeftOffset", "_completion_button_bonus_popup_set_left_offset", 1},
        {"widgets.CompletionBonusPopup.setUnderlayColor", "_completion_button_bonus_popup_set_underlay_color", 1},
        {"widgets.CompletionBonusPopup.setOverlayColor", "_completion_button_bonus_popup_set_overlay_color", 1},
        {"widgets.CompletionBonusPopup.setLabelProperties", "_completion_button_bonus_popup_set_label_properties", 3},
        {"widgets.CompletionBonusPopup.setAnimationTime", "_completion_button_bonus_popup_set_animation_time", 1},
        {"widgets.CompletionBonusPopup.setLineSpacing", "_completion_button_bonus_popup_set_line_spacing", 1},
        {"widgets.CompletionBonusPopup.setInnerPaddings", "_completion_button_bonus_popup_set_inner_paddings", 4},
        {"widgets.CompletionBonusPopup.setCompletionTemplates",
         "_completion_button_bonus_popup_set_completion_templates", 2},
        {"widgets.CompletionBonusPopup.setCompletionExitMessages",
         "_completion_button_bonus_popup_set_completion_exit_messages", 2},
        {"widgets.CompletionBonusPopup.setCurrentLabels", "_completion_button_bonus_popup_set_current_labels", 2},
        {"widgets.CompletionBonusPopup.setTimeLabels", "_completion_button_bonus_popup_set_time_labels", 2},
        {"widgets.CompletionBonusPopup.setLifeLabels", "_completion_button_bonus_popup_set_life_labels", 2},
        {"widgets.CompletionBonusPopup.setBombLabels", "_completion_button_bonus_popup_set_bomb_labels", 2},
        {"widgets.CompletionBonusPopup.setMultiplierLabels", "_completion_button_bonus_popup_set_multiplier_labels",
         2},
        {"widgets.CompletionBonusPopup.setStageLabels", "_completion_button_bonus_popup_set_stage_labels", 2},
        {"widgets.CompletionBonusPopup.setTotalLabels", "_completion_button_bonus_popup_set_total_labels", 2},
        {"widgets.CompletionBonusPopup.setHideTitleOverlayAndHint",
         "_completion_button_bonus_popup_set_hide_title_overlay_and_hint", 1},
        {"widgets.CompletionBonusPopup.setFixedWidth", "_completion_button_bonus_popup_set_fixed_width", 1},
        {"widgets.CompletionBonusPopup.setFixedHeight", "_completion_button_bonus_popup_set_fixed_height", 1},
        {"widgets.CompletionBonusPopup.clearFixedWidth", "_completion_button_bonus_popup_clear_fixed_width", 0},
        {"widgets.CompletionBonusPopup.clearFixedHeight", "_completion_button_bonus_popup_clear_fixed_height", 0},
        {"widgets.VirtualKeyboard.setOptionsForButtonType", "_virtual_keyboard_set_options_for_button_type", 3},
        {"widgets.VirtualKeyboard.setOptionsForOverlay", "_virtual_keyboard_set_options_for_overlay", 2},
        {"widgets.VirtualKeyboard.setFont", "_virtual_keyboard_set_font", 3},
        {"widgets.VirtualKeyboard.setTopOffsets", "_virtual_keyboard_set_top_offsets", 2},
        {"widgets.VirtualKeyboard.setColors", "_virtual_keyboard_set_colors", 2},
        {"widgets.VirtualKeyboard.addLayout", "_virtual_keyboard_add_layout", 1},
        {"widgets.VirtualKeyboard.updateLayout", "_virtual_keyboard_update_layout", 0},
        {"game.OptionsMenu.setBackgroundProperties", "_options_menu_set_background_properties", 1},
        {"game.OptionsMenu.setLayoutProperties", "_options_menu_set_layout_properties", 2},
        {"game.OptionsMenu.setCellWidthInPercents", "_options_menu_set_cell_width_in_percents", 3},
        {"game.OptionsMenu.setCellPaddingLeft", "_options_menu_set_cell_padding_left", 3},
        {"game.OptionsMenu.setCellPaddingTop", "_options_menu_set_cell_padding_top", 3},
        {"game.OptionsMenu.setCellPaddingBottom", "_options_menu_set_cell_padding_bottom", 3},
        {"game.OptionsMenu.setFontProperties", "_options_menu_set_font_properties", 3},
        {"game.OptionsMenu.setUnderlayProperties", "_options_menu_set_underlay_color", 1},
        {"game.OptionsMenu.setLanguageNames", "_options_menu_set_language_names", 1},
        {"game.OptionsMenu.addTitleLabel", "_options_menu_add_title_label", 3},
        {"game.OptionsMenu.addSubtitleLabel", "_options_menu_add_subtitle_label", 5},
        {"game.OptionsMenu.addMusicVolumeSlider", "_options_menu_add_music_volume_slider", 8},
        {"game.OptionsMenu.addSoundVolumeSlider", "_options_menu_add_sound_volume_slider", 8},
        {"game.OptionsMenu.addFullscreenSwitch", "_options_menu_add_fullscreen_switch", 4},
        {"game.OptionsMenu.addResolutionSetting", "_options_menu_add_resolution_setting", 3},
        {"game.OptionsMenu.addLanguageSetting", "_options_menu_add_language_setting", 3},
        {"game.OptionsMenu.addLifeOption", "_options_menu_add_life_option", 3},
        {"game.OptionsMenu.addBombOption", "_options_menu_add_bomb_option", 3},
        {"game.OptionsMenu.addKeyboardButtonSetting", "_options_menu_add_keyboard_button_setting", 4},
        {"game.OptionsMenu.addButton", "_options_menu_add_button", 4},
        {"game.MainMenu.setWhiteOptions", "_main_menu_set_white_options", 1},
        {"game.MainMenu.setBackgroundColor", "_main_menu_set_background_color", 1},
        {"game.MainMenu.setFontForMenu", "_main_menu_set_font_for_menu", 3},
        {"game.MainMenu.setUnderlayColor", "_main_menu_set_underlay_color", 1},
        {"game.MainMenu.setUnderlayAnimationTime", "_main_menu_set_underlay_animation_time", 1},
        {"game.MainMenu.setColorAnimationTime", "_main_menu_set_color_animation_time", 1},
        {"game.MainMenu.setStarAnimationTime", "_main_menu_set_star_animation_time", 1},
        {"game.MainMenu.setMenuTexts", "_main_menu_set_menu_texts", 1},
        {"game.MainMenu.setLogoOptions", "_main_menu_set_logo_options", 1},
        {"game.MainMenu.setLogoTextOptions", "_main_menu_set_logo_text_options", 1},
        {"game.MainMenu.setGateTopOptions", "_main_menu_set_gate_top_options", 1},
        {"game.MainMenu.setGateMiddleOptions", "_main_menu_set_gate_middle_options", 1},
        {"game.MainMenu.setStarOptions", "_main_menu_set_star_options", 1},
        {"game.MainMenu.setDPadOptions", "_main_menu_set_dpad_options", 1},
        {"game.MainMenu.addShootEntryOptions", "_main_menu_add_shoot_entry_options", 1},
        {"game.MainMenu.addMeleeEntryOptions", "_main_menu_add_melee_entry_options", 1},
        {"game.MainMenu.addBombEntryOptions", "_main_menu_add_bomb_entry_options", 1},
        {"game.MainMenu.addSelectEntryOptions", "_main_menu_add_select_entry_options", 1},
        {"game.MainMenu.addUseEntryOptions", "_main_menu_add_use_entry_options", 1},
        {"game.MainMenu.setFontForControls", "_main_menu_set_font_for_controls", 3},
        {"game.MainMenu.setFontForLeftControls", "_main_menu_set_font_for_left_controls", 3},
        {"game.MainMenu.setFontForTitle", "_main_menu_set_font_for_title", 3},
        {"game.MainMenu.setFontForSubtitle", "_main_menu_set_font_for_subtitle", 3},
        {"game.MainMenu.setTitleTexts", "_main_menu_set_title_texts", 1},
        {"game.MainMenu.setSubtitleTexts", "_main_menu_set_subtitle_texts", 1},
        {"game.MainMenu.setTopOffset", "_main_menu_set_top_offset", 1},
        {"game.MainMenu.setLogoSpacing", "_main_menu_set_logo_spacing", 1},
        {"game.MainMenu.setBottomOffset", "_main_menu_set_bottom_offset", 1},
        {"game.MainMenu.setMenuPadding", "_main_menu_set_menu_padding", 1},
        {"game.MainMenu.setMenuTopPadding", "_main_menu_set_menu_top_padding", 1},
        {"game.MainMenu.setTopMenuItemPadding", "_main_menu_set_top_menu_item_padding", 1},
        {"game.MainMenu.setColumnOffsets", "_main_menu_set_column_offsets", 2},
        {"game.MainMenu.setUnderlayPadding", "_main_menu_set_underlay_padding", 1},
        {"game.MainMenu.setControlTableOffsetsAndPadding", "_main_menu_set_control_table_offsets_and_padding", 5},
        {"game.MainMenu.setLeftControlTableOffset", "_main_menu_set_left_control_table_offset", 4},
        {"game.MainMenu.setMaxControlString", "_main_menu_set_max_control_string", 1},
        {"game.DefeatScreen.setBackground", "defeat_screen_set_background", 1},
        {"game.DefeatScreen.setTexts", "defeat_screen_set_texts", 2},
        {"game.DefeatScreen.setFontProperties", "defeat_screen_set_font_properties", 3},
        {"game.DefeatScreen.setSpacingProperties", "defeat_screen_set_spacing_properties", 4},
        {"game.DefeatScreen.setAnimationProperties", "defeat_screen_set_animation_properties", 4},
        {"game.VictoryScreen.setBackgrounds", "_victory_screen_set_backgrounds", 1},
        {"game.VictoryScreen.setTopStrings", "_victory_screen_set_top_strings", 2},
        {"game.VictoryScreen.setBottomStrings", "_victory_screen_set_bottom_strings", 2},
        {"game.VictoryScreen.setOffsets", "_victory_screen_set_offsets", 2},
        {"game.VictoryScreen.setTopLabelFontProperties", "_victory_screen_set_top_label_font_properties", 3},
        {"game.VictoryScreen.setBottomLabelFontProperties", "_victory_screen_set_bottom_label_font_properties", 3},
        {"", "_vesk2_boss_bk_get_lightning_sprites", 0, 0,
         "function() { return [0, 1, 2, 3, 4].map(function() { return new lyr.Sprite2D(); }); }"},
        {"", "_vesk2_boss_bk_node_pyramid", 0, 0, "function() { return new lyr.Sprite2D(); }"},
        {"", "_vesk2_boss_bk_node_ground", 0, 0, "function() { return new lyr.Sprite2D(); }"},
        {"", "_vesk2_boss_bk_set_sky_node", 1},
        {"", "_vesk2_boss_bk_set_sky_circulation", 1},
        {"", "_vesk2_boss_bk_set_moving_hieroglyphs", 1},
        {"", "_vesk2_boss_bk_set_color_immediately", 1},
    };
}

// The start-up in the game's order: natives, resolutions.js, the bootstrap snippet and its aliases, init.js, the
// grouping of the natives above, main.js and the files it queued.
class StartUpScripts : public ContentTest
{
protected:
    void SetUp() override
    {
        std::string standIns = kStandIns;
        // Writes one assignment for each native. For the first one the text reads:
        // setDefaultResolution = standIn('setDefaultResolution', 2, undefined);
        for (const Native& n : natives())
            standIns += std::string(n.name) + " = standIn('" + n.name + "', " + std::to_string(n.arguments) + ", " +
                        n.result + ");\n";
        // An ASSERT inside run only leaves run itself. The wrapper makes SetUp return as well, so
        // the first script error is reported alone and not followed by errors of every later step.
        ASSERT_NO_FATAL_FAILURE(run(standIns, "stand-ins"));
        ASSERT_NO_FATAL_FAILURE(runFile("resolutions.js"));
        ASSERT_NO_FATAL_FAILURE(run("game = {}; game.player = {}; game.player.Player = {};\n"
                                    "game.player.Player.setPlayerBoundingBoxOffsets = "
                                    "_game_player_Player_setPlayerBoundingBoxOffsets;\n"
                                    "game.player.Player.setGameplayBoundingBoxOffset = "
                                    "_game_player_Player_setGameplayBoundingBoxOffset;\n"
                                    "game.player.Player.setGameplayBodyProperties = "
                                    "_game_player_Player_setGameplayBodyProperties;\n",
                                    "bootstrap"));
        ASSERT_NO_FATAL_FAILURE(runFile("init.js"));
        // These short names are given after init.js and before main.js. A script that runs earlier
        // cannot use them, while those queued by main.js can.
        ASSERT_NO_FATAL_FAILURE(run("game.playTheme = _game_play_theme;\n"
                                    "game.getCurrentChapterName = _game_get_current_chapter_name;\n"
                                    "game.getCurrentChapterSprite = _game_get_current_chapter_sprite;\n"
                                    "game.addDelayedTask = _add_delayed_task;\n"
                                    "game.addNodeToLastScene = _add_node_to_last_scene;\n"
                                    "var querySprite2D = query_sprite2d;\n",
                                    "grouping"));
        // The gameplay's natives, their five objects and the components' objects, as GameplayProcess::tryInitContext
        // makes them.
        std::string gameplay = "game.CardGlobalOptions = {}; game.BonusGlobalOptions = {}; game.Snow = {};"
                               "game.Bombs = {}; game.HUD = {}; game.MainMenu = {}; game.OptionsMenu = {};\n"
                               "game.ArtifactRegistry = {};\n"
                               "game.Portals = {};\n"
                               "game.PauseMenu = {}; game.ContinueMenu = {}; game.ChangeResolutionConfirmMenu = {};\n"
                               "game.DefeatScreen = {}; game.VictoryScreen = {};\n"
                               "if (typeof widgets === 'undefined') { widgets = {}; }\n"
                               "widgets.CompletionBonusPopup = {};\n"
                               "widgets.VirtualKeyboard = {}; widgets.VirtualKeyboardButton = {};\n"
                               "widgets.VirtualKeyboardButton.ButtonType = {COMMON: 0, LONG: 1};\n"
                               "widgets.VirtualKeyboardButton.Type = {COMMON: 0, BACKSPACE: 1, CAPS_LOCK: 2, "
                               "ARROW_LEFT: 3, ARROW_RIGHT: 4, LANG_SWITCH: 5, ENTER: 6};\n";
        for (const GameplayNative& n : gameplayNatives())
        {
            const std::string count = n.alternative ? "[" + std::to_string(n.arguments) + ", " +
                                                          std::to_string(n.alternative) + "]"
                                                    : std::to_string(n.arguments);
            // The whole text is collected first and run in one go below, so a mistake in it is
            // reported under the name "gameplay natives".
            gameplay += std::string(n.name) + " = standIn('" + n.name + "', " + count + ", " + n.result + ");\n";
            // Entries without a path remain reachable by their global name only.
            if (*n.member)
                gameplay += std::string(n.member) + " = " + n.name + ";\n";
        }
        ASSERT_NO_FATAL_FAILURE(run(gameplay, "gameplay natives"));
        ASSERT_NO_FATAL_FAILURE(runFile("main.js"));
        // The first argument of the call is the array of file names, joined here with commas. The
        // list is taken only when main.js queued its files in exactly one call.
        queued = value("calls.enqueueJSFiles.length === 1 ? calls.enqueueJSFiles[0][0].join() : ''");
        // Runs the queued files in the order of the list. Later files may therefore use what
        // earlier ones define, and the tests find in calls and order everything that was called on
        // the way.
        for (const std::string& name : lyr::String(queued).split(","))
            ASSERT_NO_FATAL_FAILURE(runFile(name));
    }

    // Runs a piece of script in the test's context. The name is passed along so that an error can
    // be traced to its file or step, and the error's text becomes part of the failure.
    void run(const std::string& code, const std::string& name)
    {
        lyr::String error;
        ASSERT_TRUE(context.eval(code, name, true, &error)) << name << ": " << error;
    }

    void runFile(const std::string& name)
    {
        const std::string text = readText("../scripts/" + name);
        // An unreadable file would otherwise run as an empty script without an error, and the
        // failure would appear later at some name that was never defined.
        ASSERT_FALSE(text.empty()) << name;
        run(text, name);
    }

    // The dumped value of an expression; a script error fails the test.
    std::string value(const std::string& expression)
    {
        lyr::String error;
        lyr::String result;
        // A script error is recorded without ending the test, and the text returned then is
        // whatever the evaluation left in it. Results arrive as text, which is why the tests
        // compare even numbers and truth values with strings such as "2" and "true".
        EXPECT_TRUE(context.evalAndDumpToString(expression, error, result)) << expression << ": " << error;
        return result;
    }

    // Reads an expression as a C++ value the way the game does, through evalAndGet. When there is
    // no value of that type, the failure is recorded and T() returned: a length that cannot be
    // read becomes 0, so a loop over it simply does not run.
    template <typename T>
    T read(const std::string& expression)
    {
        const lyr::Maybe<T> read = game::evalAndGet<T>(context, expression);
        EXPECT_TRUE(read.exists()) << expression;
        return read.exists() ? read.value() : T();
    }

    // Googletest makes a new fixture object for each test, so every test has its own context.
    // Calls recorded and globals changed by one test are not seen by the next.
    lyr::jsglue::Context context;
    // The comma-separated file names that main.js queued, kept so that a test can compare them
    // with the expected list.
    std::string queued;
};

// Reads back what the scripts passed to the natives during start-up. Names among the arguments are
// looked up in the trees, and settings that the game reads later are read here with the same
// types.
TEST_F(StartUpScripts, CallTheNativesWithTheirSignaturesAndNamesThatResolve)
{
    // The outer join puts '|' between calls and the commas come from turning one call's arguments
    // into text. One call with 800 and 600 gives "800,600"; a second call would add '|' and its
    // own arguments, so this also checks that there was only one.
    EXPECT_EQ(value("calls.setDefaultResolution.join('|')"), "800,600");
    EXPECT_EQ(value("calls.setActualResolution.join('|')"), "800,600");
    EXPECT_EQ(queued,
              "hooks.js,backgrounds.js,act.js,chapters.js,gameplay_looks.js,bosses.js,keyboard.js,menus.js,"
              "screens.js,story.js,artifacts.js,intro.js");
    // Four active artifacts and one passive, each picture and icon an entry of the core atlases.
    EXPECT_EQ(value("String(calls._artifact_registry_add_active_artifact.length) + ',' +"
                    " calls._artifact_registry_add_passive_artifact.length"),
              "4,1");
    // A single call with a single argument has neither a comma nor a '|' in its text.
    EXPECT_EQ(value("calls.set_main_theme_decay_time.join('|')"), "1500");

    lyr::resource::Tree& core = *loadedTree(*treeCase("")).tree;
    // Font names are looked up in the tree the game uses for fonts in general; the core tree's row
    // lists none.
    lyr::resource::Tree& fonts = *loadedTree(*treeCase("fonts")).tree;
    EXPECT_NE(fonts.get<lyr::Font>(read<lyr::String>("calls.set_fps_widget_properties[0][0]")), nullptr);
    // Two sizes, the texture and the overlay of the ball. The two names are looked up below with
    // different classes: the first must be a texture, the second sprite options.
    EXPECT_EQ(value("calls.set_ball_parameters.join('|')"), "24,24,textures/ball,ball/overlay");
    EXPECT_NE(core.get<lyr::Texture>(read<lyr::String>("calls.set_ball_parameters[0][2]")), nullptr);
    EXPECT_NE(core.get<lyr::Sprite2D::Options>(read<lyr::String>("calls.set_ball_parameters[0][3]")), nullptr);

    // Every value the game reads by name, read as the game reads it: a misspelt name is no error there, the game
    // only keeps a default.
    for (const char* name : {"defaultScreenHeight", "maxBallSpeed", "ballRadius", "topWallOffset",
                             "wallRotationFriction", "wallRestitutionCoefficient", "bossRotationFriction",
                             "bossRestitutionCoefficient", "defaultHorizontalSpeed", "maxInvincibilityTimeAfterDamage",
                             "maxDamageFrameTime", "minTimeBetweenPunches", "deflectBallRotationFriction",
                             "deflectBallRestitutionCoefficient", "scheduleMultiplyDistance", "defaultBallSpeedFixY",
                             "slideKickHorizontalSpeed", "slideKickDuration", "slideKickRestitutionCoefficient",
                             "flipKickDuration", "flipKickRestitutionCoefficient", "flipKickVerticalForcePower",
                             "defaultPunchVerticalForcePower", "shootOmamoriSpeed", "shootOmamoriCooldown",
                             "shootOmamoriScatter", "shootOmamoriOffsetIdleX", "shootOmamoriOffsetIdleY",
                             "shootOmamoriOffsetMoveX", "shootOmamoriOffsetMoveY", "shootOmamoriForcePower",
                             "padRestitutionCoefficient", "padAmplitude", "padVibrationTime", "padVibrationCount",
                             "padRadius", "grazeMaxRadius", "grazeInterval", "grazeScoreBonus"})
        EXPECT_TRUE(game::evalAndGet<double>(context, std::string("game.GameplayProcess.") + name).exists()) << name;
    // Read as unsigned whole numbers, because the type matters as much as the name: a value that
    // cannot be given as that type does not exist for evalAndGet.
    for (const char* name : {"timeBonusDefaultMultiplier", "lifeMultiplier", "bombsMultiplier",
                             "maxArtifactsForSelection", "grazeMaxSounds", "grazeMaxCount"})
        EXPECT_TRUE(game::evalAndGet<unsigned int>(context, std::string("game.GameplayProcess.") + name).exists())
            << name;
    // These two must be points, so a plain number or an object of another class in their place
    // fails.
    for (const char* name : {"ballDefaultGravity", "padCenterOffset"})
        EXPECT_TRUE(game::evalAndGet<lyr::Point2D>(context, std::string("game.GameplayProcess.") + name).exists())
            << name;
    // The names of the player's sprite, the graze sprite and the graze sound are values of the
    // script too, so they are read from it and then looked up, each with its class.
    EXPECT_NE(core.get<lyr::Sprite2D::Options>(read<lyr::String>("game.GameplayProcess.defaultPlayerSprite")), nullptr);
    EXPECT_NE(core.get<lyr::Sprite2D::Options>(read<lyr::String>("game.GameplayProcess.grazeDefaultSprite")), nullptr);
    EXPECT_NE(core.get<lyr::irrklang::Sound>(read<lyr::String>("game.GameplayProcess.grazeSound")), nullptr);
}

// The options screen's grid is laid over the whole window, and a row that holds nothing takes all the height the
// others leave: every row holds an item (a volume slider fills two), and the buttons take the last row.
TEST_F(StartUpScripts, TheOptionsScreenFillsEveryRowOfItsGrid)
{
    // For each kind of item, mark notes the rows it covers, starting at the argument that gives
    // its row: a volume slider placed in row 3 covers 3 and 4. The result demands that no row is
    // empty, that the last row holds two buttons and that the highest row covered is the last one
    // of the grid, which gives 0 past it.
    EXPECT_EQ(value("(function() {"
                    " var rows = calls._options_menu_set_layout_properties.slice(-1)[0][0], filled = [];"
                    " function mark(name, at, count) { (calls[name] || []).forEach(function(a) {"
                    "  for (var r = a[at]; r < a[at] + count; ++r) { filled[r] = (filled[r] || []).concat([name]); }"
                    " }); }"
                    " mark('_options_menu_add_title_label', 1, 1); mark('_options_menu_add_subtitle_label', 2, 1);"
                    " mark('_options_menu_add_music_volume_slider', 6, 2);"
                    " mark('_options_menu_add_sound_volume_slider', 6, 2);"
                    " mark('_options_menu_add_fullscreen_switch', 2, 1);"
                    " ['resolution_setting', 'language_setting', 'life_option', 'bomb_option',"
                    "  'keyboard_button_setting', 'button'].forEach(function(n) { mark('_options_menu_add_' + n, 1, 1); });"
                    " var empty = [];"
                    " for (var r = 0; r < rows; ++r) { if (!filled[r]) { empty.push(r); } }"
                    " var last = (filled[rows - 1] || []).join();"
                    " return [rows > 0, 'empty rows: ' + empty.join(), 'last row: ' + last,"
                    "         'past the grid: ' + (filled.length - rows)].join(';');"
                    "})()"),
              "true;empty rows: ;last row: _options_menu_add_button,_options_menu_add_button;past the grid: 0");
}

// Evaluates the same texts the game evaluates at its turning points, in one context and in a fixed
// order. Many entries look at what earlier ones recorded, so a new hook should go where it does
// not change the calls the next entry reads.
TEST_F(StartUpScripts, EveryHookTheGameEvaluatesRunsAndGivesNamesThatResolve)
{
    struct Hook
    {
        // Evaluated by value(), so it may contain several statements; the value of the last one is
        // the result.
        std::string text;
        std::string result;  // the dumped result, "*" for any
    };
    // Entries often come in pairs: one starts something, and the next reads the last call with
    // slice(-1). The dialogue of level 2-1 is such a pair, as the second entry calls the very
    // function that the first one recorded as the dialogue's end.
    std::vector<Hook> hooks = {
        {"game.GameplayProcess.init()", "*"},
        // 1-1's balls are configured, then started, before the flowers so that the flowers stay in front.
        {"order = []; game.Backgrounds.init(1,1); order.map(function(c) { return c[0]; }).filter(function(n) {"
         " return /moving_balls|spanning/.test(n); }).join()",
         "build_moving_balls_coordinate_caches,set_moving_balls_pivot_points,set_moving_balls_center_max_values,"
         "set_moving_balls_gate_limit,init_moving_balls_properties,set_moving_balls_spawn_limits,"
         "set_moving_balls_colors,start_moving_balls,add_spanning_sprite"},
        {"[calls.build_moving_balls_coordinate_caches.slice(-1)[0], calls.set_moving_balls_center_max_values.slice(-1)[0],"
         " calls.set_moving_balls_gate_limit.slice(-1)[0], calls.init_moving_balls_properties.slice(-1)[0],"
         " calls.set_moving_balls_spawn_limits.slice(-1)[0]].join(';')",
         "background1_balls;400,300,300;80,0,40;6,12,1.5,4,2,6,6;3,2"},
        {"game.GameplayProcess.onBeforeLevelPopulated(1,1);", "*"},
        {"game.Backgrounds.onLevelPopulated(1,1);game.GameplayProcess.onLevelPopulated(1,1);", "*"},
        {"game.GameplayProcess.onBeforeLevelPopulated(1,2); calls._hud_set_style.slice(-1)[0][0]", "portal"},
        {"game.GameplayProcess.onBeforeLevelPopulated(2,2); calls._hud_set_style.slice(-1)[0][0]", "eyes"},
        {"var before = calls._hud_set_style.length; game.GameplayProcess.onBeforeLevelPopulated(3,9);"
         " calls._hud_set_style.length - before", "0"},
        // The enemy-life row's caption: the cards on a level of cards, the boss's life on a boss level.
        {"game.GameplayProcess.onBeforeLevelPopulated(1,2); calls._hud_set_enemy_life_properties.slice(-1)[0]"
         ".slice(0, 2).join()", "Cards,Карты,hud/card_small"},
        {"game.OmbraskLevel.init(); game.GameplayProcess.onBeforeLevelPopulated(1,3); game.BossLevel = null;"
         " calls._hud_set_enemy_life_properties.slice(-1)[0].slice(0, 2).join()", "Boss,Босс,hud/card_small"},
        {"game.GameplayProcess.onBeforeLevelPopulated(2,1); calls._hud_set_enemy_life_properties.slice(-1)[0][0]"
         ".join()", "Cards,Карты"},
        {"game.GameplayProcess.onLevelStart(1,1); '' + (calls.dialogue_play || []).length", "0"},
        // Level 2-1 opens with the Keeper's greeting: keys skip its phrases until its end clears the flag.
        {"game.GameplayProcess.onLevelStart(2,1); var talk = calls.dialogue_play.slice(-1)[0];"
         " [talk[0], talk[1], calls.dialogue_set_style.slice(-1)[0][0], calls.toggle_is_in_boss_cut_scene.slice(-1)[0][0]]"
         ".join()", "../levels/2-1.json,arrival,portal,true"},
        {"calls.dialogue_play.slice(-1)[0][2](); '' + calls.toggle_is_in_boss_cut_scene.slice(-1)[0][0]", "false"},
        {"game.GameplayProcess.onLevelLeave(1,1);", "*"},
        {"game.ActCompleteScreen.init(1)", "*"},
        {"game.toRomanNumber(1)", "I"},
        {"game.toRomanNumber(2)", "II"},
        {"game.toRomanNumber(4)", "IV"},
        {"game.toRomanNumber(14)", "XIV"},
        {"typeof game.Credits.populate + typeof game.Credits.start", "functionfunction"},
        {"game.cleanStory3();", "*"},
        {"calls._story_screen_set_disclaimer_texts[0][0].length + ',' + "
         "calls._story_screen_set_disclaimer_texts[0][1].length", "2,2"},
        // The walking screens: three captions and the help line, then two captions, each in both languages; every
        // list holds the captions' positions and the end, rising, within Tavri's reach (the wall stops her box
        // at the window's width + 5).
        {"[calls._story1_set_texts[0][0].length, calls._story2_set_texts[0][0].length].join() + ',' + "
         "calls._story1_set_texts[0][0].concat(calls._story2_set_texts[0][0]).every(function(t) {"
         " return t.length == 2 && t[0].length > 0 && t[1].length > 0; })", "4,2,true"},
        {"calls._story1_set_texts[0][0][3][0]", "{0} {1}: walk"},
        {"calls._story1_set_default_positions[0][0].join() + ';' + calls._story2_set_default_positions[0][0].join()",
         "200,400,600,740;250,500,740"},
        {"[[1, 4], [2, 3]].map(function(s) { var lists = [[800, 600, calls['_story' + s[0] + "
         "'_set_default_positions'][0][0]]].concat(calls['_story' + s[0] + '_set_positions_for_resolutions']);"
         " return lists.length + ':' + lists.every(function(l) { var p = l[2]; return p.length == s[1] &&"
         " p.every(function(x, i) { return x > 60 && x < l[0] - 40 && (i == 0 || x > p[i - 1]); }); });"
         " }).join()", "3:true,3:true"},
        // The roll's margins in the order left, top, bottom, right, and a hint naming all six keys.
        {"calls._game_credits_set_offset[0].join()", "40,70,50,40"},
        {"calls._game_credits_set_credits_roll_properties[0].join()", "DejaVu Sans,Barcade Brawl Regular,20,6"},
        {"[0,1,2,3,4,5].every(function(i) { return calls._game_credits_set_template_hints[0][0][0]"
         ".indexOf('{' + i + '}') >= 0; })", "true"},
        {"calls._game_credits_set_link_templates[0][0].length + ',' + calls._game_credits_set_title_texts[0][0].length",
         "2,2"},
    };
    // The script hints come from the book and not from a list here, so a new chapter is covered
    // without changing this test.
    const lyr::Maybe<game::Book> book = game::load_book("chapters.json");
    ASSERT_TRUE(book.exists());
    for (const game::Chapter& chapter : book.value().m_chapters)
    {
        // Added after the fixed entries, so each chapter's init and clear run when the levels'
        // hooks have already been through. The two follow each other, since clear has to cope with
        // what init has just built.
        hooks.push_back({chapter.m_script_hint + ".init();", "*"});
        hooks.push_back({chapter.m_script_hint + ".clear();", "*"});
    }
    for (const Hook& hook : hooks)
    {
        SCOPED_TRACE(hook.text);
        // A script error already fails the test inside value(), so an entry marked "*" still has
        // to run through; only its result is left open.
        const std::string result = value(hook.text);
        if (hook.result != "*")
        {
            EXPECT_EQ(result, hook.result);
        }
    }
    // A level without a picture of its own still gets one; 2-2 has its backdrop in place of one.
    value("game.Backgrounds.init(7,7);");
    // The number covers all calls since the start-up, the ones made by the hooks above included.
    // It stays at 2 after the next initialisation, which shows that level 2-2 adds no picture this
    // way.
    EXPECT_EQ(value("calls._add_node_to_last_scene.length"), "2");
    value("game.Backgrounds.init(2,2);");
    EXPECT_EQ(value("calls._add_node_to_last_scene.length"), "2");
    EXPECT_EQ(value("game.Backgrounds.pictures['2-2']"), "");
    // One call only, with the numbers of the chapter and the level 1-2.
    EXPECT_EQ(value("calls.toggle_load_level_as_transparency.join('|')"), "1,2");

    lyr::resource::Tree& core = *loadedTree(*treeCase("")).tree;
    lyr::resource::Tree& chapter1 = *loadedTree(*treeCase("chapter1")).tree;
    // The theme is returned by a function of the script that takes the chapter's number, so the
    // lookup runs that function as well as checking its name.
    EXPECT_NE(core.get<lyr::irrklang::Sound>(read<lyr::String>("game.GameplayProcess.actCompleteThemeForChapter(1)")),
              nullptr);
    // The act-complete screen shows after the level's trees and the act pictures' tree are gone: its picture comes
    // from its own tree, for every chapter but the last.
    lyr::resource::Tree& artifactSelect = *loadedTree(*treeCase("artifactselect_base")).tree;
    // The chapter is spliced into the script as text, which is why the numbers are written as
    // strings.
    for (const char* chapter : {"1", "2"})
        EXPECT_NE(artifactSelect.get<lyr::Sprite2D::Options>(
                      read<lyr::String>(std::string("game.GameplayProcess.actCompleteMainScreen(") + chapter + ")")),
                  nullptr)
            << chapter;
    // Only levels with a picture of their own are listed. Level 2-2 is left out because it has a
    // backdrop instead, as checked above.
    for (const char* level : {"1-1", "1-2", "2-1"})
        EXPECT_NE(chapter1.get<lyr::Sprite2D::Options>(read<lyr::String>(std::string("game.Backgrounds.pictures['") +
                                                                          level + "']")),
                  nullptr)
            << level;
}

// The second boss's level script: its six colour states each start one colour change; its configuration calls all
// 27 configuration functions, and every frame and animation name it passes resolves in the boss's tree; each eye
// state look has four frames per list, the beam, star and rotation settings are set, barrages 0 to 2 and stars 0
// and 1 are stored; the populated hook adds the eye sync and spawns the boss unless the game is continued.
TEST_F(StartUpScripts, TheSecondBossLevelScriptConfiguresTheWholeBossWithNamesThatResolve)
{
    std::string standIns;
    for (const char* name : {"ocul_morth_statics_set_main_properties", "ocul_morth_statics_set_eye_sprites",
                             "ocul_morth_statics_set_eye_underlay_sprites", "ocul_morth_statics_set_magic_circles",
                             "ocul_morth_statics_set_eye_bodies", "ocul_morth_statics_set_eye_instances",
                             "ocul_morth_statics_set_execution_delay", "ocul_morth_statics_set_middle_eye_state_options",
                             "ocul_morth_statics_add_eye_state_options", "ocul_morth_statics_set_middle_sprite_position",
                             "ocul_morth_statics_set_main_body_offset", "ocul_morth_statics_set_appear_animations",
                             "ocul_morth_statics_set_idle_animations", "ocul_morth_statics_set_disappear_animations",
                             "ocul_morth_statics_set_ball_animations",
                             "ocul_morth_statics_set_magic_circle_charge_animation",
                             "ocul_morth_statics_set_beam_properties",
                             "ocul_morth_statics_set_magic_circle_eye_barrage_charge_animation",
                             "ocul_morth_statics_set_star_properties",
                             "ocul_morth_statics_set_all_eyes_beam_attack_bullet_properties",
                             "ocul_morth_statics_set_all_eyes_beam_attack_period_properties",
                             "ocul_morth_statics_add_tracking_spread_barrage_attack_options",
                             "ocul_morth_statics_set_trap_barrage_options",
                             "ocul_morth_statics_set_angular_barrage_options",
                             "ocul_morth_statics_add_star_attack_options",
                             "ocul_morth_statics_set_single_eye_laser_options",
                             "ocul_morth_statics_set_magic_circle_rotation_properties"})
        standIns += std::string(name) + " = standIn('" + name + "', [0,1,2,3,4,5,6,7,8,9], undefined);\n";
    // Natives for the backdrop and for creating the boss. They belong to a second group because
    // their names lack the prefix that is counted below.
    for (const char* name : {"_add_vesk2_boss_bk_node_to_scene", "_vesk2_boss_bk_set_transition_time",
                             "_vesk2_boss_bk_transition_to_color", "add_ocul_morth_sync_eyes",
                             "start_filling_boss_list", "spawn_boss", "set_boss_max_life", "set_boss_life",
                             "init_boss_from_sprites", "_reset_in_game_sprites"})
        standIns += std::string(name) + " = standIn('" + name + "', [0,1,2,3,4,5,6,7], undefined);\n";
    // Returns a new object at each call, so the five eyes get five separate bodies and the calls
    // can be counted afterwards.
    standIns += "make_rect_body = standIn('make_rect_body', 2, function() { return {}; });\n";
    ASSERT_NO_FATAL_FAILURE(run(standIns, "second boss stand-ins"));

    // These functions are called by name from the boss's states, so a colour spelt differently in
    // the script would be found only during the fight.
    for (const char* colour : {"Yellow", "Purple", "LightBlue", "Blue", "Green", "Red"})
    {
        SCOPED_TRACE(colour);
        // Twice: a battle start and a restore evaluate the transition's text again.
        const std::string call = std::string("game.OculMorthBossFight.toggle") + colour + "State();";
        // The difference between the counts before and after is taken, so each colour is judged on
        // its own. The list may not exist before the first colour, hence the empty array in its
        // place. Two calls must give exactly two changes.
        EXPECT_EQ(value("var before = (calls._vesk2_boss_bk_transition_to_color || []).length; " + call + call +
                        " calls._vesk2_boss_bk_transition_to_color.length - before"),
                  "2");
    }
    EXPECT_EQ(value("[game.OculMorthBossFight.invincibilityTime, game.OculMorthBossFight.invincibilityTransitions,"
                    " game.OculMorthBossFight.playerDamageScoreBonus].join()"),
              "800,8,120");

    // Empties two records that the start-up or earlier calls may have filled, so that the
    // animations and sprites counted below are only those this level asks for. The hook before
    // populating comes after init, in the order the level uses.
    value("calls.query_tree_animation = []; calls.query_sprite2d = [];"
          " game.OculMorthLevel.init(); game.OculMorthLevel.beforePopulated();");
    // While the boss's level is active it registers itself in game.BossLevel. The last check of
    // this test demands that clear takes it out again.
    EXPECT_EQ(value("game.BossLevel === game.OculMorthLevel"), "true");
    // A name appears in calls only once it has been called, so counting the keys with this prefix
    // shows that each of the 27 functions above was called at least once.
    EXPECT_EQ(value("Object.keys(calls).filter(function(n) { return n.indexOf('ocul_morth_statics_') === 0; }).length"),
              "27");
    lyr::resource::Tree& own = *loadedTree(*treeCase("oculmorth")).tree;
    // Takes a script expression that gives a list of names and looks up each of them as sprite
    // options. It returns the list's length, so the caller can check both with one expression, as
    // in "four frames and all of them exist".
    const auto resolves = [&](const std::string& list) {
        const int count = read<int>(list + ".length");
        for (int i = 0; i < count; ++i)
        {
            const lyr::String name = read<lyr::String>(list + "[" + std::to_string(i) + "]");
            EXPECT_NE(own.get<lyr::Sprite2D::Options>(name), nullptr) << name;
        }
        return count;
    };
    // The middle look, then the seven turned looks in rising angle.
    ASSERT_EQ(value("calls.ocul_morth_statics_set_middle_eye_state_options.length"), "1");
    ASSERT_EQ(value("calls.ocul_morth_statics_add_eye_state_options.length"), "7");
    EXPECT_EQ(value("calls.ocul_morth_statics_set_middle_eye_state_options[0][0]"), "300");
    // State 0 stands for the middle look, which has a function of its own. The states 1 to 7 are
    // the seven calls for the turned looks, so state 3 reads call number 2.
    for (int state = 0; state < 8; ++state)
    {
        SCOPED_TRACE(state);
        const std::string call = state == 0 ? "calls.ocul_morth_statics_set_middle_eye_state_options[0]"
                                            : "calls.ocul_morth_statics_add_eye_state_options[" +
                                                  std::to_string(state - 1) + "]";
        // The position of the first of the four frame lists among the arguments. A turned look has
        // its angle in front and one more argument before the lists, so they start one place later
        // than for the middle look.
        const int first = state == 0 ? 1 : 2;
        if (state > 0)
        {
            // The angles rise in steps of an eighth of half a turn: state 1 has 0, state 5 has 4 *
            // pi / 8, a right angle, and state 7 has 6 * pi / 8. The tolerance allows for rounding
            // in the script's own calculation.
            EXPECT_NEAR(read<double>(call + "[0]"), (state - 1) * M_PI / 8, 1e-9);
        }
        // The four lists lie next to each other, so a middle look reads the arguments 1 to 4 and a
        // turned look 2 to 5. Each must have exactly four frames.
        for (int list = 0; list < 4; ++list)
            EXPECT_EQ(resolves(call + "[" + std::to_string(first + list) + "]"), 4) << list;
    }
    // The beam's arguments are the picture of its head, the four frames of its body and then seven
    // numbers, which are compared together as one text.
    const std::string beam = "calls.ocul_morth_statics_set_beam_properties[0]";
    EXPECT_NE(own.get<lyr::Sprite2D::Options>(read<lyr::String>(beam + "[0]")), nullptr);
    EXPECT_EQ(resolves(beam + "[1]"), 4);
    EXPECT_EQ(value(beam + ".slice(2).join()"), "240,800,24,4,14,18,14");
    // Two single pictures come first, then a list of four frames, then a number. Each position is
    // checked with what it must hold, so two arguments swapped by mistake do not pass.
    const std::string star = "calls.ocul_morth_statics_set_star_properties[0]";
    EXPECT_NE(own.get<lyr::Sprite2D::Options>(read<lyr::String>(star + "[0]")), nullptr);
    EXPECT_NE(own.get<lyr::Sprite2D::Options>(read<lyr::String>(star + "[1]")), nullptr);
    EXPECT_EQ(resolves(star + "[2]"), 4);
    EXPECT_EQ(value(star + "[3]"), "200");
    // The rotation of the magic circles has eight frames, as many as the table above lists for
    // oculmorth/circle_.
    const std::string rotation = "calls.ocul_morth_statics_set_magic_circle_rotation_properties[0]";
    EXPECT_EQ(resolves(rotation + "[0]"), 8);
    EXPECT_EQ(value(rotation + ".slice(1).join()"), "60,300");
    const std::string barrage = "calls.ocul_morth_statics_set_magic_circle_eye_barrage_charge_animation[0]";
    // The seventh and eighth arguments are the pictures at the start and the end of the charge.
    // They are plain names, while the animations before them come through query_tree_animation and
    // are checked in the loop below.
    EXPECT_NE(own.get<lyr::Sprite2D::Options>(read<lyr::String>(barrage + "[6]")), nullptr);
    EXPECT_NE(own.get<lyr::Sprite2D::Options>(read<lyr::String>(barrage + "[7]")), nullptr);
    for (int i = 0; i < read<int>("calls.query_tree_animation.length"); ++i)
    {
        const lyr::String name = read<lyr::String>("calls.query_tree_animation[" + std::to_string(i) + "][0]");
        EXPECT_NE(own.get<lyr::animations::Animation>(name), nullptr) << name;
    }
    // The first argument is the number under which the attack is stored. The fight picks attacks
    // by these numbers, so they must run from 0 without a gap.
    EXPECT_EQ(value("calls.ocul_morth_statics_add_tracking_spread_barrage_attack_options.map(function(c) {"
                    " return c[0]; }).join()"),
              "0,1,2");
    EXPECT_EQ(value("calls.ocul_morth_statics_add_star_attack_options.map(function(c) { return c[0]; }).join()"),
              "0,1");
    // The settings of the second star, without its number: slice(1, 6) takes the arguments 1 to 5.
    EXPECT_EQ(value("calls.ocul_morth_statics_add_star_attack_options[1].slice(1, 6).join()"), "600,80,3600,3,300");
    EXPECT_EQ(value("calls.ocul_morth_statics_set_execution_delay[0][0]"), "1000");
    EXPECT_EQ(value("calls._vesk2_boss_bk_set_transition_time[0][0]"), "600");
    // Five eyes need five sprites and five bodies, and make_rect_body is called once for each of
    // them.
    EXPECT_EQ(value("[calls.ocul_morth_statics_set_eye_sprites[0][0].length,"
                    " calls.ocul_morth_statics_set_eye_bodies[0][0].length, calls.make_rect_body.length].join()"),
              "5,5,5");
    // Matches the 22 nodes that the level's database holds, so each node is asked for and none
    // twice without another being left out. Only requests to that file are counted.
    EXPECT_EQ(value("calls.query_sprite2d.filter(function(c) { return c[0] === '../levels/2-2.json'; }).length"),
              "22");

    // Populated: the eye sync, then the boss unless the game is continued.
    value("game.continuingForTest = true; game.OculMorthLevel.populated();");
    // In a continued game the boss is restored elsewhere, so the script adds the eye sync but does
    // not spawn. The list of spawn calls does not exist yet, which is why an empty array stands in
    // for it.
    EXPECT_EQ(value("calls.add_ocul_morth_sync_eyes.length + ',' + (calls.spawn_boss || []).length"), "1,0");
    value("game.continuingForTest = false; game.OculMorthLevel.populated();");
    // The sync count goes on from the first call and reaches 2. Then come the name given to
    // spawn_boss, the two numbers 0 and 16 of set_boss_life and the arguments of
    // init_boss_from_sprites joined with '|': a 0 and a second argument that turns into no text.
    EXPECT_EQ(value("calls.add_ocul_morth_sync_eyes.length + ',' + calls.spawn_boss.join() + ',' +"
                    " calls.set_boss_life[0].join() + ',' + calls.init_boss_from_sprites[0].join('|')"),
              "2,OculMorth,0,16,0|");
    // The level and the fight's manager are cleared separately, as each holds references of its
    // own. Leaving them in place would carry this boss's pieces into the next level.
    value("game.OculMorthLevel.clear(); game.OculMorthBossFightManager.clear();");
    EXPECT_EQ(value("game.BossLevel === null && game.OculMorthBossFight.pieces === null"), "true");
}

// The background balls' sixty frames, named by their 3D points, and their texture.
TEST_F(StartUpScripts, TheBackgroundBallsFramesResolveInChapterOne)
{
    // Five x positions, three y positions and four z positions give 5 * 3 * 4 = 60 names. The
    // cache of the moving balls builds the same names from its points, so a missing one would
    // leave a hole in the movement.
    lyr::resource::Tree& chapter1 = *loadedTree(*treeCase("chapter1")).tree;
    int frames = 0;
    for (int x : {0, 100, 200, 300, 400})
        for (int y : {0, 200, 400})
            for (int z : {0, 100, 200, 300})
            {
                // For x 100, y 200 and z 300 the name is background1_balls/x100y200z300.
                const std::string name = "background1_balls/x" + std::to_string(x) + "y" + std::to_string(y) + "z" +
                                         std::to_string(z);
                SCOPED_TRACE(name);
                const lyr::Sprite2D::Options* options = chapter1.get<lyr::Sprite2D::Options>(name);
                // Ends the test at the first missing frame, as the next lines read the options.
                ASSERT_NE(options, nullptr);
                EXPECT_EQ(options->Rectangle.width(), 48);
                EXPECT_EQ(options->Rectangle.height(), 48);
                // All frames share one image, so a frame that points to another texture was not
                // packed with the rest.
                EXPECT_EQ(std::string(options->Texture), "background1_balls/texture");
                ++frames;
            }
    // Confirms that the loops went through the full grid, so shortening one of the value lists
    // above does not go unnoticed.
    EXPECT_EQ(frames, 60);
    EXPECT_NE(chapter1.get<lyr::Texture>("background1_balls/texture"), nullptr);
}

// Every level sets its own time limit when its actors are placed: otherwise the previous level's limit would hold.
TEST_F(StartUpScripts, EveryLevelOfTheBookSetsItsTimeLimit)
{
    const lyr::Maybe<game::Book> book = game::load_book("chapters.json");
    ASSERT_TRUE(book.exists());
    // Raised at the start of each round, so the first chapter is 1: the scripts count chapters and
    // levels from 1, while the vectors of the book count from 0.
    unsigned int chapterNumber = 0;
    for (const game::Chapter& chapter : book.value().m_chapters) {
        ++chapterNumber;
        for (size_t level = 1; level <= chapter.m_levels.size(); ++level) {
            const std::string call =
                "game.LevelActors.populate(" + std::to_string(chapterNumber) + "," + std::to_string(level) + ");";
            SCOPED_TRACE(call);
            // Empties the record before each level. Without it the calls of earlier levels would
            // still be there, and a level that sets no limit would pass on theirs.
            value("calls._snow_set_time_to_finish_level = [];");
            value(call);
            // Exactly one call is demanded, since a second one would silently replace the first.
            // The limit itself is then only required to be positive.
            ASSERT_EQ(read<int>("calls._snow_set_time_to_finish_level.length"), 1);
            EXPECT_GT(read<double>("calls._snow_set_time_to_finish_level[0][0]"), 0.0);
        }
    }
}

// Runs the background script of each level and looks up the pictures it hands to the natives,
// first in general for every level and then in detail for the effects of 1-1, 1-2, 2-1 and the
// second boss's backdrop.
TEST_F(StartUpScripts, EveryLevelsBackgroundEffectsNamePicturesOfItsTrees)
{
    const lyr::Maybe<game::Book> book = game::load_book("chapters.json");
    ASSERT_TRUE(book.exists());
    lyr::resource::Tree& core = *loadedTree(*treeCase("")).tree;
    size_t effects = 0;
    unsigned int chapterNumber = 0;
    for (const game::Chapter& chapter : book.value().m_chapters)
    {
        ++chapterNumber;
        // The trees a level may draw on: the core tree, the chapter's common tree and the
        // chapter's own tree. They are asked in this order, and the first that has the name is
        // used.
        std::vector<lyr::resource::Tree*> trees = {&core};
        for (const lyr::Maybe<lyr::String>& name : {chapter.m_common_tree, chapter.m_tree})
        {
            // A chapter without a tree of its own simply adds none, so the list has two entries
            // for it.
            if (name.exists())
            {
                const TreeCase* c = treeCase(std::string(name.value()));
                ASSERT_NE(c, nullptr) << name.value();
                trees.push_back(loadedTree(*c).tree.get());
            }
        }
        for (size_t level = 1; level <= chapter.m_levels.size(); ++level)
        {
            const std::string call =
                "game.Backgrounds.init(" + std::to_string(chapterNumber) + "," + std::to_string(level) + ");";
            SCOPED_TRACE(call);
            // The three records are emptied so that the counts read below belong to this level
            // alone.
            value("calls.add_spanning_sprite = []; calls.add_panning_sprite = [];"
                  "calls.make_and_return_spanning_sprite = [];");
            value(call);
            // The three natives differ in most of their arguments but share the place of the
            // picture's name, index 1, so one loop can check them all.
            for (const char* native : {"add_spanning_sprite", "add_panning_sprite", "make_and_return_spanning_sprite"})
            {
                const int count = read<int>(std::string("calls.") + native + ".length");
                for (int i = 0; i < count; ++i)
                {
                    // Counted over all chapters and levels and compared at the end. Without the
                    // total a script that stopped making effects would pass, as there would be
                    // nothing left to look up.
                    ++effects;
                    const std::string name(
                        read<lyr::String>(std::string("calls.") + native + "[" + std::to_string(i) + "][1]"));
                    SCOPED_TRACE(std::string(native) + ": " + name);
                    lyr::Sprite2D::Options* options = nullptr;
                    // Once a tree has given the options, the others are no longer asked. The
                    // texture is then searched again through all the trees, because it is named
                    // separately.
                    for (lyr::resource::Tree* tree : trees)
                        options = options ? options : tree->get<lyr::Sprite2D::Options>(name);
                    ASSERT_NE(options, nullptr);
                    lyr::Texture* texture = nullptr;
                    for (lyr::resource::Tree* tree : trees)
                        texture = texture ? texture : tree->get<lyr::Texture>(options->Texture);
                    EXPECT_NE(texture, nullptr);
                }
            }
        }
    }
    // Levels 1-1, 1-2 and 2-1 have one tiled effect each.
    EXPECT_EQ(effects, 3u);
    // The flowers run along the bottom, centred; the mist scrolls sideways.
    value("calls.add_spanning_sprite = []; calls.add_panning_sprite = [];"
          "game.Backgrounds.init(1,1); game.Backgrounds.init(1,2);");
    // The arguments after the area: 1 and 2 are the two layout settings, followed by a shift of 0
    // both ways.
    EXPECT_EQ(value("var f = calls.add_spanning_sprite[0]; [f[3], f[4], f[5].x, f[5].y].join()"), "1,2,0,0");
    // The mist moves along 1, 0, so sideways with no vertical part, and takes 30000 ms for it.
    EXPECT_EQ(value("var m = calls.add_panning_sprite[0]; [m[3].x, m[3].y, m[4]].join()"), "1,0,30000");

    // 2-1: the star layer over the upper half drifts left through one circulation, and ten symbols drift up and
    // right; both clocks go to the renderer's animations process.
    value("made = {}; animationsAdded = []; calls.make_and_return_spanning_sprite = [];"
          "calls._add_node_to_last_scene = []; game.Backgrounds.init(2,1);");
    // The layer's area starts at y 300, the middle of the 600 high window, which makes it the
    // upper half.
    EXPECT_EQ(value("var k = calls.make_and_return_spanning_sprite[0]; [k[1], k[2].p0().y, k[3], k[4]].join()"),
              "effects/stars,300,0,0");
    // An ASSERT, because the next expression reads the first object and would end in a script
    // error without one.
    ASSERT_EQ(value("made.SFXCirculateSpanningSprite.length"), "1");
    EXPECT_EQ(value("var c = made.SFXCirculateSpanningSprite[0];"
                    "[c.calls.setMaxTime[0][0], c.calls.setMoveVector[0][0].x, c.calls.setMoveVector[0][0].y,"
                    " c.calls.setSprite[0][0].spanning, c.calls.setRenderer.length].join()"),
              "40000,-1,0,true,1");
    ASSERT_EQ(value("made.SFXMovingHieroglyphs.length + ',' + made.SFXMovingHieroglyphsProcess.length"), "1,1");
    // Checks first that the node and its process know each other, then that the three lists have
    // ten entries each, as many as there are symbols. The rest are the width of the area, the two
    // periods and the direction 1, 1, which is up and to the right.
    EXPECT_EQ(value("var h = made.SFXMovingHieroglyphs[0], p = made.SFXMovingHieroglyphsProcess[0];"
                    "[h.calls.init[0][0] === p, p.calls.setNode[0][0] === h, h.calls.init[0][2].length,"
                    " h.calls.init[0][5].length, h.calls.init[0][6].length, h.calls.init[0][1].x,"
                    " p.calls.setMovePeriod[0][0], p.calls.setRotationPeriod[0][0],"
                    " h.calls.setMoveVector[0][0].x, h.calls.setMoveVector[0][0].y].join()"),
              "true,true,10,10,10,800,60000,20000,1,1");
    // Every turn lies between -1 and 1, and the node is in the scene.
    EXPECT_EQ(value("made.SFXMovingHieroglyphs[0].calls.init[0][3].every(function(t) { return t >= -1 && t <= 1; })"),
              "true");
    // The node may be added along with others, so the test asks whether it is among them instead
    // of asking for a certain place.
    EXPECT_EQ(value("calls._add_node_to_last_scene.some(function(c) { return c[0] === made.SFXMovingHieroglyphs[0]; })"),
              "true");
    // Compares the objects themselves, in the order they were added. A clock that is built but
    // never handed to the animations process would leave its effect standing still.
    EXPECT_EQ(value("animationsAdded.length + ',' + (animationsAdded[0] === made.SFXCirculateSpanningSprite[0]) + ','"
                    " + (animationsAdded[1] === made.SFXMovingHieroglyphsProcess[0])"),
              "2,true,true");
    // Each symbol and its glint name pictures of the chapter's tree.
    lyr::resource::Tree& chapter1 = *loadedTree(*treeCase("chapter1")).tree;
    // Ten symbols, each with an entry in both lists. The position in the list ties a symbol to its
    // glint.
    for (int i = 0; i < 10; ++i)
    {
        // The arguments 5 and 6 of init hold the two lists of sprites. They are real sprites and
        // not names, so the script asks each for its options' name.
        for (int which : {5, 6})
        {
            const std::string sprite = "made.SFXMovingHieroglyphs[0].calls.init[0][" + std::to_string(which) + "][" +
                                       std::to_string(i) + "]";
            SCOPED_TRACE(sprite);
            EXPECT_NE(chapter1.get<lyr::Sprite2D::Options>(read<lyr::String>(sprite + ".optionsName()")), nullptr);
        }
    }
    EXPECT_NE(chapter1.get<lyr::Sprite2D::Options>("effects/stars"), nullptr);

    // Smoke rises from the tower's tip in 2-1, and clouds cross the sky of 1-2; each is run, then added.
    value("calls.make_smoke_fountain = []; calls.add_smoke_fountain = []; calls.query_tree_animation = [];"
          "calls.make_wandering_smoke_cloud_generator = []; calls.add_wandering_smoke_cloud_generator = [];"
          "calls.smoke_run = 0; calls.clouds_run = 0; game.Backgrounds.init(2,1); game.Backgrounds.init(1,2);");
    // An ASSERT on both at once, as the expressions below read the first call of each.
    ASSERT_EQ(value("calls.make_smoke_fountain.length + ',' + calls.make_wandering_smoke_cloud_generator.length"),
              "1,1");
    // A colour's components read as one character each (0 as an empty text, so NaN).
    value("function rgba(c) { return [c.r, c.g, c.b, c.a].map(function(x) { return x.charCodeAt(0); }).join(); }");
    // Gives the settings of the fountain in the order of the arguments, leaving out 0 and 4, which
    // are objects. The colour 210, 210, 230, 90 is one argument turned into four numbers, and 660,
    // 372 is the point from which the smoke rises.
    EXPECT_EQ(value("var f = calls.make_smoke_fountain[0];"
                    "[f[1], f[2], rgba(f[3]), f[5].x, f[5].y, f[6], f[7], f[8]].join()"),
              "8,smoke/puff_1,210,210,230,90,660,372,220,650,0.25");
    // The fifth argument is an object with named fields. Each of them holds a pair or a longer
    // list of bounds, which turns into comma-separated numbers here.
    EXPECT_EQ(value("var g = calls.make_wandering_smoke_cloud_generator[0];"
                    "[g[1], g[2], rgba(g[3]), g[5].limits, g[5].movement_times,"
                    " g[5].delay_times].join()"),
              "3,smoke/cloud_1,220,220,255,110,380,540,20000,32000,1000,6000");
    // The two animations in the order of the calls: the puff for the fountain of 2-1, then the
    // cloud for 1-2.
    EXPECT_EQ(value("calls.query_tree_animation.join()"), "smoke/puff,smoke/cloud");
    EXPECT_EQ(value("[calls.smoke_run, calls.clouds_run, calls.add_smoke_fountain.length,"
                    " calls.add_wandering_smoke_cloud_generator.length].join()"),
              "1,1,1,1");
    // The third argument of both natives names the first picture to be shown, so it has to be
    // found in the chapter's tree like the animation's frames.
    for (const char* name : {"make_smoke_fountain", "make_wandering_smoke_cloud_generator"})
    {
        const lyr::String options = read<lyr::String>(std::string("calls.") + name + "[0][2]");
        EXPECT_NE(chapter1.get<lyr::Sprite2D::Options>(options), nullptr) << options;
    }

    // 2-2: the second boss's backdrop. The sky over all but the ground drifts right through one circulation, twelve
    // symbols drift up and left, then come the five hidden bolts, the pyramid and the ground, in drawing order; the
    // node is handed one sky, one circulation and one symbol field, and its colour is set once, to white.
    value("made = {}; animationsAdded = []; calls.make_and_return_spanning_sprite = [];"
          "calls._add_node_to_last_scene = []; var backdropScene = {background: true};"
          "game.OculMorthLevel.buildBackdrop(backdropScene);");
    ASSERT_EQ(value("calls.make_and_return_spanning_sprite.length"), "1");
    // The sky lies over 0, 120 to 800, 600, so it leaves out the lowest 120 of the window, which
    // is the height of the ground. The first value shows that the scene passed to buildBackdrop
    // was handed on unchanged.
    EXPECT_EQ(value("var k = calls.make_and_return_spanning_sprite[0]; [k[0] === backdropScene, k[1], k[2].p0().x,"
                    " k[2].p0().y, k[2].p2().x, k[2].p2().y, k[3], k[4], k[5].x, k[5].y].join()"),
              "true,oculmorth_bk/sky,0,120,800,600,1,0,0,0");
    ASSERT_EQ(value("made.SFXCirculateSpanningSprite.length + ',' + made.SFXMovingHieroglyphs.length"), "1,1");
    // The same calls as for the stars of 2-1 with other values: the direction is 1, 0, to the
    // right, and one turn takes 30000 ms.
    EXPECT_EQ(value("var c = made.SFXCirculateSpanningSprite[0];"
                    "[c.calls.setMaxTime[0][0], c.calls.setMoveVector[0][0].x, c.calls.setMoveVector[0][0].y,"
                    " c.calls.setSprite[0][0].spanning, c.calls.setRenderer.length].join()"),
              "30000,1,0,true,1");
    // Twelve symbols move along -1, 1, up and to the left. The last number shows that both clocks
    // were added to the animations process.
    EXPECT_EQ(value("var h = made.SFXMovingHieroglyphs[0], p = made.SFXMovingHieroglyphsProcess[0];"
                    "[h.calls.init[0][2].length, p.calls.setMovePeriod[0][0], p.calls.setRotationPeriod[0][0],"
                    " h.calls.setMoveVector[0][0].x, h.calls.setMoveVector[0][0].y, animationsAdded.length].join()"),
              "12,45000,16000,-1,1,2");
    // Four calls must have happened once each, and the objects handed over must be the very ones
    // built above. A second circulation or symbol field would be drawn but not controlled by the
    // backdrop.
    EXPECT_EQ(value("[calls._vesk2_boss_bk_set_sky_node.length, calls._vesk2_boss_bk_set_sky_circulation.length,"
                    " calls._vesk2_boss_bk_set_moving_hieroglyphs.length,"
                    " calls._vesk2_boss_bk_set_color_immediately.length,"
                    " calls._vesk2_boss_bk_set_sky_node[0][0] === made.SFXCirculateSpanningSprite[0].calls.setSprite[0][0],"
                    " calls._vesk2_boss_bk_set_sky_circulation[0][0] === made.SFXCirculateSpanningSprite[0],"
                    " calls._vesk2_boss_bk_set_moving_hieroglyphs[0][0] === made.SFXMovingHieroglyphs[0],"
                    " rgba(calls._vesk2_boss_bk_set_color_immediately[0][0]).replace(/NaN$/, '0')].join()"),
              "1,1,1,1,true,true,true,255,255,255,0");
    // What goes into the background scene, in order: the symbols, the bolts, the pyramid, the ground.
    ASSERT_EQ(value("calls._add_node_to_last_scene.length"), "8");
    // With the seven nodes of the next check this makes the eight counted above. The symbols come
    // first, so everything else is drawn in front of them.
    EXPECT_EQ(value("calls._add_node_to_last_scene[0][0] === made.SFXMovingHieroglyphs[0]"), "true");
    // Each node is written as its options, its visibility and two opposite corners. The five bolts
    // are 40 wide and stand 120 apart, from x 140 to x 620, and are hidden until they strike; the
    // pyramid and the ground are visible from the start.
    EXPECT_EQ(value("calls._add_node_to_last_scene.slice(1).map(function(c) { var s = c[0], a = s.area();"
                    " return [s.optionsName(), s.visible(), a.p0().x, a.p0().y, a.p2().x, a.p2().y].join(); })"
                    ".join('|')"),
              "oculmorth_bk/lightning,false,140,260,180,600|oculmorth_bk/lightning,false,260,260,300,600|"
              "oculmorth_bk/lightning,false,380,260,420,600|oculmorth_bk/lightning,false,500,260,540,600|"
              "oculmorth_bk/lightning,false,620,260,660,600|oculmorth_bk/pyramid,true,220,100,580,340|"
              "oculmorth_bk/ground,true,0,0,800,120");
    // The backdrop's pictures belong to the boss's tree, not to the chapter's, so they are looked
    // up there.
    lyr::resource::Tree& oculmorth = *loadedTree(*treeCase("oculmorth")).tree;
    for (const char* name : {"oculmorth_bk/sky", "oculmorth_bk/lightning", "oculmorth_bk/pyramid", "oculmorth_bk/ground"})
        EXPECT_NE(oculmorth.get<lyr::Sprite2D::Options>(name), nullptr) << name;
}

// At every resolution the options offer, every tiled picture of the levels and of the second boss's backdrop that
// repeats only from left to right spans its area's height with one tile: a taller area would show a second, cut
// tile over the first. The second boss's sky reaches from the ground's top to the window's top.
TEST_F(StartUpScripts, TiledPicturesSeamlessOnlyAcrossFillTheirHeightWithOneTileAtEveryResolution)
{
    // The window sizes come from the list the game itself offers, so a resolution added there is
    // covered here without a change to this test.
    std::vector<std::pair<uint32_t, uint32_t>> windows;
    std::ifstream list("supported_resolutions.txt");
    std::string line;
    while (std::getline(list, line))
    {
        // Accepts both spellings of the separator. In "800x600" it is found at position 3, so the
        // part before gives 800 and the part after gives 600. A line without one is passed over.
        const size_t x = line.find_first_of("Xx");
        if (x != std::string::npos)
            windows.emplace_back(std::stoul(line.substr(0, x)), std::stoul(line.substr(x + 1)));
    }
    // An unreadable file gives no sizes at all, and the loop over them would then check nothing.
    // At least three have to be found before the test goes on.
    ASSERT_GE(windows.size(), 3u) << "the game's list of resolutions";
    // Pictures that also repeat from top to bottom.
    const std::set<std::string> seamlessBothWays = {"effects/stars"};
    std::vector<lyr::resource::Tree*> trees;
    // The trees of every case together. Names are unique enough across them for the first match to
    // be the right one, as the folders differ from tree to tree.
    for (const char* tree : {"", "chapter1", "oculmorth"})
        trees.push_back(loadedTree(*treeCase(tree)).tree.get());

    struct Case
    {
        // The script that places the tiles. It runs again for each window size, because it works
        // out the areas from the size in the renderer's settings.
        std::string call;
        bool overTheGround;  // the second boss's sky, over the ground the same call places
    };
    std::vector<Case> cases;
    const lyr::Maybe<game::Book> book = game::load_book("chapters.json");
    ASSERT_TRUE(book.exists());
    for (size_t chapter = 1; chapter <= book.value().m_chapters.size(); ++chapter)
    {
        // One case for each level of the book, and one more below for the backdrop, which is built
        // by a function of its own. With five levels that makes six cases for each window size.
        for (size_t level = 1; level <= book.value().m_chapters[chapter - 1].m_levels.size(); ++level)
            cases.push_back({"game.Backgrounds.init(" + std::to_string(chapter) + "," + std::to_string(level) + ");",
                             false});
    }
    cases.push_back({"game.OculMorthLevel.buildBackdrop({background: true});", true});

    // The settings belong to the shared renderer and not to this test, so what is changed in the
    // loop would reach later tests.
    lyr::Settings* settings = lyr::Renderer::ref()->settings();
    struct Restore
    {
        lyr::Settings* settings;
        uint32_t width, height;
        // Puts the size back when the test ends. A destructor does this even when an ASSERT leaves
        // the test early, which a line at the end of the function would not.
        ~Restore()
        {
            settings->setScreenWidth(width);
            settings->setScreenHeight(height);
        }
    } restore{settings, settings->width(), settings->height()};
    for (const auto& [width, height] : windows)
    {
        // Set before the scripts run, as they read the width and the height at the time of the
        // call.
        settings->setScreenWidth(width);
        settings->setScreenHeight(height);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + ": " + c.call);
            // Empties what earlier cases recorded. Otherwise the areas of the last window size
            // would be measured against the new one.
            value("made = {}; animationsAdded = []; calls.add_spanning_sprite = [];"
                  " calls.make_and_return_spanning_sprite = []; calls._add_node_to_last_scene = [];");
            value(c.call);
            // A script expression, not a value: it joins the calls of both natives into one list.
            // They share the places of the name, the area and the layout, at 1, 2 and 4, so one
            // loop can read them.
            const std::string tiles = "calls.add_spanning_sprite.concat(calls.make_and_return_spanning_sprite)";
            const int count = read<int>(tiles + ".length");
            // The backdrop must make exactly one tiled picture, its sky. For the levels any number
            // is allowed, none included.
            EXPECT_TRUE(!c.overTheGround || count == 1) << count;
            for (int i = 0; i < count; ++i)
            {
                const std::string call = tiles + "[" + std::to_string(i) + "]";
                const std::string name(read<lyr::String>(call + "[1]"));
                SCOPED_TRACE(name);
                // The area's lower and upper edge, read from opposite corners. Their difference is
                // the height that has to be filled.
                const double bottom = read<double>(call + "[2].p0().y");
                const double top = read<double>(call + "[2].p2().y");
                // The layout is one of three settings, 0 to 2, and a script that confuses the
                // arguments would most likely pass something else here.
                const int layout = read<int>(call + "[4]");
                EXPECT_GE(layout, 0);
                EXPECT_LE(layout, 2);
                lyr::Sprite2D::Options* options = nullptr;
                for (lyr::resource::Tree* tree : trees)
                    options = options ? options : tree->get<lyr::Sprite2D::Options>(name);
                ASSERT_NE(options, nullptr);
                if (seamlessBothWays.count(name) == 0)
                {
                    // An area lower than the picture is fine, as the tile is merely cut. The sky's
                    // picture is 616 high, and at 800 x 600 its area reaches from 120 to 600,
                    // which is 480. Pictures that repeat in both directions are exempt.
                    EXPECT_LE(top - bottom, options->Rectangle.height());
                }
                if (c.overTheGround)
                {
                    // The sky must end at the very top of the window. Any lower and a strip
                    // without a picture would be left at that resolution.
                    EXPECT_DOUBLE_EQ(top, height);
                    // The ground is the last node the backdrop adds. Its name is checked before
                    // its area is read, so the comparison below cannot be made with another node
                    // by mistake.
                    EXPECT_EQ(read<lyr::String>("calls._add_node_to_last_scene.slice(-1)[0][0].optionsName()"),
                              "oculmorth_bk/ground");
                    // The sky starts where the ground ends, with neither a gap nor an overlap
                    // between them.
                    EXPECT_DOUBLE_EQ(bottom,
                                     read<double>("calls._add_node_to_last_scene.slice(-1)[0][0].area().p2().y"));
                }
            }
        }
    }
}

// Every level opens with the white rings; at their end the first level of each act shows the action hint, unless
// the level was continued or another level has started since. A level that opens with a dialogue (2-1) shows it
// only once the dialogue has ended as well.
TEST_F(StartUpScripts, LevelsOpenWithTheRingsAndTheFirstOfAnActWithTheHint)
{
    struct Case
    {
        // The text evaluated as the start of the level. It may do more than that, as in the case
        // that ends the dialogue at once and the one that starts another level before the first
        // rings are over.
        const char* start;
        bool continuing;
        // Checked straight after the end of the rings. When a dialogue is still open at that
        // point, the hint must not have started yet.
        const char* hints;  // the names of the hints started when the rings end, '|' between hints
        // Null leaves out the second step. Any other text means that the dialogue is then ended
        // and the hints are compared once more.
        const char* afterDialogue;  // and once the level's opening dialogue has ended; null for no dialogue
    };
    const char* const both = "hints/start_en,hints/start_ru";
    // The two cases of level 2-1 without continuing cover both orders: the rings end before the
    // dialogue, or the dialogue before the rings. The hint must appear once both are over,
    // whichever is last.
    const Case cases[] = {
        {"game.GameplayProcess.onLevelStart(1,1);", false, both, nullptr},
        {"game.GameplayProcess.onLevelStart(2,1);", false, "", both},
        {"game.GameplayProcess.onLevelStart(2,1); calls.dialogue_play.slice(-1)[0][2]();", false, both, nullptr},
        {"game.GameplayProcess.onLevelStart(2,1);", true, "", ""},
        {"game.GameplayProcess.onLevelStart(1,2);", false, "", nullptr},
        {"game.GameplayProcess.onLevelStart(1,1);", true, "", nullptr},
        // The rings of a level left early end after the next level started: only the next level's rings count.
        {"game.GameplayProcess.onLevelStart(1,1); var early = calls.run_white_ring_animation.slice(-1)[0][7];"
         "game.GameplayProcess.onLevelStart(1,2); eval(early);",
         false, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // Clears the three records and sets the flag, since all cases run in one context and read
        // the last calls.
        value(std::string("calls.run_white_ring_animation = []; calls.start_waving_action_hint = [];"
                          "calls.dialogue_play = []; game.continuingForTest = ") +
              (c.continuing ? "true;" : "false;"));
        value(c.start);
        ASSERT_EQ(value("calls.run_white_ring_animation.length > 0"), "true");
        // The first seven arguments of the rings are the same for every level. The eighth is left
        // out here: it is the text that is evaluated when the rings end.
        EXPECT_EQ(value("calls.run_white_ring_animation.slice(-1)[0].slice(0, 7).join()"),
                  "900,0.2,0.35,0.5,0.02,0.015,0.01");
        value("eval(calls.run_white_ring_animation.slice(-1)[0][7]);");
        const auto hints = [&] {
            // A hint's second argument is the pair of pictures for the two languages. Its names
            // are joined with a comma and several hints with '|', so two hints would be told apart
            // from one.
            return value("calls.start_waving_action_hint.map(function(h) { return h[1].join(); }).join('|')");
        };
        EXPECT_EQ(hints(), c.hints);
        if (c.afterDialogue) {
            ASSERT_EQ(value("calls.dialogue_play.length"), "1");
            // The third argument of dialogue_play is the function to be called at the end. Calling
            // it here plays the end of the dialogue.
            value("calls.dialogue_play[0][2]();");
            EXPECT_EQ(hints(), c.afterDialogue);
        }
        // Runs only in cases where a hint is expected, at either moment; elsewhere there is no
        // call to read. It compares the seven arguments after the names.
        if (*c.hints || (c.afterDialogue && *c.afterDialogue)) {
            EXPECT_EQ(value("calls.start_waving_action_hint[0].slice(2, 9).join()"), "6,2,1600,900,1200,7000,60");
        }
    }
    value("game.continuingForTest = false;");
}

// Takes the screen through its life: built, run, left by its delayed task and cleared. Each step
// checks what the one before has left behind.
TEST_F(StartUpScripts, TheScreenBeforeAnActMovesOnByItselfAndCleansUpAfterItself)
{
    // A game started straight into a level clears an act screen that was never built.
    EXPECT_EQ(value("game.clearActTransition(); 'cleared'"), "cleared");

    // The references are fetched before the screen is built, because initScreen works with the
    // sprites found by initReferences.
    value("game.initActTransition(); game.ActTransition.initReferences();");
    value("game.ActTransition.initScreen(1);");
    // One request to the database of the screen, with the file given as "transition" and the
    // object as "act_background".
    EXPECT_EQ(value("calls.query_sprite2d.join('|')"), "transition,act_background");
    // The name in white over a dark copy of it, a little down and to the right.
    ASSERT_EQ(value("calls._add_node_to_last_scene.length"), "2");
    EXPECT_EQ(value("calls._add_node_to_last_scene[0][0].string()"), "Act I: The Gate");
    EXPECT_EQ(value("calls._add_node_to_last_scene[1][0].string()"), "Act I: The Gate");
    // Confirms which of the two is which by comparing the objects, as their texts are equal.
    EXPECT_EQ(value("game.ActTransition.shadow === calls._add_node_to_last_scene[0][0] &&"
                    "game.ActTransition.title === calls._add_node_to_last_scene[1][0]"),
              "true");
    // The chapter's picture is asked for once, while the screen is being built.
    EXPECT_EQ(value("calls._game_get_current_chapter_sprite.length"), "1");

    value("game.ActTransition.run();");
    ASSERT_EQ(value("calls._add_delayed_task.length"), "1");
    // The screen stays for 2500 ms. The task is only recorded here, so nothing runs by itself.
    EXPECT_EQ(value("calls._add_delayed_task[0][0]"), "2500");
    // Nothing may have called the next level yet: a native that was never called has no entry in
    // calls.
    EXPECT_EQ(value("typeof calls._game_act_transition_proceed_to_next_level"), "undefined");
    // The game keeps the function as bytecode and runs it later on its own: only globals are in reach then.
    lyr::String error;
    // The third argument is false here, unlike in run, so that the function stays on the stack,
    // where it is picked up below.
    ASSERT_TRUE(context.eval("calls._add_delayed_task[0][1]", "callback", false, &error)) << error;
    lyr::Maybe<::jsglue::CompiledFunction> callback;
    {
        ::jsglue::AbstractContext::Entry entry(&context, false, false);
        // Takes the compiled form from the top of the stack, and the pop afterwards removes the
        // function itself. What is run next therefore has no link to the variables that surrounded
        // the function in its script.
        callback = ::jsglue::CompiledFunction::fromStack(context.handle(), -1);
        duk_pop(context.handle());
    }
    // An empty callback would have nothing to run, and the check of its effect below would then
    // point to the wrong cause.
    ASSERT_TRUE(callback.exists() && !callback.value().empty());
    {
        ::jsglue::CallbackCall call(&context);
        // A function that relied on a local variable of its script would fail at this point with
        // an error. Only the error code is excluded, as the returned value itself does not matter.
        EXPECT_NE(call.call(callback.value(), __FILE__, __LINE__), DUK_RET_TYPE_ERROR);
    }
    // Now the call is there, which proves that the function worked from its compiled form alone.
    EXPECT_EQ(value("calls._game_act_transition_proceed_to_next_level.length"), "1");

    // Clearing twice must be harmless, because the screen may have been cleared already when the
    // game does it again. Afterwards no reference to its sprites is left.
    EXPECT_EQ(value("game.clearActTransition(); game.clearActTransition(); game.ActTransition === null"), "true");
}

// gameplay_looks.js, queued last, calls each gameplay native with its argument count and names cards, sounds and
// fonts that resolve.
TEST_F(StartUpScripts, GameplayLooksCallTheGameplayNativesWithTheirSignatures)
{
    // Switches the popup to its form for the end of an act and back. The start-up has already set
    // the value once, so three calls are expected in the next check: false, then true, then false
    // again.
    value("widgets.CompletionBonusPopup.initForActCompletion(1)");
    value("widgets.CompletionBonusPopup.restore()");
    EXPECT_EQ(value("calls._completion_button_bonus_popup_set_hide_title_overlay_and_hint.join('|')"),
              "false|true|false");

    lyr::resource::Tree& core = *loadedTree(*treeCase("")).tree;
    lyr::resource::Tree& chapter1 = *loadedTree(*treeCase("chapter1")).tree;
    const int kinds = read<int>("calls._card_global_options_set_card_properties.length");
    EXPECT_EQ(kinds, 3);
    // Gathers the names of the registered kinds. The cards of all levels are compared with this
    // set further down.
    std::set<std::string> kindNames;
    for (int i = 0; i < kinds; ++i)
    {
        // The kind's name is the first entry of the second argument; the first argument holds the
        // frames of the faces.
        const lyr::String kind =
            read<lyr::String>("calls._card_global_options_set_card_properties[" + std::to_string(i) + "][1][0]");
        kindNames.insert(kind);
        EXPECT_NE(chapter1.get<lyr::Sprite2D::Options>(kind), nullptr) << kind;
        // Every frame of every face.
        const std::string lists = "calls._card_global_options_set_card_properties[" + std::to_string(i) + "][0]";
        const int faces = read<int>(lists + ".length");
        // Three faces for each kind, each a list of frames that may have its own length.
        EXPECT_EQ(faces, 3) << kind;
        for (int face = 0; face < faces; ++face) {
            const std::string frames = lists + "[" + std::to_string(face) + "]";
            // The length is read anew in each round. That costs little here and keeps the
            // expression next to its use.
            for (int frame = 0; frame < read<int>(frames + ".length"); ++frame) {
                const lyr::String name = read<lyr::String>(frames + "[" + std::to_string(frame) + "]");
                EXPECT_NE(chapter1.get<lyr::Sprite2D::Options>(name), nullptr) << name;
            }
        }
    }
    // Every card of every level is of a registered kind: the game skips a card of an unknown kind.
    const lyr::Maybe<game::Book> book = game::load_book("chapters.json");
    ASSERT_TRUE(book.exists());
    for (const game::Chapter& chapter : book.value().m_chapters)
    {
        for (const lyr::String& level : chapter.m_levels)
        {
            SCOPED_TRACE(level);
            lyr::db::Database db;
            ASSERT_TRUE(db.load(lyr::String(readText(level))));
            for (lyr::db::Object* object : objectsOf(db, "scenenodes"))
            {
                // Nodes that are no cards are passed over by their names' beginning, the same rule
                // that the check of the book uses.
                if (object->objectName().rfind("card_", 0) != 0)
                    continue;
                lyr::String kind;
                // A card is either a plain sprite or a custom object, and the two keep the name of
                // their picture in different places. That name is at the same time the card's
                // kind.
                if (auto* sprite = dynamic_cast<lyr::Sprite2D*>(object))
                    kind = sprite->optionsName();
                else if (auto* custom = dynamic_cast<lyr::db::custom::Object*>(object))
                    kind = custom->options();
                // A set counts a name as 0 or 1, so this asks whether the kind was registered. An
                // object of neither class leaves the name unset and fails as well.
                EXPECT_EQ(kindNames.count(kind), 1u) << object->objectName() << " of kind " << kind;
            }
        }
    }
    // The bomb: a picture for each interface language, and one rocket part look more than part groups (a group's
    // parts show the next look over their own), every name resolving with its texture. The game refuses a bomb whose
    // rockets have no parts and shows frame 0 for a language without a frame: both would pass unnoticed in play.
    ASSERT_EQ(read<int>("calls._bombs_set_sprite_parameters.length"), 1);
    // The frames are the first argument of the single call, in the order of the languages.
    const int bombFrames = read<int>("calls._bombs_set_sprite_parameters[0][0].length");
    EXPECT_EQ(bombFrames, 2) << "one frame per language: English, Russian";
    for (int i = 0; i < bombFrames; ++i) {
        const lyr::String frame = read<lyr::String>("calls._bombs_set_sprite_parameters[0][0][" + std::to_string(i) + "]");
        const lyr::Sprite2D::Options* options = core.get<lyr::Sprite2D::Options>(frame);
        EXPECT_TRUE(options != nullptr && core.get<lyr::Texture>(options->Texture) != nullptr) << frame;
    }
    ASSERT_EQ(read<int>("calls._bombs_set_rocket_part_options.length"), 1);
    ASSERT_EQ(read<int>("calls._bombs_set_rocket_parts_count.length"), 1);
    const int partLooks = read<int>("calls._bombs_set_rocket_part_options[0][0].length");
    // With n groups of parts there have to be n + 1 looks, so that the last group also finds a
    // look after its own.
    EXPECT_EQ(partLooks, read<int>("calls._bombs_set_rocket_parts_count[0][0].length") + 1);
    for (int i = 0; i < partLooks; ++i) {
        const lyr::String look = read<lyr::String>("calls._bombs_set_rocket_part_options[0][0][" + std::to_string(i) + "]");
        const lyr::Sprite2D::Options* options = core.get<lyr::Sprite2D::Options>(look);
        EXPECT_TRUE(options != nullptr && core.get<lyr::Texture>(options->Texture) != nullptr) << look;
    }
    // The rockets take their colours from this list, so it must have at least one.
    EXPECT_GT(read<int>("calls._bombs_set_rocket_colors[0][0].length"), 0);
    // Pads: every frame of every kind resolves in the core tree with its texture (a round kind is registered only
    // then); every stage has a time; a kind that can break has one stage more than its life, since a final hit that
    // selects a looping stage leaves the pad dying for ever. Every pad of every level names a kind, or the idle
    // animation's first frame (the default kind).
    std::set<std::string> padKinds;
    // True only if both the options and the texture they name are in the core tree. Options alone
    // would not be enough to draw the frame.
    const auto resolves = [&core](const lyr::String& frame) {
        const lyr::Sprite2D::Options* options = core.get<lyr::Sprite2D::Options>(frame);
        return options != nullptr && core.get<lyr::Texture>(options->Texture) != nullptr;
    };
    // The animation's frames are joined by the script into one text and split here, which avoids
    // reading the list entry by entry.
    for (const lyr::String& frame :
         lyr::String(value("game.GameplayProcess.padIdleAnimation.list().join()")).split(','))
        EXPECT_TRUE(resolves(frame)) << frame;
    // The first frame of the idle animation counts as a kind too, as pads of the default kind name
    // it.
    padKinds.insert(read<lyr::String>("game.GameplayProcess.padIdleAnimation.list()[0]"));
    EXPECT_EQ(read<double>("game.GameplayProcess.padIdleAnimation.time()"), 600.0);
    EXPECT_EQ(value("game.GameplayProcess.padIdleAnimation.looped()"), "true");
    EXPECT_EQ(read<int>("calls._pads_add_settings_for_rectangular_pads.length"), 1);
    for (int i = 0; i < read<int>("calls._pads_add_settings_for_rectangular_pads.length"); ++i)
    {
        const std::string names = "calls._pads_add_settings_for_rectangular_pads[" + std::to_string(i) + "][0]";
        for (int j = 0; j < read<int>(names + ".length"); ++j)
        {
            const lyr::String frame = read<lyr::String>(names + "[" + std::to_string(j) + "]");
            EXPECT_TRUE(resolves(frame)) << frame;
            // Each frame of a rectangular kind is accepted as a name for the pad, so a level may
            // show any of them at its start.
            padKinds.insert(frame);
        }
    }
    struct DestructibleKind
    {
        const char* native;
        // Differs between the two natives, as the round pads have one more argument in front: 3
        // for the rectangular ones and 4 for the round ones.
        int invincible;  // the argument's place
        // Follows the flag directly in both natives, at 4 and 5.
        int life;
    };
    for (const DestructibleKind& kind : {DestructibleKind{"_pads_add_settings_for_destructible_rectangular_pads", 3, 4},
                                         DestructibleKind{"_pads_add_settings_for_destructible_radial_pads", 4, 5}})
    {
        EXPECT_EQ(read<int>(std::string("calls.") + kind.native + ".length"), 1) << kind.native;
        for (int i = 0; i < read<int>(std::string("calls.") + kind.native + ".length"); ++i)
        {
            const std::string call = std::string("calls.") + kind.native + "[" + std::to_string(i) + "]";
            SCOPED_TRACE(call);
            // The stages are the first argument, a list of frame lists, and the times are the
            // second. An ASSERT refuses a kind without stages, as the loop below would otherwise
            // check nothing.
            const int stages = read<int>(call + "[0].length");
            ASSERT_GT(stages, 0);
            EXPECT_GE(read<int>(call + "[1].length"), stages) << "every stage has a time";
            // Only kinds that can break are bound to the rule. Read as text, like every result of
            // value().
            if (value(call + "[" + std::to_string(kind.invincible) + "]") == "false")
            {
                // A pad with a life of 3 needs four stages: the three it passes through while it
                // has life left and the one in which it breaks.
                EXPECT_EQ(stages, read<int>(call + "[" + std::to_string(kind.life) + "]") + 1);
            }
            for (int stage = 0; stage < stages; ++stage)
            {
                const std::string frames = call + "[0][" + std::to_string(stage) + "]";
                for (int j = 0; j < read<int>(frames + ".length"); ++j)
                {
                    const lyr::String frame = read<lyr::String>(frames + "[" + std::to_string(j) + "]");
                    EXPECT_TRUE(resolves(frame)) << frame;
                    // A level shows a pad undamaged, so only the frames of the first stage can be
                    // its kind. A pad stored with a frame of a later stage fails in the loop over
                    // the levels.
                    if (stage == 0)
                        padKinds.insert(frame);
                }
            }
        }
    }
    // One call with 300, the pause in which a pad takes no further damage.
    EXPECT_EQ(value("calls._pads_set_damage_cooldown.join('|')"), "300");
    int pads = 0;
    for (const game::Chapter& chapter : book.value().m_chapters)
    {
        for (const lyr::String& level : chapter.m_levels)
        {
            SCOPED_TRACE(level);
            lyr::db::Database db;
            ASSERT_TRUE(db.load(lyr::String(readText(level))));
            for (lyr::db::Object* object : objectsOf(db, "scenenodes"))
            {
                auto* sprite = dynamic_cast<lyr::Sprite2D*>(object);
                // The cast gives null for nodes that are not sprites, and it is tested first, so
                // the name is read only from a real sprite.
                if (sprite == nullptr || sprite->objectName().rfind("pad_", 0) != 0)
                    continue;
                EXPECT_EQ(padKinds.count(sprite->optionsName()), 1u)
                    << sprite->objectName() << " of kind " << sprite->optionsName();
                ++pads;
            }
        }
    }
    // The total over all levels. It shows that pads were found at all, and it has to be changed
    // when a level gains or loses one.
    EXPECT_EQ(pads, 5);

    // Each sound of the list must exist, because one of them is picked at each hit and a missing
    // one would be noticed only now and then.
    for (int i = 0; i < read<int>("calls._cards_set_card_hit_sounds[0][0].length"); ++i) {
        const lyr::String sound = read<lyr::String>("calls._cards_set_card_hit_sounds[0][0][" + std::to_string(i) + "]");
        EXPECT_NE(core.get<lyr::irrklang::Sound>(sound), nullptr) << sound;
    }
    // The ball's turning frames: one a degree over half a turn, in the folder and with the prefix the cache reads.
    EXPECT_EQ(value("calls.build_ball_caches.join('|')"), "ball_frames,frame_");
    // The first, the middle and the last of the 180 frames, as the numbers run from 0 to 179. The
    // three stand for the whole row.
    for (int degree : {0, 90, 179})
        EXPECT_NE(core.get<lyr::Sprite2D::Options>("ball_frames/frame_" + std::to_string(degree)), nullptr) << degree;

    // Bullet types: saved games keep a bullet's type as its index, so the scripts register them in this order and
    // new ones only at the end. Every look resolves in the core tree with its texture.
    const std::vector<std::string> bulletTypes = {"star", "orb", "beam", "flake", "boss_orb", "boss_needle",
                                                  "om_orb", "om_ring"};
    // Builds the expected text with commas between the names and none in front of the first.
    std::string expectedTypes;
    for (const std::string& type : bulletTypes)
        expectedTypes += (expectedTypes.empty() ? "" : ",") + type;
    // Taken from order and not from calls, because the types are registered by two natives and
    // only the common record shows in which order their calls were mixed. The second entry of a
    // record is the type's name.
    EXPECT_EQ(value("order.filter(function(c) { return c[0].indexOf('_bullet_type_registry_add_') === 0; })"
                    ".map(function(c) { return c[1]; }).join()"),
              expectedTypes);
    std::vector<std::string> looks;
    // A simple type has one look, at index 1 behind its name.
    for (int i = 0; i < read<int>("calls._bullet_type_registry_add_simple_type.length"); ++i)
        looks.push_back(read<lyr::String>("calls._bullet_type_registry_add_simple_type[" + std::to_string(i) + "][1]"));
    // A type of three parts has three looks in a row, at the indexes 1 to 3.
    for (int i = 0; i < read<int>("calls._bullet_type_registry_add_three_part_type.length"); ++i)
        for (int part = 1; part <= 3; ++part)
            looks.push_back(read<lyr::String>("calls._bullet_type_registry_add_three_part_type[" + std::to_string(i) +
                                              "][" + std::to_string(part) + "]"));
    // Turrets: every kind's frames and sound resolve in the core tree; every turret of every level is a custom
    // object of a registered kind's schema that fires a registered bullet type.
    std::set<std::string> turretKinds;
    for (int i = 0; i < read<int>("calls._turrets_add_turret_options.length"); ++i)
    {
        const std::string call = "calls._turrets_add_turret_options[" + std::to_string(i) + "]";
        // The first argument is the kind, which the turrets in the levels name as their schema.
        turretKinds.insert(read<lyr::String>(call + "[0]"));
        // The arguments 1 and 3 are lists of frames; the one between them is not a list of names.
        for (int list : {1, 3})
            for (int j = 0; j < read<int>(call + "[" + std::to_string(list) + "].length"); ++j)
            {
                const lyr::String frame =
                    read<lyr::String>(call + "[" + std::to_string(list) + "][" + std::to_string(j) + "]");
                const lyr::Sprite2D::Options* options = core.get<lyr::Sprite2D::Options>(frame);
                ASSERT_NE(options, nullptr) << frame;
                EXPECT_NE(core.get<lyr::Texture>(options->Texture), nullptr) << frame;
            }
        EXPECT_NE(core.get<lyr::irrklang::Sound>(read<lyr::String>(call + "[10]")), nullptr);
    }
    // Compares the whole set, so a kind that is added or missing fails here. The schema of the
    // same name must also exist, since the level's object finds its properties through it.
    EXPECT_EQ(turretKinds, (std::set<std::string>{"turret_gun"}));
    EXPECT_NE(core.get<lyr::db::custom::Schema>("turret_gun"), nullptr);
    // The levels' custom objects read their properties through the schemas of the core list.
    const CoreTreeAsDefault customSchemas;
    int turretCount = 0;
    for (const game::Chapter& chapter : book.value().m_chapters)
    {
        for (const lyr::String& level : chapter.m_levels)
        {
            SCOPED_TRACE(level);
            lyr::db::Database db;
            ASSERT_TRUE(db.load(lyr::String(readText(level))));
            for (lyr::db::Object* object : objectsOf(db, "scenenodes"))
            {
                if (object->objectName().rfind("turret_", 0) != 0)
                    continue;
                auto* custom = dynamic_cast<lyr::db::custom::Object*>(object);
                // A plain sprite with a turret's name would have no bullet type and no count, so
                // the class is demanded before they are read.
                ASSERT_NE(custom, nullptr) << object->objectName();
                EXPECT_EQ(turretKinds.count(custom->schemaName()), 1u) << custom->schemaName();
                // The type is compared with the registered names, because it is stored in the
                // level as text and a misspelt one would load without complaint.
                const std::string type = custom->getProperty<lyr::String>("bullet_type").valueOr("");
                EXPECT_NE(std::find(bulletTypes.begin(), bulletTypes.end(), type), bulletTypes.end()) << type;
                EXPECT_EQ(custom->getProperty<unsigned int>("bullet_count").valueOr(0), 3u);
                ++turretCount;
            }
        }
    }
    EXPECT_EQ(turretCount, 1);

    // Portals: every "portal_" object of every level is a custom object of a kind the scripts configure, whose two
    // looks and six frame lists resolve in the core tree with their textures, and whose sounds resolve.
    std::set<std::string> portalKinds;
    // Only the names are gathered here. The looks and lists are read below, kind by kind, as a
    // kind may have been configured more than once.
    for (int i = 0; i < read<int>("calls._portals_set_sprite_options.length"); ++i)
    {
        const std::string call = "calls._portals_set_sprite_options[" + std::to_string(i) + "]";
        portalKinds.insert(read<lyr::String>(call + "[0]"));
    }
    const auto portalLookResolves = [&](const lyr::String& name) {
        // An ASSERT in a lambda leaves the lambda only, so the check goes on with the next name
        // after a failure.
        const lyr::Sprite2D::Options* options = core.get<lyr::Sprite2D::Options>(name);
        ASSERT_NE(options, nullptr) << name;
        EXPECT_NE(core.get<lyr::Texture>(options->Texture), nullptr) << name;
    };
    // The last call for a kind is the one that holds.
    const auto lastCall = [&](const char* native, const std::string& kind) {
        // Gives a script expression, not a value. It keeps the calls whose first argument is the
        // kind and takes the last, so the caller can append an index, such as [1], to read one
        // argument.
        return "calls." + std::string(native) + ".filter(function(c) { return c[0] === '" + kind +
               "'; }).slice(-1)[0]";
    };
    for (const std::string& kind : portalKinds)
    {
        SCOPED_TRACE(kind);
        for (int look : {1, 2})
            portalLookResolves(read<lyr::String>(lastCall("_portals_set_sprite_options", kind) + "[" + std::to_string(look) +
                                       "]"));
        // Three states, each with a list for the portal and one for its cloud: resting, expanding
        // and shrinking.
        for (const char* native : {"_portals_set_default_portal_animation", "_portals_set_default_cloud_animation",
                                   "_portals_set_expanding_portal_animation", "_portals_set_expanding_cloud_animation",
                                   "_portals_set_shrink_portal_animation", "_portals_set_shrink_cloud_animation"})
        {
            SCOPED_TRACE(native);
            const std::string frames = lastCall(native, kind) + "[1]";
            // An empty list would leave the portal without a picture in that state and the loop
            // below without a check.
            ASSERT_GT(read<int>(frames + ".length"), 0);
            for (int j = 0; j < read<int>(frames + ".length"); ++j)
                portalLookResolves(read<lyr::String>(frames + "[" + std::to_string(j) + "]"));
        }
        // The two sounds follow the kind's name.
        for (int sound : {1, 2})
            EXPECT_NE(core.get<lyr::irrklang::Sound>(
                          read<lyr::String>(lastCall("_portals_set_sounds", kind) + "[" + std::to_string(sound) + "]")),
                      nullptr);
    }
    EXPECT_EQ(portalKinds, (std::set<std::string>{"portal_blue"}));
    EXPECT_NE(core.get<lyr::db::custom::Schema>("portal_blue"), nullptr);
    // Counted over all levels. Portals lead from one to another, and the two that are expected
    // make one such pair.
    int portalCount = 0;
    for (const game::Chapter& chapter : book.value().m_chapters)
    {
        for (const lyr::String& level : chapter.m_levels)
        {
            SCOPED_TRACE(level);
            lyr::db::Database db;
            ASSERT_TRUE(db.load(lyr::String(readText(level))));
            for (lyr::db::Object* object : objectsOf(db, "scenenodes"))
            {
                if (object->objectName().rfind("portal_", 0) != 0)
                    continue;
                auto* custom = dynamic_cast<lyr::db::custom::Object*>(object);
                ASSERT_NE(custom, nullptr) << object->objectName();
                EXPECT_EQ(portalKinds.count(custom->schemaName()), 1u) << custom->schemaName();
                ++portalCount;
            }
        }
    }
    EXPECT_EQ(portalCount, 2);

    // Every bullet burst of a template fires a registered type, and its sound, when it has one, resolves.
    const int bursts = read<int>("calls._card_global_options_add_bullet_burst.length");
    // At least one burst must be registered, or the loop would pass without having looked at
    // anything.
    EXPECT_GE(bursts, 1);
    for (int i = 0; i < bursts; ++i)
    {
        const std::string call = "calls._card_global_options_add_bullet_burst[" + std::to_string(i) + "]";
        SCOPED_TRACE(value(call + "[0]"));
        // The bullet's type is the sixth argument and the sound the seventh, which may be left
        // empty for a silent burst.
        const std::string type = read<lyr::String>(call + "[5]");
        EXPECT_NE(std::find(bulletTypes.begin(), bulletTypes.end(), type), bulletTypes.end()) << type;
        const lyr::String sound = read<lyr::String>(call + "[6]");
        if (!sound.empty())
        {
            EXPECT_NE(core.get<lyr::irrklang::Sound>(sound), nullptr) << sound;
        }
    }
    // The graze picture and the frames of its animation join the bullets' looks, so the loop below
    // checks them all in the same way: options first, then their texture.
    looks.push_back(read<lyr::String>("game.GameplayProcess.grazeDefaultSprite"));
    for (const lyr::String& frame : lyr::String(value("game.GameplayProcess.grazeAnimation.list().join()")).split(','))
        looks.push_back(frame);
    for (const std::string& look : looks)
    {
        SCOPED_TRACE(look);
        const lyr::Sprite2D::Options* options = core.get<lyr::Sprite2D::Options>(look);
        ASSERT_NE(options, nullptr);
        EXPECT_NE(core.get<lyr::Texture>(options->Texture), nullptr);
    }
    EXPECT_EQ(read<double>("game.GameplayProcess.grazeAnimation.time()"), 240.0);

    // Bonuses: the three kinds, each with a look whose texture resolves and a spin animation of the core tree over
    // looks that resolve; the burst over its four frames; the catch sounds.
    EXPECT_EQ(value("calls._bonus_global_options_add_definition_with_animation_from_tree.map(function(c) {"
                    " return [c[0], c[1], c[2]].join(':'); }).join()"),
              "life:0:false,bomb:0:false,coin:100:true");
    // Three kinds, as the check above has just confirmed by comparing all their names.
    for (int i = 0; i < 3; ++i)
    {
        const std::string call = "calls._bonus_global_options_add_definition_with_animation_from_tree[" +
                                 std::to_string(i) + "]";
        // The arguments after the first three are the look at rest, the animation's name and the
        // function to be called when the bonus is caught.
        const lyr::String look = read<lyr::String>(call + "[3]");
        const lyr::Sprite2D::Options* options = core.get<lyr::Sprite2D::Options>(look);
        ASSERT_NE(options, nullptr) << look;
        EXPECT_NE(core.get<lyr::Texture>(options->Texture), nullptr) << look;
        const lyr::String spin = read<lyr::String>(call + "[4]");
        // Found as a general animation and then narrowed to a frame list. An animation of another
        // class gives null and fails, since only a frame list has frames to look up.
        auto* frames = dynamic_cast<lyr::animations::OptionList*>(core.get<lyr::animations::Animation>(spin));
        ASSERT_NE(frames, nullptr) << spin;
        // A bonus spins for as long as it falls, so an animation that stops after one round would
        // leave it standing still on its last frame.
        EXPECT_TRUE(frames->looped()) << spin;
        for (const lyr::String& frame : frames->list())
            EXPECT_NE(core.get<lyr::Sprite2D::Options>(frame), nullptr) << frame;
        EXPECT_EQ(value("typeof " + call + "[5]"), "function");
    }
    for (const lyr::String& frame : lyr::String(value("calls._bonus_global_options_set_destruction_animation[0][0]"
                                                      ".list().join()")).split(','))
        EXPECT_NE(core.get<lyr::Sprite2D::Options>(frame), nullptr) << frame;
    EXPECT_EQ(read<double>("calls._bonus_global_options_set_destruction_animation[0][0].time()"), 320.0);
    for (const char* sound : {"sounds/got_bonus", "sounds/got_extra_bonus"})
        EXPECT_NE(core.get<lyr::irrklang::Sound>(sound), nullptr) << sound;
    // The drops of every level name cards of that level, and kinds the scripts register or draw.
    for (size_t c = 0; c < book.value().m_chapters.size(); ++c)
    {
        // Indexes are used here instead of the elements, because the script wants the numbers of
        // the chapter and the level, both counted from 1.
        const game::Chapter& chapter = book.value().m_chapters[c];
        for (size_t l = 0; l < chapter.m_levels.size(); ++l)
        {
            SCOPED_TRACE(chapter.m_levels[l]);
            lyr::db::Database db;
            ASSERT_TRUE(db.load(lyr::String(readText(chapter.m_levels[l]))));
            // The names of all nodes of the level, whatever their class, so plain and custom cards
            // are treated alike.
            std::set<std::string> cards;
            for (lyr::db::Object* object : objectsOf(db, "scenenodes"))
                cards.insert(object->objectName());
            // The calls so far, read before the level is populated. Nothing is emptied here: the
            // difference is taken instead. If there has been no call yet, the missing list counts
            // as 0.
            const std::string before = value("'' + (calls.set_bonus_on_card_death || []).length");
            value("game.LevelActors.populate(" + std::to_string(c + 1) + "," + std::to_string(l + 1) + ")");
            const int first = std::stoi(before);
            const int count = read<int>("calls.set_bonus_on_card_death.length") - first;
            // Three cards of each card level drop a bonus; the boss level has none.
            EXPECT_EQ(count, db.getProperty<bool>("is_boss_level").valueOr(false) ? 0 : 3);
            // Looks only at the calls this level has added, from the old count up to the new one.
            for (int i = first; i < first + count; ++i)
            {
                const std::string drop = "calls.set_bonus_on_card_death[" + std::to_string(i) + "]";
                EXPECT_EQ(cards.count(read<lyr::String>(drop + "[0]")), 1u) << value(drop + "[0]");
                const std::string kind = read<lyr::String>(drop + "[1]");
                // Three kinds are registered by the scripts. The two others, "random" and
                // "life_or_bomb", are names from which a kind is drawn.
                EXPECT_TRUE(kind == "life" || kind == "bomb" || kind == "coin" || kind == "random" ||
                            kind == "life_or_bomb") << kind;
            }
        }
    }
    EXPECT_EQ(value("game.GameplayProcess.grazeAnimation.looped()"), "false");

    // Every argument that names a font: the native and the argument's place.
    struct FontArgument
    {
        const char* native;
        // Counted from 0 among the native's arguments. It has to be changed here when a native
        // gains an argument in front of the font.
        int index;
    };
    const FontArgument fontArguments[] = {
        {"_hud_set_font_properties", 0},
        {"_bonus_global_options_set_score_font_label_properties", 2},
        {"_snow_set_label_properties", 4},
        {"act_complete_screen_set_title_properties", 2},
        {"act_complete_screen_set_key_hint_properties", 2},
        {"act_complete_screen_set_artifact_description_properties", 0},
        {"_completion_button_bonus_popup_set_label_properties", 0},
        {"_main_menu_set_font_for_menu", 0},
    };
    lyr::resource::Tree& fonts = *loadedTree(*treeCase("fonts")).tree;
    for (const FontArgument& f : fontArguments)
    {
        SCOPED_TRACE(f.native);
        const std::string calls = std::string("calls.") + f.native;
        // One call is demanded so that the font read below is the one in force, and not one that a
        // later call replaces.
        ASSERT_EQ(read<int>(calls + ".length"), 1);
        const lyr::String font = read<lyr::String>(calls + "[0][" + std::to_string(f.index) + "]");
        EXPECT_NE(fonts.get<lyr::Font>(font), nullptr) << font;
    }
    // Every picture the HUD looks and the speech box styles name, in names and in lists of names; each native is
    // called that many times, its first arguments skipped (a speech box setter's style name).
    const auto pictureArguments = [this](const std::string& natives, int count, int skip) {
        // For each native, the calls are taken when their number is the expected one. Of each call
        // the first skip arguments are dropped, the rest are flattened by one level, so that names
        // and lists of names end up side by side, and only the texts are kept. Numbers, colours
        // and other objects fall out.
        return value("[" + natives + "].map(function(n) { return calls[n].length === " + std::to_string(count) +
                     " ? calls[n] : [[]]; }).map(function(all) { return all.map(function(args) {"
                     " return [].concat.apply([], args.slice(" + std::to_string(skip) +
                     ")).filter(function(a) { return typeof a === 'string'; }).join(); }).join(); }).join()");
    };
    const std::string pictures =
        pictureArguments("'redwood_style_set_background_properties', 'redwood_style_set_column_properties',"
                         " 'redwood_style_set_blinking_properties', 'eyes_style_set_background_properties',"
                         " 'eyes_style_set_column_properties', 'eyes_style_set_portrait_overlay_properties',"
                         " 'portal_style_set_background_properties', 'portal_style_set_column_properties',"
                         " 'portal_style_set_options', 'vesk_style_set_background_properties',"
                         " 'vesk_style_set_animations'",
                         1, 0) +
        "," +
        pictureArguments("'dialogue_style_registry_set_common_style_decoration_properties',"
                         " 'dialogue_style_registry_set_common_style_opening_and_closing_animation_properties',"
                         " 'dialogue_style_registry_set_common_style_underlay_options',"
                         " 'dialogue_style_registry_set_common_style_portrait_properties',"
                         " 'dialogue_style_registry_set_common_style_triangle_properties'",
                         2, 1);
    // Both groups have been joined into one text, the HUD looks called once each and the speech
    // box setters called twice each, one call for each style.
    for (const lyr::String& look : lyr::String(pictures).split(','))
    {
        SCOPED_TRACE(look.c_str());
        const lyr::Sprite2D::Options* options = core.get<lyr::Sprite2D::Options>(look);
        ASSERT_NE(options, nullptr);
        EXPECT_NE(core.get<lyr::Texture>(options->Texture), nullptr);
    }
    // The last argument of the blinking settings, which come after the names of the frames.
    EXPECT_EQ(value("calls.redwood_style_set_blinking_properties[0][3]"), "1200");
    // Three opaque portrait colours for each of the four looks.
    EXPECT_EQ(value("calls.style_set_portrait_colors.map(function(c) {"
                    " return c[0] + ':' + c[1].filter(function(k) { return k.a === 0; }).length; }).join()"),
              "redwood:3,portal:3,vesk:3,eyes:3");
    // The speech box styles name their fonts.
    for (int i = 0; i < 2; ++i)
        for (int font : {4, 5})
            EXPECT_NE(fonts.get<lyr::Font>(read<lyr::String>(
                          "calls.dialogue_style_registry_set_common_style_font_properties[" + std::to_string(i) +
                          "][" + std::to_string(font) + "]")),
                      nullptr);
    // The first argument is the style and the second whether it has the common decorations: one of
    // the two styles has them and the other does not.
    EXPECT_EQ(value("calls.dialogue_style_registry_toggle_common_style_should_render_common_decorations"
                    ".map(function(c) { return c.join(':'); }).join()"),
              "portal:true,eyes:false");
    // The artifact slots name their frame's picture, not a font.
    const lyr::String frame = read<lyr::String>("calls._hud_set_artifact_properties[0][0]");
    EXPECT_NE(core.get<lyr::Sprite2D::Options>(frame), nullptr) << frame;
}

// Reads the settings of the defeat and the victory screen. The defeat screen has one tree with its
// picture, while the victory screen names a tree with each picture, so that only the one needed
// has to be loaded.
TEST_F(StartUpScripts, TheEndScreensNameWhatTheirTreesHold)
{
    lyr::resource::Tree& fonts = *loadedTree(*treeCase("fonts")).tree;
    lyr::resource::Tree& defeat = *loadedTree(*treeCase("defeat_base")).tree;
    // Both texts are passed in one list, so they come out joined by a comma. The second is written
    // as the bytes of its UTF-8 form, which keeps the comparison free of the encoding in which
    // this source is read.
    EXPECT_EQ(value("calls.defeat_screen_set_texts.join('|')"), "GAME OVER," + std::string("\xd0\x9a\xd0\x9e\xd0\x9d\xd0\x95\xd0\xa6 \xd0\x98\xd0\x93\xd0\xa0\xd0\xab"));
    EXPECT_NE(defeat.get<lyr::Sprite2D::Options>(read<lyr::String>("calls.defeat_screen_set_background[0][0]")),
              nullptr);
    EXPECT_NE(fonts.get<lyr::Font>(read<lyr::String>("calls.defeat_screen_set_font_properties[0][0]")), nullptr);
    EXPECT_EQ(value("calls.defeat_screen_set_spacing_properties.join('|')"), "6,24,200,0.6");
    EXPECT_EQ(value("calls.defeat_screen_set_animation_properties.join('|')"), "3000,600,6,1200");

    // Every pair names a tree of the table and options that tree holds; the texts and fonts are set once.
    EXPECT_EQ(value("Object.keys(calls._victory_screen_set_backgrounds[0][0]).sort().join()"),
              "1024X768,1280X720,800X600");
    const int keys = 3;
    for (int k = 0; k < keys; ++k) {
        // Takes the key by its position in the script's own, unsorted order. That is enough, since
        // the loop visits all three and does not need to know which one it is at.
        const std::string list = "calls._victory_screen_set_backgrounds[0][0][Object.keys("
                                 "calls._victory_screen_set_backgrounds[0][0])[" + std::to_string(k) + "]]";
        for (int i = 0; i < read<int>(list + ".length"); ++i) {
            // A pair holds the name of a tree and the name of the options in it.
            const std::string pair = list + "[" + std::to_string(i) + "]";
            const std::string tree = read<lyr::String>(pair + "[0]").c_str();
            SCOPED_TRACE(tree);
            // The tree must be a row of the table, as only such a tree can be loaded here. Its
            // lists are then checked by the general test as well.
            const TreeCase* c = treeCase(tree);
            ASSERT_NE(c, nullptr);
            EXPECT_NE(loadedTree(*c).tree->get<lyr::Sprite2D::Options>(read<lyr::String>(pair + "[1]")), nullptr);
        }
    }
    EXPECT_EQ(value("calls._victory_screen_set_offsets.join('|')"), "60,48");
    EXPECT_EQ(value("calls._victory_screen_set_top_strings[0][0]"), "The tower has fallen");
    EXPECT_EQ(value("calls._victory_screen_set_bottom_strings[0][0]"), "Thank you for playing");
    // The top and the bottom label have a font each, so both names are looked up.
    for (const char* native : {"_victory_screen_set_top_label_font_properties",
                               "_victory_screen_set_bottom_label_font_properties"})
        EXPECT_NE(fonts.get<lyr::Font>(read<lyr::String>(std::string("calls.") + native + "[0][0]")), nullptr)
            << native;
}

// keyboard.js gives the on-screen keyboard a look that resolves for both shapes and every special key before it adds
// its two layouts, then places them once.
TEST_F(StartUpScripts, TheKeyboardScriptSetsItsLookBeforeItsLayouts)
{
    // The keyboard's pictures are in the core tree, as it can appear on any screen, and its font
    // is in the tree of fonts.
    lyr::resource::Tree& core = *loadedTree(*treeCase("")).tree;
    lyr::resource::Tree& fonts = *loadedTree(*treeCase("fonts")).tree;
    // The two shapes by their numbers, as SetUp defines them: 0 for a common key and 1 for a long
    // one.
    EXPECT_EQ(value("calls._virtual_keyboard_set_options_for_button_type.map(function(c) { return c[0]; }).join()"),
              "0,1");
    // The special keys by their numbers, from 1 for the backspace to 6 for enter. The common type,
    // 0, shows its letter and needs no picture.
    EXPECT_EQ(value("calls._virtual_keyboard_set_options_for_overlay.map(function(c) { return c[0]; }).join()"),
              "1,2,3,4,5,6");
    // Joins the names of both natives into one list. A shape gives all its arguments after the
    // number, so its plain and its pressed picture; a special key gives one.
    const std::string names =
        value("[].concat(calls._virtual_keyboard_set_options_for_button_type.map(function(c) {"
              " return c.slice(1).join(); }), calls._virtual_keyboard_set_options_for_overlay.map(function(c) {"
              " return c[1]; })).join()");
    for (const lyr::String& name : lyr::String(names).split(','))
    {
        SCOPED_TRACE(name.c_str());
        const lyr::Sprite2D::Options* options = core.get<lyr::Sprite2D::Options>(name);
        ASSERT_NE(options, nullptr);
        EXPECT_NE(core.get<lyr::Texture>(options->Texture), nullptr);
    }
    // The keys' letters are drawn with this font, so it has to be found in the tree of fonts.
    EXPECT_NE(fonts.get<lyr::Font>(read<lyr::String>("calls._virtual_keyboard_set_font[0][0]")), nullptr);
    // Look first, two layouts of five rows (the Russian letters as UTF-8), placed after the last.
    EXPECT_EQ(value("order.filter(function(c) { return c[0].indexOf('_virtual_keyboard_') === 0; })"
                    ".map(function(c) { return c[0].replace('_virtual_keyboard_', ''); }).join()"),
              "set_options_for_button_type,set_options_for_button_type,set_options_for_overlay,"
              "set_options_for_overlay,set_options_for_overlay,set_options_for_overlay,set_options_for_overlay,"
              "set_options_for_overlay,set_font,set_top_offsets,set_colors,add_layout,add_layout,update_layout");
    // Each layout is a list of rows, and both must have five, so that the keyboard keeps its
    // height when the language is switched.
    EXPECT_EQ(value("calls._virtual_keyboard_add_layout.map(function(c) { return c[0].length; }).join()"), "5,5");
    // Reads one key deep inside the second layout: the third row and the tenth key in it. The pair
    // of letters, small and capital, shows that text outside ASCII reaches the native unharmed.
    EXPECT_EQ(read<lyr::String>("calls._virtual_keyboard_add_layout[1][0][2][9]"), lyr::String("жЖ"));
}

} // namespace

// Stands outside the fixture, as it reads plain text files and needs neither resources nor
// scripts.
TEST(CreditsTexts, BothLanguagesHoldTheSameLinksAndNoPlainLineReadsAsMarkup)
{
    // The links of each file in the order they appear, first for the English text and then for the
    // Russian one.
    std::vector<std::vector<std::string>> links;
    for (const char* path : {"../texts/credits.txt", "../texts/credits_ru.txt"})
    {
        SCOPED_TRACE(path);
        std::istringstream in(readText(path));
        std::vector<std::string> found;
        std::string line;
        int count = 0;
        // Counts every line, empty ones included. The counter is raised only after a line has been
        // read, so it gives the number of lines at the end.
        for (; std::getline(in, line); ++count)
        {
            // A line that begins with a capital L is a link, and the rest of it is the address. An
            // ordinary line of text must therefore not begin with that letter, or it would be
            // taken for a link and fail the check of its beginning.
            if (!line.empty() && line[0] == 'L')
            {
                const std::string address = line.substr(1);
                EXPECT_TRUE(address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0) << address;
                found.push_back(address);
            }
            else
            {
                // A plain line may contain neither of these two characters, as the name of the
                // test says that it could otherwise be read as markup.
                EXPECT_EQ(line.find_first_of("<&"), std::string::npos) << line;
            }
        }
        // Catches a file that is missing or cut short: an unreadable one gives no lines, and both
        // loops would otherwise pass without a check.
        EXPECT_GE(count, 50);
        links.push_back(found);
    }
    ASSERT_EQ(links.size(), 2u);
    EXPECT_GE(links[0].size(), 12u);
    // Compares the addresses and their order, so the two languages must name the same links in the
    // same sequence. A link added to one file only fails here.
    EXPECT_EQ(links[0], links[1]);
}
