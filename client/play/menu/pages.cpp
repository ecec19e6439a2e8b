// The six settings pages of the game menu, stacked in the page panel's one grid cell; the
// refresh shows the one of `MenuState::page`.

#include <array>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "client/play/menu/menu.hpp"
#include "client/play/menu/menu_style.hpp"

namespace vornhall::play::menu {

using namespace vornhall::ecs;

namespace {

/// A group of the key bindings page: its title and its actions.
struct BindingGroup {
    // Both members only view their data and own nothing, so a group must be built from literals
    // and from arrays that live as long as the program, as the ones below do. A temporary array
    // would leave the span dangling.
    std::string_view title;
    std::span<const BoundAction> actions;
};

using K = BoundKind;
// The second number tells actions of one kind apart, counted from 0; kinds with a single action
// use 0. The order of the entries is the order of the rows on the page.
constexpr std::array<BoundAction, 5> movement{
    {{K::MoveForward, 0}, {K::MoveBack, 0}, {K::MoveLeft, 0}, {K::MoveRight, 0}, {K::Jump, 0}}};
// The size must be raised together with the list. Too many entries fail to compile, but a size
// larger than the list compiles and fills the rest with default actions, which would show up as
// extra rows.
constexpr std::array<BoundAction, 11> targeting{{{K::NextTarget, 0},
                                                 {K::SetFocus, 0},
                                                 {K::FocusMouseover, 0},
                                                 {K::TargetFocus, 0},
                                                 {K::TargetSelf, 0},
                                                 {K::TargetTeammate, 0},
                                                 {K::TargetTeammate, 1},
                                                 {K::TargetEnemy, 0},
                                                 {K::TargetEnemy, 1},
                                                 {K::TargetEnemy, 2},
                                                 {K::Inspect, 0}}};
constexpr std::array<BoundAction, 6> beside_bar{{{K::Opener, 0},
                                                 {K::ClassAbility, 0},
                                                 {K::ClassAbility, 1},
                                                 {K::ClassAbility, 2},
                                                 {K::Utility, 0},
                                                 {K::Utility, 1}}};
// Slots count from 0, so the eight slots of the bar are 0 to 7.
constexpr std::array<BoundAction, 8> action_bar{{{K::HotbarSlot, 0},
                                                 {K::HotbarSlot, 1},
                                                 {K::HotbarSlot, 2},
                                                 {K::HotbarSlot, 3},
                                                 {K::HotbarSlot, 4},
                                                 {K::HotbarSlot, 5},
                                                 {K::HotbarSlot, 6},
                                                 {K::HotbarSlot, 7}}};
constexpr std::array<BoundAction, 2> camera{{{K::ZoomIn, 0}, {K::ZoomOut, 0}}};
constexpr std::array<BoundAction, 3> interface{
    {{K::Sheet, 0}, {K::SocialPanel, 0}, {K::Callouts, 0}}};

// The groups are split by hand over two columns, from top to bottom. The left one holds 5 + 11 + 6
// = 22 bindings, the right one 8 + 2 + 3 = 13, so the left column sets how far the page scrolls.
const std::array<BindingGroup, 3> left_column{
    {{"Movement", movement}, {"Targeting", targeting}, {"Beside the Bar", beside_bar}}};
const std::array<BindingGroup, 3> right_column{
    {{"Action Bar", action_bar}, {"Camera", camera}, {"Interface", interface}}};

// The index is the page number and must follow the order of `tab_labels` in the menu window, or a
// tab would open a page with another heading.
constexpr std::array<std::string_view, 6> page_titles{
    "Controls", "Key Bindings", "Interface", "Communication", "Graphics", "Sound"};

/// Spawns a page root in the panel's grid cell, hidden; returns its content column.
ChildSpawner spawn_page(ChildSpawner& panel, std::uint8_t index);
void spawn_binding_column(ChildSpawner parent, std::span<const BindingGroup> groups);
void spawn_note(ChildSpawner parent, std::string_view text, float bottom_margin);
/// A row with a label and a tip on the left and `right`'s buttons on the right; returns the
/// right group.
Entity spawn_labelled_row(ChildSpawner parent, std::string_view label, std::string_view tip);
template <class Value, class Action, class Pick>
void spawn_choice_row(ChildSpawner parent, std::string_view label, std::string_view tip,
                      float width, std::span<const std::pair<std::string_view, Value>> choices);

void spawn_controls_page(ChildSpawner page);
void spawn_key_bindings_page(ChildSpawner page, bool in_world);
void spawn_interface_page(ChildSpawner page, bool in_world);
void spawn_communication_page(ChildSpawner page);
void spawn_graphics_page(ChildSpawner page);
void spawn_sound_page(ChildSpawner page);

// `callout` means something for `WheelCallout` alone; the other fields leave it at 0.
ToggleKind toggle(ToggleKind::Field field, std::uint8_t callout = 0) {
    return ToggleKind{field, callout};
}

}  // namespace

// Every page is built at once and stays in the tree, so turning a page only changes what is
// visible and a page keeps its scroll position meanwhile.
void spawn_settings_pages(MenuPlace place, ChildSpawner panel) {
    Commands& cmds = panel.cmds;
    ui::Node frame;
    // Absolute placement keeps the border out of the grid, where it would otherwise claim a cell.
    // It reaches 2 pixels past each side, is drawn above the pages, and ignores the pointer so
    // that clicks still reach the controls under it.
    frame.position_type = ui::PositionType::Absolute;
    frame.left = ui::px(-2);
    frame.right = ui::px(-2);
    frame.top = ui::px(-2);
    frame.bottom = ui::px(-2);
    cmds.spawn(frame, Skin{art::page_border, std::nullopt, SkinMode::Frame, 12.0f, 0.0f, ui::white},
               ui::ZIndex{1}, ui::Pickable::ignore())
        .set_parent(panel.entity);
    // Only the presence of a world counts here, so the town and a match get the same pages. The
    // two pages that differ in the lobby are the key bindings and the interface.
    const bool in_world = place.has_value();
    // `spawn_page` makes the empty page with its title and hands back the column inside it, which
    // the page's own function then fills. The numbers are those of the tabs.
    spawn_controls_page(spawn_page(panel, 0));
    spawn_key_bindings_page(spawn_page(panel, 1), in_world);
    spawn_interface_page(spawn_page(panel, 2), in_world);
    spawn_communication_page(spawn_page(panel, 3));
    spawn_graphics_page(spawn_page(panel, 4));
    spawn_sound_page(spawn_page(panel, 5));
}

namespace {

// A page is two nodes: an outer one that is bounded and scrolls, and an inner column that holds
// the content at its full height. `index` must be below 6, since the title lookup does not check
// it.
ChildSpawner spawn_page(ChildSpawner& panel, std::uint8_t index) {
    Commands& cmds = panel.cmds;
    ui::Node root;
    root.width = ui::px(540);
    // A minimum of zero lets the page be lower than its content. Otherwise a long page such as the
    // key bindings could push the grid row taller instead of scrolling.
    root.min_height = ui::px(0);
    root.flex_direction = ui::FlexDirection::Column;
    root.overflow = ui::Overflow{ui::OverflowAxis::Visible, ui::OverflowAxis::Scroll};
    // Each page names the same cell, so they lie on top of one another. Left to automatic
    // placement, they would be spread over cells of their own.
    root.grid_row = ui::GridPlacement{1, 1};
    root.grid_column = ui::GridPlacement{1, 1};
    // Every page starts hidden, the first one too; `Page{index}` is what lets the refresh find the
    // one to show.
    const Entity page =
        cmds.spawn(root, ui::ScrollPosition{},
                   transform::Visibility{transform::Visibility::Mode::Hidden}, Page{index},
                   Name{fmt::format("page {}", page_titles[index])})
            .set_parent(panel.entity)
            .id();
    ui::Node column;
    column.flex_direction = ui::FlexDirection::Column;
    column.row_gap = ui::px(5);
    // Without this the column would be squeezed to the height of the page, and there would be
    // nothing left to scroll.
    column.flex_shrink = 0.0f;
    const Entity content = cmds.spawn(column).set_parent(page).id();
    spawn_text(cmds, content, std::string(page_titles[index]), style::page_title);
    // The caller gets the inner column, not the page, so that its rows land below the title and
    // scroll with it.
    return ChildSpawner{content, cmds};
}

void spawn_note(ChildSpawner parent, std::string_view text, float bottom_margin) {
    ui::Node node;
    // The margin adds to the row gap of the column around the note: 4 here and a gap of 5 leave 9
    // pixels before the next row.
    node.margin.bottom = ui::px(bottom_margin);
    spawn_text(parent.cmds, parent.entity, std::string(text), style::page_note).insert(node);
}

Entity spawn_labelled_row(ChildSpawner parent, std::string_view label, std::string_view tip) {
    Commands& cmds = parent.cmds;
    const Entity row =
        cmds.spawn(settings_row_node(), ui::Pickable::ignore()).set_parent(parent.entity).id();
    ui::Node column;
    column.flex_direction = ui::FlexDirection::Column;
    const Entity labels = cmds.spawn(column, ui::Pickable::ignore()).set_parent(row).id();
    spawn_text(cmds, labels, std::string(label), style::label);
    spawn_text(cmds, labels, std::string(tip), style::tip);
    // The right group comes back empty, and the caller spawns its buttons into it. Both groups
    // belong to one row, so the labels stay beside their buttons.
    return cmds.spawn(right_group_node(), ui::Pickable::ignore()).set_parent(row).id();
}

// `Action` and `Pick` appear in no parameter, so callers have to name them. They name `Value` as
// well, because it cannot be deduced when a `std::array` is passed for the span.
template <class Value, class Action, class Pick>
void spawn_choice_row(ChildSpawner parent, std::string_view label, std::string_view tip,
                      float width, std::span<const std::pair<std::string_view, Value>> choices) {
    const Entity right = spawn_labelled_row(parent, label, tip);
    // Buttons appear from left to right in the order of `choices`. Each value goes both into the
    // action that sets it and into the pick that marks which choice the button stands for, so the
    // two cannot disagree.
    for (const auto& [words, value] : choices) {
        const Entity button =
            spawn_menu_button(ChildSpawner{right, parent.cmds}, width,
                              Label{std::string(words), style::choice_label.size,
                                    style::choice_label.color},
                              Action{value});
        parent.cmds.entity(button).insert(Picks{Pick{value}});
    }
}

void spawn_binding_column(ChildSpawner parent, std::span<const BindingGroup> groups) {
    Commands& cmds = parent.cmds;
    ui::Node node;
    // Two columns of 258 and the gap of 24 between them make 540, the width of a page. Changing
    // one of these numbers means changing the others.
    node.width = ui::px(258);
    node.flex_direction = ui::FlexDirection::Column;
    node.row_gap = ui::px(3);
    const Entity column = cmds.spawn(node, ui::Pickable::ignore()).set_parent(parent.entity).id();
    for (const BindingGroup& group : groups) {
        spawn_section_header(ChildSpawner{column, cmds}, group.title);
        // Each binding gets a row of its own with the action's name on the left and its key button
        // on the right.
        for (const BoundAction& action : group.actions) {
            ui::Node row = settings_row_node();
            const Entity row_entity =
                cmds.spawn(row, ui::Pickable::ignore()).set_parent(column).id();
            ui::Node labels;
            labels.flex_direction = ui::FlexDirection::Column;
            const Entity label_column =
                cmds.spawn(labels, ui::Pickable::ignore()).set_parent(row_entity).id();
            spawn_text(cmds, label_column, action_name(action), style::label);
            const Entity right =
                cmds.spawn(right_group_node(), ui::Pickable::ignore()).set_parent(row_entity).id();
            // The label is empty because `BindingText` supplies the key's words. One action goes
            // into the text, the press and the pick, so the button shows, captures and marks the
            // same binding. Pressing it arms the capture, and pressing it again disarms it.
            const Entity button = spawn_value_button(
                ChildSpawner{right, cmds}, Label{{}, 13.0f, style::gold},
                MenuValue{menu_value::BindingText{action}}, 96.0f, menu_action::Capture{action});
            cmds.entity(button).insert(Picks{pick::CaptureBinding{action}});
        }
    }
}

void spawn_controls_page(ChildSpawner page) {
    spawn_section_header(page, "Camera");
    spawn_slider_row(page, SliderKind::CameraSpeed, "How fast dragging turns the camera.");
    spawn_slider_row(page, SliderKind::FieldOfView,
                     "How wide the view is across a 16:9 screen. A wider screen sees more at the "
                     "sides.");
    spawn_section_header(page, "Targeting");
    // The row is given only the toggle, with no words of its own, so its text has to come from the
    // kind.
    spawn_checkbox_row(page, toggle(ToggleKind::DeselectOnClick));
}

void spawn_key_bindings_page(ChildSpawner page, bool in_world) {
    Commands& cmds = page.cmds;
    spawn_note(page,
               "Click a binding, then press a key; hold Shift, Ctrl or Alt for a combination.",
               4.0f);
    ui::Node box;
    box.padding = ui::UiRect::all(ui::px(8));
    box.border = ui::UiRect::all(ui::px(1));
    box.column_gap = ui::px(12);
    box.align_items = ui::AlignItems::Center;
    const Entity quick =
        cmds.spawn(box, ui::BackgroundColor{ui::srgba(1.0f, 0.82f, 0.0f, 0.06f)},
                   ui::BorderColor::all(ui::srgba(0.62f, 0.50f, 0.25f, 0.45f)),
                   ui::Pickable::ignore())
            .set_parent(page.entity)
            .id();
    // Binding by pointing needs action buttons on the screen, which the lobby does not have. There
    // the box keeps its place and explains where the mode can be used.
    if (in_world) {
        spawn_menu_button(ChildSpawner{quick, cmds}, 180.0f,
                          Label{"Quick Keybind Mode", style::action_label.size,
                                style::action_label.color},
                          menu_action::StartQuickBind{});
        spawn_text(cmds, quick, "Point at an action button and press a key to bind it there.",
                   TextStyle{12.0f, ui::white});
    } else {
        spawn_note(ChildSpawner{quick, cmds},
                   "Quick Keybind Mode: open this menu in town or a match, then point at an action "
                   "button and press a key.",
                   0.0f);
    }
    ui::Node columns;
    columns.column_gap = ui::px(24);
    const Entity row = cmds.spawn(columns, ui::Pickable::ignore()).set_parent(page.entity).id();
    // The order of these two calls decides which column stands on the left.
    spawn_binding_column(ChildSpawner{row, cmds}, left_column);
    spawn_binding_column(ChildSpawner{row, cmds}, right_column);
}

void spawn_interface_page(ChildSpawner page, bool in_world) {
    Commands& cmds = page.cmds;
    spawn_section_header(page, "Layout");
    // No tip is passed, so this row has just its label and slider.
    spawn_slider_row(page, SliderKind::InterfaceScale, std::nullopt);
    spawn_checkbox_row(page, toggle(ToggleKind::LockActionBar));
    // The layout editor moves the frames of the world's HUD, so the lobby leaves the row out.
    // Pressing the button closes the menu and turns on `editing_layout`.
    if (in_world) {
        const Entity right = spawn_labelled_row(page, "HUD layout",
                                                "Drag the frames, bars and logs where you want "
                                                "them.");
        spawn_menu_button(ChildSpawner{right, cmds}, 90.0f,
                          Label{"Edit", style::action_label.size, style::action_label.color},
                          menu_action::EditLayout{});
    }
    spawn_section_header(page, "Name Plates");
    // A node of its own puts the two plate checkboxes side by side; spawned straight into the page
    // they would take a row each.
    ui::Node pair;
    pair.column_gap = ui::px(20);
    const Entity plates = cmds.spawn(pair, ui::Pickable::ignore()).set_parent(page.entity).id();
    spawn_checkbox_row(ChildSpawner{plates, cmds}, toggle(ToggleKind::EnemyPlates));
    spawn_checkbox_row(ChildSpawner{plates, cmds}, toggle(ToggleKind::FriendlyPlates));
    spawn_section_header(page, "Combat");
    // The list gives the order on the page. A new switch for this section needs its field added
    // here as well as in `ToggleKind`.
    for (ToggleKind::Field field :
         {ToggleKind::OutgoingNumbers, ToggleKind::IncomingNumbers, ToggleKind::OffscreenArrows,
          ToggleKind::CooldownNumbers, ToggleKind::DamageMeter, ToggleKind::ClassIcons,
          ToggleKind::ShowFps, ToggleKind::ShowLatency}) {
        spawn_checkbox_row(page, toggle(field));
    }
    spawn_section_header(page, "Replays");
    spawn_checkbox_row(page, toggle(ToggleKind::RecordMatches));
}

void spawn_communication_page(ChildSpawner page) {
    spawn_note(page, "In a match, hold the wheel's key, point at a callout and let go.", 4.0f);
    spawn_section_header(page, "Wheel");
    spawn_checkbox_row(page, toggle(ToggleKind::Teammates));
    spawn_section_header(page, "Add to the Wheel");
    // These rows share one field and differ only in the callout number, so the number is what
    // keeps their two switches apart.
    spawn_checkbox_row(page, toggle(ToggleKind::WheelCallout, 3));
    spawn_checkbox_row(page, toggle(ToggleKind::WheelCallout, 4));
}

void spawn_graphics_page(ChildSpawner page) {
    spawn_section_header(page, "Quality");
    for (ToggleKind::Field field :
         {ToggleKind::BakedLight, ToggleKind::Bloom, ToggleKind::Vignette,
          ToggleKind::SpellLighting, ToggleKind::WeaponTrails, ToggleKind::TargetOutline,
          ToggleKind::Weather, ToggleKind::Grass}) {
        spawn_checkbox_row(page, toggle(field));
    }
    static constexpr std::array<std::pair<std::string_view, ShadowQuality>, 4> shadows{
        {{"Off", ShadowQuality::Off},
         {"Low", ShadowQuality::Low},
         {"Medium", ShadowQuality::Medium},
         {"High", ShadowQuality::High}}};
    // The three type arguments belong together: the value, the action that stores it and the pick
    // that compares it. `apply_pressed_actions` writes the setting only when the pressed value
    // differs from the current one.
    spawn_choice_row<ShadowQuality, menu_action::SetShadows, pick::ShadowsValue>(
        page, "Shadows", "Lower reaches less far: fewer shadows to draw, faster.", 64.0f,
        shadows);
    // The tip below speaks of "to the left" and "to the right", so the order of these entries is
    // part of its meaning and cannot change alone.
    static constexpr std::array<std::pair<std::string_view, Antialiasing>, 4> smoothing{
        {{"Off", Antialiasing::Off},
         {"FXAA", Antialiasing::Fxaa},
         {"SMAA", Antialiasing::Smaa},
         {"MSAA", Antialiasing::Msaa}}};
    spawn_choice_row<Antialiasing, menu_action::SetAntialiasing, pick::AntialiasingValue>(
        page, "Anti-aliasing",
        "Faster to the left, smoother to the right. MSAA looks best on models and leaves but "
        "costs the most on weak graphics cards.",
        64.0f, smoothing);
    spawn_section_header(page, "Motion");
    spawn_checkbox_row(page, toggle(ToggleKind::OpeningFlyOver));
    spawn_section_header(page, "Display");
    spawn_slider_row(page, SliderKind::Brightness,
                     "Brighten the world for a dim screen, or darken it. The interface keeps its "
                     "own.");
    static constexpr std::array<std::pair<std::string_view, Screen>, 3> screens{
        {{"Windowed", Screen::Windowed},
         {"Borderless", Screen::Borderless},
         {"Fullscreen", Screen::Fullscreen}}};
    // The buttons are 92 wide instead of 64 to fit the longer words; three of them take 276
    // pixels, against 256 for the four of the rows above.
    spawn_choice_row<Screen, menu_action::SetScreen, pick::ScreenValue>(
        page, "Window", "Alt+Enter switches between a window and full screen.", 92.0f, screens);
    spawn_checkbox_row(page, toggle(ToggleKind::Vsync));
}

void spawn_sound_page(ChildSpawner page) {
    spawn_section_header(page, "Volume");
    // The sliders stand in this order, with the master volume first. None has a tip.
    for (SliderKind kind : {SliderKind::MasterVolume, SliderKind::EffectsVolume,
                            SliderKind::VoiceVolume, SliderKind::InterfaceVolume,
                            SliderKind::AmbienceVolume, SliderKind::MusicVolume}) {
        spawn_slider_row(page, kind, std::nullopt);
    }
    spawn_checkbox_row(page, toggle(ToggleKind::Stereo));
}

}  // namespace
}  // namespace vornhall::play::menu
