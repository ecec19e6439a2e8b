// The game session's part of the tooltip sources: the server's clock, the cooldowns of the
// newest own state and the open match's dampening, taken from the session every frame in
// `PlaySet::Session`.

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"

#include "client/play/shared/prelude.hpp"
#include "client/play/shared/tip_sources.hpp"
#include "content/pack/pack.hpp"
#include "protocol/snapshot_delta.hpp"

namespace vornhall::play {

/// Sets the session's part of `TipParts` and keeps its answers fresh. Add it after
/// `TipSourcesPlugin`; needs `Content` and the network plugin's `NetState`.
struct SessionTipsPlugin {
    void build(ecs::App& app) const;
};

/// The session's answers as of the last refresh.
struct SessionTipAnswers {
    /// Server time in fractional ticks, while the session's clock is synced.
    std::optional<double> now_ticks;
    /// The newest own state's cooldowns.
    std::vector<protocol::SpellCooldown> cooldowns;
    /// The tick the gates opened, while the newest snapshot holds an own state in an open
    /// match.
    std::optional<std::uint64_t> open_tick;
};

/// The session's part: the answers and the pack's dampening rules.
class SessionTips final : public SessionTipPart {
public:
    SessionTips(std::shared_ptr<const content::Pack> pack,
                std::shared_ptr<const SessionTipAnswers> answers);

    [[nodiscard]] std::optional<double> now_ticks() const override;
    [[nodiscard]] std::optional<std::uint32_t> ready_tick(std::uint16_t spell) const override;
    [[nodiscard]] std::optional<std::pair<std::uint32_t, DampeningRules>> dampening()
        const override;

private:
    std::shared_ptr<const content::Pack> pack_;
    std::shared_ptr<const SessionTipAnswers> answers_;
};

/// The answers the session's part reads (resource); the refresh writes through it.
struct TipAnswers {
    std::shared_ptr<SessionTipAnswers> answers = std::make_shared<SessionTipAnswers>();
};

}  // namespace vornhall::play
