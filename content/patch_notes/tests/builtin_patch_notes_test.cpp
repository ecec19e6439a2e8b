// The built-in patch notes: they read, they hold the release history's shape (versions,
// dates, sizes, plain notes), the text keeps its layout, and the content hash ignores them.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/unicode.hpp"

#include "content/builtin/builtin_texts.hpp"
#include "content/fishing/builtin_fish.hpp"
#include "content/pack/build.hpp"
#include "content/patch_notes/patch_notes.hpp"
#include "content/zizor/builtin_maps.hpp"

namespace vornhall::content {
namespace {

// The notes are read on the first call and kept for the whole run, so the tests share one list. A
// failed read is reported once, in whichever test calls first, and leaves an empty list. The loops
// over the notes then have nothing to check, and it is the entry count in ReadNewestFirst that
// still fails.
const std::vector<Patch>& shipped() {
    static const std::vector<Patch> notes = [] {
        auto read = read_patch_notes();
        if (!read) {
            ADD_FAILURE() << ron::to_string(read.error());
            return std::vector<Patch>{};
        }
        // The list is moved out of the result, since `read` ends with this lambda and a copy would
        // double every text for nothing.
        return std::move(*read);
    }();
    return notes;
}

/// The numbers of a version such as "0.36.1"; empty when it is not numbers joined by dots.
std::vector<int> version_numbers(std::string_view version) {
    // Each turn reads one number and then needs either the end of the text or a dot. For "0.36.1"
    // the numbers 0, 36 and 1 are taken in three turns. "0.36." fails on the third turn, because
    // nothing follows the last dot, and an empty text fails on the first.
    std::vector<int> numbers;
    while (true) {
        int number = 0;
        const auto [end, error] =
            std::from_chars(version.data(), version.data() + version.size(), number);
        if (error != std::errc{} || end == version.data()) {
            return {};
        }
        numbers.push_back(number);
        version.remove_prefix(static_cast<std::size_t>(end - version.data()));
        if (version.empty()) {
            return numbers;
        }
        if (version.front() != '.') {
            return {};
        }
        version.remove_prefix(1);
    }
}

// Sizes are counted in Unicode scalar values, not bytes, so a dash or an umlaut counts as one
// character in the limits below.
std::size_t characters(std::string_view text) { return count_scalar_values(text); }

// A new release changes the count, the first version and the first date here, and also the totals
// in the tests below that count versions, sections and notes.
TEST(BuiltinPatchNotes, ReadNewestFirst) {
    const std::vector<Patch>& notes = shipped();
    // This has to stop the test when it fails, because front() and back() of an empty list are
    // undefined.
    ASSERT_EQ(notes.size(), 54u);
    EXPECT_EQ(notes.front().version, "0.37");
    EXPECT_EQ(notes.front().date, "2026-11-20");
    EXPECT_EQ(notes.back().version, "0.1");
    EXPECT_EQ(notes.back().date, "2026-10-20");
    EXPECT_EQ(game_version(), "0.37");
}

// Two numbers make a release and three make a hotfix, so 37 releases and 17 hotfixes add up to the
// 54 entries counted above.
TEST(BuiltinPatchNotes, VersionsFallAndNameEveryRelease) {
    std::set<int> minors;
    int hotfixes = 0;
    std::vector<int> previous;
    for (const Patch& patch : shipped()) {
        const std::vector<int> numbers = version_numbers(patch.version);
        // A version that cannot be read gives no numbers and stops here, before numbers[0] and
        // numbers[1] are used.
        ASSERT_TRUE(numbers.size() == 2 || numbers.size() == 3) << patch.version;
        EXPECT_EQ(numbers[0], 0) << patch.version;
        if (numbers.size() == 2) {
            minors.insert(numbers[1]);
        } else {
            ++hotfixes;
        }
        if (!previous.empty()) {
            // Vectors compare number by number, and a shorter one sorts before a longer one that
            // begins with it: 0.36 < 0.36.1 < 0.37. Compared as texts, "0.9" would stand above
            // "0.10". The strict comparison also refuses the same version twice.
            EXPECT_LT(numbers, previous) << patch.version << " must fall below the entry above it";
        }
        previous = numbers;
    }
    std::set<int> every_minor;
    for (int minor = 1; minor <= 37; ++minor) {
        every_minor.insert(minor);
    }
    // Comparing whole sets finds a release that was left out as well as one beyond 37. Repeats
    // vanish in a set, but the falling order above has already refused them.
    EXPECT_EQ(minors, every_minor);
    EXPECT_EQ(hotfixes, 17);
}

TEST(BuiltinPatchNotes, DatesAreDaysThatNeverRise) {
    // The whole date has to match, so a time or a blank after the day fails. The year is fixed,
    // and an entry from another year needs a wider pattern.
    const std::regex day(R"(2026-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01]))");
    std::string previous;
    for (const Patch& patch : shipped()) {
        EXPECT_TRUE(std::regex_match(patch.date, day)) << patch.version << ": " << patch.date;
        if (!previous.empty()) {
            // NOTE: fixed-width dates order as texts.
            EXPECT_LE(patch.date, previous) << patch.version;
        }
        previous = patch.date;
    }
}

// The limits are the extremes the history may reach, in characters for texts and in entries for
// lists. A longer title or a fuller section fails here until its limit is raised on purpose.
TEST(BuiltinPatchNotes, EntriesKeepTheirSizes) {
    for (const Patch& patch : shipped()) {
        SCOPED_TRACE(patch.version);
        EXPECT_GE(characters(patch.title), 5u) << patch.title;
        EXPECT_LE(characters(patch.title), 21u) << patch.title;
        EXPECT_GE(characters(patch.summary), 39u);
        EXPECT_LE(characters(patch.summary), 661u);
        EXPECT_GE(patch.sections.size(), 1u);
        EXPECT_LE(patch.sections.size(), 8u);
        for (const Section& section : patch.sections) {
            SCOPED_TRACE(section.heading);
            EXPECT_FALSE(section.heading.empty());
            // Either list may be empty by itself; only a section that holds neither notes nor
            // subsections is refused.
            EXPECT_FALSE(section.notes.empty() && section.subsections.empty())
                << "an empty section";
            EXPECT_LE(section.notes.size(), 19u);
            EXPECT_LE(section.subsections.size(), 17u);
            for (const Subsection& subsection : section.subsections) {
                EXPECT_FALSE(subsection.heading.empty());
                EXPECT_GE(subsection.notes.size(), 1u) << subsection.heading;
                EXPECT_LE(subsection.notes.size(), 19u) << subsection.heading;
            }
        }
    }
}

/// How the release history is laid out: its sections by what they hold, and its records.
struct HistoryShape {
    int sections = 0;
    int notes_only = 0;
    int subsections_only = 0;
    int both = 0;
    int both_with_empty_notes = 0;
    int subsections = 0;
    int notes = 0;
    std::size_t most_sections_in_an_entry = 0;
    std::size_t most_notes_in_a_section = 0;
    std::size_t most_subsections_in_a_section = 0;
    std::size_t most_notes_in_a_subsection = 0;
    // Starts at the largest value so that the first note replaces it; it stays there when no note
    // is counted.
    std::size_t shortest_note = SIZE_MAX;
    std::size_t longest_note = 0;
};

// Makes one pass over entries, sections and subsections. Notes of a section and notes of its
// subsections go through the same count_note, so `notes`, `shortest_note` and `longest_note` cover
// both kinds.
HistoryShape shape_of(const std::vector<Patch>& patches) {
    HistoryShape shape;
    const auto count_note = [&shape](std::string_view note) {
        ++shape.notes;
        shape.shortest_note = std::min(shape.shortest_note, characters(note));
        shape.longest_note = std::max(shape.longest_note, characters(note));
    };
    for (const Patch& patch : patches) {
        shape.most_sections_in_an_entry =
            std::max(shape.most_sections_in_an_entry, patch.sections.size());
        for (const Section& section : patch.sections) {
            ++shape.sections;
            // NOTE: a section whose notes list is written empty still reads as an empty list,
            // so the two with `notes: []` beside subsections are found in the text itself.
            if (section.subsections.empty()) {
                // Subsections are tested first, so a section with neither list lands here as well
                // and is not left uncounted.
                ++shape.notes_only;
            } else if (section.notes.empty()) {
                ++shape.subsections_only;
            } else {
                ++shape.both;
            }
            shape.most_notes_in_a_section =
                std::max(shape.most_notes_in_a_section, section.notes.size());
            shape.most_subsections_in_a_section =
                std::max(shape.most_subsections_in_a_section, section.subsections.size());
            for (const std::string& note : section.notes) {
                count_note(note);
            }
            for (const Subsection& subsection : section.subsections) {
                ++shape.subsections;
                shape.most_notes_in_a_subsection =
                    std::max(shape.most_notes_in_a_subsection, subsection.notes.size());
                for (const std::string& note : subsection.notes) {
                    count_note(note);
                }
            }
        }
    }
    return shape;
}

/// The number of lines of `text` that are exactly `line`.
int count_lines(std::string_view text, std::string_view line) {
    int count = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        count += text.substr(start, end - start) == line ? 1 : 0;
        start = end + 1;
    }
    return count;
}

// The figures describe the whole history at once, so a lost section, a note moved to another list
// or a merged pair of notes changes at least one of them.
TEST(BuiltinPatchNotes, HoldTheWholeReleaseHistory) {
    const HistoryShape shape = shape_of(shipped());
    EXPECT_EQ(shape.sections, 197);
    // The three kinds together must give all sections: 146 + 35 + 16 = 197.
    EXPECT_EQ(shape.notes_only, 146);
    // Two sections with subsections write an empty notes list; they read as subsections only.
    EXPECT_EQ(shape.subsections_only, 33 + 2);
    EXPECT_EQ(shape.both, 18 - 2);
    // The sixteen blanks are part of the match. They place the line among a section's own fields;
    // the fields of a subsection stand at twenty-four.
    EXPECT_EQ(count_lines(builtin_patch_notes_text(), "                notes: [],"), 2);
    EXPECT_EQ(shape.subsections, 188);
    EXPECT_EQ(shape.notes, 1021);
    EXPECT_EQ(shape.most_sections_in_an_entry, 8u);
    EXPECT_LE(shape.most_notes_in_a_section, 19u);
    EXPECT_EQ(shape.most_subsections_in_a_section, 17u);
    EXPECT_LE(shape.most_notes_in_a_subsection, 19u);
    EXPECT_EQ(shape.shortest_note, 16u);
    EXPECT_EQ(shape.longest_note, 490u);

    const std::string_view text = builtin_patch_notes_text();
    // The size may drift by about one percent, which leaves room for small wording edits but not
    // for a lost entry of any length.
    EXPECT_NEAR(static_cast<double>(text.size()), 222014.0, 2220.0) << "bytes";
    // In UTF-8 an ASCII character takes one byte and others take two to four, so the difference
    // counts the extra bytes alone. One en dash, three bytes long, adds 2 to it.
    EXPECT_EQ(text.size() - characters(text), 15u) << "the non-ASCII characters take 15 bytes more";
}

TEST(BuiltinPatchNotes, ShapeCountsEverySectionByWhatItHolds) {
    // NOTE: one entry with a section of each kind, so a miscount of any kind shows.
    const auto read = read_patch_notes_text(R"([
        (version: "0.2", title: "Second", date: "2026-10-21", sections: [
            (heading: "Fixes", notes: ["Fixed one thing here.", "Fixed another thing."]),
            (heading: "Classes", subsections: [
                (heading: "Mage", notes: ["Blink's cooldown is now 15 sec."]),
                (heading: "Rogue", notes: ["Kick costs 25 energy.", "Sap lasts 8 sec now."]),
            ]),
        ]),
        (version: "0.1", title: "First", date: "2026-10-20", sections: [
            (heading: "Classes", notes: ["Five classes are playable."], subsections: [
                (heading: "Priest", notes: ["A healer of light and shadow."]),
            ]),
            (heading: "Town", notes: []),
        ]),
    ])");
    // The text must have been read before `*read` is used below.
    ASSERT_TRUE(read.has_value()) << ron::to_string(read.error());
    const HistoryShape shape = shape_of(*read);
    EXPECT_EQ(shape.sections, 4);
    EXPECT_EQ(shape.notes_only, 2) << "a section with neither counts with the notes-only ones";
    EXPECT_EQ(shape.subsections_only, 1);
    EXPECT_EQ(shape.both, 1);
    EXPECT_EQ(shape.subsections, 3);
    // Two under "Fixes", one for the mage, two for the rogue, one beside the priest and one for
    // the priest make 7; the empty list of "Town" adds none.
    EXPECT_EQ(shape.notes, 7);
    EXPECT_EQ(shape.most_sections_in_an_entry, 2u);
    EXPECT_EQ(shape.most_notes_in_a_section, 2u);
    EXPECT_EQ(shape.most_subsections_in_a_section, 2u);
    EXPECT_EQ(shape.most_notes_in_a_subsection, 2u);
    // These two are 20 and 31 characters long. Both stand in subsections, so the test also fails
    // if only a section's own notes are measured.
    EXPECT_EQ(shape.shortest_note, characters("Sap lasts 8 sec now."));
    EXPECT_EQ(shape.longest_note, characters("Blink's cooldown is now 15 sec."));
}

