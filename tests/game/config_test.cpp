/*
 * Checks how game settings and key bindings are read from JSON, corrected, saved, copied and
 * passed on to live key conditions. Many tests parse a text or write a file in a temporary folder,
 * call load, and compare the resulting fields. Values that no default or fallback would give are
 * often planted first, so that an untouched field can be told from one that load has reset. The
 * screen resolution travels apart from the other settings: load applies it to the static
 * ScreenResolution and save takes it as an argument. Bindings stored by load reach linked
 * conditions only after rekeyAll, whereas setValue reaches them at once.
 */
#include "game/config.h"
#include "game/gamehelpers.h"
#include "game/keymapping.h"

#include "gametesting.h"

#include "db/jsonreaders.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using gametesting::TemporaryFolder;

// Malformed text is reported with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The caller therefore still gets a value and goes on with it.
picojson::value parse(const std::string& text)
{
    std::string error;
    picojson::value value = picojson::parse_string(text, &error);
    EXPECT_TRUE(error.empty()) << text << ": " << error;
    return value;
}

// Holds the scalar settings alone, so one line of a table can state them; the bindings and the
// resolution are compared separately.
struct Settings
{
    double music;
    double sound;
    bool fullscreen;
    uint32_t life;
    uint32_t bomb;
    uint32_t language;
};

Settings settingsOf(const game::Config& config)
{
    // The order must follow the members of Settings. Swapping the two volumes, or two of the three
    // unsigned numbers, would still compile and compare the wrong fields.
    return {config.m_music_volume, config.m_sound_volume, config.m_fullscreen,
            config.m_life_count,   config.m_bomb_count,   config.m_language};
}

void expectSettings(const game::Config& config, const Settings& expected)
{
    // The volumes are compared exactly, without a tolerance, so the tests use numbers that come
    // back as the very same double.
    const Settings got = settingsOf(config);
    EXPECT_EQ(got.music, expected.music);
    EXPECT_EQ(got.sound, expected.sound);
    EXPECT_EQ(got.fullscreen, expected.fullscreen);
    EXPECT_EQ(got.life, expected.life);
    EXPECT_EQ(got.bomb, expected.bomb);
    EXPECT_EQ(got.language, expected.language);
}

TEST(Config, NewObjectHoldsTheDefaults)
{
    const game::Config config;
    // These volumes are the constructor's, 0.3 and 0.8. Loading an object without volume keys
    // gives 0.5 for both instead, as the next test shows.
    expectSettings(config, {0.3, 0.8, false, 5, 3, 0});
    EXPECT_EQ(config.backupCopy(), nullptr);
    EXPECT_EQ(config.m_key_mapping.keyMapping(), nullptr);
}

TEST(Config, ReadsAndCorrectsEachSetting)
{
    struct Case
    {
        const char* name;
        const char* json;
        Settings expected;
    };
    // A volume has two different fallbacks: a missing or non-numeric one becomes 0.5, while a
    // number outside 0 to 1 becomes 0.3 for music or 0.8 for sound. Counts lose their fraction
    // before use, so 3.9 lives give 3, and a count outside its range gives the default. 4294967299
    // is 2^32 + 3, so its low 32 bits are 3, which is a valid count. Language 7 becomes 1, but
    // 1e30 gives 0.
    const Case cases[] = {
        {"no keys", "{}", {0.5, 0.5, false, 5, 3, 0}},
        {"volumes out of range", R"({"music_volume": 1.5, "sound_volume": -0.1})", {0.3, 0.8, false, 5, 3, 0}},
        {"volumes at the ends", R"({"music_volume": 1.0, "sound_volume": 0.0})", {1.0, 0.0, false, 5, 3, 0}},
        {"volumes of another kind", R"({"music_volume": "loud", "sound_volume": null})", {0.5, 0.5, false, 5, 3, 0}},
        {"life 0", R"({"life_count": 0})", {0.5, 0.5, false, 5, 3, 0}},
        {"life 9", R"({"life_count": 9})", {0.5, 0.5, false, 5, 3, 0}},
        {"life 8", R"({"life_count": 8})", {0.5, 0.5, false, 8, 3, 0}},
        {"life 3.9", R"({"life_count": 3.9})", {0.5, 0.5, false, 3, 3, 0}},
        {"life -1", R"({"life_count": -1})", {0.5, 0.5, false, 5, 3, 0}},
        {"life 1e30", R"({"life_count": 1e30})", {0.5, 0.5, false, 5, 3, 0}},
        {"life 2^32 + 3 keeps its low bits", R"({"life_count": 4294967299})", {0.5, 0.5, false, 3, 3, 0}},
        {"bombs 0", R"({"bomb_count": 0})", {0.5, 0.5, false, 5, 0, 0}},
        {"bombs 9", R"({"bomb_count": 9})", {0.5, 0.5, false, 5, 3, 0}},
        {"bombs 1e30", R"({"bomb_count": 1e30})", {0.5, 0.5, false, 5, 3, 0}},
        {"language 7", R"({"language": 7})", {0.5, 0.5, false, 5, 3, 1}},
        {"language 1", R"({"language": 1})", {0.5, 0.5, false, 5, 3, 1}},
        {"language 1e30", R"({"language": 1e30})", {0.5, 0.5, false, 5, 3, 0}},
        {"fullscreen 1", R"({"fullscreen": 1})", {0.5, 0.5, true, 5, 3, 0}},
        {"fullscreen tiny", R"({"fullscreen": 0.0000001})", {0.5, 0.5, false, 5, 3, 0}},
        {"fullscreen string", R"({"fullscreen": "yes"})", {0.5, 0.5, false, 5, 3, 0}},
        {"fullscreen true", R"({"fullscreen": true})", {0.5, 0.5, true, 5, 3, 0}},
        {"all together", R"({"music_volume": 0.25, "sound_volume": 0.75, "fullscreen": true, "life_count": 2,
                            "bomb_count": 8, "language": 1})",
         {0.25, 0.75, true, 2, 8, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new object, or a value left by the case before could pass for a
        // fallback.
        game::Config config;
        config.load(parse(c.json), {});
        expectSettings(config, c.expected);
    }
}

