/*
 * Checks the typing rules without an app or a UI toolkit, by passing hand-made key presses and
 * modifier flags to the functions and recording what reaches a fake field. One table varies the
 * modifiers with a fixed valid key, and the other varies the key with fixed valid modifiers, so a
 * failure points to one kind of rule. The remaining tests cover a field that refuses typing and
 * the reading of flags from held keys.
 */
#include "client/base/text_entry/text_entry.hpp"

#include <gtest/gtest.h>

namespace vornhall::base {
namespace {

using input::ButtonState;
using input::NamedKey;

/// A field that records what was typed into it.
struct RecordingField : TypingTarget {
    bool accepts = true;
    std::string text;
    // Counts calls to insert, so even an insertion of empty text would show up.
    int changes = 0;
    [[nodiscard]] bool accepts_typing() const override { return accepts; }
    void insert(std::string_view typed) override {
        text += typed;
        ++changes;
    }
};

// The key's character and the produced text are separate arguments because a layout can make them
// differ, as with "q" and "@".
FocusedKey press(std::string character, std::optional<std::string> text) {
    return FocusedKey{input::character_key(std::move(character)), ButtonState::Pressed,
                      std::move(text)};
}

TEST(TextEntry, ModifierRulesInsertOnlyInTheAllowedRows) {
    struct Row {
        ModifierFlags flags;
        bool inserts;
    };
    // Control, Alt, AltGraph, Super.
    const Row rows[] = {
        {{false, false, false, false}, false},  // plain typing stays with the field
        {{true, true, false, false}, true},     // Ctrl+Alt: how AltGr often arrives
        {{true, true, true, false}, true},     {{true, false, true, false}, true},  // Ctrl+AltGr
        {{false, true, true, false}, true},                                         // Alt+AltGr
        {{true, false, false, false}, false},                                       // Ctrl+C
        {{false, true, false, false}, false},                                       // Alt alone
        {{false, false, true, false}, false},                                       // AltGr alone
        {{true, true, false, true}, false},  // Super spoils every combination
        {{true, false, true, true}, false},    {{false, true, true, true}, false},
        {{false, false, false, true}, false},
    };
    // The eight rows without Super cover every mix of the other three modifiers, so any change to
    // those rules fails a row.
    for (const Row& row : rows) {
        RecordingField field;
        // With "q" as the key and "@" as the text, the check on the field also proves that the
        // text is inserted and not the key's own character.
        const bool used = type_into_field(press("q", "@"), row.flags, field);
        EXPECT_EQ(used, row.inserts)
            << row.flags.control << row.flags.alt << row.flags.alt_graph << row.flags.super;
        EXPECT_EQ(field.text, row.inserts ? "@" : "");
        // The press is valid in every other way, so the modifier rule alone must give the same
        // answer as the full call.
        EXPECT_EQ(modifiers_insert_text(row.flags), row.inserts);
    }
}

TEST(TextEntry, OnlyPressesOfCharacterKeysWithPrintableTextCount) {
    // Control with Alt is an allowed combination, so a case that inserts nothing is refused
    // because of its key, state or text.
    const ModifierFlags altgr{true, true, false, false};
    struct Case {
        const char* what;
        FocusedKey key;
        bool inserts;
    };
    // The bytes C2 85 decode to U+0085, and this one control character rejects the whole text,
    // including the "a" before it. C2 A0 decodes to U+00A0, the first code point past the control
    // range, and is accepted.
    const Case cases[] = {
        {"a character key", press("e", "€"), true},
        {"several characters", press("e", "éè"), true},
        {"an unidentified key",
         FocusedKey{input::named_key(NamedKey::Unidentified), ButtonState::Pressed,
                    std::string("ß")},
         true},
        {"a release", FocusedKey{input::character_key("e"), ButtonState::Released, "€"}, false},
        {"a named key", FocusedKey{input::named_key(NamedKey::Enter), ButtonState::Pressed, "x"},
         false},
        {"no text", press("e", std::nullopt), false},
        {"a tab", press("i", "\t"), false},
        {"a delete character", press("d", "\x7f"), false},
        {"a C1 control inside", press("x", "a\xc2\x85"), false},
        {"U+00A0 is printable", press("x", "\xc2\xa0"), true},
    };
    for (const Case& c : cases) {
        RecordingField field;
        EXPECT_EQ(type_into_field(c.key, altgr, field), c.inserts) << c.what;
        // Text of several characters such as "éè" must go in through one insert call, not one call
        // per character.
        EXPECT_EQ(field.changes, c.inserts ? 1 : 0) << c.what;
    }
}

TEST(TextEntry, AFieldThatTakesNoTypingReceivesNothing) {
    RecordingField read_only;
    read_only.accepts = false;
    // The key and modifiers are valid here, so the refusal can only come from the field.
    EXPECT_FALSE(type_into_field(press("e", "€"), {true, true, false, false}, read_only));
    EXPECT_EQ(read_only.changes, 0);
}

TEST(TextEntry, FlagsComeFromTheLogicalKeysEitherSide) {
    input::ButtonInput<input::Key> keys;
    EXPECT_EQ(modifier_flags(keys), (ModifierFlags{}));
    // Nothing is released in this test, so the held keys add up from two to four. AltGraph sets
    // its own flag and leaves the Alt flag false.
    keys.press(input::named_key(NamedKey::Control));
    keys.press(input::named_key(NamedKey::AltGraph));
    EXPECT_EQ(modifier_flags(keys), (ModifierFlags{true, false, true, false}));
    keys.press(input::named_key(NamedKey::Super));
    keys.press(input::named_key(NamedKey::Alt));
    EXPECT_EQ(modifier_flags(keys), (ModifierFlags{true, true, true, true}));
}

}  // namespace
}  // namespace vornhall::base
