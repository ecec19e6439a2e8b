/*
 * Reads the patch notes once while the app is built, works out whether the newest one is still
 * unread, and keeps both results in resources that the town's systems share. Page-turn buttons
 * don't draw anything: press_turn moves the view's page index, and update_patch_notes_page answers
 * a changed view by clearing and refilling every page. Patches must come newest first, because
 * index 0 counts as the newest and nothing here sorts them.
 */
#include "client/play/lobby/patch_notes.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/unicode.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text.hpp"

#include "client/base/config_files.hpp"
#include "client/base/states.hpp"
#include "client/play/lobby/npcs/npcs.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/toast.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

namespace {

void show_patch_news(Res<PatchNotesView> view, Res<NewsUnread> unread,
                     MessageWriter<Toast> toasts, Local<bool> toasted);
void update_patch_notes_page(ResMut<PatchNotesView> view, ResMut<NewsUnread> unread,
                             Query<Entity, Added<Page>> added,
                             Query<Entity, ui::ScrollPosition&, With<Page>> pages, Commands cmds);
void press_turn(Trigger<Clicked> click, Query<const Turn&> turns, ResMut<PatchNotesView> view);

constexpr std::string_view log_module = "lobby";

namespace look {
constexpr ui::Color parchment = ui::srgba(0.85f, 0.83f, 0.76f, 1.0f);
constexpr ui::Color dim = ui::srgba(0.60f, 0.58f, 0.52f, 1.0f);
constexpr ui::Color gold = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
constexpr ui::Color pale = ui::srgba(0.95f, 0.93f, 0.86f, 1.0f);
constexpr ui::Color divider = ui::srgba(0.85f, 0.70f, 0.30f, 0.4f);
constexpr ui::Color button_border = ui::srgba(0.85f, 0.7f, 0.3f, 0.35f);
constexpr ui::Color button_fill = ui::srgba(0.12f, 0.1f, 0.08f, 0.95f);
constexpr ui::Color shadow = ui::srgba(0.0f, 0.0f, 0.0f, 0.9f);
}  // namespace look

// Indexed by month minus one, so display_date must turn away month 0 and months above 12 before it
// looks a name up.
constexpr std::array<std::string_view, 12> month_names = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

constexpr std::string_view first_patch_refusal = "This is the first patch";
constexpr std::string_view newest_patch_refusal = "This is the newest patch";

/// An unsigned decimal with an optional leading "+", no larger than `most`.
std::optional<unsigned> read_date_number(std::string_view text, unsigned most) noexcept;
/// Queues the page's content for the view.
void fill_page(Entity page, const PatchNotesView& view, Commands& cmds);
/// Queues the shown patch: the header row, the version and date, title, summary, sections.
void fill_patch(Entity page, const PatchNotesView& view, Commands& cmds);
ui::TextShadow text_shadow();

}  // namespace

// `read` must hold a callable, since an empty std::function throws when called. It runs once,
// here; the systems work from the view afterwards.
void PatchNotesPlugin::build(App& app) const {
    const ron::Result<std::vector<content::Patch>> notes = read();
    // NOTE: "patch-read" matters only when there are patches to be read.
    const std::optional<std::string> mark =
        notes && !notes->empty() ? base::read_config_file(patch_read_file) : std::nullopt;
    auto [view, unread] = initial_patch_notes(notes, mark);
    app.insert_resource(std::move(view))
        .insert_resource(unread)
        .add_message<Toast>()
        .add_systems(OnEnter{AppState::Town}, show_patch_news)
        .add_systems(Update, system(update_patch_notes_page).run_if(in_state(AppState::Town)));
}

