/*
 * Keeps the battlemaster's page in step with the party, the queue counts, the chosen hero and the
 * player's own queue state. The operations turn that state into texts, sizes and refusals without
 * touching the page. The four systems read the shared resources, call those operations and find
 * the widgets to write by their marker components. Writes pass through small helpers or
 * `set_if_neq`, which compare first. The systems pass nothing to each other, so their order within
 * a frame does not matter.
 */
#include "client/play/lobby/battlemaster.hpp"

#include <array>
#include <chrono>

#include <fmt/format.h>

#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"

#include "client/play/lobby/enter_buttons.hpp"
#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/lobby/npcs/npcs.hpp"
#include "client/play/lobby/roster/roster.hpp"
#include "client/play/lobby/social/social.hpp"
#include "client/play/shared/clock.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/skin.hpp"
#include "content/pack/lookups.hpp"
#include "protocol/texts.hpp"

namespace vornhall::play {

using namespace ecs;
using protocol::Bracket;

namespace {

namespace look {
// `gold` marks the chosen bracket's name and a queue with players, `dim_gold` the other brackets'
// names, and `muted` a name the party is too big for or an empty queue.
inline constexpr ui::Color gold = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
inline constexpr ui::Color dim_gold = ui::srgba(0.82f, 0.68f, 0.30f, 1.0f);
inline constexpr ui::Color muted = ui::srgba(0.5f, 0.48f, 0.42f, 1.0f);
}  // namespace look

// Both texts are literals with static storage, so the views that `card_refusal` hands out stay
// valid after it returns.
constexpr std::string_view party_too_big = "Your party has too many players for this bracket.";
constexpr std::string_view shuffle_alone = "Solo Shuffle is queued alone: leave your party first.";

/// The server's count of players in the `rated` queue of `bracket`.
unsigned queue_count(const Social& social, Bracket bracket, bool rated) {
    // The counts lie in pairs, unrated then rated, in the order of the enum's values: a bracket of
    // value 1 has its unrated count at 2 and its rated one at 3.
    const std::size_t at = static_cast<std::size_t>(bracket) * 2 + (rated ? 1 : 0);
    // A list too short for the index, such as an empty one, reads as nobody queued, which the card
    // shows as a dash.
    return at < social.queue_counts.size() ? social.queue_counts[at] : 0U;
}

// A party of exactly the largest size still fits.
bool is_too_big(Bracket bracket, unsigned size) { return size > protocol::largest_party(bracket); }

// Reads through `get()` and goes through `->` only for a real change. `None` takes the node out of
// the layout, so a hidden part leaves no gap.
void show_node(Mut<ui::Node>& node, bool shown) {
    const ui::Display display = shown ? ui::Display::Flex : ui::Display::None;
    if (node.get().display != display) {
        node->display = display;
    }
}

// The string is built only once the texts are known to differ, so an unchanged text costs a
// comparison and no allocation.
void set_text(Mut<ui::Text>& text, std::string_view value) {
    if (text.get().value != value) {
        text->value = std::string(value);
    }
}

// An empty `refusal` is a value like the others here: it clears an earlier one and so enables the
// button again.
void set_refusal(Mut<UiButton>& button, std::optional<std::string_view> refusal) {
    if (button.get().disabled != refusal) {
        button->disabled = refusal;
    }
}

/// "rated 2v2" or "unrated 2v2".
std::string queue_name(bool rated, Bracket bracket) {
    return fmt::format("{} {}", rated ? "rated" : "unrated", protocol::bracket_name(bracket));
}

}  // namespace

// --- Plugin ---

void BattlemasterPlugin::build(App& app) const {
    app.add_systems(Update, systems(update_queue_cards, update_choice_note, update_rated_caption,
                                    update_queue_columns)
                                .run_if(in_state(AppState::Town)));
}

// --- Operations ---

unsigned party_size(const Social& social) noexcept {
    // The floor of 1 covers a party whose member list is empty, so the player is counted in either
    // case.
    return social.party ? std::max<unsigned>(static_cast<unsigned>(social.party->members.size()), 1)
                        : 1U;
}

std::optional<std::string_view> card_refusal(Bracket bracket, unsigned members) noexcept {
    if (!is_too_big(bracket, members)) {
        return std::nullopt;
    }
    return bracket == Bracket::SoloShuffle ? shuffle_alone : party_too_big;
}

std::string card_count_text(unsigned count, Bracket bracket) {
    if (count == 0) {
        return "\u2013";
    }
    // With 4 players needed, a count of 3 gives "3 of 4", while 4 and 5 give "4" and "5".
    const unsigned needed = players_needed(bracket);
    return count < needed ? fmt::format("{} of {}", count, needed) : fmt::format("{}", count);
}

std::string_view choice_note(Bracket bracket) noexcept {
    switch (bracket) {
    case Bracket::OneVsOne:
        return "Just you against one foe.";
    case Bracket::TwoVsTwo:
        return "Queue alone, or with a partner in your party.";
    case Bracket::ThreeVsThree:
        return "Queue alone, or with up to two friends in your party.";
    case Bracket::SoloShuffle:
        return "Four players queued alone play 2v2 rounds, with a new partner each round, until "
               "each has partnered the other three. Rated only. Leaving costs you every round.";
    }
    // Reached only by a value that matches none of the cases above; the note is then empty.
    return {};
}

std::string rated_caption(const content::Pack& pack, const Roster* roster, Bracket bracket) {
    // Each lookup passes a miss on to the next: no roster gives no hero, no hero gives no class
    // id, and no id gives no entry. One check of `entry` therefore covers them all, and a non-null
    // `entry` also means that `hero` may be dereferenced below.
    const account::Character* hero = roster != nullptr ? chosen_hero(*roster) : nullptr;
    const std::optional<content::ClassId> class_id =
        hero != nullptr ? content::find_class_by_name(pack, hero->class_name) : std::nullopt;
    const content::ClassEntry* entry =
        class_id ? content::find_class(pack, *class_id) : nullptr;
    if (entry == nullptr) {
        return "Moves your rating";
    }
    std::string label = entry->name;
    // Falling back to index 0 needs at least one spec, hence the check for an empty list first.
    if (!entry->specs.empty()) {
        const std::optional<std::size_t> spec = hero_spec_index(*entry, *hero);
        label = fmt::format("{} {}", entry->specs[spec.value_or(0)].name, entry->name);
    }
    return fmt::format("Moves your {} {} rating", label, protocol::bracket_name(bracket));
}

std::optional<std::string> queued_line(const QueueState& queue, net::Clock::time_point now) {
    if (const auto* queued = std::get_if<queue_state::Queued>(&queue.state)) {
        // The cast drops fractions of a second, and the clamp keeps a start later than `now` from
        // giving negative digits. A wait of 125 s reads "2:05"; there is no hours field, so 3700 s
        // reads "61:40". The zero is typed because `std::max` needs both arguments to have one
        // type.
        const auto waited = std::max(
            std::chrono::duration_cast<std::chrono::seconds>(now - queued->since).count(),
            std::int64_t{0});
        return fmt::format("You're in the queue for {} ({}:{:02}).",
                           queue_name(queued->rated, queued->bracket), waited / 60, waited % 60);
    }
    if (const auto* found = std::get_if<queue_state::MatchFound>(&queue.state)) {
        return fmt::format("Your {} match is ready.", queue_name(found->rated, found->bracket));
    }
    return std::nullopt;
}

// --- Systems ---

void update_queue_cards(
    Res<ChosenBracket> chosen, Res<Social> social,
    Query<const Card&, Carved&, UiButton&> cards,
    Query<const CardName&, ui::TextColor&> names,
    Query<const TooBig&, ui::Node&, Without<CardLine>, Without<CardRule>> too_big,
    Query<const CardCount&, ui::Text&, ui::TextColor&, Without<CardName>> counts,
    Query<const CardLine&, ui::Node&, Without<TooBig>, Without<CardRule>> lines,
    Query<const CardRule&, ui::Node&, Without<TooBig>, Without<CardLine>> rules) {
    const unsigned size = party_size(social.get());
    const Bracket picked = chosen.get().bracket;
    for (auto [card, carved, button] : cards) {
        // Set for fitting cards too, so that a refusal goes away once the party shrinks. The
        // pressed-in look is independent of it: the chosen card may be refused as well.
        set_refusal(button, card_refusal(card.bracket, size));
        carved.set_if_neq(Carved{card.bracket == picked});
    }
    for (auto [name, color] : names) {
        // Being too big outranks being chosen, so a picked bracket that the party has outgrown is
        // muted, not gold.
        const ui::Color shade = is_too_big(name.bracket, size) ? look::muted
                                : name.bracket == picked      ? look::gold
                                                              : look::dim_gold;
        color.set_if_neq(ui::TextColor{shade});
    }
    // The three queries that write `ui::Node` exclude each other's markers. An entity with two of
    // `TooBig`, `CardLine` and `CardRule` would match none of the queries for them and never be
    // updated.
    for (auto [note, node] : too_big) {
        show_node(node, is_too_big(note.bracket, size));
    }
    for (auto [count, text, color] : counts) {
        const unsigned n = queue_count(social.get(), count.bracket, count.rated);
        set_text(text, card_count_text(n, count.bracket));
        color.set_if_neq(ui::TextColor{n == 0 ? look::muted : look::gold});
    }
    for (auto [line, node] : lines) {
        show_node(node, queue_count(social.get(), line.bracket, line.rated) != 0);
    }
    for (auto [rule, node] : rules) {
        // One rule serves both queues of a bracket: with nobody unrated and 3 rated, the rated
        // line and the rule show while the unrated line stays hidden.
        show_node(node, queue_count(social.get(), rule.bracket, false) != 0 ||
                            queue_count(social.get(), rule.bracket, true) != 0);
    }
}

void update_choice_note(Res<ChosenBracket> chosen, Query<ui::Text&, With<ChoiceNote>> notes) {
    const std::string_view note = choice_note(chosen.get().bracket);
    for (Mut<ui::Text> text : notes) {
        set_text(text, note);
    }
}

void update_rated_caption(Res<Content> content, Res<Roster> roster, Res<ChosenBracket> chosen,
                          Query<ui::Text&, With<RatedCaption>> captions) {
    // Skips the lookups and formatting while no caption exists; the pack must be non-null for the
    // dereference below.
    if (captions.is_empty() || content.get().pack == nullptr) {
        return;
    }
    const std::string caption =
        rated_caption(*content.get().pack, &roster.get(), chosen.get().bracket);
    for (Mut<ui::Text> text : captions) {
        set_text(text, caption);
    }
}

void update_queue_columns(
    NonSend<online::NetState> net, Res<QueueState> queue,
    Query<ui::Node&, With<JoinColumn>, Without<QueuedColumn>> join_columns,
    Query<ui::Node&, With<QueuedColumn>, Without<JoinColumn>> queued_columns,
    Query<ui::Text&, With<QueuedLine>> lines, Query<const Parent&, With<LeaveLabel>> labels,
    Query<UiButton&> buttons) {
    const bool idle = queue.get().is_idle();
    for (Mut<ui::Node> node : join_columns) {
        show_node(node, idle);
    }
    for (Mut<ui::Node> node : queued_columns) {
        show_node(node, !idle);
    }
    // While idle, the line and the leave button keep their last values behind the hidden column;
    // the first frame that is not idle rewrites both.
    if (idle) {
        return;
    }
    const std::optional<std::string> line = queued_line(queue.get(), clock_now(net.get()));
    for (Mut<ui::Text> text : lines) {
        // A state for which `queued_line` has no text blanks the line instead of leaving an old
        // one.
        set_text(text, line.value_or(std::string{}));
    }
    const bool found = std::holds_alternative<queue_state::MatchFound>(queue.get().state);
    // The marker sits on the label, so the button is reached through the label's parent; a parent
    // without a `UiButton` is passed over.
    for (const Parent& parent : labels) {
        if (Maybe<Mut<UiButton>> button = buttons.get(parent.entity)) {
            set_refusal(*button, found ? std::optional{answer_first} : std::nullopt);
        }
    }
}

}  // namespace vornhall::play
