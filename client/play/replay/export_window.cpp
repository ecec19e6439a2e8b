// The export window with its five rows of options, and the progress panel shown in the
// window while a video is saved.

#include <array>

#include "engine/app/state.hpp"

#include "client/base/states.hpp"
#include "client/play/replay/export.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play::replay {

using namespace ecs;

namespace {

namespace look {
constexpr ui::Color gold = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
constexpr ui::Color body = ui::srgba(0.8f, 0.78f, 0.72f, 1.0f);
constexpr ui::Color selected = ui::srgba(1.0f, 0.82f, 0.30f, 1.0f);
constexpr ui::Color not_selected = ui::srgba(0.62f, 0.60f, 0.56f, 1.0f);
// The not-selected colour at about a third of its opacity.
constexpr ui::Color unavailable = ui::srgba(0.62f, 0.60f, 0.56f, 0.35f);
constexpr ui::Color button_face = ui::srgba(0.12f, 0.10f, 0.08f, 0.95f);
constexpr ui::Color button_border = ui::srgba(0.62f, 0.50f, 0.25f, 1.0f);
constexpr ui::Color screen = ui::srgba(0.04f, 0.05f, 0.07f, 1.0f);
constexpr ui::Color preview_border = ui::srgba(0.62f, 0.50f, 0.25f, 0.5f);
constexpr ui::Color preview_ground = ui::srgba(0.0f, 0.0f, 0.0f, 1.0f);
constexpr ui::Color bar_border = ui::srgba(0.62f, 0.50f, 0.25f, 0.35f);
constexpr ui::Color bar_ground = ui::srgba(0.0f, 0.0f, 0.0f, 0.6f);
constexpr ui::Color bar_fill = ui::srgba(0.85f, 0.66f, 0.25f, 1.0f);
}  // namespace look

/// Where the panel's top edge stands when the screen has room, px.
constexpr float window_top = 150.0f;
/// The value of the panel's `Backdrop`, and that of the replay bar's panel.
constexpr float backdrop = 30.0f;
// Only used for bar_clearance; it has to follow the bar panel's own Backdrop value.
constexpr float bar_backdrop = 22.0f;
/// The room kept between the replay bar's node and the panel's, px: both frames stand out
/// past their nodes, and 6 px show between them.
constexpr float bar_clearance = panel_art::outset * (bar_backdrop + backdrop) + 6.0f;
/// The room kept under the panel's node, px: its frame and 4 px below it.
constexpr float bottom_clearance = panel_art::outset * backdrop + 4.0f;
/// The bar's bottom edge in one row, px, until the bar has been laid out.
constexpr float unmeasured_bar_bottom = 80.0f;

// The size and rate named here are set in export_frame; change both together.
constexpr std::string_view help_text =
    "Under 10 MB: 1080p at 30 fps, small enough for Discord; the longer the clip, the softer "
    "(best under about 30 seconds). Clip Start and Clip End on the replay bar mark part of the "
    "match to save. The video plays at the replay's speed: slow it on the bar for slow motion.";

// A pick's value is read by its kind: here and in the HUD row non-zero means yes, in the frame
// rate row it is the rate itself, and in the size and length rows it is the number stored in the
// choice.
constexpr std::array<PickOption, 2> file_options = {{
    {"MP4", {PickKind::File, 0}},
    {"Under 10 MB", {PickKind::File, 1}},
}};
// The last value has to equal vertical_size, which take_pick and export_frame compare it with.
constexpr std::array<PickOption, 4> size_options = {{
    {"1080p", {PickKind::Size, 0}},
    {"1440p", {PickKind::Size, 1}},
    {"4K", {PickKind::Size, 2}},
    {"Vertical", {PickKind::Size, 3}},
}};
constexpr std::array<PickOption, 2> rate_options = {{
    {"30 fps", {PickKind::FrameRate, 30}},
    {"60 fps", {PickKind::FrameRate, 60}},
}};
constexpr std::array<PickOption, 2> length_options = {{
    {"Whole match", {PickKind::Length, export_span::whole_match}},
    {"The clip", {PickKind::Length, export_span::clip}},
}};
constexpr std::array<PickOption, 2> hud_options = {{
    {"Shown", {PickKind::Hud, 1}},
    {"Hidden", {PickKind::Hud, 0}},
}};

/// A text of the export's screens: the interface font at normal weight with its shadow.
EntityCommands spawn_text(Commands& cmds, Entity parent, std::string_view text, float size,
                          ui::Color color) {
    EntityCommands spawned =
        cmds.spawn(ui::Text{std::string(text)}, ui::TextFont{{}, size, ui::FontWeight::Normal},
                   ui::TextColor{color}, interface_shadow());
    spawned.set_parent(parent);
    return spawned;
}

// Builds a plain function for each action, with the signature spawn_big_button takes, so that a
// click can run a system with its own parameters.
template <auto Action>
void run_action(Trigger<Clicked>, Commands cmds) {
    cmds.run_system_cached(Action);
}

/// A button of the window's last row and of the progress panel.
Entity spawn_big_button(Commands& cmds, Entity parent, std::string_view text,
                        void (*observer)(Trigger<Clicked>, Commands)) {
    ui::Node node;
    node.padding = ui::UiRect{ui::px(22), ui::px(22), ui::px(8), ui::px(8)};
    node.border = ui::UiRect::all(ui::px(1));
    node.justify_content = ui::JustifyContent::Center;
    node.align_items = ui::AlignItems::Center;
    EntityCommands button =
        cmds.spawn(node, ui::BackgroundColor{look::button_face},
                   ui::BorderColor::all(look::button_border), UiButton{}, Carved{},
                   Name{std::string(text)});
    button.set_parent(parent).observe(observer);
    const Entity id = button.id();
    // The label lets the pointer through, so the click's target is the button and not its text.
    spawn_text(cmds, id, text, 14.0f, look::gold).insert(ui::Pickable::ignore());
    return id;
}

/// The click on an option: its text child's pick, taken into the choices.
void choose_pick(Trigger<Clicked> click, Query<const Children&> children,
                 Query<const ExportPick&> picks, ResMut<ExportChoice> choice) {
    // The target is the button, while the pick sits on its text child, so the children are
    // searched. The first pick found settles the click.
    const auto kids = children.get(click.target());
    if (!kids) {
        return;
    }
    for (const Entity child : kids->list) {
        if (const auto pick = picks.get(child)) {
            // The pick is tried on a copy and written back only when accepted, so a refused one
            // leaves the resource untouched.
            ExportChoice changed = choice.get();
            if (take_pick(*pick, changed)) {
                *choice = changed;
            }
            return;
        }
    }
}

}  // namespace

