// Saving the edited bar to the account, one call at a time: a deferred bar of another hero
// first, then the shown hero's bar once the quiet delay after its last change has passed.
// And the status line that tells the player how saving went.

#include <utility>

#include "engine/core/log.hpp"

#include "client/account/errors.hpp"
#include "client/account/session.hpp"
#include "client/base/launch_options.hpp"
#include "client/play/hotbar/hotbar.hpp"
#include "client/play/lobby/spellbook/spellbook_internal.hpp"
#include "client/play/shared/shared.hpp"

namespace vornhall::play::spellbook_systems {

using namespace ecs;

namespace {

constexpr std::string_view log_module = "spellbook";

/// Takes the running call's answer into the spellbook and the roster; false while it runs.
bool take_save_answer(Spellbook& book, Roster& roster, const content::Pack* pack);
/// Starts the save of `bar` for the hero `class_name`; false when a spell is not in the pack.
bool start_bar_save(Spellbook& book, const std::string& class_name,
                    const std::vector<content::SpellId>& bar, const content::Pack& pack,
                    const base::LaunchOptions& options, const account::Session& session);

}  // namespace

void save_spellbook(ResMut<Spellbook> book, ResMut<Roster> roster, Res<Content> content,
                    OptRes<account::Session> session, OptRes<base::LaunchOptions> options,
                    Res<Editing> editing, Res<RealTime> real) {
    const content::Pack* pack = content->pack.get();
    if (book.get().save_call) {
        // NOTE: polling is no change of the spellbook until the answer is there.
        if (!take_save_answer(book.bypass_change_detection(), roster.bypass_change_detection(),
                              pack)) {
            return;
        }
        book.set_changed();
        roster.set_changed();
    }
    if (!session || !options || pack == nullptr) {
        return;
    }
    if (book.get().deferred) {
        DeferredBar deferred = std::move(*book->deferred);
        book->deferred.reset();
        (void)start_bar_save(*book, deferred.class_name, deferred.bar, *pack, options.get(),
                             session.get());
        return;
    }
    const Spellbook& now = book.get();
    if (!now.hero || now.held || now.ghost || !now.dirty) {
        return;
    }
    if (now.changed_at && real->elapsed - *now.changed_at < quiet_delay(editing->place)) {
        return;
    }
    Spellbook& state = *book;
    state.dirty = false;
    state.changed_at.reset();
    state.status = save_status::Saving{};
    const std::vector<content::SpellId> bar = state.bar;
    if (!start_bar_save(state, *state.hero, bar, *pack, options.get(), session.get())) {
        state.status = save_status::Blank{};
    }
}

void show_status_line(Res<Spellbook> book,
                      Query<ui::Text&, ui::TextColor&, With<StatusLine>> lines) {
    const std::string text = save_status_text(book->status);
    const ui::Color colour = status_colour(book->status);
    for (auto [shown, shown_colour] : lines) {
        if (shown.get().value != text) {
            shown->value = text;
        }
        if (shown_colour.get().color != colour) {
            shown_colour->color = colour;
        }
    }
}

namespace {

bool take_save_answer(Spellbook& book, Roster& roster, const content::Pack* pack) {
    account::Polled<account::CallResult<account::Character>> polled = book.save_call->poll();
    if (polled.state == account::CallState::Waiting) {
        return false;
    }
    book.save_call.reset();
    const std::optional<std::string> saving = std::move(book.saving_hero);
    book.saving_hero.reset();
    const bool is_shown_hero = saving == book.hero;
    // NOTE: a call that ended without an answer counts as a lost connection, so a later
    // save is never blocked.
    if (polled.state == account::CallState::Gone || !*polled.outcome) {
        const account::Character* selected =
            roster.selected ? find_hero(roster.heroes, *roster.selected) : nullptr;
        if (is_shown_hero && !book.dirty && selected != nullptr && pack != nullptr) {
            book.bar = spell_ids_by_name(*pack, selected->loadout);
        }
        book.status = save_status::Failed{
            polled.state == account::CallState::Gone
                ? account::connection_error_text(account::Trouble::Lost)
                : account::connection_error_text(polled.outcome->error())};
        return true;
    }
    account::Character& stored = **polled.outcome;
    roster.resend = stored.class_name;
    if (account::Character* hero = find_hero(roster.heroes, stored.class_name)) {
        hero->loadout = std::move(stored.loadout);
    }
    if (is_shown_hero && !book.dirty) {
        book.status = save_status::Saved{};
    }
    return true;
}

bool start_bar_save(Spellbook& book, const std::string& class_name,
                    const std::vector<content::SpellId>& bar, const content::Pack& pack,
                    const base::LaunchOptions& options, const account::Session& session) {
    std::optional<std::vector<std::string>> names = collect_names_by_id(bar, pack);
    if (!names) {
        log::warn(log_module, "the {} bar isn't saved: a spell of it is not in the content",
                  class_name);
        return false;
    }
    account::CharacterBuild body;
    body.loadout = std::move(*names);
    book.save_call = account::save_character(options.server, session, class_name, body);
    book.saving_hero = class_name;
    return true;
}

}  // namespace
}  // namespace vornhall::play::spellbook_systems