// Both early returns leave `patches` empty, which is what is_list() reports on, and the flag
// false, so that no toast follows.
std::pair<PatchNotesView, NewsUnread> initial_patch_notes(
    const ron::Result<std::vector<content::Patch>>& notes,
    const std::optional<std::string>& read_mark) {
    PatchNotesView view;
    if (!notes) {
        log::error(log_module, "the patch notes don't parse: {}", ron::to_string(notes.error()));
        view.notice = "The crier has lost his notes.";
        return {std::move(view), NewsUnread{false}};
    }
    if (notes->empty()) {
        view.notice = "No news yet.";
        return {std::move(view), NewsUnread{false}};
    }
    // Trimming lets a mark with a line break after it still match. The test is for equality, not
    // order, so a mark naming any other version counts as unread.
    const bool is_unread =
        !read_mark || trim_white_space(*read_mark) != notes->front().version;
    view.patches = *notes;
    return {std::move(view), NewsUnread{is_unread}};
}

// Splits at the dashes and demands exactly three parts. "2025-03-07" gives "2025", "03" and "07";
// the month reads as 3 and picks entry 2, so the result is "March 7, 2025".
std::string display_date(std::string_view date) {
    std::array<std::string_view, 3> parts;
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t dash = date.find('-', start);
        // Checked before the store below, so a fourth part, as in "2025-03-07-1", ends the split
        // instead of writing past the array.
        if (count == parts.size()) {
            return std::string(date);
        }
        parts[count++] = date.substr(start, dash == std::string_view::npos ? dash : dash - start);
        if (dash == std::string_view::npos) {
            break;
        }
        start = dash + 1;
    }
    if (count != parts.size()) {
        return std::string(date);
    }
    // Bounding the month at 12 here and refusing 0 below keeps the name lookup inside its array.
    // The day is not matched to the month, so "2025-2-31" reads "February 31, 2025".
    const std::optional<unsigned> month = read_date_number(parts[1], 12);
    const std::optional<unsigned> day = read_date_number(parts[2], 255);
    if (!month || *month == 0 || !day) {
        return std::string(date);
    }
    return fmt::format("{} {}, {}", month_names[*month - 1], *day, parts[0]);
}

std::size_t turned_page(std::size_t page, std::int64_t step, std::size_t patches) noexcept {
    std::size_t next = page;
    if (step < 0) {
        // Negating the smallest 64-bit step would overflow, so 1 is added before the negation and
        // again after it in unsigned arithmetic: -1 becomes 0, then 1; -3 becomes 2, then 3.
        const auto back = static_cast<std::size_t>(-(step + 1)) + 1;
        next = back > page ? 0 : page - back;
    } else {
        const auto ahead = static_cast<std::size_t>(step);
        // Compares against the room left above `page` before adding, because an unsigned sum would
        // wrap round to a small page.
        next = ahead > std::numeric_limits<std::size_t>::max() - page
                   ? std::numeric_limits<std::size_t>::max()
                   : page + ahead;
    }
    // With 5 patches, page 4 and step 1 give 5, which is cut back to 4. Zero patches are answered
    // first, as patches - 1 would wrap to the largest value.
    return patches == 0 ? 0 : std::min(next, patches - 1);
}

void spawn_patch_text(Commands& cmds, Entity parent, std::string_view text, float font_size,
                      ui::Color color, float top_margin) {
    ui::Node node;
    node.margin = ui::UiRect{ui::px(0), ui::px(0), ui::px(top_margin), ui::px(0)};
    cmds.spawn(node, ui::Text{std::string(text)},
               ui::TextFont{{}, font_size, ui::FontWeight::Normal}, ui::TextColor{color},
               text_shadow())
        .set_parent(parent);
}

void spawn_turn_button(Commands& cmds, Entity parent, std::string_view label, std::int64_t step,
                       std::optional<std::string_view> refusal) {
    ui::Node node;
    node.padding = ui::UiRect{ui::px(12), ui::px(12), ui::px(5), ui::px(5)};
    node.border = ui::UiRect::all(ui::px(1));
    node.justify_content = ui::JustifyContent::Center;
    node.align_items = ui::AlignItems::Center;
    const Entity button =
        cmds.spawn(node, UiButton{.disabled = refusal}, Carved{}, Turn{step},
                   ui::BorderColor::all(look::button_border),
                   ui::BackgroundColor{look::button_fill})
            .set_parent(parent)
            .observe(press_turn)
            .id();
    // The label ignores the pointer so that a click on the text lands on the button, the entity
    // whose `Turn` press_turn looks up.
    cmds.spawn(ui::Node{}, ui::Text{std::string(label)},
               ui::TextFont{{}, 11.0f, ui::FontWeight::Normal}, ui::TextColor{look::gold},
               text_shadow(), ui::Pickable::ignore())
        .set_parent(button);
}

