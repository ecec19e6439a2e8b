#pragma once
// The game's release history: a built-in RON text of `Patch` entries, newest first, each with
// its version, title, date, summary and notes grouped in sections. The town's notes board
// pages through it, and the newest entry's version is the game's version text.
//
//     ron::Result<std::vector<Patch>> notes = read_patch_notes();
//     if (!notes) {
//         log_warn("the patch notes don't parse: {}", ron::to_string(notes.error()));
//     }
//     std::string_view version = game_version();        // "0.37", or "unknown"
//
// Reading follows the content record conventions (content/records/reading.hpp): fields in
// any order, an optional record name that must be the record's own, unknown, repeated and
// missing required fields refused naming the field and the record. It checks form only:
// versions need not be unique and nothing is ordered by version or date.

#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/embedded.hpp"
#include "engine/ron/read.hpp"

namespace vornhall::content {

/// A group of notes under a section, such as one class or one specialisation.
struct Subsection {
    /// The group's heading (required).
    std::string heading;
    /// One text per note, in the order shown (required; may be an empty list).
    std::vector<std::string> notes;

    bool operator==(const Subsection&) const = default;
};

/// The notes of one area of a release, such as the classes or the interface.
struct Section {
    /// The area's heading (required).
    std::string heading;
    /// One text per note, in the order shown (default empty).
    std::vector<std::string> notes;
    /// Groups shown after the section's own notes (default empty).
    std::vector<Subsection> subsections;

    bool operator==(const Section&) const = default;
};

/// One release.
struct Patch {
    /// The release's version, numbers joined by dots such as "0.36.1" (required).
    std::string version;
    /// The release's name (required).
    std::string title;
    /// The release day as written, "2026-11-20" in the built-in text (required).
    std::string date;
    /// One paragraph about the release (default empty).
    std::string summary;
    /// The notes by area, in the order shown (required; may be an empty list).
    std::vector<Section> sections;

    bool operator==(const Patch&) const = default;
};

/// The version text when the patch notes cannot tell one.
inline constexpr std::string_view unknown_version = "unknown";

[[nodiscard]] ron::Status read_value(ron::Reader& reader, Subsection& out);
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Section& out);
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Patch& out);

/// The embedded patch-notes files; one, "patch_notes.ron".
[[nodiscard]] std::span<const EmbeddedFile> builtin_patch_notes_files();

/// The bytes of the built-in patch-notes text.
[[nodiscard]] std::string_view builtin_patch_notes_text();

/// Reads a patch-notes text: one list of `Patch` records and nothing after it but blanks and
/// comments, with the content texts' reader options. The first error ends reading.
[[nodiscard]] ron::Result<std::vector<Patch>> read_patch_notes_text(std::string_view text);

/// Reads the built-in patch notes anew, in the text's order (the first is the newest). Keeps
/// nothing between calls; safe from any thread.
[[nodiscard]] ron::Result<std::vector<Patch>> read_patch_notes();

/// The version text of a read of the patch notes: the first entry's version, or
/// `unknown_version` for an error or an empty list.
[[nodiscard]] std::string version_of(const ron::Result<std::vector<Patch>>& notes);

/// A version text built on first ask and shared unchanged after: the first caller reads the
/// notes through `read` and keeps only `version_of` the result; callers that come meanwhile
/// wait for it, later ones read it without locking. The read is dropped after use.
class SharedVersion {
public:
    /// The source of the notes, called at most once.
    using ReadNotes = std::function<ron::Result<std::vector<Patch>>()>;

    explicit SharedVersion(ReadNotes read) : read_(std::move(read)) {}

    /// The version text, built by this call when it is the first.
    [[nodiscard]] std::string_view text();

private:
    ReadNotes read_;
    std::once_flag built_;
    std::string text_;
};

/// The game's version text: the newest built-in entry's version, or "unknown" when the notes
/// don't read or hold no entry. Built once from `read_patch_notes` on the first call (which
/// start-up makes before the crash hook exists) and the same for the rest of the run.
[[nodiscard]] std::string_view game_version();

}  // namespace vornhall::content
