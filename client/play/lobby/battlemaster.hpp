#pragma once
// The battlemaster's page kept current: its four bracket cards (the queue counts, the notes
// of a party too big for a bracket, the chosen bracket's pressed-in look), the note that
// explains the chosen bracket, the caption of the rated join button and the switch between
// the join columns and the queued line. The page's nodes are built by the NPC dialog; these
// systems only write them, and only where a value differs.
//
//     // a party of two: the 1v1 and Solo Shuffle cards refuse with their texts
//     card_refusal(Bracket::OneVsOne, 2) == "Your party has too many players for this bracket."
//
// Sections: Plugin -- Operations -- Systems

#include <optional>
#include <string>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ui/color.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"

#include "client/online/net_state.hpp"
#include "client/play/lobby/npcs/npcs.hpp"
#include "client/play/lobby/queue.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/skin.hpp"
#include "protocol/records.hpp"

namespace vornhall::content {
struct Pack;
}  // namespace vornhall::content

namespace vornhall::play {

struct ChosenBracket;
struct Roster;
struct Social;

// --- Plugin ---

/// Adds `update_queue_cards`, `update_choice_note`, `update_rated_caption` and
/// `update_queue_columns` to the update schedule, unordered, each only in the town.
struct BattlemasterPlugin {
    void build(ecs::App& app) const;
};

// --- Operations ---

/// The players of the party in `social`: the player alone without one.
[[nodiscard]] unsigned party_size(const Social& social) noexcept;

/// Why a card of `bracket` refuses a party of `members` players; none when the party fits.
[[nodiscard]] std::optional<std::string_view> card_refusal(protocol::Bracket bracket,
                                                           unsigned members) noexcept;

/// A card's queue count: "–" for nobody, "{n} of {needed}" while short of a match, else `n`.
[[nodiscard]] std::string card_count_text(unsigned count, protocol::Bracket bracket);

/// The note under the cards for the chosen bracket.
[[nodiscard]] std::string_view choice_note(protocol::Bracket bracket) noexcept;

/// The rated join button's caption: "Moves your {spec} {class} {bracket} rating" for the
/// chosen hero (its spec, else its class's first; the class alone without specs), or "Moves
/// your rating" without a chosen hero the roster and the pack both know.
[[nodiscard]] std::string rated_caption(const content::Pack& pack, const Roster* roster,
                                        protocol::Bracket bracket);

/// The queued column's line: none while idle; "You're in the queue for {rated} {bracket}
/// ({m:ss})." while queued (0:00 for a wait that begins after `now`); "Your {rated}
/// {bracket} match is ready." while a match waits.
[[nodiscard]] std::optional<std::string> queued_line(const QueueState& queue,
                                                     net::Clock::time_point now);

/// The leave button's refusal while a found match waits for its answer.
inline constexpr std::string_view answer_first = "Answer the match first.";

// --- Systems ---

/// Refuses the cards a party is too big for, carves the chosen one, colours the names and
/// shows the too-big notes, the queue counts with their lines and the rules.
void update_queue_cards(
    ecs::Res<ChosenBracket> chosen, ecs::Res<Social> social,
    ecs::Query<const Card&, Carved&, UiButton&> cards,
    ecs::Query<const CardName&, ui::TextColor&> names,
    ecs::Query<const TooBig&, ui::Node&, ecs::Without<CardLine>, ecs::Without<CardRule>> too_big,
    ecs::Query<const CardCount&, ui::Text&, ui::TextColor&, ecs::Without<CardName>> counts,
    ecs::Query<const CardLine&, ui::Node&, ecs::Without<TooBig>, ecs::Without<CardRule>> lines,
    ecs::Query<const CardRule&, ui::Node&, ecs::Without<TooBig>, ecs::Without<CardLine>> rules);

/// Writes the chosen bracket's note.
void update_choice_note(ecs::Res<ChosenBracket> chosen,
                        ecs::Query<ui::Text&, ecs::With<ChoiceNote>> notes);

/// Writes the rated join button's caption.
void update_rated_caption(ecs::Res<Content> content, ecs::Res<Roster> roster,
                          ecs::Res<ChosenBracket> chosen,
                          ecs::Query<ui::Text&, ecs::With<RatedCaption>> captions);

/// Shows the join columns while idle and the queued column otherwise, with its line, and
/// refuses the leave button while a found match waits.
void update_queue_columns(
    ecs::NonSend<online::NetState> net, ecs::Res<QueueState> queue,
    ecs::Query<ui::Node&, ecs::With<JoinColumn>, ecs::Without<QueuedColumn>> join_columns,
    ecs::Query<ui::Node&, ecs::With<QueuedColumn>, ecs::Without<JoinColumn>> queued_columns,
    ecs::Query<ui::Text&, ecs::With<QueuedLine>> lines,
    ecs::Query<const ecs::Parent&, ecs::With<LeaveLabel>> labels, ecs::Query<UiButton&> buttons);

}  // namespace vornhall::play
