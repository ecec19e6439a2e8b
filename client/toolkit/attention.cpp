/*
 * Turns a change of `Attention` into calls on the program's windows: with something waiting,
 * windows without focus are asked for attention, and with nothing waiting, requests are withdrawn.
 * The system talks only to the `AttentionWindows` interface, so a backend resource can stand in
 * for the adapter around the primary window.
 */
#include "client/toolkit/attention.hpp"

#include "engine/platform/window_plugin.hpp"

namespace vornhall::toolkit {

using namespace vornhall::ecs;

namespace {

void request_attention(Res<Attention> attention, OptRes<AttentionBackend> backend,
                       OptResMut<platform::PrimaryWindow> primary);

/// The primary window as the attention operations see it.
class PrimaryWindowAttention final : public AttentionWindows {
public:
    explicit PrimaryWindowAttention(platform::PrimaryWindow* primary) : primary_(primary) {}
    // The other methods dereference the window unchecked; a count of 0 without one keeps the loop
    // in `request_attention` from calling them.
    [[nodiscard]] int count() override {
        return primary_ != nullptr && primary_->window.has_value() ? 1 : 0;
    }
    [[nodiscard]] bool has_focus(int) override { return primary_->window->has_focus(); }
    void request(int) override { primary_->window->request_attention(); }
    void withdraw(int) override { primary_->window->cancel_attention(); }

private:
    platform::PrimaryWindow* primary_;
};

}  // namespace

void AttentionPlugin::build(App& app) const {
    app.init_resource<Attention>().add_systems(
        Update, system(request_attention).run_if(resource_changed<Attention>()));
}

namespace {

void request_attention(Res<Attention> attention, OptRes<AttentionBackend> backend,
                       OptResMut<platform::PrimaryWindow> primary) {
    PrimaryWindowAttention primary_windows(primary ? &primary.bypass_change_detection() : nullptr);
    // A backend resource whose `windows` is null also falls back to the primary window.
    AttentionWindows& windows = backend && backend->windows
                                    ? *backend->windows
                                    : static_cast<AttentionWindows&>(primary_windows);
    const bool is_wanted = attention->is_wanted();
    for (int i = 0; i < windows.count(); ++i) {
        if (!is_wanted) {
            windows.withdraw(i);
        } else if (!windows.has_focus(i)) {
            windows.request(i);
        }
    }
}

}  // namespace

}  // namespace vornhall::toolkit
