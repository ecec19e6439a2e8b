#pragma once
// The town's non-player characters: an `Npc` rides on a placed model (its placement's
// `npc`) and says which town service the model offers, what it is called and says, how
// it answers a click and how it moves on its own (`NpcWalk`: a patrol of waypoints or a
// wander about its place).
//
// Text forms:
//   npc: Some(Npc(role: Battlemaster, name: "Samuro", title: "Zizor Battlemaster",
//       portrait: Some("btnheroblademaster.dds"), barks: Some(Barks(lines: ["To arms!"])),
//       walk: Some(Patrol(points: [Waypoint(at: (3, 4), wait: 1)], rest: 2))))
//   walk: Some(Wander(radius: 6, rest: (2, 5)))
// `Npc` needs its `role` and `name`, `Barks` its `lines`, `NpcVoice` both fields, a
// `Patrol` its `points`, a `Waypoint` its `at`, a `Wander` its `radius`; every other
// field has the default written beside it. The role is a bare variant name.
// Lengths, ranges and the one-per-town roles are the checks' to judge.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/ron/reader.hpp"

#include "content/zizor/vec2.hpp"

namespace vornhall::content::scenery {

// --- Roles ---

/// The town service that talking to an NPC opens.
enum class NpcRole : std::uint8_t {
    /// Joining the arena queues.
    Battlemaster,
    /// Practice matches.
    PracticeMaster,
    /// A vendor; no service yet.
    Vendor,
    /// The leaderboard.
    Leaderboard,
    /// The patch notes.
    PatchNotes,
    /// The page where players support the game; opens no dialog.
    Support,
    /// The list of matches that can be watched.
    Spectate,
    /// The download of the desktop app (left out of the desktop client's town).
    Download,
    /// No service of its own; any number of them may stand in a town.
    Townsfolk,
};

/// The roles' names as the texts write them, in declared order.
inline constexpr std::array<std::string_view, 9> npc_role_names = {
    "Battlemaster", "PracticeMaster", "Vendor",   "Leaderboard", "PatchNotes",
    "Support",      "Spectate",       "Download", "Townsfolk",
};

/// The role's text in check messages ("Practice Master", "Patch notes (crier)", ...).
[[nodiscard]] std::string_view npc_role_label(NpcRole role) noexcept;

// --- Voice and barks ---

/// A Warcraft III unit sound set that answers a click on the NPC.
struct NpcVoice {
    /// The set's name; its click answer is the sound row of this name followed by
    /// "What" (required).
    std::string name;
    /// The folder of its sound files (required).
    std::string folder;

    bool operator==(const NpcVoice&) const = default;
};

/// Lines an NPC calls out by itself.
struct Barks {
    /// Called out in order, from the first again after the last (required).
    std::vector<std::string> lines;
    /// Mean seconds between two barks (default 90).
    float every = 90.0f;
    /// Whether it barks at once when a player first comes within talk range (default false).
    bool hello = false;

    bool operator==(const Barks&) const = default;
};

// --- Walks ---

/// One stop of a patrol.
struct Waypoint {
    /// Where the stop is, metres (required).
    Vec2 at;
    /// Seconds spent there (default 0).
    float wait = 0.0f;
    /// Facing while there, degrees (default none: the way it walked in).
    std::optional<float> face{};
    /// Model sequence played while there (default none).
    std::optional<std::string> action{};

    bool operator==(const Waypoint&) const = default;
};

namespace walk {
/// Walk a fixed loop from the NPC's place through its waypoints and back home.
struct Patrol {
    /// The stops, visited in order (required).
    std::vector<Waypoint> points;
    /// Walk back through the earlier stops in reverse before going home (default false).
    bool back_and_forth = false;
    /// Walking speed, metres a second (default none: 2).
    std::optional<float> speed{};
    /// Pause at home at the start of every loop, seconds (default 0).
    float rest = 0.0f;

    bool operator==(const Patrol&) const = default;
};
/// Wander at random about the NPC's place.
struct Wander {
    /// How far from its place it goes, metres (required).
    float radius = 0.0f;
    /// Each pause lasts a random time from x to y seconds (default (3, 8)).
    Vec2 rest{3.0f, 8.0f};
    /// Walking speed, metres a second (default none: 2).
    std::optional<float> speed{};

    bool operator==(const Wander&) const = default;
};
}  // namespace walk

/// How an NPC moves on its own: `Patrol` or `Wander`, in that order.
using NpcWalk = std::variant<walk::Patrol, walk::Wander>;

namespace walk {
/// Reads one walk (its kind's name first).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, NpcWalk& out);
}  // namespace walk

// --- The NPC ---

/// A town non-player character.
struct Npc {
    /// What talking to it opens (required).
    NpcRole role = NpcRole::Townsfolk;
    /// Its name, on its plate and heading its dialog (required).
    std::string name;
    /// A second line under the name; blank shows none (default empty).
    std::string title;
    /// The sound set answering a click (default none: silent).
    std::optional<NpcVoice> voice;
    /// Height of its name plate above its base, metres (default none: the town's 3.2).
    std::optional<float> plate_height;
    /// Texture asset path of the picture heading its dialog (default none).
    std::optional<std::string> portrait;
    /// The line its dialog opens with (default none).
    std::optional<std::string> greeting;
    /// Lines it calls out by itself (default none: it never barks).
    std::optional<Barks> barks;
    /// How near a player must be to talk to it, metres (default none: 6).
    std::optional<float> talk_range;
    /// Whether it turns to the player talking to it (default none: when its model path
    /// contains "/units/").
    std::optional<bool> turns;
    /// Sequence played while it stands (default none: "stand").
    std::optional<std::string> idle;
    /// Sequence played while a player talks to it (default none).
    std::optional<std::string> talk;
    /// How it moves (default none: it stands where it is placed).
    std::optional<NpcWalk> walk;

    bool operator==(const Npc&) const = default;
};

/// Reads a role's bare name.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, NpcRole& out);
/// Reads an `NpcVoice` record (name `NpcVoice` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, NpcVoice& out);
/// Reads a `Barks` record (name `Barks` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Barks& out);
/// Reads a `Waypoint` record (name `Waypoint` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Waypoint& out);
/// Reads an `Npc` record (name `Npc` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Npc& out);

}  // namespace vornhall::content::scenery
