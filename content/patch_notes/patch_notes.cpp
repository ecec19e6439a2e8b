/*
 * Reads the embedded patch notes into `Patch` records and derives the game's version text from the
 * first one. The field tables tie the names in the text to struct members, and the `read_value`
 * overloads hand those tables to the record reader. `game_version` keeps one shared text, while
 * `read_patch_notes` parses again on each call.
 */
#include "content/patch_notes/patch_notes.hpp"

#include <cassert>
#include <utility>

#include "engine/ron/record.hpp"

#include "content/records/reading.hpp"

namespace vornhall::content {
namespace {

constexpr ron::Field<Subsection> subsection_fields[] = {
    ron::required<&Subsection::heading>("heading"),
    ron::required<&Subsection::notes>("notes"),
};
constexpr ron::RecordDesc<Subsection> subsection_desc{"Subsection", subsection_fields};

constexpr ron::Field<Section> section_fields[] = {
    ron::required<&Section::heading>("heading"),
    ron::with_default<&Section::notes>("notes"),
    ron::with_default<&Section::subsections>("subsections"),
};
constexpr ron::RecordDesc<Section> section_desc{"Section", section_fields};

// A new member of `Patch` needs a line here too, or the reader refuses its name as unknown.
constexpr ron::Field<Patch> patch_fields[] = {
    ron::required<&Patch::version>("version"),
    ron::required<&Patch::title>("title"),
    ron::required<&Patch::date>("date"),
    ron::with_default<&Patch::summary>("summary"),
    ron::required<&Patch::sections>("sections"),
};
constexpr ron::RecordDesc<Patch> patch_desc{"Patch", patch_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, Subsection& out) {
    return ron::read_record(reader, subsection_desc, out);
}

ron::Status read_value(ron::Reader& reader, Section& out) {
    return ron::read_record(reader, section_desc, out);
}

ron::Status read_value(ron::Reader& reader, Patch& out) {
    return ron::read_record(reader, patch_desc, out);
}

std::string_view builtin_patch_notes_text() {
    const std::span<const EmbeddedFile> files = builtin_patch_notes_files();
    // `front()` needs at least one file; the count is tested only where asserts are compiled in.
    assert(files.size() == 1 && "the patch notes are embedded alone");
    return files.front().bytes;
}

ron::Result<std::vector<Patch>> read_patch_notes_text(std::string_view text) {
    return read_content_text<std::vector<Patch>>(text);
}

ron::Result<std::vector<Patch>> read_patch_notes() {
    return read_patch_notes_text(builtin_patch_notes_text());
}

std::string version_of(const ron::Result<std::vector<Patch>>& notes) {
    // The error test has to come first, because a failed result holds no list to ask.
    if (!notes || notes->empty()) {
        return std::string(unknown_version);
    }
    return notes->front().version;
}

std::string_view SharedVersion::text() {
    // If the read throws, the flag stays unset and `read_` is still in place, so the next caller
    // tries again. Once built, `text_` doesn't change, which keeps the returned view valid for the
    // object's lifetime.
    std::call_once(built_, [this] {
        text_ = version_of(read_());
        read_ = nullptr;
    });
    return text_;
}

std::string_view game_version() {
    // NOTE: a function-local static, so the first caller (start-up, or a crashing thread when
    // start-up never got that far) builds it and the notes are read once per run.
    static SharedVersion version(read_patch_notes);
    return version.text();
}

}  // namespace vornhall::content
