#pragma once
// The window's request for the player's attention: features that wait for the player (a found
// match's ready prompt, a duel challenge) keep their headline in `Attention` while they wait.
// Whenever the resource changes, a window in the background is asked to flash until the
// player brings it to the front; once nothing waits, the request is withdrawn.

#include <memory>
#include <optional>
#include <string>

#include "engine/app/app.hpp"

namespace vornhall::toolkit {

/// Adds `Attention` (empty) and runs `request_attention` in the frames in which it was
/// added or written (in no `PlaySet` phase, on the main thread).
struct AttentionPlugin {
    void build(ecs::App& app) const;
};

/// What waits for the player (resource; lives for the whole run). A writer sets only its own
/// field and only when the value differs, since any write asks again.
struct Attention {
    /// The found match's ready prompt headline while it waits for an answer.
    std::optional<std::string> match_ready;
    /// The duel challenge's text while it waits for an answer.
    std::optional<std::string> duel_challenge;

    /// Whether anything waits.
    [[nodiscard]] bool is_wanted() const noexcept {
        return match_ready.has_value() || duel_challenge.has_value();
    }
    bool operator==(const Attention&) const = default;
};

/// The windowing layer's attention operations for the windows the program has.
class AttentionWindows {
public:
    virtual ~AttentionWindows() = default;
    /// How many windows there are.
    [[nodiscard]] virtual int count() = 0;
    /// Whether window `index` has the keyboard focus.
    [[nodiscard]] virtual bool has_focus(int index) = 0;
    /// Asks for attention on window `index` until it is brought to the front.
    virtual void request(int index) = 0;
    /// Withdraws a request on window `index`.
    virtual void withdraw(int index) = 0;
};

/// Replaces the real window with other windows (resource; tests insert it). Without it the
/// primary window is used.
struct AttentionBackend {
    std::shared_ptr<AttentionWindows> windows;
};

}  // namespace vornhall::toolkit