// Works out how an option is drawn from the current choice alone. The cases that return
// Unavailable match the ones take_pick refuses; a rule changed in one must be changed in the
// other, or a greyed option would still work or a normal-looking one do nothing.
PickLook pick_look(const ExportPick& pick, const ExportChoice& choice) {
    switch (pick.kind) {
        case PickKind::File:
            // With MP4 (value 0) and `under_10_mb` false, both sides are false and the option is
            // selected.
            return (pick.value != 0) == choice.under_10_mb ? PickLook::Selected
                                                           : PickLook::NotSelected;
        case PickKind::Size:
            // 1440p and 4K don't fit the fixed 1080p of a small file; 1080p and Vertical stay open
            // as they only settle the orientation.
            if (choice.under_10_mb && (pick.value == 1 || pick.value == 2)) {
                return PickLook::Unavailable;
            }
            return pick.value == choice.size ? PickLook::Selected : PickLook::NotSelected;
        case PickKind::FrameRate:
            if (choice.under_10_mb) {
                return PickLook::Unavailable;
            }
            return pick.value == choice.fps ? PickLook::Selected : PickLook::NotSelected;
        case PickKind::Length:
            // One marked end is enough, because export_span_of fills in the other from the replay.
            if (pick.value == export_span::clip && !choice.clip_start && !choice.clip_end) {
                return PickLook::Unavailable;
            }
            return pick.value == choice.span ? PickLook::Selected : PickLook::NotSelected;
        case PickKind::Hud:
            return (pick.value != 0) == choice.hud ? PickLook::Selected : PickLook::NotSelected;
    }
    return PickLook::NotSelected;
}

