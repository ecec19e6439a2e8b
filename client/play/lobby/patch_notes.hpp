#pragma once
// The town crier's patch notes: his dialog page shows one patch at a time, newest first, with
// buttons to turn to older and newer ones. The device remembers the last patch read (the
// config file "patch-read"); while the newest one is unread the crier's plate carries a news
// mark and the first entry into the town in a run shows a toast. The newest patch counts as
// read only once a page has actually shown it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ron/read.hpp"
#include "engine/ui/color.hpp"

#include "content/patch_notes/patch_notes.hpp"

namespace vornhall::play {

/// Where the patch notes come from: the built-in notes unless a test gives its own.
using ReadPatchNotes = std::function<ron::Result<std::vector<content::Patch>>()>;

/// Reads the notes and "patch-read" into `PatchNotesView` and `NewsUnread`; on entering the
/// town `show_patch_news`, and in the town `update_patch_notes_page`, which fills every
/// patch-notes `Page` and records the newest patch as read.
struct PatchNotesPlugin {
    ReadPatchNotes read = content::read_patch_notes;
    void build(ecs::App& app) const;
};

/// The patch notes as the crier shows them (resource): the patches, newest first, and the
/// one on view; or, when `patches` is empty, the notice shown instead.
struct PatchNotesView {
    std::vector<content::Patch> patches;
    /// Index of the patch on view; 0 is the newest.
    std::size_t page = 0;
    /// Shown instead of notes when there are none ("No news yet.", or the notes are lost).
    std::string notice;
    [[nodiscard]] bool is_list() const noexcept { return !patches.empty(); }
    bool operator==(const PatchNotesView&) const = default;
};

/// Whether the newest patch has not been read on this device (resource); it only ever goes
/// from true to false in a run.
struct NewsUnread {
    bool is_unread = false;
    bool operator==(const NewsUnread&) const = default;
};

/// A page-turn button's step (component): +1 one patch older, -1 one newer.
struct Turn {
    std::int64_t step = 0;
    bool operator==(const Turn&) const = default;
};

/// The config file holding the version of the last patch read.
inline constexpr std::string_view patch_read_file = "patch-read";

/// The view and the unread flag at start: the list (page 0) and whether "patch-read"'s text,
/// trimmed, differs from the newest version (`read_mark` none counts as unread); "No news
/// yet." for no patches; "The crier has lost his notes." (logging ERROR "the patch notes don't
/// parse: {}") for notes that do not read. Neither notice is news.
[[nodiscard]] std::pair<PatchNotesView, NewsUnread> initial_patch_notes(
    const ron::Result<std::vector<content::Patch>>& notes,
    const std::optional<std::string>& read_mark);

/// A date "year-month-day" with a month 1..12 and a day 0..255 (unsigned decimals, a leading
/// "+" allowed) as "March 7, 2025"; any other text as written.
[[nodiscard]] std::string display_date(std::string_view date);

/// The page on view after a turn by `step`: saturating at 0, capped at the last patch.
[[nodiscard]] std::size_t turned_page(std::size_t page, std::int64_t step,
                                      std::size_t patches) noexcept;

/// Queues a text line under `parent` with a top margin, shadowed.
void spawn_patch_text(ecs::Commands& cmds, ecs::Entity parent, std::string_view text,
                      float font_size, ui::Color color, float top_margin);

/// Queues a carved page-turn button with `Turn` and the click observer `press_turn`; with a
/// refusal the button is greyed, says it as its tooltip and does nothing.
void spawn_turn_button(ecs::Commands& cmds, ecs::Entity parent, std::string_view label,
                       std::int64_t step, std::optional<std::string_view> refusal);

/// Queues one row per note, each led by a gold bullet.
void spawn_patch_notes_list(ecs::Commands& cmds, ecs::Entity parent,
                            const std::vector<std::string>& notes);

}  // namespace vornhall::play
