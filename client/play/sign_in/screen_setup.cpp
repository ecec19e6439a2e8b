// The screen's set-up on entering SignIn: which opening this is, the fresh screen state, the
// notices' place above the panel, and the camera, root, panel, title, busy text and form.

#include "engine/render/camera.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/focus.hpp"
#include "engine/ui/picking.hpp"

#include "client/play/sign_in/form.hpp"
#include "client/play/sign_in/systems.hpp"
#include "client/toolkit/toast.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::sign_in {

using namespace ecs;

namespace {

/// Where notices stand while the screen is shown: in the band above the panel, which is
/// centred, wide enough that a long one takes two or three lines there.
constexpr toolkit::ToastPlace notice_place{.top = 4.0f, .max_width = 960.0f};

/// Whether this opening saves a signed-in guest's progress.
bool opens_to_save(const SaveGuest* save_guest, const account::Session* session) noexcept {
    return save_guest != nullptr && session != nullptr && !session->account.email.has_value();
}

SignInScreen first_screen(bool save_progress) {
    SignInScreen screen;
    if (save_progress) {
        screen.status = Idle{};
        screen.mode = FormMode::SaveProgress;
    }
    return screen;
}

}  // namespace

void open_sign_in_screen(Commands cmds, OptRes<SaveGuest> save_guest,
                         OptRes<account::Session> session) {
    const bool save_progress =
        opens_to_save(toolkit::as_pointer(save_guest), toolkit::as_pointer(session));
    cmds.remove_resource<SaveGuest>();
    cmds.insert_resource(first_screen(save_progress));
    // NOTE: the panel's title stands where notices hang elsewhere.
    cmds.insert_resource(notice_place);

    render::Camera camera;
    camera.kind = render::CameraKind::Ui2d;
    cmds.spawn(camera, Name{"sign-in camera"},
               DespawnOnExit<base::AppState>{base::AppState::SignIn});

    ui::Node root_style;
    root_style.width = ui::percent(100);
    root_style.height = ui::percent(100);
    root_style.align_items = ui::AlignItems::Center;
    root_style.justify_content = ui::JustifyContent::Center;
    const Entity root = cmds.spawn(root_style, Name{"sign-in root"},
                                   DespawnOnExit<base::AppState>{base::AppState::SignIn})
                            .id();

    ui::Node panel_style;
    panel_style.flex_direction = ui::FlexDirection::Column;
    panel_style.align_items = ui::AlignItems::Center;
    panel_style.padding = ui::UiRect::axes(ui::px(28), ui::px(24));
    panel_style.row_gap = ui::px(10);
    const Entity panel =
        cmds.spawn(panel_style, toolkit::Backdrop{16.0f}, ui::TabGroup{}, Name{"sign-in panel"})
            .set_parent(root)
            .id();

    cmds.spawn(ui::Text{"Vornhall"}, ui::TextFont{{}, 28.0f, ui::FontWeight::Normal},
               ui::TextColor{form_colors::gold}, ui::TextShadow{form_colors::shadow, {1.0f, 1.0f}},
               ui::Pickable::ignore())
        .set_parent(panel);
    cmds.spawn(ui::Text{"Signing in\u2026"}, ui::TextFont{{}, 15.0f, ui::FontWeight::Normal},
               ui::TextColor{ui::white}, ui::TextShadow{form_colors::shadow, {1.0f, 1.0f}},
               ui::Pickable::ignore(), Busy{}, transform::Visibility{}, Name{"sign-in busy"})
        .set_parent(panel);

    ui::Node form_style;
    form_style.flex_direction = ui::FlexDirection::Column;
    form_style.align_items = ui::AlignItems::Center;
    form_style.row_gap = ui::px(6);
    const Entity form =
        cmds.spawn(form_style, Form{}, transform::Visibility{}, Name{"sign-in form"})
            .set_parent(panel)
            .id();
    spawn_form_contents(form, cmds);
}

void give_notices_their_place_back(Commands cmds) { cmds.insert_resource(toolkit::ToastPlace{}); }

}  // namespace vornhall::sign_in
