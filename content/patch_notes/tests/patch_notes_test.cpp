// The patch-notes reader over small texts, one rule each, and the version text built once
// from the notes.

#include "content/patch_notes/patch_notes.hpp"

#include <atomic>
#include <chrono>
#include <latch>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace vornhall::content {
namespace {

// Success gives an empty text, so comparing with an expected message also fails when a text that
// should be refused is read.
std::string error_of(const ron::Result<std::vector<Patch>>& notes) {
    return notes ? "" : ron::to_string(notes.error());
}

// --- Reading ---

struct Refused {
    std::string_view what;
    std::string_view text;
    std::string_view error;  // "line:column: description"
};

// The position tells where the reader noticed the fault. A missing field is reported at the
// closing parenthesis, as in the first row, where it stands in column 40. A repeated field is
// reported at its second name, and an unclosed string or comment where it opens. Raw strings keep
// their line breaks and blanks, so reindenting a row that spans lines moves its expected column.
const Refused refused[] = {
    {"an entry without sections", R"([(version: "0.2", title: "T", date: "d")])",
     "1:40: Unexpected missing field named `sections` in `Patch`"},
    {"the first missing field in field order", R"([(version: "0.2", date: "d")])",
     "1:28: Unexpected missing field named `title` in `Patch`"},
    {"a section without heading", R"([(version: "0.2", title: "T", date: "d", sections: [
    (notes: ["a"]),
])])",
     "2:18: Unexpected missing field named `heading` in `Section`"},
    {"a subsection without notes",
     R"([(version: "0.2", title: "T", date: "d", sections: [(heading: "H", subsections: [
    (heading: "Mage"),
])])])",
     "2:21: Unexpected missing field named `notes` in `Subsection`"},
    {"a field given twice",
     R"([(version: "0.2", title: "T", title: "U", date: "d", sections: []),])",
     "1:31: Unexpected duplicate field named `title` in `Patch`"},
    {"a misspelt field name",
     R"([(version: "0.2", title: "T", date: "d", sections: [(heading: "H", subsection: [])])])",
     "1:68: Unexpected field named `subsection` in `Section`, expected one of `heading`, `notes`, "
     "`subsections`"},
    {"another record's name", R"([Section(version: "0.2", title: "T", date: "d", sections: [])])",
     "1:2: Expected struct `Patch` but found `Section`"},
    {"two entries without a comma", R"([
    (version: "0.2", title: "T", date: "d", sections: [])
    (version: "0.1", title: "T", date: "d", sections: [])
])",
     "3:5: Expected comma, found `(`"},
    {"two fields without a comma", R"([(version: "0.2" title: "T", date: "d", sections: [])])",
     "1:18: Expected comma, found `title`"},
    {"two notes without a comma",
     R"([(version: "0.2", title: "T", date: "d", sections: [(heading: "H", notes: ["a" "b"])])])",
     "1:80: Expected comma, found a string"},
    {"a note that is no text",
     R"([(version: "0.2", title: "T", date: "d", sections: [(heading: "H", notes: [3])])])",
     "1:76: Expected string, found `3`"},
    {"text after the list", R"([] [])", "1:4: Non-whitespace trailing characters, found `[`"},
    {"a single entry that is not in a list",
     R"((version: "0.2", title: "T", date: "d", sections: []))",
     "1:1: Expected opening `[`, found `(`"},
    {"an unclosed list", R"([(version: "0.2", title: "T", date: "d", sections: []),)",
     "1:56: Expected opening `(` for struct `Patch`, found end of text"},
    {"an unclosed string", R"([(version: "0.2)])", "1:12: unterminated string"},
    {"an unclosed block comment", "[ /* to be continued", "1:3: unterminated block comment"},
    // NOTE: columns count characters, so the non-ASCII title does not shift the position.
    {"an error after non-ASCII text", R"([(version: "0.2", title: "Frühling – …", date: 7)])",
     "1:48: Expected string, found `7`"},
};

class RefusedText : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedText, FailsWithPositionAndDescription) {
    const Refused& c = GetParam();
    // The whole message is compared, position included, so rewording an error in the reader means
    // changing the rows that quote it.
    EXPECT_EQ(error_of(read_patch_notes_text(c.text)), c.error) << c.what;
}

// Each row becomes a test of its own, so one failing row does not hide the others, and a new row
// needs no further code.
INSTANTIATE_TEST_SUITE_P(PatchNotes, RefusedText, ::testing::ValuesIn(refused));

