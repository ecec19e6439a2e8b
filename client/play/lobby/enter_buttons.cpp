/*
 * Turns the state of the connection, queue, party and roster into the lobby's status texts and the
 * usability of its enter buttons. `update_enter_buttons` drives it: it reads the clock once,
 * condenses the sources into an `EnterFacts`, and hands that to functions that only compute a text
 * or a refusal. Those functions change no state, and widgets are written only by
 * `update_enter_buttons` and its text helper. In the connection line and the refusals the order of
 * the checks is the priority, so moving one changes what the player reads.
 */
#include "client/play/lobby/enter_buttons.hpp"

#include <algorithm>
#include <chrono>
#include <vector>

#include <fmt/format.h>

#include "client/play/lobby/battlemaster.hpp"
#include "client/play/shared/clock.hpp"
#include "client/toolkit/ui.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

/// How long a rated wait shows the hint about similar ratings.
constexpr std::chrono::seconds rated_hint_window{20};

namespace refusal {
// These view string literals, so `enter_refusal` can return them without anyone owning the text.
constexpr std::string_view no_hero = "Choose a hero to play first.";
constexpr std::string_view follower = "Your party's leader queues for you.";
constexpr std::string_view shuffle_rated = "Solo Shuffle is rated only.";
}  // namespace refusal

template <class T>
void set_text_if_neq(Mut<ui::Text>& text, T&& value) {
    // Compares through `get()` and writes through `->` only on a difference, so a text that stays
    // the same is not marked changed every frame.
    if (text.get().value != value) {
        text->value = std::string(std::forward<T>(value));
    }
}

}  // namespace

unsigned players_needed(protocol::Bracket bracket) {
    switch (bracket) {
        case protocol::Bracket::OneVsOne:
            return 2;
        case protocol::Bracket::TwoVsTwo:
            return 4;
        case protocol::Bracket::ThreeVsThree:
            return 6;
        case protocol::Bracket::SoloShuffle:
            return 4;
    }
    // Reached only by a value outside the four cases, which is then treated like a 1v1.
    return 2;
}

EnterFacts gather_enter_facts(const online::NetState& net, const QueueState& queue,
                              const account::Session* session, const Roster* roster,
                              const Social* social, net::Clock::time_point now) {
    EnterFacts facts;
    const session::GameSession* live = online::live_session(net);
    // Before the welcome the defaults of `EnterFacts` stand. Direct entry is true among them, so
    // the top bar's button reads "Enter Zizor" until a welcome says otherwise.
    if (live != nullptr && live->welcome) {
        facts.is_welcomed = true;
        facts.is_direct_entry = live->welcome->flag;
        facts.is_party_follower = live->friends && live->friends->leader != live->welcome->name;
    }
    // Needs an account session, so a player who is not signed in is not told to choose a hero.
    facts.has_no_hero = session != nullptr && !has_chosen_hero(roster);
    facts.is_idle_connection = std::holds_alternative<online::status::Idle>(net.status);
    facts.queue_line = describe_queue_status(queue, now);
    facts.party_size = social != nullptr ? party_size(*social) : 1U;
    return facts;
}

std::string describe_connection_line(const online::ConnectionStatus& status, const Joining& joining,
                                     const NotLetIn& not_let_in, const EnterFacts& facts) {
    // Tested first, so the line is blank while reconnecting even if a join is pending or a queue
    // line exists.
    if (std::holds_alternative<online::status::Reconnecting>(status)) {
        return {};
    }
    if (const auto* failed = std::get_if<online::status::Failed>(&status)) {
        return failed->text;
    }
    if (joining.kind == JoinKind::Queue) {
        return facts.is_direct_entry ? "Joining a match\u2026" : "Joining the queue\u2026";
    }
    if (joining.kind == JoinKind::Practice) {
        return "Starting practice\u2026";
    }
    // The queue line outranks the follower's text: a party member who is already queued reads the
    // queue's status, not that the leader queues.
    if (facts.queue_line) {
        return *facts.queue_line;
    }
    // A follower reads the last refusal if there is one, and otherwise the standing reminder about
    // the leader.
    if (facts.is_party_follower) {
        return not_let_in.text.value_or(std::string(refusal::follower));
    }
    if (not_let_in.text) {
        return *not_let_in.text;
    }
    // Comes before the connection texts, so a player who has no hero and is not welcomed yet is
    // asked to choose a hero first.
    if (facts.has_no_hero) {
        return "Choose a hero to play.";
    }
    if (!facts.is_welcomed) {
        return facts.is_idle_connection ? "Not connected" : "Connecting\u2026";
    }
    return {};
}