/// Why `note` is not a plain player-facing sentence, or empty when it is one.
std::string note_fault(std::string_view note) {
    const std::size_t length = characters(note);
    // This check must stay first: it refuses an empty note, on which front() and back() below
    // would be undefined. The bounds equal the shortest and longest note in the shape test, so a
    // change there belongs here too.
    if (length < 16 || length > 490) {
        return "has " + std::to_string(length) + " characters";
    }
    if (note.find_first_of("\n\r\t*_`#<>[]{}|\\") != std::string_view::npos) {
        return "holds a line break, a tab or markup";
    }
    if (note.find("  ") != std::string_view::npos || note.front() == ' ' || note.back() == ' ') {
        return "has stray blanks";
    }
    // A capital is looked for in A to Z only, so a note that begins with an accented capital is
    // refused.
    const char first = note.front();
    if (!((first >= 'A' && first <= 'Z') || (first >= '0' && first <= '9') || first == '"')) {
        return "does not start a sentence";
    }
    // A closing quotation mark is set aside, so that a note ending in `"Hear ye!"` is judged by
    // its exclamation mark. A mark that follows the quotation, as in `"Hear ye".`, passes without
    // this step.
    const std::string_view end = note.ends_with('"') ? note.substr(0, note.size() - 1) : note;
    if (end.empty() || std::string_view(".!?").find(end.back()) == std::string_view::npos) {
        return "does not end a sentence";
    }
    return {};
}

