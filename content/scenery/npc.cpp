/*
 * Reads a town NPC and its parts (role, voice, barks, waypoints, walk) from text, and gives the
 * label of a role. Records go through constant field tables, the walk through a table of kinds
 * that each point to a field table, and the role through its list of bare names. Each reader
 * returns the status of the shared reading call as it is. Labels and role names are parallel lists
 * that have to stay in the order of the role enum.
 */
#include "content/scenery/npc.hpp"

#include "engine/ron/enum.hpp"
#include "engine/ron/record.hpp"

namespace vornhall::content::scenery {

namespace {

// Indexed by the role's numeric value, so the order has to follow the enum: `PatchNotes` is 4 and
// finds "Patch notes (crier)".
constexpr std::string_view npc_role_labels[] = {
    "Battlemaster", "Practice Master",   "Vendor",         "Leaderboard", "Patch notes (crier)",
    "Support",      "Spectate (herald)", "Download (web)", "Townsfolk",
};
// Compares the counts only. A name added without its label stops the build, while two labels in
// swapped places would still compile.
static_assert(std::size(npc_role_labels) == npc_role_names.size());

constexpr ron::Field<NpcVoice> npc_voice_fields[] = {
    ron::required<&NpcVoice::name>("name"),
    ron::required<&NpcVoice::folder>("folder"),
};
constexpr ron::RecordDesc<NpcVoice> npc_voice_desc{"NpcVoice", npc_voice_fields};

constexpr ron::Field<Barks> barks_fields[] = {
    ron::required<&Barks::lines>("lines"),
    ron::with_default<&Barks::every>("every"),
    ron::with_default<&Barks::hello>("hello"),
};
constexpr ron::RecordDesc<Barks> barks_desc{"Barks", barks_fields};

// An absent `face` stays empty rather than becoming 0 degrees, since 0 is a real facing; the
// patrol plan takes empty as keeping the direction walked in.
constexpr ron::Field<Waypoint> waypoint_fields[] = {
    ron::required<&Waypoint::at>("at"),
    ron::with_default<&Waypoint::wait>("wait"),
    ron::with_default<&Waypoint::face>("face"),
    ron::with_default<&Waypoint::action>("action"),
};
constexpr ron::RecordDesc<Waypoint> waypoint_desc{"Waypoint", waypoint_fields};

// The role is required although the struct starts it as `Townsfolk`, so a text has to write that
// role out.
constexpr ron::Field<Npc> npc_fields[] = {
    ron::required<&Npc::role>("role"),
    ron::required<&Npc::name>("name"),
    ron::with_default<&Npc::title>("title"),
    ron::with_default<&Npc::voice>("voice"),
    ron::with_default<&Npc::plate_height>("plate_height"),
    ron::with_default<&Npc::portrait>("portrait"),
    ron::with_default<&Npc::greeting>("greeting"),
    ron::with_default<&Npc::barks>("barks"),
    ron::with_default<&Npc::talk_range>("talk_range"),
    ron::with_default<&Npc::turns>("turns"),
    ron::with_default<&Npc::idle>("idle"),
    ron::with_default<&Npc::talk>("talk"),
    ron::with_default<&Npc::walk>("walk"),
};
constexpr ron::RecordDesc<Npc> npc_desc{"Npc", npc_fields};

}  // namespace

namespace walk {
namespace {

// NOTE: field errors name the kind alone ("in `Patrol`"), as the texts know it.
constexpr ron::Field<Patrol> patrol_fields[] = {
    ron::required<&Patrol::points>("points"),
    ron::with_default<&Patrol::back_and_forth>("back_and_forth"),
    ron::with_default<&Patrol::speed>("speed"),
    ron::with_default<&Patrol::rest>("rest"),
};
constexpr ron::RecordDesc<Patrol> patrol_desc{"Patrol", patrol_fields};

constexpr ron::Field<Wander> wander_fields[] = {
    ron::required<&Wander::radius>("radius"),
    ron::with_default<&Wander::rest>("rest"),
    ron::with_default<&Wander::speed>("speed"),
};
constexpr ron::RecordDesc<Wander> wander_desc{"Wander", wander_fields};

// The kind's name picks the field table: `Wander(radius: 6)` is read with `wander_desc` and keeps
// the default rest of (3, 8).
constexpr ron::VariantCase<NpcWalk> walk_cases[] = {
    ron::struct_case<patrol_desc>("Patrol"),
    ron::struct_case<wander_desc>("Wander"),
};
constexpr ron::EnumDesc<NpcWalk> walk_desc{"NpcWalk", walk_cases};

}  // namespace

// Stands in `walk` because `NpcWalk` is only an alias of a `std::variant`: argument-dependent
// lookup searches the namespaces of its alternatives, not the one that declares the alias.
ron::Status read_value(ron::Reader& reader, NpcWalk& out) {
    return ron::read_enum(reader, walk_desc, out);
}

}  // namespace walk

// The index is not range-checked, so `role` has to be one of the declared values.
std::string_view npc_role_label(NpcRole role) noexcept {
    return npc_role_labels[static_cast<std::size_t>(role)];
}

ron::Status read_value(ron::Reader& reader, NpcRole& out) {
    return ron::read_unit_enum(reader, "NpcRole", npc_role_names, out);
}

ron::Status read_value(ron::Reader& reader, NpcVoice& out) {
    return ron::read_record(reader, npc_voice_desc, out);
}

ron::Status read_value(ron::Reader& reader, Barks& out) {
    return ron::read_record(reader, barks_desc, out);
}

ron::Status read_value(ron::Reader& reader, Waypoint& out) {
    return ron::read_record(reader, waypoint_desc, out);
}

ron::Status read_value(ron::Reader& reader, Npc& out) {
    return ron::read_record(reader, npc_desc, out);
}

}  // namespace vornhall::content::scenery