// Returns whether the pick was taken; on false the choice is unchanged. A click on the option
// already chosen returns true too.
bool take_pick(const ExportPick& pick, ExportChoice& choice) {
    switch (pick.kind) {
        case PickKind::File:
            // Size and rate are kept as they were; export_frame overrides them while the small
            // file is on.
            choice.under_10_mb = pick.value != 0;
            return true;
        case PickKind::Size:
            if (choice.under_10_mb && pick.value != 0 && pick.value != vertical_size) {
                return false;
            }
            choice.size = static_cast<std::uint8_t>(pick.value);
            return true;
        case PickKind::FrameRate:
            // export_frame fixes the rate at 30 for a small file, so a pick here would have no
            // effect.
            if (choice.under_10_mb) {
                return false;
            }
            choice.fps = pick.value;
            return true;
        case PickKind::Length:
            if (pick.value == export_span::clip && !choice.clip_start && !choice.clip_end) {
                return false;
            }
            choice.span = static_cast<std::uint8_t>(pick.value);
            return true;
        case PickKind::Hud:
            choice.hud = pick.value != 0;
            return true;
    }
    return false;
}

void spawn_pick_row(Commands& cmds, Entity panel, std::string_view label,
                    std::span<const PickOption> options) {
    ui::Node row_node;
    row_node.column_gap = ui::px(6);
    row_node.align_items = ui::AlignItems::Center;
    const Entity row = cmds.spawn(row_node, Name{std::string(label)}).set_parent(panel).id();
    // A fixed label width makes the buttons of the rows start at the same x.
    ui::Node label_box;
    label_box.width = ui::px(90);
    const Entity box = cmds.spawn(label_box).set_parent(row).id();
    spawn_text(cmds, box, label, 13.0f, look::body);

    ui::Node button_node;
    button_node.padding = ui::UiRect{ui::px(10), ui::px(10), ui::px(4), ui::px(4)};
    button_node.border = ui::UiRect::all(ui::px(1));
    for (const PickOption& option : options) {
        EntityCommands button =
            cmds.spawn(button_node, ui::BackgroundColor{look::button_face},
                       ui::BorderColor::all(look::button_border), UiButton{}, Carved{},
                       Name{std::string(option.text)});
        button.set_parent(row).observe(choose_pick);
        // The pick goes on the text, not the button, because show_export_window recolours the
        // entity that has both ExportPick and TextColor, and choose_pick looks for it among the
        // button's children.
        const Entity id = button.id();
        spawn_text(cmds, id, option.text, 13.0f, look::not_selected)
            .insert(option.pick, ui::Pickable::ignore());
    }
}

