/*
 * Draws the standings page of the lobby: class and spec chips, the ranked table and the player's
 * own-place line. The systems communicate through the `account::Board` resource: a chip press
 * queues a filter change on it, `poll_standings` files finished answers into it, and the later
 * systems compare their nodes with its bracket and filter. `poll_standings` comes first in the
 * chain so that an answer is filed before `fill_standings` looks for it. Portraits load over
 * several frames, so the class row and the table are torn down and rebuilt until none is still
 * waiting. `open` starts a fresh round of requests but leaves the stored answers in place.
 */
#include "client/play/lobby/leaderboard.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/text.hpp"

#include "client/base/states.hpp"
#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/lobby/lobby_screen.hpp"
#include "client/play/lobby/npcs/download_page.hpp"
#include "client/play/lobby/roster/roster.hpp"
#include "client/play/shared/class_color.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/tooltip.hpp"
#include "content/pack/lookups.hpp"
#include "content/visuals/visuals.hpp"
#include "protocol/texts.hpp"

namespace vornhall::play::leaderboard {

using namespace ecs;
using account::Board;
using account::LeaderboardBracket;
using account::LeaderboardEntry;
using account::LeaderboardFilter;

namespace {

namespace look {
inline constexpr ui::Color gold = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
inline constexpr ui::Color bright = ui::srgba(0.9f, 0.88f, 0.82f, 1.0f);
inline constexpr ui::Color plain = ui::srgba(0.85f, 0.83f, 0.76f, 1.0f);
inline constexpr ui::Color dim = ui::srgba(0.6f, 0.58f, 0.52f, 1.0f);
inline constexpr ui::Color silver = ui::srgba(0.8f, 0.82f, 0.86f, 1.0f);
inline constexpr ui::Color bronze = ui::srgba(0.8f, 0.5f, 0.25f, 1.0f);
inline constexpr ui::Color muted = ui::srgba(0.5f, 0.48f, 0.42f, 1.0f);
inline constexpr ui::Color tab_fill = ui::srgba(0.12f, 0.10f, 0.08f, 0.95f);
inline constexpr ui::Color chosen_fill = ui::srgba(0.30f, 0.24f, 0.05f, 0.9f);
// The same red, green and blue as `gold` at 14% opacity, so the player's own row is tinted and
// what lies behind it shows through.
inline constexpr ui::Color own_row = ui::srgba(1.0f, 0.82f, 0.0f, 0.14f);
inline constexpr ui::Color odd_row = ui::srgba(1.0f, 1.0f, 1.0f, 0.012f);
}  // namespace look

/// The bracket's name in texts: "1v1", "2v2", "3v3" or "Solo Shuffle".
std::string_view bracket_label(LeaderboardBracket bracket) {
    // The cast goes by number, so the account's and the protocol's bracket enums must keep the
    // same values in the same order; reordering one alone would mislabel brackets.
    return protocol::bracket_name(static_cast<protocol::Bracket>(bracket));
}

/// The class key of a filter; none for every class.
std::optional<std::string> filter_class(const LeaderboardFilter& filter) {
    // A class filter and a class-with-spec filter give the same key here, which keeps the class
    // chip lit and the spec row in place while the player switches between specs.
    if (const auto* one = std::get_if<account::ClassFilter>(&filter)) {
        return one->class_name;
    }
    if (const auto* both = std::get_if<account::ClassSpecFilter>(&filter)) {
        return both->class_name;
    }
    return std::nullopt;
}

// Null when the pack has no class of that name. Standings come from the account server and may
// name such a class, so callers need a fallback text.
const content::ClassEntry* class_of(const content::Pack& pack, std::string_view key) {
    const std::optional<content::ClassId> id = content::find_class_by_name(pack, key);
    return id ? content::find_class(pack, *id) : nullptr;
}

/// The spec of `entry` named `key` (its key within the class or its full id), or null.
const content::Spec* spec_of(const content::ClassEntry& entry, std::string_view key) {
    // The pointer leads into `entry.specs`, so it holds only as long as the pack's class entry
    // does.
    const std::optional<std::size_t> at = saved_spec_index(entry, key);
    return at ? &entry.specs[*at] : nullptr;
}

/// The class's portrait through the image cache; none without visuals or a cache.
std::optional<ImageAnswer> portrait_of(const content::Pack& pack,
                                       const content::visuals::Visuals* visuals, Icons* icons,
                                       const IconSource* source, SharpImages* sharp,
                                       std::string_view key) {
    const std::optional<content::ClassId> id = content::find_class_by_name(pack, key);
    // None is not the same as `Waiting`: callers retry only on `Waiting`, so a class without a
    // portrait source doesn't cause a rebuild every frame.
    if (!id || visuals == nullptr || icons == nullptr) {
        return std::nullopt;
    }
    return class_portrait_image(*icons, source, *visuals, *id, sharp);
}

/// One table row of `entry` at 0-based `at`; whether its portrait is on its way.
bool spawn_row(Commands& cmds, Entity rows, const content::Pack& pack,
               const content::visuals::Visuals* visuals, Icons* icons, const IconSource* source,
               SharpImages* sharp, const LeaderboardEntry& entry, std::size_t at, bool is_own,
               bool is_long);

// Declared ahead because the chips' click observers call these two, while their bodies stand at
// the end of the file.
void press_class_tab(std::optional<std::string> class_name, Commands& cmds);
void press_spec_tab(std::string class_name, std::optional<std::string> spec, Commands& cmds);

}  // namespace

// --- Plugin ---

void LeaderboardPlugin::build(App& app) const {
    app.init_resource<Board>();
    // Outside the town nothing here runs: calls in flight stay in `pending` unpolled until the
    // player is back.
    app.add_systems(Update, chain(poll_standings, fill_class_row, fill_spec_row,
                                  carve_bracket_tabs, paint_class_tabs, carve_spec_tabs,
                                  fill_standings)
                                .run_if(in_state(AppState::Town)));
}

// --- Operations ---

bool take_finished_fetch(account::LeaderboardCall& call, std::vector<FinishedFetch>& finished) {
    // Polling doesn't block. The result decides whether `poll_standings` keeps the call: true for
    // still running, false for done with.
    account::Polled<account::CallResult<std::vector<LeaderboardEntry>>> polled = call.call.poll();
    switch (polled.state) {
    case account::CallState::Waiting:
        return true;
    case account::CallState::Ready:
        // The first `*` reaches the answer, which is itself either a list or an error; the second,
        // on the next line, takes the list out by move, so an outcome is read only once.
        if (*polled.outcome) {
            finished.push_back({call.key, std::move(**polled.outcome)});
        } else {
            finished.push_back({call.key, std::unexpected(account::connection_error_text(
                                              polled.outcome->error()))});
        }
        return false;
    case account::CallState::Gone:
        // The closing `true` sets `is_lost`. An answered failure leaves it false, so its key still
        // counts as asked; a lost call has its key released by `poll_standings`.
        finished.push_back({call.key,
                            std::unexpected(account::connection_error_text(
                                account::CallError{account::Trouble::Lost})),
                            true});
        return false;
    }
    return false;
}

std::string spec_label(const content::Pack& pack, const LeaderboardEntry& entry, bool is_long) {
    const content::ClassEntry* klass = class_of(pack, entry.class_name);
    if (klass == nullptr) {
        return entry.class_name;
    }
    // An entry without a spec and one whose spec the class lacks both end as null and so share the
    // class-name fallback below.
    const content::Spec* spec = entry.spec ? spec_of(*klass, *entry.spec) : nullptr;
    if (spec == nullptr) {
        return klass->name;
    }
    return is_long ? fmt::format("{} {}", spec->name, klass->name) : spec->name;
}

std::string wins_losses_text(const LeaderboardEntry& entry) {
    // The counts are unsigned, so the comparison has to come first: 3 games with 5 wins would wrap
    // round to a huge number, and gives 0 instead.
    const std::uint32_t losses = entry.games > entry.wins ? entry.games - entry.wins : 0;
    return fmt::format("{} \u2013 {}", entry.wins, losses);
}

std::string win_rate_text(const LeaderboardEntry& entry) {
    // This test must stay ahead of the division below, which would otherwise divide by zero.
    if (entry.games == 0) {
        return "\u2013";
    }
    // Adding half the divisor turns the truncating division into rounding: 4 wins of 7 give (400 +
    // 3) / 7 = 57, and 1 of 8 gives (100 + 4) / 8 = 13 for 12.5%. The 64-bit widening keeps wins
    // times 100 from overflowing 32 bits.
    const std::uint64_t rate =
        (std::uint64_t{entry.wins} * 100 + entry.games / 2) / std::uint64_t{entry.games};
    return fmt::format("{}%", rate);
}

std::string empty_list_text(const content::Pack& pack, const LeaderboardFilter& filter,
                            LeaderboardBracket bracket) {
    if (std::holds_alternative<account::AllClasses>(filter)) {
        return fmt::format("No rated {} matches yet.", bracket_label(bracket));
    }
    std::string who;
    if (const auto* one = std::get_if<account::ClassFilter>(&filter)) {
        const content::ClassEntry* klass = class_of(pack, one->class_name);
        who = klass != nullptr ? klass->name : one->class_name;
    } else if (const auto* both = std::get_if<account::ClassSpecFilter>(&filter)) {
        const content::ClassEntry* klass = class_of(pack, both->class_name);
        const content::Spec* spec = klass != nullptr ? spec_of(*klass, both->spec) : nullptr;
        // A spec is found only through its class, so a non-null `spec` means `klass` is non-null
        // too. When either is missing, the text falls back to the spec key alone.
        who = spec != nullptr ? fmt::format("{} {}", spec->name, klass->name) : both->spec;
    }
    return fmt::format("No {} has played a rated {} match yet.", who, bracket_label(bracket));
}

StandingLine standing_line(const content::Pack& pack, const std::vector<LeaderboardEntry>& entries,
                           std::string_view name) {
    // The comparison is exact, upper and lower case included, so `name` has to be the display name
    // as the standings spell it.
    const auto own = std::ranges::find_if(
        entries, [name](const LeaderboardEntry& entry) { return entry.name == name; });
    if (own != entries.end()) {
        // The place is taken from the position in the list, not from a stored rank: an entry at
        // index 4 is shown as #5. The entries must therefore arrive in ranking order.
        return {fmt::format("Your best here: #{} \u00b7 {} \u00b7 {}", own - entries.begin() + 1,
                            spec_label(pack, *own, true), own->rating),
                look::gold};
    }
    // The line speaks of a top 50 only when the list is that long; with 49 entries the player gets
    // the plainer sentence below.
    if (entries.size() >= 50) {
        return {"You're not in this top 50 yet.", look::plain};
    }
    return {"You're not on this list yet.", look::plain};
}

void spawn_table_message(Commands& cmds, Entity rows, std::string_view text) {
    ui::Node node;
    // The holder takes the whole height of the rows area, so the text is centred in the empty
    // table and not stuck to its top.
    node.height = ui::percent(100);
    node.justify_content = ui::JustifyContent::Center;
    node.align_items = ui::AlignItems::Center;
    const Entity holder = cmds.spawn(node, ui::Pickable::ignore()).set_parent(rows).id();
    spawn_label(cmds, holder, text, 14.0f, look::dim);
}

void spawn_class_tab(Commands& cmds, Entity row, std::optional<std::string> class_name,
                     std::optional<content::ClassId> class_id, std::optional<ImageAnswer> icon) {
    ui::Node node;
    node.width = ui::px(42);
    node.height = ui::px(42);
    node.border = ui::UiRect::all(ui::px(1));
    node.justify_content = ui::JustifyContent::Center;
    node.align_items = ui::AlignItems::Center;
    // The "All" chip has no class to describe and gets an empty tip.
    const Tip tip = class_id ? Tip{tip::Class{*class_id}} : Tip{};
    const bool is_all = !class_name;
    // The chip starts in the unchosen colours; `paint_class_tabs` finds it by its `ClassTab` and
    // lights it when it matches the filter. The observer holds its own copy of the class key and
    // passes on a fresh one at each press, so a chip can be pressed again and again.
    const Entity chip =
        cmds.spawn(node, ClassTab{class_name}, UiButton{}, ui::RelativeCursorPosition{}, tip,
                   ui::BorderColor::all(look::muted), ui::BackgroundColor{look::tab_fill})
            .set_parent(row)
            .observe([class_name](Trigger<Clicked>, Commands queue) {
                press_class_tab(class_name, queue);
            })
            .id();
    if (is_all) {
        spawn_label(cmds, chip, "All", 15.0f, look::gold);
        return;
    }
    // A 34 px picture centred in the 42 px chip leaves 4 px on each side, border included.
    ui::Node picture;
    picture.width = ui::px(34);
    picture.height = ui::px(34);
    EntityCommands image = cmds.spawn(picture, ui::Pickable::ignore()).set_parent(chip);
    // The frame is spawned even without its image, so the chip looks the same while the portrait
    // loads; `fill_class_row` later replaces the whole chip.
    if (icon && icon->state == ArtState::Ready) {
        ui::ImageNode shown;
        shown.image = icon->image;
        image.insert(std::move(shown));
    }
}

void spawn_spec_tab(Commands& cmds, Entity row, const content::ClassEntry& entry,
                    std::optional<std::string> spec, std::string_view label) {
    ui::Node node;
    node.padding = ui::UiRect::axes(ui::px(12), ui::px(6));
    node.border = ui::UiRect::all(ui::px(1));
    node.justify_content = ui::JustifyContent::Center;
    node.align_items = ui::AlignItems::Center;
    const ui::Color color = spec ? class_color(entry.id) : look::gold;
    // `SpecTab` holds the spec alone, without its class; that is enough because a spec row shows
    // the chips of one class at a time.
    const Entity chip =
        cmds.spawn(node, SpecTab{spec}, Carved{}, UiButton{}, ui::BorderColor::all(look::muted),
                   ui::BackgroundColor{look::tab_fill})
            .set_parent(row)
            .observe([class_name = entry.id, spec](Trigger<Clicked>, Commands queue) {
                press_spec_tab(class_name, spec, queue);
            })
            .id();
    spawn_label(cmds, chip, label, 12.0f, color);
}

// --- Systems ---

void poll_standings(ResMut<Board> board) {
    std::vector<FinishedFetch> finished;
    // Going round change detection matters: this runs every frame, and marking the board changed
    // each time would make `fill_standings` rebuild the table every frame.
    std::vector<account::LeaderboardCall>& pending = board.bypass_change_detection().pending;
    // Each call is polled once per pass. Answers are gathered in `finished` first, so the board is
    // touched as changed only if there is something to file.
    std::erase_if(pending, [&finished](account::LeaderboardCall& call) {
        return !take_finished_fetch(call, finished);
    });
    for (FinishedFetch& done : finished) {
        // The key must be released before the next statement moves it away. Without the release,
        // the filter would still count as asked although no answer ever came.
        if (done.is_lost) {
            std::erase(board->requested, done.key);
        }
        account::file_result(*board, std::move(done.key), std::move(done.result));
    }
}

void fill_class_row(Res<Content> content, OptRes<content::visuals::Visuals> visuals,
                    OptResMut<Icons> icons, OptRes<IconSource> source, OptResMut<SharpImages> sharp,
                    Query<Entity, board::ClassRow&> rows, Commands cmds) {
    if (content.get().pack == nullptr) {
        return;
    }
    const content::Pack& pack = *content.get().pack;
    for (auto [entity, row] : rows) {
        // Read through `get()` so that looking at a finished row doesn't mark it changed; only
        // setting `filled` below does.
        if (row.get().filled) {
            continue;
        }
        // An earlier pass may have left chips with empty frames. Clearing them first keeps a retry
        // from adding a second set.
        cmds.entity(entity).despawn_descendants();
        spawn_class_tab(cmds, entity, std::nullopt, std::nullopt, std::nullopt);
        bool is_waiting = false;
        for (std::size_t at = 0; at < pack.classes.size(); ++at) {
            const content::ClassEntry& entry = pack.classes[at];
            // Asking for a portrait may need the icon cache to be writable; bypassing change
            // detection keeps these repeated requests from marking the cache changed.
            const std::optional<ImageAnswer> portrait = portrait_of(
                pack, as_pointer(visuals), icons ? &icons.bypass_change_detection() : nullptr,
                as_pointer(source), sharp_of(sharp), entry.id);
            is_waiting = is_waiting || (portrait && portrait->state == ArtState::Waiting);
            // A class's position in the pack serves as its id, so the chip order and the tooltip
            // ids both follow `pack.classes`.
            spawn_class_tab(cmds, entity, entry.id, static_cast<content::ClassId>(at), portrait);
        }
        // Anything but `Waiting` counts as settled, a missing portrait included, so the row stops
        // being rebuilt even if some chips stay without a picture.
        if (!is_waiting) {
            row->filled = true;
        }
    }
}

void fill_spec_row(Res<Board> board, Res<Content> content, Query<Entity, board::SpecRow&> rows,
                   Commands cmds) {
    if (content.get().pack == nullptr) {
        return;
    }
    const std::optional<std::string> klass = filter_class(board.get().filter);
    for (auto [entity, row] : rows) {
        // A fresh row has an empty `filled_for` and fails the first test, so it is filled even
        // under the filter for every class, where `klass` is none as well.
        if (row.get().filled_for && *row.get().filled_for == klass) {
            continue;
        }
        cmds.entity(entity).despawn_descendants();
        const content::ClassEntry* entry =
            klass ? class_of(*content.get().pack, *klass) : nullptr;
        // Reached with no class in the filter and also with a class key the pack doesn't know.
        if (entry == nullptr) {
            spawn_label(cmds, entity, "Every class", 14.0f, look::gold);
        } else {
            spawn_label(cmds, entity, entry->name, 14.0f, class_color(entry->id));
            spawn_spec_tab(cmds, entity, *entry, std::nullopt, "All specs");
            for (const content::Spec& spec : entry->specs) {
                // Cuts the class part off the id: "mage.frost" becomes "frost". An id without a
                // dot stays whole, because `find` then gives `npos` and adding 1 wraps to 0.
                // `carve_spec_tabs` compares this short key with the filter's spec.
                const std::string key = spec.id.substr(spec.id.find('.') + 1);
                spawn_spec_tab(cmds, entity, *entry, key, spec.name);
            }
        }
        // Recorded for an unknown class too, so that its row isn't rebuilt each frame.
        row->filled_for = klass;
    }
}

void carve_bracket_tabs(Res<Board> board, Query<const board::Tab&, Carved&> tabs) {
    for (auto [tab, carved] : tabs) {
        const bool lit = static_cast<LeaderboardBracket>(tab.bracket) == board.get().bracket;
        // `set_if_neq` writes only on a difference, so tabs that keep their state aren't marked
        // changed although this runs every frame.
        carved.set_if_neq(Carved{lit});
    }
}

void paint_class_tabs(Res<Board> board,
                      Query<const ClassTab&, ui::BorderColor&, ui::BackgroundColor&> tabs) {
    const std::optional<std::string> klass = filter_class(board.get().filter);
    for (auto [tab, border, fill] : tabs) {
        // Two empty optionals compare equal, which is how the "All" chip lights up when the filter
        // names no class.
        const bool chosen = tab.class_name == klass;
        const ui::Color edge = !chosen              ? look::muted
                               : tab.class_name ? class_color(*tab.class_name)
                                                    : look::gold;
        border.set_if_neq(ui::BorderColor::all(edge));
        fill.set_if_neq(ui::BackgroundColor{chosen ? look::chosen_fill : look::tab_fill});
    }
}

void carve_spec_tabs(Res<Board> board, Query<const SpecTab&, Carved&> tabs) {
    const auto* both = std::get_if<account::ClassSpecFilter>(&board.get().filter);
    for (auto [tab, carved] : tabs) {
        // "All specs" is lit when the filter has no spec part; a spec chip needs one with its own
        // key. At most one of the two conditions can hold for a class's row.
        const bool lit = tab.spec ? both != nullptr && both->spec == *tab.spec : both == nullptr;
        carved.set_if_neq(Carved{lit});
    }
}

void fill_standings(Res<Board> board, Res<Content> content, OptRes<account::Session> session,
                    StandingArt art, StandingWidgets widgets, Local<bool> portraits_pending,
                    Commands cmds) {
    if (content.get().pack == nullptr) {
        return;
    }
    const content::Pack& pack = *content.get().pack;
    const bool board_changed = board.is_changed();
    // Starts empty so that a rebuild ending in a message, such as an empty list or a missing
    // session, also wipes the own-place line of the previous list.
    StandingLine line{"", look::plain};
    bool rebuilt = false;
    bool is_waiting = false;
    for (auto [entity, marker] : widgets.rows) {
        // Four reasons to rebuild: new data or another tab, a page just spawned, a marker written
        // to, or portraits still loading after the last rebuild.
        if (!board_changed && !marker.is_added() && !marker.is_changed() && !*portraits_pending) {
            continue;
        }
        rebuilt = true;
        cmds.entity(entity).despawn_descendants();
        const Board& shown = board.get();
        // Results are kept per bracket and filter, so switching back to a pair already answered
        // shows its list without asking again. Null means that no answer is stored yet.
        const account::LeaderboardResult* result =
            account::find_result(shown, account::LeaderboardKey{shown.bracket, shown.filter});
        // Tested first, so stored standings are not shown while nobody is signed in.
        if (!session) {
            spawn_table_message(cmds, entity, "Sign in to see the leaderboard.");
        } else if (result == nullptr) {
            spawn_table_message(cmds, entity, "Asking the arena\u2026");
        } else if (!*result) {
            spawn_table_message(cmds, entity, result->error());
        } else if (result->value().empty()) {
            spawn_table_message(cmds, entity, empty_list_text(pack, shown.filter, shown.bracket));
        } else {
            const std::string& name = session.get().account.display_name;
            line = standing_line(pack, result->value(), name);
            const bool is_long = std::holds_alternative<account::AllClasses>(shown.filter);
            for (std::size_t at = 0; at < result->value().size(); ++at) {
                const LeaderboardEntry& entry = result->value()[at];
                // `spawn_row` must stand left of the `||`: with `is_waiting` first,
                // short-circuiting would skip the call and leave out every row after the first one
                // with a loading portrait.
                is_waiting = spawn_row(cmds, entity, pack, as_pointer(art.visuals),
                                       art.icons ? &art.icons.bypass_change_detection() : nullptr,
                                       as_pointer(art.source), sharp_of(art.sharp), entry, at,
                                       entry.name == name, is_long) ||
                             is_waiting;
            }
        }
    }
    // Without a rebuild `line` and `is_waiting` hold only their starting values; going on would
    // blank the own-place line and forget portraits still on their way.
    if (!rebuilt) {
        return;
    }
    *portraits_pending = is_waiting;
    for (auto [text, color] : widgets.standings) {
        // The text is compared through `get()` and written only on a difference, so an unchanged
        // line isn't marked changed.
        if (text.get().value != line.text) {
            text->value = line.text;
        }
        color.set_if_neq(ui::TextColor{line.color});
    }
}

// --- One-shot actions ---

void open(Res<ChosenBracket> chosen, OptRes<account::Session> session,
          Res<base::LaunchOptions> options, ResMut<Board> board) {
    board->bracket = static_cast<LeaderboardBracket>(chosen.get().bracket);
    // Both lists must be emptied before the fetch: clearing `pending` afterwards would throw away
    // the new calls. Dropping the old calls also keeps their late answers from being filed over
    // newer ones.
    board->requested.clear();
    board->pending.clear();
    account::fetch_leaderboard(*board, as_pointer(session), options.get().server);
}

namespace {

bool spawn_row(Commands& cmds, Entity rows, const content::Pack& pack,
               const content::visuals::Visuals* visuals, Icons* icons, const IconSource* source,
               SharpImages* sharp, const LeaderboardEntry& entry, std::size_t at, bool is_own,
               bool is_long) {
    ui::Node node;
    node.height = ui::px(24);
    // The minimum equals the height so that a long list can't squeeze its rows to fit the table.
    node.min_height = ui::px(24);
    node.padding = ui::UiRect::axes(ui::px(6), ui::px(0));
    node.align_items = ui::AlignItems::Center;
    // The own-row tint wins over the striping. `at` counts from 0, so the striped rows are places
    // 2, 4, 6 and so on.
    const ui::Color fill = is_own ? look::own_row : at % 2 == 1 ? look::odd_row : ui::transparent;
    const Entity row = cmds.spawn(node, ui::BackgroundColor{fill}).set_parent(rows).id();

    const std::size_t place = at + 1;
    const ui::Color place_color = place == 1   ? look::gold
                                  : place == 2 ? look::silver
                                  : place == 3 ? look::bronze
                                               : look::bright;
    spawn_table_cell(cmds, row, fmt::format("{}", place), place <= 3 ? 14.0f : 13.0f, place_color,
                     34.0f, false);

    const ui::Color class_shade = class_color(entry.class_name);
    ui::Node player_node;
    player_node.width = ui::px(196);
    player_node.column_gap = ui::px(6);
    player_node.align_items = ui::AlignItems::Center;
    const Entity player = cmds.spawn(player_node, ui::Pickable::ignore()).set_parent(row).id();
    ui::Node slot_node;
    slot_node.width = ui::px(18);
    slot_node.height = ui::px(18);
    // The 18 px slot is spawned with or without a portrait, so the names line up down the column
    // and don't jump when a picture arrives.
    EntityCommands slot = cmds.spawn(slot_node, ui::Pickable::ignore()).set_parent(player);
    const std::optional<ImageAnswer> portrait =
        portrait_of(pack, visuals, icons, source, sharp, entry.class_name);
    if (portrait && portrait->state == ArtState::Ready) {
        ui::ImageNode shown;
        shown.image = portrait->image;
        slot.insert(std::move(shown));
    }
    spawn_label(cmds, player, entry.name, 13.0f, is_own ? look::gold : class_shade);

    spawn_table_cell(cmds, row, spec_label(pack, entry, is_long), 12.0f,
                     is_own ? look::bright : class_shade, 146.0f, false);
    spawn_table_cell(cmds, row, fmt::format("{}", entry.rating), 13.0f, look::gold, 58.0f, true);
    spawn_table_cell(cmds, row, wins_losses_text(entry), 13.0f, look::bright, 78.0f, true);
    spawn_table_cell(cmds, row, win_rate_text(entry), 12.0f, is_own ? look::bright : look::dim,
                     54.0f, true);
    // True makes `fill_standings` rebuild the table next frame; a missing portrait gives false and
    // leaves the slot empty for good until another rebuild.
    return portrait && portrait->state == ArtState::Waiting;
}

void press_class_tab(std::optional<std::string> class_name, Commands& cmds) {
    // Choosing a tab needs the whole `World`, which an observer with `Commands` doesn't have, so
    // the choice is queued. `mutable` allows the captured key to be moved out, which makes the
    // queued command good for a single run.
    cmds.queue([class_name = std::move(class_name)](World& world) mutable {
        // A failed choice is only logged; the player sees no message.
        if (auto picked = account::pick_leaderboard_tab(
                world, account::class_tab_filter(std::move(class_name)));
            !picked) {
            log::warn("lobby", "couldn't choose the leaderboard's class: {}", picked.error());
        }
    });
}

void press_spec_tab(std::string class_name, std::optional<std::string> spec, Commands& cmds) {
    // Both keys are owned by the command, as it runs after the observer has returned. An empty
    // `spec` stands for "All specs" of that class.
    cmds.queue([class_name = std::move(class_name), spec = std::move(spec)](World& world) mutable {
        if (auto picked = account::pick_leaderboard_tab(
                world, account::spec_tab_filter(std::move(class_name), std::move(spec)));
            !picked) {
            log::warn("lobby", "couldn't choose the leaderboard's spec: {}", picked.error());
        }
    });
}

}  // namespace

}  // namespace vornhall::play::leaderboard
