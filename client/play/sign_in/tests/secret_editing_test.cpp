// The edit operations of a secret field and the first line of a paste.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/unicode.hpp"

#include "client/play/sign_in/secret_field.hpp"

namespace vornhall::sign_in {
namespace {

// Applies edits to `Secret` values in memory and checks the text, the caret and the selection flag
// afterwards. The text is UTF-8 but the caret and the limits count code points, so an edit has to
// turn a character position into a byte position and never cut between the bytes of one character.
// Tables fix the result of single edits, first without and then with a selection, and a random run
// checks the general rules after each step. The cutting of a paste to its first line is checked by
// itself at the end.
Secret make(std::string text, std::size_t caret, bool all_selected = false) {
    Secret secret;
    secret.text = std::move(text);
    secret.caret = caret;
    secret.all_selected = all_selected;
    return secret;
}

// One edit and its outcome: `edit` runs on a copy of `before`, which must then hold `text` and
// `caret`. Operations that need no further argument are stored directly, the others through a
// lambda.
struct EditCase {
    const char* name;
    Secret before;
    std::function<void(Secret&)> edit;
    std::string text;
    std::size_t caret;
};

TEST(SecretEditing, OperationsKeepCharactersWholeAndTheCaretInside) {
    // "é" is one code point of two bytes; "e\u0301" is a letter and a combining accent (two
    // characters); "😀" is one character of four bytes.
    const std::vector<EditCase> cases{
        {"type at the end", make("ab", 2), [](Secret& s) { insert_text(s, "c", 128); }, "abc", 3},
        {"type in the middle", make("ac", 1), [](Secret& s) { insert_text(s, "b", 128); }, "abc",
         2},
        {"precomposed letter moves the caret by one", make("", 0),
         [](Secret& s) { insert_text(s, "\u00e9", 128); }, "\u00e9", 1},
        {"letter and combining accent are two characters", make("", 0),
         [](Secret& s) { insert_text(s, "e\u0301", 128); }, "e\u0301", 2},
        {"backspace removes only the combining accent", make("e\u0301", 2), delete_back, "e", 1},
        {"insert after a wide character", make("\U0001F600x", 1),
         [](Secret& s) { insert_text(s, "y", 128); }, "\U0001F600yx", 2},
        {"backspace at 0 does nothing", make("ab", 0), delete_back, "ab", 0},
        {"backspace removes a 4-byte character whole", make("a\U0001F600b", 2), delete_back, "ab",
         1},
        {"delete at the end does nothing", make("ab", 2), delete_forward, "ab", 2},
        {"delete removes the character at the caret", make("a\u00e9b", 1), delete_forward, "ab",
         1},
        {"delete to start", make("abcd", 3), delete_to_start, "d", 0},
        {"delete to start at 0", make("abcd", 0), delete_to_start, "abcd", 0},
        {"left", make("a\u00e9b", 2), [](Secret& s) { move_caret(s, -1); }, "a\u00e9b", 1},
        {"left at 0 stays", make("ab", 0), [](Secret& s) { move_caret(s, -1); }, "ab", 0},
        {"right at the end stays", make("a\u00e9", 2), [](Secret& s) { move_caret(s, 1); },
         "a\u00e9", 2},
        {"a large delta is held at the end", make("abc", 1),
         [](Secret& s) { move_caret(s, 1000); }, "abc", 3},
        {"the most negative delta is held at 0", make("abc", 2),
         [](Secret& s) { move_caret(s, PTRDIFF_MIN); }, "abc", 0},
        {"end", make("a\U0001F600b", 0), caret_to_end, "a\U0001F600b", 3},
        {"home", make("abc", 2), caret_to_start, "abc", 0},
        {"tab and line breaks are dropped", make("", 0),
         [](Secret& s) { insert_text(s, "a\tb\r\nc\x1b", 128); }, "abc", 3},
        {"C1 controls and DEL are dropped, U+00A0 is kept", make("", 0),
         [](Secret& s) { insert_text(s, "a\x7f\u0085\u009f\u00a0", 128); }, "a\u00a0", 2},
        {"ill-formed bytes are dropped", make("", 0),
         [](Secret& s) { insert_text(s, "a\xff\xc3z", 128); }, "az", 2},
        {"a caret past the end is brought back before inserting", make("ab", 9),
         [](Secret& s) { insert_text(s, "c", 128); }, "abc", 3},
    };
    // In "a\U0001F600b" with the caret at 2, the caret is at byte 5, and `delete_back` takes four
    // bytes but moves the caret by one. A caret of 9 in "ab" is first brought back to 2, so the
    // inserted "c" ends at 3. In "a\xff\xc3z" the lone lead byte is dropped without swallowing the
    // "z". `PTRDIFF_MIN` has no positive counterpart, so a move that negated its delta would
    // overflow.
    for (const EditCase& c : cases) {
        Secret secret = c.before;
        c.edit(secret);
        EXPECT_EQ(secret.text, c.text) << c.name;
        EXPECT_EQ(secret.caret, c.caret) << c.name;
        // No case here starts with a selection, so this checks that an edit doesn't create one.
        EXPECT_FALSE(secret.all_selected) << c.name;
    }
}

TEST(SecretEditing, TheLimitCountsCharactersAndDropsTheRest) {
    Secret full = make(std::string(128, 'x'), 128);
    // With the text already at the limit, the insert changes nothing, and the caret stays where it
    // was.
    insert_text(full, "y", max_chars_of(Field::Password));
    EXPECT_EQ(full.text, std::string(128, 'x'));
    EXPECT_EQ(full.caret, 128u);

    Secret confirm;
    // An insert that is too long is not refused as a whole: the first 128 characters go in and the
    // other 72 are dropped.
    insert_text(confirm, std::string(200, 'z'), max_chars_of(Field::Confirm));
    EXPECT_EQ(confirm.text, std::string(128, 'z'));
    EXPECT_EQ(confirm.caret, 128u);

    // Two-byte characters: the limit is in characters, not bytes.
    Secret wide = make("", 0);
    std::string many;
    for (int i = 0; i < 20; ++i) {
        many += "\u00e9";
    }
    // Twenty characters are offered and 16 fit, which take 32 bytes. A limit applied to bytes
    // would stop after eight.
    insert_text(wide, many, max_chars_of(Field::DisplayName));
    EXPECT_EQ(wide.caret, 16u);
    EXPECT_EQ(wide.text.size(), 32u);

    // Control characters do not use up room.
    Secret two = make("", 0);
    // The two tabs are dropped before anything is counted, so "a" and "b" fill the two places and
    // "c" finds no room. Cutting the raw input to two characters first would leave nothing.
    insert_text(two, "\t\ta\nb\nc", 2);
    EXPECT_EQ(two.text, "ab");
}

TEST(SecretEditing, ASelectionIsReplacedOrEmptiedOrLeftKeepingTheText) {
    struct SelectionCase {
        // Has no starting value, unlike `EditCase`, because each case begins from the same
        // selected text.
        const char* name;
        std::function<void(Secret&)> edit;
        std::string text;
        std::size_t caret;
    };
    // Inserts and deletes act on the whole selection, so `delete_back` leaves nothing rather than
    // one character less, and even an empty insert clears the text. Moves keep the text and use
    // only the sign of the delta: negative goes to 0, zero or positive goes to the end.
    const std::vector<SelectionCase> cases{
        {"typing replaces the whole text", [](Secret& s) { insert_text(s, "q", 128); }, "q", 1},
        {"an empty insert still empties it", [](Secret& s) { insert_text(s, "", 128); }, "", 0},
        {"backspace empties", delete_back, "", 0},
        {"delete empties", delete_forward, "", 0},
        {"delete to start empties", delete_to_start, "", 0},
        {"left goes to 0 keeping the text", [](Secret& s) { move_caret(s, -1); }, "h\u00e9llo", 0},
        {"right goes to the end keeping the text", [](Secret& s) { move_caret(s, 1); },
         "h\u00e9llo", 5},
        {"a zero move goes to the end", [](Secret& s) { move_caret(s, 0); }, "h\u00e9llo", 5},
        {"home keeps the text", caret_to_start, "h\u00e9llo", 0},
        {"end keeps the text", caret_to_end, "h\u00e9llo", 5},
    };
    for (const SelectionCase& c : cases) {
        // The caret starts at 2, away from both ends. A plain move by one would give 1 or 3, so
        // the expected 0 and 5 can only come from the handling of the selection.
        Secret secret = make("h\u00e9llo", 2, true);
        c.edit(secret);
        EXPECT_EQ(secret.text, c.text) << c.name;
        EXPECT_EQ(secret.caret, c.caret) << c.name;
        EXPECT_FALSE(secret.all_selected) << c.name;
    }
}

TEST(SecretEditing, RandomEditsKeepTheTextWellFormedAndTheCaretInside) {
    // Pieces of one to four bytes, control characters, ill-formed bytes and line breaks.
    const std::vector<std::string> pieces{"a", "\u00e9", "\u20ac", "\U0001F600", "\u0301",
                                          "\t", "\r\n", "\x7f", "\xc3", "\xff", " ", "Zz"};
    // The seed is fixed, and `std::mt19937` yields the same numbers on every platform, so a
    // failing run and step can be repeated.
    std::mt19937 random(20261217);
    for (int run = 0; run < 200; ++run) {
        Secret secret;
        // Limits from 1 to 12 are small enough for the inserts to reach them often within 60
        // steps.
        const std::size_t limit = 1 + random() % 12;
        for (int step = 0; step < 60; ++step) {
            std::string input;
            for (std::uint32_t n = random() % 4; n > 0; --n) {
                // Pieces are joined at random, but none begins with a continuation byte, so a lone
                // "\xc3" stays ill-formed whatever follows it.
                input += pieces[random() % pieces.size()];
            }
            const std::size_t count_before = count_scalar_values(secret.text);
            // Three of the nine values insert, so the text has a chance to grow against the values
            // that delete.
            switch (random() % 9) {
                case 0:
                case 1:
                case 2:
                    insert_text(secret, input, limit);
                    break;
                case 3:
                    delete_back(secret);
                    break;
                case 4:
                    delete_forward(secret);
                    break;
                case 5:
                    delete_to_start(secret);
                    break;
                case 6:
                    // The cast comes before the subtraction because `random()` is unsigned: 0 to 6
                    // becomes -3 to 3, where an unsigned 0 - 3 would wrap to a huge value.
                    move_caret(secret, static_cast<std::ptrdiff_t>(random() % 7) - 3);
                    break;
                case 7:
                    // A selection is set only on a text that has something in it. The next step
                    // then runs with the selection in place, which mixes both kinds of edit in one
                    // run.
                    secret.all_selected = !secret.text.empty();
                    break;
                default:
                    if (random() % 2 == 0) {
                        caret_to_end(secret);
                    } else {
                        caret_to_start(secret);
                    }
                    break;
            }
            const std::size_t count = count_scalar_values(secret.text);
            ASSERT_TRUE(is_valid_utf8(secret.text)) << run << "/" << step;
            // The caret may equal the count, which is the position after the last character.
            ASSERT_LE(secret.caret, count) << run << "/" << step;
            // An edit may leave a text that is already too long as it is, but may not make it
            // longer. Here each run starts empty with one limit, so the bound comes down to that
            // limit.
            ASSERT_LE(count, std::max(limit, count_before)) << run << "/" << step;
            for (const Utf8Step& c : code_points(secret.text)) {
                // The same ranges that inserting drops: the C0 controls, then DEL and the C1
                // controls. U+00A0 lies just above them and is allowed.
                ASSERT_FALSE(c.code_point < 0x20 || (c.code_point >= 0x7F && c.code_point <= 0x9F))
                    << run << "/" << step;
            }
        }
    }
}

TEST(SecretEditing, APasteKeepsOnlyItsFirstLine) {
    // A carriage return directly before the line feed is part of the line end and is removed with
    // it.
    EXPECT_EQ(first_line("one\r\ntwo"), "one");
    EXPECT_EQ(first_line("one\ntwo\n"), "one");
    // The first line is the one before the first line feed even when it is empty; the search does
    // not move on to "second".
    EXPECT_EQ(first_line("\nsecond"), "");
    EXPECT_EQ(first_line("whole"), "whole");
    EXPECT_EQ(first_line(""), "");
    // A carriage return without a line feed is not a line end (and typing drops it).
    EXPECT_EQ(first_line("a\rb"), "a\rb");
    // Only the carriage return next to the line feed belongs to the line end, so of the two here
    // the first one stays in the result.
    EXPECT_EQ(first_line("a\r\r\nb"), "a\r");
}

}  // namespace
}  // namespace vornhall::sign_in