void spawn_window(Commands& cmds) {
    // NOTE: the root fills the screen as a column, so that the room above the panel can give
    // way on a short screen and the panel keeps its own height instead of running off the
    // bottom.
    ui::Node root_node;
    root_node.position_type = ui::PositionType::Absolute;
    root_node.top = ui::px(0);
    root_node.width = ui::percent(100);
    root_node.height = ui::percent(100);
    root_node.flex_direction = ui::FlexDirection::Column;
    root_node.align_items = ui::AlignItems::Center;
    // Keeps the panel's frame, which stands out past its node, on the screen.
    root_node.padding.bottom = ui::px(bottom_clearance);
    // The root covers the screen, so it ignores the pointer; otherwise it could take clicks meant
    // for what lies under it, such as the replay bar.
    const Entity root =
        cmds.spawn(root_node, ExportWindow{}, ReplayUi{}, ui::GlobalZIndex{95},
                   ui::Pickable::ignore(), transform::Visibility{}, Name{"export window"},
                   DespawnOnExit<InWorld>{InWorld{}})
            .id();
    ui::Node spacer_node;
    // The spacer asks for 150 px but may shrink to its minimum, and keep_export_window_below_bar
    // replaces that minimum once the bar is measured. The panel's own shrink of 0 makes the spacer
    // give way instead.
    spacer_node.height = ui::px(window_top);
    spacer_node.min_height = ui::px(unmeasured_bar_bottom + bar_clearance);
    spacer_node.flex_shrink = 1.0f;
    cmds.spawn(spacer_node, ExportSpacer{}, ui::Pickable::ignore()).set_parent(root);
    ui::Node panel_node;
    panel_node.flex_shrink = 0.0f;
    panel_node.flex_direction = ui::FlexDirection::Column;
    panel_node.min_width = ui::px(440);
    panel_node.padding = ui::UiRect::all(ui::px(6));
    panel_node.row_gap = ui::px(8);
    const Entity panel =
        cmds.spawn(panel_node, ReplayUi{}, Backdrop{backdrop}, Name{"export panel"})
            .set_parent(root)
            .id();
    spawn_text(cmds, panel, "Save Video", 18.0f, look::gold);
    spawn_pick_row(cmds, panel, "File", file_options);
    spawn_pick_row(cmds, panel, "Size", size_options);
    spawn_pick_row(cmds, panel, "Frame rate", rate_options);
    spawn_pick_row(cmds, panel, "Length", length_options);
    spawn_pick_row(cmds, panel, "HUD", hud_options);
    EntityCommands help = spawn_text(cmds, panel, help_text, 12.0f, look::body);
    ui::Node help_node;
    // Without a limit the long help line would widen the panel instead of wrapping.
    help_node.max_width = ui::px(440);
    help.insert(help_node);

    ui::Node buttons_node;
    buttons_node.column_gap = ui::px(10);
    buttons_node.justify_content = ui::JustifyContent::End;
    const Entity buttons = cmds.spawn(buttons_node).set_parent(panel).id();
    spawn_big_button(cmds, buttons, "Cancel", run_action<close_export_window>);
    // start_export closes the window itself once it succeeds, so a refused start leaves it open
    // for another pick.
    spawn_big_button(cmds, buttons, "Save", run_action<start_export>);
}

void show_export_window(Query<Entity, With<ExportWindow>> windows, Res<ExportChoice> choice,
                        OptRes<Exporting> exporting, Query<const ExportPick&, ui::TextColor&> picks,
                        Commands cmds) {
    const bool wanted = choice->open && !exporting;
    std::optional<Entity> window;
    for (const Entity e : windows) {
        window = e;
        break;
    }
    if (wanted && !window) {
        spawn_window(cmds);
    } else if (!wanted && window) {
        cmds.entity(*window).despawn();
    }
    // Runs on each update, so the colours follow a pick, a clip mark or a changed file type
    // without being told. A text spawned above starts as not selected and is coloured once it
    // turns up in this query.
    for (auto [pick, color] : picks) {
        ui::Color wanted_color = look::not_selected;
        switch (pick_look(pick, *choice)) {
            case PickLook::Selected:
                wanted_color = look::selected;
                break;
            case PickLook::Unavailable:
                wanted_color = look::unavailable;
                break;
            case PickLook::NotSelected:
                break;
        }
        color.set_if_neq(ui::TextColor{wanted_color});
    }
}

void keep_export_window_below_bar(Query<const ui::ComputedNode&, With<BarPanel>> bars,
                                  Query<ui::Node&, With<ExportSpacer>> spacers) {
    float bottom = unmeasured_bar_bottom;
    for (const ui::ComputedNode& bar : bars) {
        // A bar of zero height hasn't been laid out, so the default stays.
        if (bar.size.y > 0.0f) {
            // Turns physical pixels into logical ones, the unit of ui::px: a bottom edge at 120
            // with a scale factor of 2 is 120 * 0.5 = 60.
            bottom = bar.rect().max.y * bar.inverse_scale_factor;
        }
    }
    const ui::Val wanted = ui::px(bottom + bar_clearance);
    for (Mut<ui::Node> spacer : spacers) {
        if (spacer.get().min_height != wanted) {
            spacer->min_height = wanted;
        }
    }
}

