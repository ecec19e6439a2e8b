/*
 * Turns presses on the talents page into roster edits and save orders, and the answers to those
 * saves into a status line. A press waits in `pick`; a talent press edits the roster's hero at
 * once and marks it in `unsaved_hero`, while a spec press gives an order right away and leaves the
 * roster alone. due_talent_save makes the order for marked edits once the quiet delay is over.
 * With a call in `save_call` neither path gives an order, so saves run one at a time until
 * poll_hero_save takes the answer and empties it.
 */
#include <utility>

#include "client/account/errors.hpp"
#include "client/play/lobby/talents/talents.hpp"

namespace vornhall::play {

std::string save_status_text(const SaveStatus& status) {
    if (std::holds_alternative<save_status::Saving>(status)) {
        return "Saving\u2026";
    }
    if (std::holds_alternative<save_status::Saved>(status)) {
        return "Saved.";
    }
    if (const auto* failed = std::get_if<save_status::Failed>(&status)) {
        return failed->text;
    }
    return {};
}

std::chrono::milliseconds quiet_delay(EditPlace place) {
    return place == EditPlace::Town ? std::chrono::milliseconds(500)
                                    : std::chrono::milliseconds(1000);
}

void follow_shown_hero(Talents& talents, const Roster& roster) {
    const account::Character* hero = open_hero(roster);
    std::optional<std::string> wanted;
    if (hero != nullptr) {
        wanted = hero->class_name;
    }
    // The same hero again keeps the pick and the status, so a failure text stays up. Unsaved edits
    // aren't touched on a change either, so closing the sheet doesn't cancel their save.
    if (wanted == talents.shown_hero) {
        return;
    }
    talents.shown_hero = std::move(wanted);
    talents.pick.reset();
    talents.status = save_status::Blank{};
}

std::optional<HeroSaveOrder> take_talent_pick(Talents& talents, Roster& roster, ecs::Duration now,
                                              EditPlace place, bool signed_in) {
    if (!talents.pick) {
        return std::nullopt;
    }
    const TalentPick pick = std::move(*talents.pick);
    // A moved-from optional still holds a value, so it needs the reset. Doing it before the checks
    // drops a refused pick for good.
    talents.pick.reset();
    if (!talents.shown_hero || !signed_in) {
        return std::nullopt;
    }
    if (const auto* talent = std::get_if<talent_pick::Talent>(&pick)) {
        account::Character* hero = find_hero(roster.heroes, *talents.shown_hero);
        // Pressing the talent already chosen must not restart the quiet delay.
        if (hero == nullptr || talent->row >= hero->talents.size() ||
            hero->talents[talent->row] == talent->id) {
            return std::nullopt;
        }
        hero->talents[talent->row] = talent->id;
        talents.unsaved_hero = talents.shown_hero;
        talents.changed_at = now;
        return std::nullopt;
    }
    const auto& spec = std::get<talent_pick::Spec>(pick);
    const account::Character* current = open_hero(roster);
    if (talents.save_call || talents.unsaved_hero || place != EditPlace::Town ||
        (current != nullptr && current->spec == spec.id)) {
        return std::nullopt;
    }
    HeroSaveOrder order{*talents.shown_hero, {}};
    order.body.spec = spec.id;
    talents.status = save_status::Saving{};
    return order;
}

SaveOutcome poll_hero_save(Talents& talents, Roster& roster) {
    if (!talents.save_call) {
        return SaveOutcome::None;
    }
    account::Polled<account::CallResult<account::Character>> polled = talents.save_call->poll();
    if (polled.state == account::CallState::Waiting) {
        return SaveOutcome::Running;
    }
    talents.save_call.reset();
    // NOTE: a call that ended without an answer counts as a lost connection, so later saves
    // are never blocked.
    if (polled.state == account::CallState::Gone || !*polled.outcome) {
        talents.unsaved_hero.reset();
        talents.status =
            save_status::Failed{polled.state == account::CallState::Gone
                                    ? account::connection_error_text(account::Trouble::Lost)
                                    : account::connection_error_text(polled.outcome->error())};
        return SaveOutcome::Failed;
    }
    account::Character saved = std::move(**polled.outcome);
    // A mark found here was set after the order was made, so the answer is older than the roster
    // and storing it would undo that press.
    if (talents.unsaved_hero == saved.class_name) {
        return SaveOutcome::Discarded;
    }
    store_saved_hero(roster, std::move(saved));
    talents.status = save_status::Saved{};
    return SaveOutcome::Stored;
}

std::optional<HeroSaveOrder> due_talent_save(Talents& talents, const Roster& roster,
                                             ecs::Duration now, EditPlace place) {
    // Exactly the delay is enough: with the last change at 300 ms and now at 800 ms in the town,
    // 500 < 500 is false.
    if (talents.save_call ||
        (talents.changed_at && now - *talents.changed_at < quiet_delay(place))) {
        return std::nullopt;
    }
    std::optional<std::string> unsaved = std::move(talents.unsaved_hero);
    talents.unsaved_hero.reset();
    if (!unsaved) {
        return std::nullopt;
    }
    talents.changed_at.reset();
    const account::Character* hero = find_hero(roster.heroes, *unsaved);
    if (hero == nullptr) {
        return std::nullopt;
    }
    HeroSaveOrder order{std::move(*unsaved), {}};
    // The list is read now, not at press time, so one order carries every edit so far.
    order.body.talents = hero->talents;
    talents.status = save_status::Saving{};
    return order;
}

}  // namespace vornhall::play