TEST(BuiltinPatchNotes, NotesArePlainSentences) {
    for (const Patch& patch : shipped()) {
        for (const Section& section : patch.sections) {
            // The views point into the strings kept by shipped(), which outlive the test, so no
            // note is copied.
            std::vector<std::string_view> notes(section.notes.begin(), section.notes.end());
            for (const Subsection& subsection : section.subsections) {
                notes.insert(notes.end(), subsection.notes.begin(), subsection.notes.end());
            }
            for (std::string_view note : notes) {
                EXPECT_EQ(note_fault(note), "") << patch.version << ": " << note;
            }
        }
    }
}

// --- The text's layout ---

/// One open list or record while the layout is followed.
struct Open {
    /// "Patch", "Section" or "Subsection" for a record or a list of them, "notes" for a list
    /// of texts.
    std::string_view what;
    bool is_record = false;
    // Filled for records only, in the order written, and checked when the record closes.
    std::vector<std::string> fields{};
    // Counted for lists only, so that a list opened and closed with nothing between can be told
    // apart.
    int elements = 0;
};

/// The fields a record writes, in table order; the flags tell which may be left out.
struct FieldRule {
    std::string_view name;
    bool may_be_left_out = false;
};

// These rules ask for more than the reader does: a Patch has to write its summary here, though the
// reader accepts an entry without one. Any name other than "Patch" and "Section" gets the rules of
// a Subsection.
std::vector<FieldRule> field_rules(std::string_view record) {
    if (record == "Patch") {
        return {{"version"}, {"title"}, {"date"}, {"summary"}, {"sections"}};
    }
    if (record == "Section") {
        return {{"heading"}, {"notes", true}, {"subsections", true}};
    }
    return {{"heading"}, {"notes"}};
}