TEST(Config, AppliesTheResolutionFromTheSupportedList)
{
    struct Case
    {
        const char* name;
        const char* json;
        lyr::Vector<lyr::String> supported;
        double width;
        double height;
    };
    const lyr::Vector<lyr::String> usual = {"800X600", "1024X768"};
    // The text is trimmed and put in upper case before it is looked up. One that is missing or no
    // string counts as 800X600, and one not found gives way to the first entry, or to 800 by 600
    // when the list is empty. The chosen entry is then split at X with empty pieces dropped:
    // X1024XX768X leaves 1024 and 768. A text that does not give two ints ends as 800 by 600, but
    // a zero or negative side applies nothing.
    const Case cases[] = {
        {"lower case with blanks", R"({"resolution": " 1024x768 "})", usual, 1024, 768},
        {"not in the list", R"({"resolution": "640X480"})", usual, 800, 600},
        {"empty list", R"({"resolution": "1024X768"})", {}, 800, 600},
        {"missing and 800X600 not listed: the first entry", "{}", {"1024X768", "1280X720"}, 1024, 768},
        {"missing reads 800X600", "{}", {"1024X768", "800X600"}, 800, 600},
        {"not a string", R"({"resolution": 5})", usual, 800, 600},
        {"zero side keeps the script's", R"({"resolution": "0X600"})", {"0X600"}, 111, 222},
        {"negative side keeps the script's", R"({"resolution": "-5X600"})", {"-5X600"}, 111, 222},
        {"no X", R"({"resolution": "1024"})", {"1024"}, 800, 600},
        {"three parts", R"({"resolution": "1X2X3"})", {"1X2X3"}, 800, 600},
        {"empty pieces dropped", R"({"resolution": "X1024XX768X"})", {"X1024XX768X"}, 1024, 768},
        {"no number", R"({"resolution": "AX600"})", {"AX600"}, 800, 600},
        {"past int", R"({"resolution": "99999999999X600"})", {"99999999999X600"}, 800, 600},
        {"trailing text ignored", R"({"resolution": "1280PX720"})", {"1280PX720"}, 1280, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The resolution is static and outlasts each Config, so it is set again for each case. 111
        // by 222 matches no entry in the lists, which makes a resolution left alone visible.
        ScreenResolution::setActualResolution(111, 222);
        game::Config config;
        config.load(parse(c.json), c.supported);
        EXPECT_EQ(ScreenResolution::actualResolution().first, c.width);
        EXPECT_EQ(ScreenResolution::actualResolution().second, c.height);
    }
}

TEST(Config, AValueThatIsNotAnObjectChangesNothing)
{
    game::Config config;
    // These three values differ from what an empty object would bring, namely volume 0.5, Pause on
    // P and the listed 1024 by 768. An array treated like an object without keys would therefore
    // show up in each check.
    config.m_music_volume = 0.1;
    config.m_key_mapping.setValue(game::KMCE_Pause, lyr::Q);
    ScreenResolution::setActualResolution(111, 222);
    config.load(parse("[1, 2]"), {"1024X768"});
    EXPECT_EQ(config.m_music_volume, 0.1);
    EXPECT_EQ(config.m_key_mapping.value(game::KMCE_Pause), lyr::Q);
    EXPECT_EQ(ScreenResolution::actualResolution().first, 111);
}

// Tests with a fixture need a suite name of their own, because GoogleTest does not allow TEST and
// TEST_F in one suite.
class ConfigFile : public TemporaryFolder
{
};

TEST_F(ConfigFile, ReadsOnlyWholeJsonValuesAtExactlyThePath)
{
    struct Case
    {
        const char* name;
        const char* text;  // null: no file at all
        bool loads;
        double music;
    };
    // The result says whether the file held exactly one JSON value, not whether settings were
    // found: the array loads with true and still leaves the volume at 0.1. Text after the value,
    // or a number beyond the range of a double, refuses the whole file, even where a valid volume
    // stands before it.
    const Case cases[] = {
        {"missing", nullptr, false, 0.1},
        {"empty", "", false, 0.1},
        {"blanks", " \n\t ", false, 0.1},
        {"malformed", "{\"music_volume\": ", false, 0.1},
        {"object and more text", "{\"music_volume\": 0.7} x", false, 0.1},
        {"two objects", "{} {}", false, 0.1},
        {"number past the double range", "{\"music_volume\": 1e999}", false, 0.1},
        {"array", "[{\"music_volume\": 0.7}]", true, 0.1},
        {"object with blanks around", "\r\n {\"music_volume\": 0.7} \n", true, 0.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case wrote, so that a null text really means no file.
        std::filesystem::remove_all(work() / "config.json");
        if (c.text) {
            gametesting::writeFile(work() / "config.json", c.text);
        }
        game::Config config;
        // 0.1 is neither the constructor's 0.3 nor the 0.5 for a missing key, so it survives only
        // if load sets nothing.
        config.m_music_volume = 0.1;
        EXPECT_EQ(config.load((work() / "config.json").string(), {}), c.loads);
        EXPECT_EQ(config.m_music_volume, c.music);
    }

    // A folder where the file should be is no file.
    std::filesystem::remove_all(work() / "config.json");
    std::filesystem::create_directories(work() / "config.json");
    game::Config config;
    EXPECT_FALSE(config.load((work() / "config.json").string(), {}));

    // A bad file in the working folder does not reach the copy next to the executable: the caller asks for it.
    gametesting::writeFile(root / "bad" / "config.json", "{} trailing");
    gametesting::writeFile(bin() / "config.json", "{\"music_volume\": 0.6}");
    EXPECT_FALSE(config.load((root / "bad" / "config.json").string(), {}));
    // Still the constructor's value: neither the folder nor the file with trailing text has
    // changed the object, which is the same one throughout.
    EXPECT_EQ(config.m_music_volume, 0.3);
    EXPECT_TRUE(config.load((bin() / "config.json").string(), {}));
    EXPECT_EQ(config.m_music_volume, 0.6);
}

TEST_F(ConfigFile, WritesEighteenKeysOnOneLineInByteOrder)
{
    const game::Config config;
    // The resolution is given by the caller and written as width, X and height.
    ASSERT_TRUE(config.save((bin() / "config.json").string(), lyr::Size2<unsigned int>(1280, 720)));
    // Seven settings and eleven bindings make the eighteen keys. Numbers are written with six
    // decimals and bindings as key codes, where a letter is its upper-case ASCII code: shoot is 90
    // for Z. The comparison is byte for byte, so any change to order, spacing or number format
    // fails here.
    EXPECT_EQ(gametesting::readFile(bin() / "config.json"),
              "{\"apply_artefact\":65.000000,\"bomb\":67.000000,\"bomb_count\":3.000000,\"down\":289.000000,"
              "\"fullscreen\":false,\"language\":0.000000,\"left\":286.000000,\"life_count\":5.000000,"
              "\"melee\":88.000000,\"music_volume\":0.300000,\"pause\":80.000000,\"quit\":256.000000,"
              "\"resolution\":\"1280X720\",\"right\":287.000000,\"select_artefact\":83.000000,"
              "\"shoot\":90.000000,\"sound_volume\":0.800000,\"up\":288.000000}");
}

TEST_F(ConfigFile, RoundTripsEverySettingAndBinding)
{
    game::Config saved;
    // Each value set here differs from the default, so a setting lost on the way shows up as its
    // fallback. 0.125 fits in the six decimals written and comes back exactly.
    saved.m_music_volume = 0.125;
    saved.m_sound_volume = 1.0;
    saved.m_fullscreen = true;
    saved.m_life_count = 8;
    saved.m_bomb_count = 0;
    saved.m_language = 1;
    saved.m_key_mapping.setValue(game::KMCE_Left, lyr::A);
    saved.m_key_mapping.setValue(game::KMCE_Quit, lyr::F10);
    ASSERT_TRUE(saved.save("config.json", lyr::Size2<unsigned int>(1024, 768)));  // relative: beside the executable

    game::Config loaded;
    // A size that is neither saved nor listed, so 1024 by 768 below can only come from the file.
    // The list passed to load must hold that size, or load would fall back to 800X600.
    ScreenResolution::setActualResolution(1, 1);
    ASSERT_TRUE(loaded.load((bin() / "config.json").string(), {"800X600", "1024X768"}));
    expectSettings(loaded, settingsOf(saved));
    EXPECT_TRUE(loaded.m_key_mapping == saved.m_key_mapping);
    EXPECT_EQ(ScreenResolution::actualResolution().first, 1024);
    EXPECT_EQ(ScreenResolution::actualResolution().second, 768);
}

TEST_F(ConfigFile, ASaveThatCannotBeWrittenFailsAndLeavesNoFile)
{
    const game::Config config;
    // The parent folder does not exist, and save reports failure rather than success.
    EXPECT_FALSE(config.save((root / "missing" / "config.json").string(), lyr::Size2<unsigned int>(800, 600)));
    std::filesystem::create_directories(bin() / "taken");
    EXPECT_FALSE(config.save((bin() / "taken").string(), lyr::Size2<unsigned int>(800, 600)));
    EXPECT_TRUE(std::filesystem::is_directory(bin() / "taken"));
}

TEST(Config, SavingLeavesKeysTheObjectAlreadyHas)
{
    game::Config config;
    // Keys already present win over the object's values, even a string in place of a key code and
    // a volume out of range. Only absent keys are added.
    picojson::value document = parse(R"({"shoot": "mine", "music_volume": 2, "extra": 1})");
    config.save(document, lyr::Size2<unsigned int>(800, 600));
    EXPECT_EQ(document.get("shoot").get<std::string>(), "mine");
    EXPECT_EQ(document.get("music_volume").get<double>(), 2);
    EXPECT_EQ(document.get("melee").get<double>(), 88);
    EXPECT_EQ(document.get("resolution").get<std::string>(), "800X600");
    // Eighteen keys are written in all; shoot and music_volume were there already, so sixteen join
    // the three given, which makes 19.
    EXPECT_EQ(document.get<picojson::object>().size(), 19u);
}

TEST(Config, CopiesCarryADeepBackup)
{
    // Declared before the configurations, so it outlives them: they keep only a pointer to it.
    game::KeyMapping mapping;
    game::Config config;
    config.m_key_mapping.setKeyMapping(&mapping);
    config.m_life_count = 2;
    config.backup();
    config.m_life_count = 7;
    ASSERT_NE(config.backupCopy(), nullptr);
    EXPECT_EQ(config.backupCopy()->m_life_count, 2u);
    // A backup is taken without the previous one.
    config.backup();
    EXPECT_EQ(config.backupCopy()->m_life_count, 7u);
    EXPECT_EQ(config.backupCopy()->backupCopy(), nullptr);

    game::Config copy(config);
    ASSERT_NE(copy.backupCopy(), nullptr);
    // A copy gets a backup of its own, so each object can drop its backup independently. The key
    // mapping link is different: the copy points at the same mapping.
    EXPECT_NE(copy.backupCopy(), config.backupCopy());
    EXPECT_EQ(copy.m_key_mapping.keyMapping(), &mapping);

    game::Config assigned;
    assigned = config;
    EXPECT_EQ(assigned.m_life_count, 7u);
    ASSERT_NE(assigned.backupCopy(), nullptr);
    assigned = assigned;  // changes nothing
    EXPECT_EQ(assigned.m_life_count, 7u);
    ASSERT_NE(assigned.backupCopy(), nullptr);

    // Assigning an object its own backup copies it before the old backup goes.
    config.backupCopy();
    config.m_life_count = 1;
    config.backup();
    config.m_life_count = 4;
    config = *config.backupCopy();
    EXPECT_EQ(config.m_life_count, 1u);
    // The backup carried no backup of its own, so the assignment leaves the object without one.
    // Another restore would need a new call to backup.
    EXPECT_EQ(config.backupCopy(), nullptr);
}

TEST(Config, RangesAndValues)
{
    game::Config config;
    EXPECT_EQ(config.range(game::RCE_LifeCount).first, 1u);
    EXPECT_EQ(config.range(game::RCE_LifeCount).second, 8u);
    EXPECT_EQ(config.range(game::RCE_BombCount).first, 0u);
    EXPECT_EQ(config.range(game::RCE_BombCount).second, 8u);
    // setValue stores 20 although the range ends at 8, so callers have to keep within range
    // themselves.
    config.setValue(game::RCE_LifeCount, 20);  // not checked
    config.setValue(game::RCE_BombCount, 6);
    // 2 lies past the known entries: setting it changes neither count, and reading it gives 0.
    config.setValue(static_cast<game::RangeConfigEntry>(2), 9);
    EXPECT_EQ(config.value(game::RCE_LifeCount), 20u);
    EXPECT_EQ(config.value(game::RCE_BombCount), 6u);
    EXPECT_EQ(config.value(static_cast<game::RangeConfigEntry>(2)), 0u);
}

TEST(KeyMappingConfig, ReadsEachBindingWithItsOwnDefault)
{
    struct Case
    {
        const char* name;
        const char* json;
        game::KeyMappingConfigEntry entry;
        lyr::KeyboardKey expected;
    };
    // Codes are cut to whole numbers first, so 88.9 becomes 88, the code of X, and 0.0000001
    // becomes 0, which is no key. A code that is not accepted gives the default of that entry,
    // such as Z for shoot or Esc for quit. 295 is the last special key taken and 296 is already
    // refused, while 59 is refused although it lies between accepted codes.
    const Case cases[] = {
        {"88.9 binds X", R"({"shoot": 88.9})", game::KMCE_Shoot, lyr::X},
        {"negative", R"({"shoot": -5})", game::KMCE_Shoot, lyr::Z},
        {"past the keys", R"({"shoot": 300})", game::KMCE_Shoot, lyr::Z},
        {"punctuation", R"({"shoot": 59})", game::KMCE_Shoot, lyr::Z},
        {"no key", R"({"shoot": 296})", game::KMCE_Shoot, lyr::Z},
        {"string", R"({"shoot": "X"})", game::KMCE_Shoot, lyr::Z},
        {"huge", R"({"shoot": 1e30})", game::KMCE_Shoot, lyr::Z},
        {"almost zero truncates to no key", R"({"quit": 0.0000001})", game::KMCE_Quit, lyr::Esc},
        {"a digit", R"({"bomb": 48})", game::KMCE_Bomb, lyr::Numeric0},
        {"the last special key", R"({"up": 295})", game::KMCE_Up, lyr::RightAlt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::KeyMappingConfig keys;
        keys.load(parse(c.json));
        EXPECT_EQ(keys.value(c.entry), c.expected);
    }
}

TEST(KeyMappingConfig, AFileWithoutBindingsGivesTheDefaultsEvenOverOtherKeys)
{
    // Indexed by entry number, so the order must match KeyMappingConfigEntry.
    const lyr::KeyboardKey defaults[] = {lyr::Z,      lyr::X,       lyr::C,       lyr::A,        lyr::S,  lyr::KeyUp,
                                         lyr::KeyDown, lyr::KeyLeft, lyr::KeyRight, lyr::P, lyr::Esc};
    game::KeyMappingConfig keys;
    for (int i = 0; i < game::KeyMappingConfigEntryCount; ++i) {
        // Numeric5 is no entry's default, so a binding that load skipped would stand out.
        keys.setValue(static_cast<game::KeyMappingConfigEntry>(i), lyr::Numeric5);
    }
    keys.load(parse("{}"));
    for (int i = 0; i < game::KeyMappingConfigEntryCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys.value(static_cast<game::KeyMappingConfigEntry>(i)), defaults[i]);
    }
    // Not an object: nothing changes.
    keys.setValue(game::KMCE_Pause, lyr::Q);
    keys.load(parse("7"));
    EXPECT_EQ(keys.value(game::KMCE_Pause), lyr::Q);
    // There are eleven entries, 0 to 10. An index on either side reads as KeyNone instead of
    // reaching outside the stored keys.
    EXPECT_EQ(keys.value(static_cast<game::KeyMappingConfigEntry>(11)), lyr::KeyNone);
    EXPECT_EQ(keys.value(static_cast<game::KeyMappingConfigEntry>(-1)), lyr::KeyNone);
}

TEST(KeyMappingConfig, RebindingRetargetsEveryLinkedCondition)
{
    // The conditions live on the stack and are declared before the mapping that points at them, so
    // the mapping must neither delete them nor outlive them.
    lyr::KeyHoldCondition first(lyr::KeyLeft);
    lyr::KeyHoldCondition second(lyr::KeyLeft);
    lyr::KeyHoldCondition right(lyr::KeyRight);
    game::KeyMapping mapping;
    mapping.append(game::KMCE_Left, &first);
    mapping.append(game::KMCE_Left, &second);
    mapping.append(game::KMCE_Right, &right);
    // A null condition and an entry past the last are both ignored: the left list stays at two,
    // and the right condition is listed once, under its own entry.
    mapping.append(game::KMCE_Left, nullptr);
    mapping.append(static_cast<game::KeyMappingConfigEntry>(11), &right);
    EXPECT_EQ(mapping.list(game::KMCE_Left).size(), 2u);

    game::KeyMappingConfig keys;
    keys.setKeyMapping(&mapping);
    keys.setValue(game::KMCE_Left, lyr::A);
    EXPECT_EQ(keys.value(game::KMCE_Left), lyr::A);
    EXPECT_EQ(first.key(), lyr::A);
    EXPECT_EQ(second.key(), lyr::A);
    EXPECT_EQ(right.key(), lyr::KeyRight);
    keys.setValue(static_cast<game::KeyMappingConfigEntry>(11), lyr::B);  // changes nothing
    EXPECT_EQ(right.key(), lyr::KeyRight);

    // A condition taken out is no longer re-keyed.
    mapping.remove(&second);
    keys.setValue(game::KMCE_Left, lyr::D);
    EXPECT_EQ(first.key(), lyr::D);
    EXPECT_EQ(second.key(), lyr::A);

    // Reading a file does not re-key; rekeyAll does.
    keys.load(parse(R"({"right": 65})"));
    EXPECT_EQ(right.key(), lyr::KeyRight);
    keys.rekeyAll();
    EXPECT_EQ(right.key(), lyr::A);
    // The file named only the right key, so load put the left binding back to its default, and
    // rekeyAll carries that to the condition, which had D until then.
    EXPECT_EQ(first.key(), lyr::KeyLeft);

    // Without a link only the key is stored.
    game::KeyMappingConfig unlinked;
    unlinked.setValue(game::KMCE_Right, lyr::B);
    unlinked.rekeyAll();
    EXPECT_EQ(unlinked.value(game::KMCE_Right), lyr::B);
    // The right condition keeps A: an object without a link changes its own key and no condition,
    // even through rekeyAll.
    EXPECT_EQ(right.key(), lyr::A);
}

TEST(KeyToString, NamesKeysPerLanguage)
{
    struct Case
    {
        lyr::KeyboardKey key;
        unsigned int language;
        std::string expected;
    };
    // The names for language 1 are given as byte escapes, so the comparison does not depend on the
    // encoding of the source. A hexadecimal escape runs on over following hex digits, so plain
    // text after one must begin with another character, as the dot does in the right Ctrl name.
    // Keys without a name give Unknown in both languages.
    const Case cases[] = {
        {lyr::KeyLeft, 0, "ALeft"},
        {lyr::KeyLeft, 1, "\xD1\xF2\xF0\xE5\xEB\xEA\xE0 \xE2\xEB\xE5\xE2\xEE"},
        {lyr::Z, 0, "Z"},
        {lyr::Z, 1, "Z"},
        {lyr::F5, 1, "F5"},
        {lyr::Backspace, 0, "BkSpc"},
        {lyr::Backspace, 1, "\xC2\xEE\xE7\xE2\xF0\xE0\xF2"},
        {lyr::Enter, 1, "\xC2\xE2\xEE\xE4"},
        {lyr::RightControl, 1, "\xCF. Ctrl"},
        {lyr::Esc, 1, "Esc"},
        {lyr::Semicolon, 0, "Unknown"},
        {lyr::KeyNone, 1, "Unknown"},
        {lyr::KeyLeft, 7, "ALeft"},  // another language index is taken as English
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(std::string(keyToString(c.key, c.language)), c.expected);
    }
}

} // namespace
