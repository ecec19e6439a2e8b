#pragma once
// The talents page of the build sheet: the selected hero's spec and one talent per row. A
// talent press changes the roster's hero at once and is saved to the account after a quiet
// delay (0.5 s in the town, 1 s in a match's warm-up) counted from the last change; a spec
// press (only in the town) is saved at once and takes effect with the account's answer. One
// save runs at a time; a failed save shows its text and fetches the heroes again.
//
// Sections: Plugin -- State -- Steps -- Talent grid

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/render/image.hpp"

#include "client/account/calls.hpp"
#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/lobby/roster/roster.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"
#include "content/pack/pack.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::play {

// --- Plugin ---

/// Inserts `Talents` and adds, chained while in the world and after the roster's systems,
/// `follow_selected_hero`, `apply_talent_pick`, `save_talents` and `fill_talents_page`.
struct TalentsPlugin {
    void build(ecs::App& app) const;
};

// --- State ---

namespace talent_pick {
/// The talent `id` chosen in row `row`.
struct Talent {
    std::string id;
    std::size_t row = 0;
    bool operator==(const Talent&) const = default;
};
/// The spec `id` chosen.
struct Spec {
    std::string id;
    bool operator==(const Spec&) const = default;
};
}  // namespace talent_pick

/// A choice waiting to be applied; a new one replaces one not yet applied.
using TalentPick = std::variant<talent_pick::Talent, talent_pick::Spec>;

namespace save_status {
struct Blank {
    bool operator==(const Blank&) const = default;
};
struct Saving {
    bool operator==(const Saving&) const = default;
};
struct Saved {
    bool operator==(const Saved&) const = default;
};
struct Failed {
    std::string text;
    bool operator==(const Failed&) const = default;
};
}  // namespace save_status

/// What a build page shows about saving.
using SaveStatus =
    std::variant<save_status::Blank, save_status::Saving, save_status::Saved, save_status::Failed>;

/// The status line's text: empty, "Saving…", "Saved." or the failure's text.
[[nodiscard]] std::string save_status_text(const SaveStatus& status);

/// The running hero save.
using HeroSave = account::PendingCall<account::CallResult<account::Character>>;

/// The talents page's state (resource; lives as long as the app).
struct Talents {
    /// The class name of the hero whose page is shown (the selected hero while the sheet is
    /// open).
    std::optional<std::string> shown_hero;
    /// The hero whose talents changed here and are not yet sent.
    std::optional<std::string> unsaved_hero;
    std::optional<TalentPick> pick;
    SaveStatus status;
    /// The last local talent change, on the app's real-time clock (`RealTime::elapsed`).
    std::optional<ecs::Duration> changed_at;
    std::optional<HeroSave> save_call;
};

/// How long talent changes wait for more before they are saved.
[[nodiscard]] std::chrono::milliseconds quiet_delay(EditPlace place);

// --- Steps (the systems' work, without the app) ---

/// A save to start: the hero's class and the body (only the changed field set).
struct HeroSaveOrder {
    std::string class_name;
    account::CharacterBuild body;
};

/// Follows the roster's selected hero while the sheet is open: another hero (or none) drops
/// the pick and blanks the status.
void follow_shown_hero(Talents& talents, const Roster& roster);

/// Takes the pick: a talent is applied to the roster's hero at once; a spec gives the save to
/// start (none when it is dropped). Nothing happens without a shown hero or signed out.
[[nodiscard]] std::optional<HeroSaveOrder> take_talent_pick(Talents& talents, Roster& roster,
                                                            ecs::Duration now, EditPlace place,
                                                            bool signed_in);

/// What the running save's poll brought.
enum class SaveOutcome : std::uint8_t { Running, None, Stored, Discarded, Failed };

/// Polls the running save: the answer stored in the roster (or discarded when newer changes
/// of that hero wait), or the failure shown. A call that ended without an answer fails as a
/// lost connection. `Failed` asks the caller to fetch the heroes again.
[[nodiscard]] SaveOutcome poll_hero_save(Talents& talents, Roster& roster);

/// The talent save due now: none while a save runs, within the quiet delay or with nothing
/// unsaved.
[[nodiscard]] std::optional<HeroSaveOrder> due_talent_save(Talents& talents, const Roster& roster,
                                                           ecs::Duration now, EditPlace place);

// --- Talent grid ---

/// Where the grid's icons come from.
struct TalentIcons {
    Icons* icons = nullptr;
    const IconSource* source = nullptr;
    const content::visuals::Visuals* visuals = nullptr;
    /// Set when an image asked for is still on its way.
    bool* waiting = nullptr;
};

/// The icon of a talent: its visuals entry when it has one (even when that image isn't there
/// yet), else the first of its effects that names a spell or aura with an icon.
[[nodiscard]] std::optional<render::Handle<render::Image>> talent_icon(
    const content::Talent& talent, const TalentIcons& icons);

/// How many of the spec's talents have no icon yet because an image is still on its way (a
/// page built with fewer than before is built again).
[[nodiscard]] std::size_t icons_on_their_way(const content::Spec& spec, const TalentIcons& icons);

/// Whether the cell of (row, column, talent) is drawn chosen.
using IsChosen = std::function<bool(std::size_t, std::size_t, const content::Talent&)>;

/// Queues the 5 × 3 grid of spec `spec_index` of class `entry` under `parent`: nothing for a
/// spec the class doesn't have. Sets `missing_icon` when a talent has no icon. Clickable cells
/// put their talent into `Talents::pick` on a primary press.
void spawn_talent_choices(ChildSpawner parent, const IsChosen& is_chosen, std::size_t spec_index,
                          const content::ClassEntry& entry, content::ClassId class_id,
                          bool clickable, const TalentIcons& icons, bool& missing_icon);

/// Queues a spec's name and tagline under `parent`.
void spawn_spec_heading(ChildSpawner parent, const content::Spec& spec);

}  // namespace vornhall::play