/// Whether `fields` are the record's fields in table order, none missing but those that may be.
bool in_table_order(std::string_view record, const std::vector<std::string>& fields) {
    // `next` moves on only when a field matches its rule. For a Section with heading and
    // subsections, the rule for notes is skipped because it may be left out, and `next` ends at 2,
    // the number of fields. An unknown, repeated or misplaced field is not stepped over, so the
    // result is false.
    std::size_t next = 0;
    for (const FieldRule& rule : field_rules(record)) {
        if (next < fields.size() && fields[next] == rule.name) {
            ++next;
        } else if (!rule.may_be_left_out) {
            return false;
        }
    }
    return next == fields.size();
}

/// The first fault of the built-in layout: five comment lines, then the list with four blanks
/// per level, one field or element per line, a comma after each, fields in table order, texts
/// quoted with no escape but `\"`. Empty when there is none.
std::string layout_fault(std::string_view text) {
    // With the last line break certain, each search in the loop below finds an end, and no line is
    // cut at npos.
    if (!text.ends_with('\n')) {
        return "the last line has no line break";
    }
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // Five comment lines, the opening and the closing bracket make seven lines, the least an empty
    // list needs. The check also keeps lines[5] within the vector.
    if (lines.size() < 7) {
        return "too short";
    }
    for (std::size_t i = 0; i < 5; ++i) {
        if (!lines[i].starts_with("// ")) {
            return "line " + std::to_string(i + 1) + ": the author comment has five lines";
        }
    }
    if (lines[5] != "[") {
        return "line 6: the list opens alone on its line";
    }
    const std::regex quoted(R"re("([^"\\]|\\")*",)re");
    std::vector<Open> open{Open{.what = "Patch"}};
    for (std::size_t i = 6; i < lines.size(); ++i) {
        const std::string at = "line " + std::to_string(i + 1) + ": ";
        const std::string_view line = lines[i];
        if (line == "]" && open.size() == 1) {
            return i + 1 == lines.size() ? "" : at + "text after the list";
        }
        const std::size_t indent = line.find_first_not_of(' ');
        if (indent == std::string_view::npos) {
            return at + "a blank line";
        }
        const std::string_view body = line.substr(indent);
        // NOTE: a closer stands at its opener's indentation.
        const bool closes = body == "]," || body == "),";
        // With the outer list alone open, a record opens at 4. Its fields stand at 8, and the
        // elements of its sections list at 12. The `],` of that list is met with three items open
        // and belongs at 4 * (3 - 1) = 8.
        const std::size_t expected = 4 * (open.size() - (closes ? 1 : 0));
        if (indent != expected) {
            return at + "indented by " + std::to_string(indent) + ", not " +
                   std::to_string(expected);
        }
        // push_back and pop_back on `open` end the life of this reference, so each branch must be
        // done with `top` before it changes the stack.
        Open& top = open.back();
        if (body == "],") {
            if (top.is_record || open.size() == 1 || top.elements == 0) {
                return at + "a list closes out of place (an empty list is written `[]`)";
            }
            open.pop_back();
        } else if (body == "),") {
            if (!top.is_record) {
                return at + "a record closes out of place";
            }
            // The order can be judged only now, when the record's fields are all known. A fault in
            // it is therefore reported at the closing line, not at the field that stands wrong.
            if (!in_table_order(top.what, top.fields)) {
                return at + "the fields of a " + std::string(top.what) + " are not in table order";
            }
            open.pop_back();
        } else if (!top.is_record) {
            ++top.elements;
            if (top.what == "notes") {
                if (!std::regex_match(body.begin(), body.end(), quoted)) {
                    return at + "a note is not one quoted text with a comma";
                }
            } else if (body == "(") {
                open.push_back(Open{.what = top.what, .is_record = true});
            } else {
                return at + "a record opens alone on its line";
            }
        } else {
            // The first colon with a blank splits the line, so a text may hold more of them:
            // `title: "War: part one",` gives the name `title` and the rest as its value.
            const std::size_t colon = body.find(": ");
            if (colon == std::string_view::npos) {
                return at + "not a field";
            }
            const std::string name(body.substr(0, colon));
            const std::string_view value = body.substr(colon + 2);
            top.fields.push_back(name);
            const bool is_list = name == "sections" || name == "subsections" || name == "notes";
            const std::string_view element = name == "sections"      ? "Section"
                                             : name == "subsections" ? "Subsection"
                                                                     : "notes";
            // A list with elements goes onto the stack and is followed line by line. An empty one
            // is complete on its own line, so nothing is pushed and no closer is expected.
            if (is_list && value == "[") {
                open.push_back(Open{.what = element});
            } else if (is_list && value == "[],") {
                continue;
            } else if (is_list || !std::regex_match(value.begin(), value.end(), quoted)) {
                return at + "the value of `" + name + "` is not written on its line with a comma";
            }
        }
    }
    // Reached when the lines run out before the bare `]`, as in a text cut off in the middle of an
    // entry.
    return "the list does not close";
}

TEST(BuiltinPatchNotes, TextKeepsItsLayout) {
    EXPECT_EQ(layout_fault(builtin_patch_notes_text()), "");
}

TEST(BuiltinPatchNotes, LayoutCheckFindsFaults) {
    const std::string head = "// 1\n// 2\n// 3\n// 4\n// 5\n[\n";
    const std::string entry =
        "    (\n        version: \"0.1\",\n        title: \"First\",\n        date: \"d\",\n"
        "        summary: \"\",\n        sections: [],\n    ),\n";
    // The unchanged text has to pass first; otherwise a case could fail for a reason other than
    // the fault it was built to show.
    ASSERT_EQ(layout_fault(head + entry + "]\n"), "");
    struct Case {
        std::string text;
        std::string_view fault;
    };
    const Case cases[] = {
        {head + entry + "]", "the last line has no line break"},
        {head + entry + "]\n\n", "line 14: text after the list"},
        {"// 1\n// 2\n[\n" + entry + "]\n", "line 3: the author comment has five lines"},
        {head + "   (\n" + entry.substr(6) + "]\n", "line 7: indented by 3, not 4"},
        {head +
             "    (\n        title: \"First\",\n        version: \"0.1\",\n        date: \"d\",\n"
             "        summary: \"\",\n        sections: [],\n    ),\n]\n",
         "line 13: the fields of a Patch are not in table order"},
        {head + "    (\n        version: \"0.1\", title: \"First\",\n",
         "line 8: the value of `version` is not written on its line with a comma"},
        {head + "    (\n        version: \"0\\u{2e}1\",\n",
         "line 8: the value of `version` is not written on its line with a comma"},
        {head +
             "    (\n        version: \"0.1\",\n        title: \"First\",\n        date: \"d\",\n"
             "        sections: [\n        ],\n",
         "line 12: a list closes out of place (an empty list is written `[]`)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layout_fault(c.text), c.fault) << c.text;
    }
}

// --- The content hash ---

TEST(BuiltinPatchNotes, AreNotPartOfTheContentHash) {
    // NOTE: the pack's fingerprint is made of the rules, maps, classes and fish alone, so no
    // edit of the notes can move it; this fails when anything else is mixed in.
    const auto pack = assemble_builtin_content();
    ASSERT_TRUE(pack.has_value()) << fmt_content_error(pack.error());
    // The fingerprint is worked out again from these four sources alone. A new source that enters
    // the pack's hash has to be added here as well, or the two values part.
    const PackSources without_notes{builtin_rules_text(), builtin_map_texts(),
                                    builtin_class_files(), fishing::builtin_fish_text()};
    EXPECT_EQ(pack->content_hash, content_fingerprint(without_notes));
}

}  // namespace
}  // namespace vornhall::content
