/*
 * Checks the account's synced record as text: which texts read, which are refused, and that
 * writing then reading gives the same record back. default_synced() is the base that cases alter;
 * changed_synced() differs from it in each section and also goes through the conversion to
 * Settings. The golden text fixes both the defaults and the writer's format, so a deliberate
 * change to either has to change that text too.
 */
#include "client/play/lobby/sync/synced_record.hpp"

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

namespace vornhall::play {
namespace {

using input::KeyCode;

Synced default_synced() { return Synced{default_account_settings(), std::nullopt, std::nullopt}; }

Binding plain_key(KeyCode code) { return Binding{bind_input::Keyboard{code}}; }

/// A record with something changed in every synced section.
Synced changed_synced() {
    Synced synced = default_synced();
    // J is bound to nothing in the default keys, so applying this record later needs no key
    // repair.
    synced.settings.keys.jump = plain_key(KeyCode::KeyJ);
    // Slot 7 is the eighth and last of the hotbar. The button is also the default focus_mouseover
    // key, but the flags set here make it a different binding, so the conversion test can expect
    // it back unrepaired.
    synced.settings.keys.hotbar[7] =
        Binding{bind_input::Mouse{input::mouse_buttons::middle}, true, false, true};
    synced.settings.controls.camera_speed = 1.75f;
    synced.settings.controls.deselect_on_click = true;
    synced.settings.interface.social_closed = true;
    synced.settings.wheel.out_of_mana = true;
    // 1.2 has no exact float value, so the writer must put out enough digits for the same float to
    // be read back.
    synced.settings.ui_scale = 1.2f;
    synced.settings.hud[HudPart::Target] = {12.5f, -40.0f};
    synced.settings.hud[HudPart::Player] = {-3.0f, 0.0f};
    return synced;
}

// --- Reading ---

TEST(SyncedRecord, ReadsWhatTheAccountMayHold) {
    const auto with = [](const std::function<void(Synced&)>& change) {
        Synced synced = default_synced();
        change(synced);
        return synced;
    };
    const Synced scaled = with([](Synced& s) { s.settings.ui_scale = 1.25f; });
    const Synced mage = with([](Synced& s) { s.hero = "mage"; });
    struct Case {
        std::string text;
        Synced expected;
    };
    const std::vector<Case> cases = {
        {"()", default_synced()},
        {"Synced()", default_synced()},
        {" /* c */ Synced ( ) // end", default_synced()},
        {"(settings:())", default_synced()},
        {"(settings:AccountSettings(),hero:None,bracket:None)", default_synced()},
        {"(settings:(ui_scale:1.25))", scaled},
        {"(settings:(ui_scale:1.25,),)", scaled},
        // Unknown fields holding any well-formed value, at either level, are skipped.
        {R"((n:1,s:"x",settings:(r:(a:1,b:[2,(3)]),ui_scale:1.25,l:[1,2],o:Some("z")),m:{1:2}))",
         scaled},
        {R"((bracket:None,hero:Some("mage"),settings:()))", mage},
        {R"((hero:Some("mage",)))", mage},
        {"#![enable(implicit_some)]\n(hero:\"mage\")", mage},
        // Unusual values are kept as they stand.
        {"(settings:(ui_scale:-4))", with([](Synced& s) { s.settings.ui_scale = -4.0f; })},
        {R"((bracket:Some("Shuffle")))", with([](Synced& s) { s.bracket = "Shuffle"; })},
        {write_synced(changed_synced()), changed_synced()},
    };
    for (const Case& c : cases) {
        ron::Result<Synced> read = try_read_synced(c.text);
        ASSERT_TRUE(read) << c.text << ": " << ron::to_string(read.error());
        EXPECT_EQ(write_synced(*read), write_synced(c.expected)) << c.text;
    }
}

TEST(SyncedRecord, AnyErrorRejectsTheWholeText) {
    // The outer parenthesis counts as a level: 1 + 127 brackets is 128 and still reads, while 1 +
    // 128 is 129 and is refused.
    const std::string deep = "(x:" + std::string(128, '[') + std::string(128, ']') + ")";
    const std::string deep_enough = "(x:" + std::string(127, '[') + std::string(127, ']') + ")";
    ASSERT_TRUE(try_read_synced(deep_enough)) << "128 levels are allowed";
    // The malformed values under x and y show that a skipped unknown field must still be well
    // formed. A bare string for hero is refused here but read in the test above, where the text
    // itself enables implicit_some.
    const std::vector<std::string> texts = {
        "",
        "   ",
        "(",
        "Settings()",
        "(settings:Settings())",
        "()x",
        "() ()",
        "(hero:None,hero:None)",
        "(settings:(keys:(),keys:()))",
        "(settings:(ui_scale:1.0 hud:{}))",
        "(x:[1,,2])",
        "(settings:(y:(a:)))",
        "(hero:\"mage\")",
        "(hero:Some(3))",
        "(settings:(ui_scale:\"big\"))",
        "(settings:(controls:(camera_speed:true)))",
        "(settings:(keys:(jump:\"NoSuchKey\")))",
        "(settings:(hud:{Nowhere:(1.0,2.0)}))",
        "(settings:[])",
        "#![enable(no_such_extension)]\n()",
        deep,
    };
    for (const std::string& text : texts) {
        EXPECT_FALSE(try_read_synced(text)) << text;
    }
}

TEST(SyncedRecord, AnUnreadableTextIsLoggedAndNoTextIsNot) {
    ecs::LogCapture log;
    EXPECT_EQ(read_synced(std::nullopt), std::nullopt);
    EXPECT_EQ(log.text(), "");

    EXPECT_EQ(read_synced(std::string()), std::nullopt);
    EXPECT_EQ(log.count("the account's settings are unreadable (1:1: "), 1) << log.text();

    EXPECT_EQ(read_synced(std::string("(hero:None,\nhero:None)")), std::nullopt);
    EXPECT_EQ(log.count("the account's settings are unreadable (2:1: Unexpected duplicate field "
                        "named `hero`"),
              1)
        << log.text();

    EXPECT_EQ(read_synced(std::string("()")), default_synced());
}

// --- Writing ---

TEST(SyncedRecord, TheDefaultRecordWritesTheGoldenCompactText) {
    // The raw literals join into one string without line breaks. Fields stand in a fixed order,
    // floats keep a decimal point even when whole, as in 90.0, and empty optionals are written as
    // None instead of being left out.
    const std::string golden =
        R"((settings:(keys:(forward:"KeyW",back:"KeyS",left:"KeyA",right:"KeyD",jump:"Space",)"
        R"(next_target:"Tab",focus:"KeyF",hotbar:("Digit1","Digit2","Digit3","Digit4","Digit5",)"
        R"("Digit6","Digit7","Digit8"),stealth:"KeyR",class_2:"Shift-KeyR",class_3:"Alt-KeyR",)"
        R"(opener:"KeyE",trinket:"KeyT",utility_2:"KeyV",inspect:"KeyI",sheet:"KeyN",)"
        R"(focus_mouseover:"MouseMiddle",target_focus:"Shift-KeyF",zoom_in:"MouseWheelUp",)"
        R"(zoom_out:"MouseWheelDown",target_self:"F1",target_teammate_1:"F2",)"
        R"(target_teammate_2:"F3",target_enemy_1:"Shift-F1",target_enemy_2:"Shift-F2",)"
        R"(target_enemy_3:"Shift-F3",callouts:"KeyG",social:"KeyO"),)"
        R"(controls:(camera_speed:1.0,field_of_view:90.0,deselect_on_click:false),)"
        R"(interface:(enemy_plates:true,friendly_plates:true,outgoing_numbers:true,)"
        R"(incoming_numbers:true,offscreen_arrows:true,cooldown_numbers:true,show_fps:false,)"
        R"(show_latency:true,damage_meter:true,record_matches:true,class_icons:false,)"
        R"(heroes_folded:false,social_closed:false,lock_action_bar:false),)"
        R"(wheel:(out_of_mana:false,controlled:false,teammates:true),ui_scale:1.0,hud:{}),)"
        R"(hero:None,bracket:None))";
    EXPECT_EQ(write_synced(default_synced()), golden);
}

TEST(SyncedRecord, HeroAndBracketRoundTripWithQuotesAndBackslashes) {
    Synced synced = default_synced();
    // The values hold a backslash before a space, a backslash before a quote, a backslash at the
    // very start and a quote at the very end. One missed escape would change the value or end the
    // string early.
    synced.hero = "Ma\"ge\\ \\\" 'x'";
    synced.bracket = "\\2v2\"";
    const std::string text = write_synced(synced);
    ron::Result<Synced> read = try_read_synced(text);
    ASSERT_TRUE(read) << text;
    EXPECT_EQ(read->settings, default_account_settings());
    EXPECT_EQ(read->hero, synced.hero);
    EXPECT_EQ(read->bracket, synced.bracket);

    ron::Result<Synced> changed = try_read_synced(write_synced(changed_synced()));
    ASSERT_TRUE(changed);
    EXPECT_EQ(*changed, changed_synced());
}

// --- Equality and defaults ---

TEST(SyncedRecord, EqualityComparesNumbersAsNumbers) {
    Synced nan = default_synced();
    nan.settings.ui_scale = std::numeric_limits<float>::quiet_NaN();
    // NaN is not equal to itself, so a record holding one differs even from itself and can't count
    // as default.
    EXPECT_NE(nan.settings, nan.settings);
    EXPECT_NE(nan, nan);
    EXPECT_FALSE(has_default_settings(nan));

    Synced negative_zero = default_synced();
    negative_zero.settings.hud[HudPart::Chat] = {0.0f, 5.0f};
    Synced zero = negative_zero;
    // 0.0 and -0.0 compare equal although their bits differ, so equality must not compare raw
    // bytes.
    zero.settings.hud[HudPart::Chat] = {-0.0f, 5.0f};
    EXPECT_EQ(zero.settings, negative_zero.settings);

    // A part stored at offset zero isn't the same as an absent part: the entries themselves count
    // too.
    Synced extra_part = zero;
    extra_part.settings.hud[HudPart::Party] = {0.0f, 0.0f};
    EXPECT_NE(extra_part.settings, zero.settings);
}

TEST(SyncedRecord, DefaultSettingsIgnoreTheHeroAndTheBracket) {
    Synced synced = default_synced();
    synced.hero = "warrior";
    synced.bracket = "3v3";
    EXPECT_TRUE(has_default_settings(synced));
    synced.settings.wheel.teammates = false;
    EXPECT_FALSE(has_default_settings(synced));
}

// --- Conversions ---

TEST(SyncedRecord, ApplyThenExtractGivesTheRecordBackButTheRepairedKey) {
    // Volume and graphics have no place in the account record. They are set and copied here so
    // that an apply that overwrote them shows up below.
    Settings settings = default_settings();
    settings.volume.music = 0.05f;
    settings.graphics.shadows = ShadowQuality::Off;
    const Volumes volume = settings.volume;
    const Graphics graphics = settings.graphics;

    AccountSettings incoming = changed_synced().settings;
    apply_account_settings(settings, incoming);
    EXPECT_EQ(extract_account_settings(settings), incoming);
    EXPECT_EQ(settings.volume, volume);
    EXPECT_EQ(settings.graphics, graphics);

    // The callout key on W clashes with moving forward: the first free fallback, B, takes it.
    incoming.keys.callouts = plain_key(KeyCode::KeyW);
    apply_account_settings(settings, incoming);
    // Only the callout key may differ from what was sent: forward keeps W, and the other bindings
    // stay as they came.
    AccountSettings expected = incoming;
    expected.keys.callouts = plain_key(KeyCode::KeyB);
    EXPECT_EQ(extract_account_settings(settings), expected);
    EXPECT_EQ(settings.volume, volume);
    EXPECT_EQ(settings.graphics, graphics);
}

}  // namespace
}  // namespace vornhall::play
