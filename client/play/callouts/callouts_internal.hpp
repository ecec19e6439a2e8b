#pragma once
// The callouts' systems, shared by the plugin's build and the tests.

#include "engine/app/app.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/input/input_state.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/callouts/callouts.hpp"
#include "client/play/chat/chat.hpp"
#include "client/play/plates/plates.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/shared/input_links.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/scoreboard_links.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/sounds_record.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/settings/settings_plugin.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/toolkit/ui.hpp"
#include "client/wc3/sound/sound.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::play::detail {

/// What `callout_icon` reads to load an icon.
struct IconInputs {
    Icons& icons;
    const IconSource* source;
    const content::visuals::Visuals& visuals;
    /// Where a sender's portrait is registered for sharpening; none without the resource.
    SharpImages* sharp = nullptr;
};

/// The icon of a callout name from the visuals' `callouts` table; none without an entry or
/// while it loads.
[[nodiscard]] std::optional<render::Handle<render::Image>> callout_icon(IconInputs inputs,
                                                                        std::string_view name);

/// The keys and their bindings, and the menu that may be holding them.
struct WheelKeys : ecs::ParamGroup {
    ecs::Res<input::InputState> input;
    ecs::OptRes<Wheel> mouse_wheel;
    ecs::Res<Settings> settings;
    ecs::OptRes<toolkit::menu::MenuState> menu;
};

/// The interface's surface and scale and the world cameras.
struct WheelScreen : ecs::ParamGroup {
    ecs::OptRes<ui::UiSurface> surface;
    ecs::OptRes<ui::UiScale> scale;
    ecs::Query<const transform::Transform&, const render::Camera&, ecs::With<WorldCamera>> cameras;
};

/// Opens, follows, closes the wheel and sends its choice (`PlaySet::Input`).
void drive_callout_wheel(WheelKeys keys, ecs::NonSendMut<online::NetState> net,
                         ecs::Res<Content> content, WheelScreen screen,
                         ecs::OptRes<UnderDeck> under_deck, ecs::ResMut<CalloutWheel> wheel,
                         ecs::ResMut<CastFeedback> feedback);

/// Rebuilds the wheel's interface tree when the wheel changed; despawns it when closed.
void draw_callout_wheel(ecs::Res<CalloutWheel> wheel,
                        ecs::Query<ecs::Entity, const WheelRoot&> roots, ecs::ResMut<Icons> icons,
                        ecs::OptRes<IconSource> source, ecs::Res<content::visuals::Visuals> visuals,
                        ecs::Commands cmds);

/// What the banners are drawn with: icons, their sources and the class colours.
struct CalloutArt : ecs::ParamGroup {
    ecs::ResMut<Icons> icons;
    ecs::OptRes<IconSource> source;
    ecs::OptResMut<SharpImages> sharp;
    ecs::Res<content::visuals::Visuals> visuals;
    ecs::OptRes<scoreboard::ClassColors> colors;
};

/// The banner columns, the banners and the marks over units.
struct CalloutWidgets : ecs::ParamGroup {
    ecs::Query<ecs::Entity, ecs::With<BannerColumn>> columns;
    ecs::Query<ecs::Entity, const Banner&> banners;
    ecs::Query<ecs::Entity, ecs::With<Mark>> marks;
};

/// What a callout says: the sounds, the chat lines and the sound cues.
struct CalloutSay : ecs::ParamGroup {
    ecs::OptRes<Sounds> sounds;
    ecs::MessageWriter<ShowLine> lines;
    ecs::MessageWriter<wc3::SoundCue> cues;
};

/// Shows the heard callouts: chat line, sound, banner, floor ping and mark.
void show_callouts(ecs::MessageReader<online::ServerEvent> events,
                   ecs::NonSend<online::NetState> net, ecs::Res<Settings> settings,
                   ecs::Res<Content> content, CalloutSay say, CalloutArt art,
                   CalloutWidgets widgets, ecs::Commands cmds);

/// Fades the banners in their fifth second and despawns them at five.
void update_banners(ecs::NonSend<online::NetState> net,
                    ecs::Query<ecs::Entity, const Banner&> banners,
                    ecs::Query<const ecs::Children&> children, ecs::Query<ui::TextColor&> texts,
                    ecs::Query<ui::ImageNode&> images, ecs::Commands cmds);

/// Where a point of the world lands on the screen: plate heights, the interface's scale and
/// surface and the cameras.
struct MarkScreen : ecs::ParamGroup {
    ecs::Res<PlateHeights> heights;
    ecs::OptRes<ui::UiScale> scale;
    ecs::OptRes<ui::UiSurface> surface;
    ecs::Query<const transform::GlobalTransform&, const render::Camera&, ecs::With<WorldCamera>>
        cameras;
};

/// Places the mark over its opponent, hides it while it cannot be placed, despawns it at
/// its expiry.
void place_marks(ecs::NonSend<online::NetState> net, ecs::Res<UnitEntities> units, MarkScreen view,
                 ecs::Query<const transform::GlobalTransform&, ecs::Without<render::Camera>> placed,
                 ecs::Query<ecs::Entity, const Mark&, ui::Node&, transform::Visibility&> marks,
                 ecs::Commands cmds);

/// Gives each floor ping its mesh and material, faces it along the camera, sizes and fades
/// it, and despawns it at 1.2 s.
void animate_floor_pings(
    ecs::NonSend<online::NetState> net, ecs::OptRes<PingMesh> mesh,
    ecs::OptResMut<render::RenderWorld> stores,
    ecs::Query<const transform::GlobalTransform&, ecs::With<WorldCamera>> cameras,
    ecs::Query<ecs::Entity, FloorPing&, transform::Transform&> pings, ecs::Commands cmds);

}  // namespace vornhall::play::detail
