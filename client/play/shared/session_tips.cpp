/*
 * Feeds the tooltips from the running game session through one shared `SessionTipAnswers` object.
 * `build` hands that object to `SessionTips` as read-only and keeps a writable pointer to it in
 * the `TipAnswers` resource. `refresh_tip_answers` then replaces the object's contents on its runs
 * in `PlaySet::Session`, and the getters read whatever was written last. The pointer itself must
 * stay the same: a new object in the resource would leave `SessionTips` reading the old one.
 */
#include "client/play/shared/session_tips.hpp"

#include <algorithm>
#include <variant>

#include "engine/core/fatal.hpp"

#include "client/base/play_set.hpp"
#include "client/online/net_state.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/shared.hpp"
#include "session/receive.hpp"

namespace vornhall::play {

namespace {

void refresh_tip_answers(ecs::NonSend<online::NetState> net, ecs::ResMut<TipAnswers> tips);

}  // namespace

void SessionTipsPlugin::build(ecs::App& app) const {
    const Content* content = app.world().get_resource<Content>();
    TipParts* parts = app.world().get_resource<TipParts>();
    if (content == nullptr || parts == nullptr) {
        fail_startup("play", "the session's tips need the content and the tooltip parts first");
    }
    TipAnswers tips;
    // This copy of the pointer must be taken before `tips` is moved into the app below, because
    // the move leaves `tips.answers` null.
    parts->slots->session = std::make_shared<const SessionTips>(content->pack, tips.answers);
    app.insert_resource(std::move(tips))
        .add_systems(ecs::Update, ecs::system(refresh_tip_answers).in_set(PlaySet::Session));
}

SessionTips::SessionTips(std::shared_ptr<const content::Pack> pack,
                         std::shared_ptr<const SessionTipAnswers> answers)
    : pack_(std::move(pack)), answers_(std::move(answers)) {}

std::optional<double> SessionTips::now_ticks() const { return answers_->now_ticks; }

std::optional<std::uint32_t> SessionTips::ready_tick(std::uint16_t spell) const {
    const auto found = std::find_if(
        answers_->cooldowns.begin(), answers_->cooldowns.end(),
        [spell](const protocol::SpellCooldown& cooldown) { return cooldown.spell == spell; });
    // No entry means no known cooldown, which differs from an entry whose tick has already passed:
    // that one is still returned, and the caller has to compare it with the current tick.
    if (found == answers_->cooldowns.end()) {
        return std::nullopt;
    }
    return found->ready_at;
}

std::optional<std::pair<std::uint32_t, DampeningRules>> SessionTips::dampening() const {
    // Without an open match there is no tick to count dampening from, and without a pack there are
    // no rules to read.
    if (!answers_->open_tick || !pack_) {
        return std::nullopt;
    }
    const content::Rules& rules = pack_->rules;
    return std::pair{static_cast<std::uint32_t>(*answers_->open_tick),
                     DampeningRules{rules.dampening_start, rules.dampening_every,
                                    rules.dampening_initial, rules.dampening_step}};
}

namespace {

void refresh_tip_answers(ecs::NonSend<online::NetState> net, ecs::ResMut<TipAnswers> tips) {
    // Starting from empty answers makes old values vanish: once the session is gone, its clock,
    // cooldowns and open tick all read as absent after the next run.
    SessionTipAnswers fresh;
    if (const std::optional<session::GameSession>& live = net->session; live) {
        const auto [is_synced, ticks] = session::server_tick_now(*live, clock_now(*net));
        // An unsynced clock leaves the time empty but does not hold back the cooldowns, which are
        // read separately.
        if (is_synced) {
            fresh.now_ticks = ticks;
        }
        if (const protocol::Snapshot* newest = session::newest_snapshot(*live);
            newest != nullptr && newest->own) {
            fresh.cooldowns = newest->own->cooldowns;
            if (newest->phase) {
                // Only the `Open` phase carries this tick, so in any other phase the dampening is
                // absent.
                if (const auto* open = std::get_if<protocol::phase::Open>(&*newest->phase)) {
                    fresh.open_tick = open->tick;
                }
            }
        }
    }
    // NOTE: the answers are read through the tooltip sources, which nobody watches for changes.
    *tips.bypass_change_detection().answers = std::move(fresh);
}

}  // namespace

}  // namespace vornhall::play