// Builds the panel that covers the window while a video is saved. Its root is opaque and lies
// above the export window's 95, and ProgressRoot keeps it out of hide_replay_ui and
// aim_ui_at_export and lets end_export find and despawn it.
Entity spawn_progress(Commands& cmds, const ProgressPanel& panel) {
    ui::Node root_node;
    root_node.position_type = ui::PositionType::Absolute;
    root_node.width = ui::percent(100);
    root_node.height = ui::percent(100);
    root_node.justify_content = ui::JustifyContent::Center;
    root_node.align_items = ui::AlignItems::Center;
    const Entity root =
        cmds.spawn(root_node, ui::BackgroundColor{look::screen}, ReplayUi{}, ProgressRoot{},
                   ui::GlobalZIndex{100}, transform::Visibility{}, Name{"export progress"},
                   DespawnOnExit<InWorld>{InWorld{}})
            .id();
    ui::Node column;
    column.flex_direction = ui::FlexDirection::Column;
    column.align_items = ui::AlignItems::Center;
    column.padding = ui::UiRect::all(ui::px(6));
    column.row_gap = ui::px(10);
    const Entity body = cmds.spawn(column, Backdrop{30.0f}, Name{"export progress panel"})
                            .set_parent(root)
                            .id();
    spawn_text(cmds, body, "Saving Video", 20.0f, look::gold);
    spawn_text(cmds, body, panel.display_name, 13.0f, look::body);

    ui::Node frame_node;
    // The extra 2 px are the 1 px border on each side, so the picture inside keeps its full
    // preview size.
    frame_node.width = ui::px(panel.preview.x + 2.0f);
    frame_node.height = ui::px(panel.preview.y + 2.0f);
    frame_node.border = ui::UiRect::all(ui::px(1));
    frame_node.margin = ui::UiRect{ui::px(0), ui::px(0), ui::px(4), ui::px(4)};
    const Entity frame = cmds.spawn(frame_node, ui::BackgroundColor{look::preview_ground},
                                    ui::BorderColor::all(look::preview_border))
                             .set_parent(body)
                             .id();
    ui::Node image_node;
    image_node.width = ui::px(panel.preview.x);
    image_node.height = ui::px(panel.preview.y);
    ui::ImageNode picture;
    // This is the image the world camera draws into, so the preview shows the video as it is made.
    picture.image = panel.image;
    cmds.spawn(image_node, picture, Name{"export preview"}).set_parent(frame);

    spawn_text(cmds, body, panel.summary, 13.0f, look::body);
    ui::Node bar_node;
    bar_node.width = ui::px(panel.content_width);
    bar_node.height = ui::px(10);
    bar_node.border = ui::UiRect::all(ui::px(1));
    const Entity bar = cmds.spawn(bar_node, ui::BackgroundColor{look::bar_ground},
                                  ui::BorderColor::all(look::bar_border))
                           .set_parent(body)
                           .id();
    ui::Node fill_node;
    fill_node.width = ui::percent(0);
    fill_node.height = ui::percent(100);
    cmds.spawn(fill_node, ui::BackgroundColor{look::bar_fill}, ProgressFill{}).set_parent(bar);
    spawn_text(cmds, body, "Starting\u2026", 14.0f, look::gold).insert(Progress{});
    spawn_text(cmds, body, panel.hint, 12.0f, look::body);
    // Stop queues end_export with `cancel` set, which despawns this panel too.
    spawn_big_button(cmds, body, "Stop", run_action<stop_export>);
    return root;
}

// Only clears the flag; show_export_window despawns the window when it next runs.
void close_export_window(ResMut<ExportChoice> choice) { choice->open = false; }

}  // namespace vornhall::play::replay
