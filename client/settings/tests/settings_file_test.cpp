/*
 * Pins the settings file from both sides: the exact bytes `write_settings` produces, and what
 * `read_settings` accepts, refuses and reports. Writing is compared with a stored file and with
 * single lines of text, then a changed record is sent through both functions and must come back
 * equal. The `LoadSettings` tests go one level up and run `load_settings` on real files, with
 * `APPDATA` pointed at a temporary folder for each test.
 */
#include "client/settings/settings_file.hpp"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/tests/support/temp_dir.hpp"
#include "client/base/config_files.hpp"

namespace vornhall::settings {
namespace {

// A file that can't be opened gives an empty string, so callers check for that before comparing.
std::string golden(const char* name) {
    // NOTE: built in place rather than as the sum of a temporary: g++ 12 follows the move of a
    // temporary text of known length down its short-text branch and warns of a copy there.
    std::string relative = "client/settings/tests/data/";
    relative += name;
    // Binary mode keeps the `\r\n` line ends as they are stored, which the byte-for-byte
    // comparison needs on every platform.
    std::ifstream file(test::source_path(relative), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(SettingsFile, WritesTheDefaultsExactly) {
    const std::string expected = golden("default_settings.ron");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(write_settings(default_settings()), expected);
    // These two checks look at the stored file itself: one whose line ends were converted to `\n`
    // fails here. The text ends at the closing parenthesis, with no line break after it.
    EXPECT_TRUE(expected.starts_with("(\r\n    keys: (\r\n        forward: \"KeyW\",\r\n"));
    EXPECT_TRUE(expected.ends_with("    ui_scale: 1.0,\r\n    hud: {},\r\n)"));
}

TEST(SettingsFile, WritesFloatsAndTheHudMap) {
    Settings settings = default_settings();
    settings.ui_scale = 1.25f;
    // Negating the NaN sets its sign, and the writer has to keep that sign in the text.
    settings.volume.music = -std::numeric_limits<float>::quiet_NaN();
    // Chat is inserted before Player but expected after it: the order in the file doesn't follow
    // the order of insertion.
    settings.hud[HudPart::Chat] = {1.5f, -2.0f};
    settings.hud[HudPart::Player] = {10.0f, 0.0f};
    const std::string text = write_settings(settings);
    EXPECT_NE(text.find("\r\n    ui_scale: 1.25,\r\n"), std::string::npos);
    EXPECT_NE(text.find("        music: -NaN,\r\n"), std::string::npos);
    EXPECT_NE(text.find("    hud: {\r\n        Player: (10.0, 0.0),\r\n        Chat: (1.5, "
                        "-2.0),\r\n    },\r\n)"),
              std::string::npos)
        << text;
    settings.ui_scale = 2.0f;
    EXPECT_NE(write_settings(settings).find("ui_scale: 2.0,"), std::string::npos);
}

TEST(SettingsFile, ReadsWhatItWrites) {
    Settings settings = default_settings();
    settings.keys.jump = *parse_binding("Ctrl-Alt-Digit5");
    settings.keys.hotbar[3] = *parse_binding("MouseWheelDown");
    settings.controls.field_of_view = 101.0f;
    // Outside the 0..1 the audio gets, yet it must come back as 7.5: neither writing nor reading
    // clamps.
    settings.volume.master = 7.5f;
    settings.graphics.shadows = ShadowQuality::Low;
    settings.graphics.screen = Screen::Fullscreen;
    settings.graphics.weather = false;
    settings.graphics.resolution = 30;
    settings.interface.lock_action_bar = true;
    settings.wheel.controlled = true;
    // 0.7 has no exact binary form, so the written digits must be enough to read back the same
    // float.
    settings.ui_scale = 0.7f;
    settings.hud[HudPart::UtilityBar] = {-0.0f, 1e20f};
    ron::Result<Settings> back = read_settings(write_settings(settings));
    ASSERT_TRUE(back) << ron::to_string(back.error());
    EXPECT_EQ(*back, settings);
}

struct ReadCase {
    const char* text;
    Settings (*expected)();  // null: the text is unreadable
};

Settings defaults() { return default_settings(); }

TEST(SettingsFile, ReadingRules) {
    // Fields left out keep their defaults and unknown ones are skipped. The struct name is
    // optional but must match, so `Options()` is refused. A whole number is accepted for a float,
    // as in `(10, 0)`, but `50.0` is refused for the integer `resolution`, and the hotbar takes
    // exactly 8 keys.
    const ReadCase cases[] = {
        {"()", defaults},
        {"  // a comment\n Settings ( /* x */ ) // end", defaults},
        {"(volume: (music: 0.5))",
         [] {
             // The expected records start from a plain `Settings`, which must therefore hold the
             // same values as `default_settings()`.
             Settings s;
             s.volume.music = 0.5f;
             return s;
         }},
        {"Settings(ui_scale: 1.2, colour: Some([1, {\"a\": (b: 2)}]),)",
         [] {
             Settings s;
             s.ui_scale = 1.2f;
             return s;
         }},
        {"(volume: Volumes(master: 7.5, extra: 3))",
         [] {
             Settings s;
             s.volume.master = 7.5f;
             return s;
         }},
        {"(graphics: (town_rain: false))",
         [] {
             // `town_rain` is read as a second name for `weather`, which is why giving both
             // further down is refused as a duplicate.
             Settings s;
             s.graphics.weather = false;
             return s;
         }},
        {"(graphics: (resolution: 30, screen: Borderless))",
         [] {
             Settings s;
             s.graphics.resolution = 30;
             s.graphics.screen = Screen::Borderless;
             return s;
         }},
        {"(keys: (jump: \"KeyQ\"))",
         [] {
             Settings s;
             s.keys.jump = *parse_binding("KeyQ");
             return s;
         }},
        {"(hud: {Chat: (0.3, 0.3), Player: (10, 0), Player: (20, 0)})",
         [] {
             // A repeated map key is allowed and the last one wins, so Player ends at 20; a
             // repeated struct field is an error.
             Settings s;
             s.hud[HudPart::Chat] = {0.3f, 0.3f};
             s.hud[HudPart::Player] = {20.0f, 0.0f};
             return s;
         }},
        {"", nullptr},
        {"(ui_scale: 1.0, ui_scale: 1.1)", nullptr},
        {"(graphics: (town_rain: false, weather: true))", nullptr},
        {"(graphics: (shadows: Ultra))", nullptr},
        {"(graphics: (shadows: high))", nullptr},
        {"(graphics: (resolution: 300))", nullptr},
        {"(graphics: (resolution: 50.0))", nullptr},
        {"(controls: (deselect_on_click: 1))", nullptr},
        {"Options()", nullptr},
        {"{}", nullptr},
        {"() x", nullptr},
        {"(keys: (hotbar: (\"Digit1\", \"Digit2\", \"Digit3\", \"Digit4\", \"Digit5\", \"Digit6\", "
         "\"Digit7\")))",
         nullptr},
        {"(keys: (hotbar: (\"Digit1\", \"Digit2\", \"Digit3\", \"Digit4\", \"Digit5\", \"Digit6\", "
         "\"Digit7\", \"Digit8\", \"Digit9\")))",
         nullptr},
        {"(keys: (jump: \"W\"))", nullptr},
        {"(hud: {Minimap: (1, 2)})", nullptr},
        {"(hud: {Chat: (1)})", nullptr},
        {"(\xff)", nullptr},
        // A skipped field must still hold well-formed RON, its shape included.
        {"(bogus: (a: 1, 2), ui_scale: 2.0)", nullptr},
        {"(bogus: (a, b: 1), ui_scale: 2.0)", nullptr},
        {"(bogus: Some(), ui_scale: 2.0)", nullptr},
        {"(bogus: Some(1, 2), ui_scale: 2.0)", nullptr},
        {"(volume: (extra: Some(a: 1)))", nullptr},
    };
    for (const ReadCase& c : cases) {
        ron::Result<Settings> got = read_settings(c.text);
        if (c.expected == nullptr) {
            EXPECT_FALSE(got) << c.text;
            continue;
        }
        // Fatal, since the next line dereferences the result; it ends the whole table, not just
        // this row.
        ASSERT_TRUE(got) << c.text << ": " << ron::to_string(got.error());
        EXPECT_EQ(*got, c.expected()) << c.text;
    }
}

TEST(SettingsFile, ErrorsNameTheProblem) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Positions are line:column, both counted from 1. In the first text the opening quote of `"W"`
    // is the 15th character, hence `1:15`; in the last, the second `ui_scale` follows a line break
    // and one space, hence `2:2`.
    const Case cases[] = {
        {"(keys: (jump: \"W\"))", "1:15: unknown key \"W\""},
        {"(keys: (hotbar: (\"Digit1\")))", "expected an array of length 8"},
        {"(hud: {Chat: (1)})", "expected a tuple of size 2"},
        {"(ui_scale: 1.0,\n ui_scale: 1.1)", "2:2: Unexpected duplicate field named `ui_scale`"},
    };
    for (const Case& c : cases) {
        ron::Result<Settings> got = read_settings(c.text);
        ASSERT_FALSE(got) << c.text;
        EXPECT_NE(ron::to_string(got.error()).find(c.message), std::string::npos)
            << ron::to_string(got.error());
    }
}

TEST(SettingsFile, NestingIsCapped) {
    // The lists sit in an unknown field, so the depth is met while skipping a value, not while
    // filling the record.
    std::string deep = "(skipped: ";
    for (int i = 0; i < 200; ++i) {
        deep += "[";
    }
    EXPECT_FALSE(read_settings(deep));
}

/// Points the config folder at a private folder for one test.
class LoadSettings : public ::testing::Test {
protected:
    // The old value is copied before `setenv`, which may invalidate the pointer `getenv` returned.
    void SetUp() override {
        if (const char* value = std::getenv("APPDATA")) {
            saved_ = value;
        }
        setenv("APPDATA", dir_.path().c_str(), 1);
    }
    // The environment belongs to the whole process, so without this later tests would still look
    // in this test's folder.
    void TearDown() override {
        if (saved_) {
            setenv("APPDATA", saved_->c_str(), 1);
        } else {
            unsetenv("APPDATA");
        }
    }
    ::vornhall::test::TempDir dir_;
    // Empty when `APPDATA` was not set at all, which is restored by unsetting it, not by setting
    // an empty text.
    std::optional<std::string> saved_;
};

TEST_F(LoadSettings, NoFileGivesTheDefaultsSilently) {
    ecs::LogCapture logs;
    EXPECT_EQ(load_settings(), default_settings());
    EXPECT_EQ(logs.text(), "");
}

TEST_F(LoadSettings, AnUnreadableFileWarnsAndGivesTheDefaults) {
    ASSERT_TRUE(base::write_config_file("settings", "(ui_scale: 1.0, ui_scale: 2.0)"));
    // Capturing starts after the file is written, so only what loading logs is counted, and the
    // warning must appear exactly once.
    ecs::LogCapture logs;
    EXPECT_EQ(load_settings(), default_settings());
    EXPECT_EQ(logs.count("warning settings: the saved settings are unreadable (1:17: Unexpected "
                         "duplicate field named `ui_scale` in `Settings`); using defaults\n"),
              1)
        << logs.text();
}

TEST_F(LoadSettings, ReadsTheFileAndRepairsTheWheelKey) {
    // `KeyW` is the default forward key, so loading has to move `callouts` away from it while
    // leaving the stored interface scale alone.
    ASSERT_TRUE(base::write_config_file("settings", "(keys: (callouts: \"KeyW\"), ui_scale: 1.1)"));
    Settings loaded = load_settings();
    EXPECT_EQ(loaded.ui_scale, 1.1f);
    EXPECT_EQ(loaded.keys.callouts, *parse_binding("KeyB"));  // V is taken by utility 2
}

}  // namespace
}  // namespace vornhall::settings
