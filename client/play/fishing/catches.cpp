// The account's catches: read once each visit to the world through the account interface,
// on a thread of the call's own; the frame only looks whether the result has come.

#include "engine/core/log.hpp"

#include "client/account/calls.hpp"
#include "client/account/errors.hpp"
#include "client/account/session.hpp"
#include "client/base/launch_options.hpp"
#include "client/play/fishing/fishing.hpp"
#include "client/play/fishing/fishing_internal.hpp"

namespace vornhall::play::fishing::detail {

using namespace vornhall::ecs;

void fetch_catches(OptRes<account::Session> session, OptRes<base::LaunchOptions> options,
                   ResMut<Haul> haul) {
    if (session && options && !haul.get().requested) {
        // NOTE: dropping an older slot abandons its call; its result is thrown away.
        haul->requested = true;
        haul->pending = account::fetch_catches(options->server, *session);
    }
    if (!haul.get().pending) {
        return;
    }
    account::Polled<account::CallResult<account::Catches>> polled =
        haul.bypass_change_detection().pending->poll();
    if (polled.state == account::CallState::Waiting) {
        return;
    }
    haul->pending.reset();
    if (!polled.outcome) {
        return;
    }
    if (!*polled.outcome) {
        log::warn("fishing", "couldn't read the catches: {}",
                  account::connection_error_text(polled.outcome->error()));
        return;
    }
    haul->catches = std::move((*polled.outcome)->fish);
}

}  // namespace vornhall::play::fishing::detail