void spawn_patch_notes_list(Commands& cmds, Entity parent,
                            const std::vector<std::string>& notes) {
    for (const std::string& note : notes) {
        ui::Node row_node;
        row_node.margin = ui::UiRect{ui::px(0), ui::px(0), ui::px(3), ui::px(0)};
        row_node.padding = ui::UiRect{ui::px(4), ui::px(0), ui::px(0), ui::px(0)};
        row_node.column_gap = ui::px(6);
        // Keeps a long list from squeezing its rows when the page is shorter than its content.
        row_node.flex_shrink = 0.0f;
        const Entity row = cmds.spawn(row_node).set_parent(parent).id();
        cmds.spawn(ui::Node{}, ui::Text{"\u2022"}, ui::TextFont{{}, 13.0f, ui::FontWeight::Normal},
                   ui::TextColor{look::gold}, text_shadow())
            .set_parent(row);
        ui::Node note_node;
        // A flex item won't normally shrink below its content's minimum width; zero lifts that
        // limit, so a long note can wrap beside its bullet.
        note_node.min_width = ui::px(0);
        note_node.flex_grow = 1.0f;
        cmds.spawn(note_node, ui::Text{note}, ui::TextFont{{}, 13.0f, ui::FontWeight::Normal},
                   ui::TextColor{look::parchment}, text_shadow())
            .set_parent(row);
    }
}

