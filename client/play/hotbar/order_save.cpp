// Saving the bar's order to the account: a drop queues the hero's loadout in the new slot
// order, and one call at a time sends it as the build's loadout, every other field null.

#include <utility>

#include "engine/core/log.hpp"

#include "client/account/errors.hpp"
#include "client/account/session.hpp"
#include "client/base/launch_options.hpp"
#include "client/play/hotbar/hotbar_internal.hpp"
#include "client/play/shared/playing_as.hpp"
#include "content/pack/lookups.hpp"
#include "content/pack/pack.hpp"

namespace vornhall::play {

namespace {

constexpr std::string_view log_target = "client::play::hotbar";

}  // namespace

std::vector<content::SpellId> order_bar_spells(std::span<const std::uint64_t> order,
                                               std::span<const content::SpellId> spells) {
    std::vector<content::SpellId> ordered;
    ordered.reserve(order.size());
    for (const std::uint64_t position : order) {
        if (position < spells.size()) {
            ordered.push_back(spells[position]);
        }
    }
    return ordered;
}

std::optional<std::vector<std::string>> collect_names_by_id(std::vector<content::SpellId> spells,
                                                            const content::Pack& pack) {
    std::vector<std::string> names;
    names.reserve(spells.size());
    for (const content::SpellId spell : spells) {
        const content::SpellEntry* entry = content::find_spell(pack, spell);
        if (entry == nullptr) {
            return std::nullopt;
        }
        names.push_back(entry->id);
    }
    return names;
}

namespace detail {

using namespace ecs;

void queue_order_save(const HotbarOrder& order, const PlayingAs* playing,
                      const session::GameSession* session, const content::Pack* pack,
                      OrderSave& save) {
    if (playing == nullptr || !playing->class_name || session == nullptr || pack == nullptr) {
        return;
    }
    const std::vector<content::SpellId>* bar = seated_bar(*session);
    if (bar == nullptr) {
        return;
    }
    // NOTE: an empty list or a spell outside the pack would save a shorter loadout over the
    // hero's whole bar; nothing is queued then.
    std::optional<std::vector<std::string>> names =
        bar->empty() ? std::nullopt
                     : collect_names_by_id(order_bar_spells(order.order, *bar), *pack);
    if (!names) {
        log::warn(log_target, "the bar's order isn't saved: the hero's spell list is {}",
                  bar->empty() ? "empty" : "not all in the content");
        return;
    }
    save.pending = OrderSave::Pending{*playing->class_name, std::move(*names)};
}

void save_hotbar_order(ResMut<OrderSave> save, OptRes<account::Session> session,
                       OptRes<base::LaunchOptions> options) {
    OrderSave& state = save.bypass_change_detection();
    if (state.in_flight) {
        account::Polled<account::CallResult<account::Character>> polled = state.in_flight->poll();
        if (polled.state == account::CallState::Waiting) {
            return;
        }
        state.in_flight.reset();
        // NOTE: a call that ended without an outcome counts as a lost connection.
        if (!polled.outcome) {
            log::warn(log_target, "couldn't save the hotbar's order: {}",
                      account::connection_error_text(account::CallError{account::Trouble::Lost}));
        } else if (!*polled.outcome) {
            log::warn(log_target, "couldn't save the hotbar's order: {}",
                      account::connection_error_text(polled.outcome->error()));
        }
    }
    if (!state.pending) {
        return;
    }
    OrderSave::Pending pending = std::move(*state.pending);
    state.pending.reset();
    if (!session || !options) {
        return;
    }
    account::CharacterBuild build;
    build.loadout = std::move(pending.loadout);
    state.in_flight = account::save_character(options->server, *session, pending.class_name, build);
}

}  // namespace detail
}  // namespace vornhall::play
