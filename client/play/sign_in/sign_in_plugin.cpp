#include "client/play/sign_in/sign_in_plugin.hpp"

#include "client/play/sign_in/caps_lock.hpp"
#include "client/play/sign_in/field_focus.hpp"
#include "client/play/sign_in/secret_field.hpp"
#include "client/play/sign_in/systems.hpp"

namespace vornhall::sign_in {

using namespace ecs;

void SignInPlugin::build(App& app) const {
    app.init_resource<SignInScreen>()
        .init_resource<CapsLock>()
        .init_resource<base::UpdateStatus>()
        .add_systems(OnEnter{base::AppState::SignIn}, open_sign_in_screen)
        .add_systems(OnExit{base::AppState::SignIn}, give_notices_their_place_back);
    // NOTE: one strict order: an action a key requests is carried out in the same frame, a
    // call it starts is polled from that frame on, and an answer taken reaches the focus and
    // every display system in the same frame.
    app.add_systems(Update, chain(chain(submit_on_enter, run_form_action, poll_account_call,
                                        watch_caps_lock, finish_paste, focus_field),
                                  chain(show_form_state, update_tab_order, show_waiting_buttons,
                                        show_download_button, show_forgot_link, show_secret_fields,
                                        update_hints, color_field_borders))
                                .in_set(SignInSystems::Screen)
                                .run_if(in_state(base::AppState::SignIn)));
}

}  // namespace vornhall::sign_in