std::string describe_queue_detail(const QueueState& queue, const Joining& joining,
                                  const Social* social, net::Clock::time_point now) {
    const auto* queued = std::get_if<queue_state::Queued>(&queue.state);
    if (queued == nullptr || joining.kind) {
        return {};
    }
    // The counts lie in pairs, unrated then rated, for each bracket: a bracket of value 1 has its
    // unrated count at 2 and its rated count at 3.
    const std::size_t at =
        static_cast<std::size_t>(queued->bracket) * 2 + (queued->rated ? 1 : 0);
    unsigned count = 0;
    if (social != nullptr && at < social->queue_counts.size()) {
        count = social->queue_counts[at];
    }
    // The queued player is waiting too, so a missing or zero count is raised to 1: a 1v1 then
    // reads "1 of 2 players".
    count = std::max(count, 1U);
    const unsigned needed = players_needed(queued->bracket);
    std::vector<std::string> pieces;
    if (queued->at_front) {
        pieces.emplace_back("Someone declined: you're back at the front");
    }
    // The total is dropped once enough players wait: in 2v2, 3 waiting reads "3 of 4 players" and
    // 5 reads "5 players".
    pieces.push_back(count >= needed ? fmt::format("{} players", count)
                                     : fmt::format("{} of {} players", count, needed));
    // NOTE: a wait that began after `now` can't be measured and counts as fresh.
    if (!queued->at_front && queued->rated && now - queued->since < rated_hint_window) {
        pieces.emplace_back("Looking for opponents of a similar rating");
    }
    return fmt::format("{}", fmt::join(pieces, " \u00b7 "));
}

std::optional<std::string_view> enter_refusal(EnterLabel label, const EnterFacts& facts,
                                              const QueueState& queue, protocol::Bracket chosen) {
    if (facts.has_no_hero) {
        return refusal::no_hero;
    }
    // Holds only while not queued, so a follower whose party is in the queue can still use the
    // button to leave it.
    if (facts.is_party_follower && queue.is_idle()) {
        return refusal::follower;
    }
    // NOTE: the chosen card stays chosen when the party grows past it; joining is what it
    // refuses. Once queued, the top bar's button leaves the queue, which is always allowed.
    if (queue.is_idle()) {
        if (std::optional<std::string_view> too_big = card_refusal(chosen, facts.party_size)) {
            return too_big;
        }
    }
    // Concerns the unrated button alone; with Solo Shuffle chosen, the rated and top bar buttons
    // pass this check.
    if (label == EnterLabel::Unrated && chosen == protocol::Bracket::SoloShuffle) {
        return refusal::shuffle_rated;
    }
    return std::nullopt;
}

std::string_view enter_label_text(EnterLabel label, const EnterFacts& facts,
                                  const QueueState& queue) {
    switch (label) {
        case EnterLabel::Unrated:
            return facts.is_direct_entry ? "Enter Unrated" : "Join Unrated";
        case EnterLabel::Rated:
            return facts.is_direct_entry ? "Enter Rated" : "Join Rated";
        case EnterLabel::TopBar:
            break;
    }
    // Only `TopBar` gets here. Direct entry is tested before the queue, so its label does not
    // change with the queue's state.
    if (facts.is_direct_entry) {
        return "Enter Zizor";
    }
    return queue.is_idle() ? "Join Queue" : "Leave Queue";
}

void update_enter_buttons(NonSend<online::NetState> net, EnterStates steps,
                          OptRes<account::Session> session, OptRes<Roster> roster,
                          OptRes<Social> social, EnterWidgets widgets) {
    // One reading serves the queue line and the detail line, so both measure the wait at the same
    // instant.
    const net::Clock::time_point now = clock_now(net.get());
    const EnterFacts facts = gather_enter_facts(net.get(), steps.queue.get(), as_pointer(session),
                                                as_pointer(roster), as_pointer(social), now);

    const std::string line = describe_connection_line(net.get().status, steps.joining.get(),
                                                      steps.not_let_in.get(), facts);
    for (Mut<ui::Text> text : widgets.connection_lines) {
        set_text_if_neq(text, line);
    }
    const std::string detail =
        describe_queue_detail(steps.queue.get(), steps.joining.get(), as_pointer(social), now);
    for (Mut<ui::Text> text : widgets.detail_lines) {
        set_text_if_neq(text, detail);
    }

    for (auto [label, parent, text, color] : widgets.labels) {
        const std::optional<std::string_view> reason =
            enter_refusal(label, facts, steps.queue.get(), steps.chosen.get().bracket);
        // The label is a child of its button, so the `UiButton` is looked up on the parent. If the
        // parent has none, only the disabling is skipped; colour and text are still written.
        if (Maybe<Mut<UiButton>> button = widgets.buttons.get(parent.entity);
            button && button->get().disabled != reason) {
            (*button)->disabled = reason;
        }
        color.set_if_neq(ui::TextColor{reason ? lobby_look::muted : lobby_look::gold});
        set_text_if_neq(text, enter_label_text(label, facts, steps.queue.get()));
    }
}

}  // namespace vornhall::play