// A summary, a section's notes and its subsections may be left out and then read as empty. "Bare"
// writes neither list, "Classes" writes an empty one, and both forms give the same value.
TEST(PatchNotes, FieldsTakeTheirDefaultsAndEmptyListsRead) {
    const auto notes = read_patch_notes_text(R"([
        (version: "0.2", title: "Second", date: "2026-10-21", sections: [
            (heading: "Bare"),
            (heading: "Classes", notes: [], subsections: [(heading: "Mage", notes: [])]),
        ]),
        (version: "0.1", title: "First", date: "2026-10-20", summary: "Hello.", sections: []),
    ])");
    ASSERT_TRUE(notes) << error_of(notes);
    ASSERT_EQ(notes->size(), 2u);
    const Patch& second = (*notes)[0];
    EXPECT_EQ(second.summary, "");
    ASSERT_EQ(second.sections.size(), 2u);
    // Comparing whole records checks the fields that were left out as well as those written.
    EXPECT_EQ(second.sections[0], (Section{"Bare", {}, {}}));
    EXPECT_EQ(second.sections[1], (Section{"Classes", {}, {Subsection{"Mage", {}}}}));
    EXPECT_EQ((*notes)[1], (Patch{"0.1", "First", "2026-10-20", "Hello.", {}}));

    const auto none = read_patch_notes_text("  [ ] // nothing yet\n");
    // An empty list is a successful read without entries, not an error, even with blanks inside it
    // and a comment after it.
    ASSERT_TRUE(none) << error_of(none);
    EXPECT_TRUE(none->empty());
}

// One expected entry stands for all spellings, so a difference in field order, commas, record
// names, raw strings or comments must leave no trace in the result.
TEST(PatchNotes, SpellingsOfOneEntryReadAlike) {
    const Patch expected{"0.30", "Spring", "2026-11-15", "Warmer.",
                         {Section{"Classes", {"One.", "Two."}, {Subsection{"Mage", {"Three."}}}}}};
    const std::string_view spellings[] = {
        // Table order, trailing commas everywhere.
        R"([(version: "0.30", title: "Spring", date: "2026-11-15", summary: "Warmer.",
            sections: [(heading: "Classes", notes: ["One.", "Two.",],
                        subsections: [(heading: "Mage", notes: ["Three.",],),],),],),])",
        // Any field order, no trailing commas.
        R"([(sections: [(subsections: [(notes: ["Three."], heading: "Mage")],
                         notes: ["One.", "Two."], heading: "Classes")],
            summary: "Warmer.", date: "2026-11-15", title: "Spring", version: "0.30")])",
        // Each record under its own name, raw strings, comments wherever blanks may stand.
        "// history\n[ /* newest */ Patch(version: r\"0.30\", title: \"Spring\", // name\n"
        "date: \"2026-11-15\", summary: \"Warmer.\", sections /* c */ : [Section(heading:\n"
        "\"Classes\", notes: [\"One.\", /* between */ \"Two.\"], subsections: [Subsection(\n"
        "heading: \"Mage\", notes: [r#\"Three.\"#])])]) /* after */ ] // end",
    };
    for (std::string_view text : spellings) {
        const auto notes = read_patch_notes_text(text);
        ASSERT_TRUE(notes) << error_of(notes) << "\n" << text;
        ASSERT_EQ(notes->size(), 1u) << text;
        EXPECT_EQ(notes->front(), expected) << text;
    }
}

// Texts are neither trimmed nor normalised: blanks at both ends stay, and only the escape `\"`
// turns into a plain quotation mark. The stricter rules for sentences and dates are checked on the
// built-in notes, not by the reader.
TEST(PatchNotes, TextsComeBackAsWritten) {
    const auto notes = read_patch_notes_text(
        R"([(version: "0.30", title: "Frühling", date: "20.11.2026", sections: [(heading: "Näher",
            notes: ["The crier shouts \"Hear ye!\" – twice… 2×2 arenas.", "  spaced  "])])])");
    ASSERT_TRUE(notes) << error_of(notes);
    const Patch& patch = notes->front();
    EXPECT_EQ(patch.title, "Frühling");
    EXPECT_EQ(patch.date, "20.11.2026") << "dates are not checked";
    EXPECT_EQ(patch.sections[0].heading, "Näher");
    EXPECT_EQ(patch.sections[0].notes,
              (std::vector<std::string>{"The crier shouts \"Hear ye!\" – twice… 2×2 arenas.",
                                        "  spaced  "}));
}

TEST(PatchNotes, DeepNestingIsRefusedWithoutRecursing) {
    // NOTE: the records nest seven levels at most, so a deep text fails at its first
    // misplaced bracket, long before the nesting limit of the content texts.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_EQ(error_of(read_patch_notes_text(deep)),
              "1:2: Expected opening `(` for struct `Patch`, found `[`");
}