namespace {

/// Announces unread news with a toast, the first time in a run the town is entered with it.
void show_patch_news(Res<PatchNotesView> view, Res<NewsUnread> unread,
                     MessageWriter<Toast> toasts, Local<bool> toasted) {
    // The local flag belongs to this system and outlives its runs, so leaving and re-entering the
    // town doesn't repeat the toast.
    if (!unread.get().is_unread || *toasted) {
        return;
    }
    *toasted = true;
    if (!view.get().is_list()) {
        return;
    }
    const content::Patch& newest = view.get().patches.front();
    toasts.write(Toast{
        fmt::format("New: Patch {} \u00b7 {}. The town crier has the notes.", newest.version,
                    newest.title),
        5.0f, ToastKind::Info});
}

/// Turns every new page to the newest patch, then redraws every page whenever the view
/// changed, recording the newest patch as read once a page shows it.
void update_patch_notes_page(ResMut<PatchNotesView> view, ResMut<NewsUnread> unread,
                             Query<Entity, Added<Page>> added,
                             Query<Entity, ui::ScrollPosition&, With<Page>> pages, Commands cmds) {
    const bool is_opened = !added.is_empty();
    if (is_opened) {
        view->page = 0;
    }
    if (!view.is_changed() && !is_opened) {
        return;
    }
    // NOTE: only a page on screen reads the news out; the view alone changes on the first
    // frame of a run and must not count.
    const bool is_shown = !pages.is_empty();
    if (is_shown && view.get().is_list() && view.get().page == 0 && unread.get().is_unread) {
        // Cleared before the write and not restored on failure: a version that can't be saved is
        // logged once and not tried again in this run.
        unread->is_unread = false;
        if (auto written =
                base::write_config_file(patch_read_file, view.get().patches.front().version);
            !written) {
            log::warn(log_module, "couldn't keep the patch read: {}", written.error());
        }
    }
    for (auto [page, scroll] : pages) {
        // A turned page starts at its top; comparing first avoids marking a scroll position that
        // is already there as changed.
        scroll.set_if_neq(ui::ScrollPosition{});
        // The old content must go before the new is queued, or this call would remove what
        // fill_page has just added.
        cmds.entity(page).despawn_descendants();
        fill_page(page, view.get(), cmds);
    }
}

/// Turns the view by the clicked button's step; marks it changed also when it stays.
void press_turn(Trigger<Clicked> click, Query<const Turn&> turns, ResMut<PatchNotesView> view) {
    Maybe<const Turn&> turn = turns.get(click.target());
    if (!turn) {
        return;
    }
    PatchNotesView& shown = *view;
    // A view holding just a notice has no pages to turn, so its index stays 0.
    shown.page = shown.is_list() ? turned_page(shown.page, turn->step, shown.patches.size()) : 0;
}

// from_chars takes no leading plus, so one is stripped first and "++3" still fails. It also
// refuses a minus sign for an unsigned value.
std::optional<unsigned> read_date_number(std::string_view text, unsigned most) noexcept {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // All the text has to be digits: "07" gives 7, while "7a" stops early and is refused, as are
    // numbers too large for the type or above `most`.
    if (error != std::errc{} || end != text.data() + text.size() || value > most) {
        return std::nullopt;
    }
    return value;
}

void fill_page(Entity page, const PatchNotesView& view, Commands& cmds) {
    if (!view.is_list()) {
        spawn_patch_text(cmds, page, view.notice, 14.0f, look::parchment, 0.0f);
        return;
    }
    fill_patch(page, view, cmds);
}

void fill_patch(Entity page, const PatchNotesView& view, Commands& cmds) {
    const std::size_t n = view.patches.size();
    const std::size_t p = view.page;
    // Needs a non-empty list, which fill_page has checked; with n at 0 the subtraction would wrap.
    // The cap covers an index past the end.
    const content::Patch& patch = view.patches[std::min(p, n - 1)];

    ui::Node header_node;
    header_node.align_items = ui::AlignItems::Center;
    header_node.justify_content = ui::JustifyContent::SpaceBetween;
    header_node.margin = ui::UiRect{ui::px(0), ui::px(0), ui::px(0), ui::px(6)};
    const Entity header = cmds.spawn(header_node).set_parent(page).id();
    // Older means a higher index, hence step 1. On the last patch, such as index 4 of 5, p + 1
    // reaches n and the button gets its refusal.
    spawn_turn_button(cmds, header, "\u2039 Older", 1,
                      p + 1 >= n ? std::optional(first_patch_refusal) : std::nullopt);
    cmds.spawn(ui::Node{},
               ui::Text{p == 0 ? std::string("Newest") : fmt::format("{} of {}", p + 1, n)},
               ui::TextFont{{}, 11.0f, ui::FontWeight::Normal}, ui::TextColor{look::dim},
               text_shadow())
        .set_parent(header);
    spawn_turn_button(cmds, header, "Newer \u203a", -1,
                      p == 0 ? std::optional(newest_patch_refusal) : std::nullopt);

    spawn_patch_text(cmds, page,
                     fmt::format("Patch {}  \u00b7  {}", patch.version, display_date(patch.date)),
                     13.0f, look::dim, 0.0f);
    spawn_patch_text(cmds, page, patch.title, 22.0f, look::gold, 2.0f);
    if (!patch.summary.empty()) {
        spawn_patch_text(cmds, page, patch.summary, 14.0f, look::parchment, 6.0f);
    }
    for (const content::Section& section : patch.sections) {
        spawn_patch_text(cmds, page, section.heading, 17.0f, look::gold, 16.0f);
        ui::Node divider;
        divider.height = ui::px(1);
        divider.margin = ui::UiRect{ui::px(0), ui::px(0), ui::px(4), ui::px(4)};
        cmds.spawn(divider, ui::BackgroundColor{look::divider}).set_parent(page);
        spawn_patch_notes_list(cmds, page, section.notes);
        for (const content::Subsection& subsection : section.subsections) {
            spawn_patch_text(cmds, page, subsection.heading, 14.5f, look::pale, 8.0f);
            spawn_patch_notes_list(cmds, page, subsection.notes);
        }
    }
}

ui::TextShadow text_shadow() { return ui::TextShadow{look::shadow, glm::vec2(1.0f, 1.0f)}; }

}  // namespace

}  // namespace vornhall::play