TEST(PatchNotes, ErrorsShowAsPositionOrStretch) {
    const auto missing = read_patch_notes_text("[\n  (version: \"0.2\", title: \"T\")\n]");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().line, 2u);
    EXPECT_EQ(missing.error().column, 30u);
    EXPECT_EQ(ron::to_string(missing.error()),
              "2:30: Unexpected missing field named `date` in `Patch`");

    // The end is set by hand on a copy, so the same description is shown once with a single
    // position and once with a range, where "2:30" becomes "2:30-3:1".
    ron::Error stretch = missing.error();
    stretch.end_line = 3;
    stretch.end_column = 1;
    EXPECT_EQ(ron::to_string(stretch),
              "2:30-3:1: Unexpected missing field named `date` in `Patch`");
}

// --- The version text ---

TEST(GameVersion, IsTheFirstEntrysVersionAsWritten) {
    // Goes from text to version in one step, so a failed read reaches version_of as it is and the
    // fallback can be tested with the same call.
    const auto read = [](std::string_view text) { return version_of(read_patch_notes_text(text)); };
    EXPECT_EQ(read(R"([(version: "0.30", title: "T", date: "d", sections: []),
                      (version: "0.31", title: "T", date: "d", sections: [])])"),
              "0.30")
        << "the list's order tells the newest, not the numbers";
    // The blanks belong to the version as written and are kept.
    EXPECT_EQ(read(R"([(version: " 0.3 ", title: "T", date: "d", sections: [])])"), " 0.3 ");
    // An empty list, an entry that lacks fields and an empty text all give the fallback. In the
    // second case a version was written, but the read as a whole failed, so it is not used.
    EXPECT_EQ(read("[]"), "unknown");
    EXPECT_EQ(read(R"([(version: "0.2")])"), "unknown");
    EXPECT_EQ(read(""), "unknown");
}

TEST(GameVersion, IsTheNewestBuiltInVersionForTheWholeRun) {
    const auto notes = read_patch_notes();
    ASSERT_TRUE(notes) << error_of(notes);
    ASSERT_FALSE(notes->empty());
    const std::string_view first = game_version();
    EXPECT_EQ(first, notes->front().version);
    EXPECT_EQ(first, "0.37");
    // Equal addresses, not just equal characters, show that the text is stored once. Callers can
    // then hold the view without copying it.
    EXPECT_EQ(game_version().data(), first.data()) << "the same stored text every call";
}

TEST(GameVersion, ManyThreadsAtOnceGetOneTextFromOneRead) {
    // Atomic because several threads would raise it at once if the single read ever broke; a plain
    // int would make that failure a data race.
    std::atomic<int> reads{0};
    SharedVersion version([&reads] {
        ++reads;
        // NOTE: a slow read, so that the other threads arrive while it is still being built.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return read_patch_notes_text(
            R"([(version: "1.2.3", title: "T", date: "d", sections: [])])");
    });
    constexpr int thread_count = 16;
    // The latch lets no thread go on until all sixteen have arrived, so their calls fall together
    // instead of one after another as the threads start.
    std::latch start(thread_count);
    // Sized before any thread starts, so each thread writes its own slot without a lock and the
    // vector is not moved under them.
    std::vector<std::string_view> seen(thread_count);
    std::vector<std::thread> threads;
    for (int i = 0; i < thread_count; ++i) {
        // `i` is captured by value because the loop goes on changing it. The rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            seen[static_cast<std::size_t>(i)] = version.text();
        });
    }
    // Joining comes before the checks, as it makes the writes to `seen` visible to this thread.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(reads.load(), 1);
    for (std::string_view text : seen) {
        EXPECT_EQ(text, "1.2.3");
        // The same address in every slot shows that the threads share one stored text, not equal
        // copies.
        EXPECT_EQ(text.data(), seen.front().data());
    }
    EXPECT_EQ(version.text(), "1.2.3");
    EXPECT_EQ(reads.load(), 1) << "later calls never read again";
}

// The outcome of the first read is kept even when it is an error: the second call gives the
// fallback again and the counter stays at 1, so a broken text is not read anew on each call.
TEST(GameVersion, AFailedReadStaysUnknown) {
    int reads = 0;
    SharedVersion version([&reads] {
        ++reads;
        return read_patch_notes_text("[(");
    });
    EXPECT_EQ(version.text(), "unknown");
    EXPECT_EQ(version.text(), "unknown");
    EXPECT_EQ(reads, 1);
}

}  // namespace
}  // namespace vornhall::content
