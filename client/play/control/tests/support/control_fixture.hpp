#pragma once
// Test support for the control displays: a pack of controlling, immune, tinting and plain
// auras over the cast checks' match fixture, their looks, and a headless app with the control
// and appear plugins whose session plays that match as unit 1.
//
//     test::ControlPack p;
//     p.match.put_aura(test::units::me, p.stun, test::units::enemy);
//     test::ControlApp app(p);
//     app.frame();

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/control/control.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/tests/support/tick_events.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::play::test {

/// An aura entry of `aura` from tick `start` to tick `end`.
inline protocol::UnitAura on(content::AuraId aura, std::uint32_t start, std::uint32_t end) {
    protocol::UnitAura entry;
    entry.aura = aura;
    entry.start = start;
    entry.end = end;
    return entry;
}

/// Icon paths of the fixture's looks.
namespace icon_paths {
inline constexpr std::string_view stun = "icons/stun.dds";
inline constexpr std::string_view immune = "icons/immune.dds";
inline constexpr std::string_view polymorph = "icons/polymorph.dds";
inline constexpr std::string_view kick = "icons/kick.dds";
inline constexpr std::string_view bolt = "icons/bolt.dds";
}  // namespace icon_paths

/// The image handles the fixture's icon cache answers with.
namespace icon_images {
inline constexpr std::uint32_t stun = 11;
inline constexpr std::uint32_t immune = 12;
inline constexpr std::uint32_t polymorph = 13;
inline constexpr std::uint32_t kick = 14;
inline constexpr std::uint32_t bolt = 15;
}  // namespace icon_images

/// The fixture's tints: frost's and fire's.
inline constexpr glm::vec3 frost_tint{0.6f, 0.8f, 1.0f};
inline constexpr glm::vec3 ember_tint{1.0f, 0.5f, 0.4f};

/// The match fixture's pack with auras of every kind the displays tell apart, and two
/// spells: the hero's bolt and the enemy's kick.
struct ControlPack {
    ControlPack() {
        using content::Control;
        stun = harmful({control(Control::Stun)}, "stun");
        root = harmful({control(Control::Root)}, "root");
        silence = harmful({control(Control::Silence)}, "silence");
        fear = harmful({control(Control::Fear)}, "fear");
        disorient = harmful({control(Control::Disorient)}, "disorient");
        immune_disorient =
            harmful({control(Control::Disorient), content::checked_modifier::ImmuneAll{}},
                    "immune_disorient");
        friendly_immune = match.add_aura(
            {content::checked_modifier::ImmuneAll{}, control(Control::Incapacitate)}, "shield");
        polymorph = harmful({control(Control::Incapacitate)}, "polymorph");
        match.pack.auras[polymorph].form = content::CheckedForm{};
        hex = harmful({control(Control::Disorient)}, "hex");
        match.pack.auras[hex].form = content::CheckedForm{};
        fear_then_horror =
            harmful({control(Control::Fear), control(Control::Horror)}, "fear_then_horror");
        plain = harmful({}, "plain");
        frozen = harmful({control(Control::Root)}, "frozen");
        burning = harmful({}, "burning");
        unknown = static_cast<content::AuraId>(match.pack.auras.size() + 40);
        bolt = match.add_spell(match.spell("bolt"));
        kick = match.add_spell(match.spell("kick"));
    }
    ControlPack(const ControlPack&) = delete;
    ControlPack& operator=(const ControlPack&) = delete;

    /// The looks: icons for the stun, the immunities, the polymorph and both spells (none for
    /// the root or the frozen aura); tints for frozen and burning.
    [[nodiscard]] content::visuals::Visuals visuals() const {
        content::visuals::Visuals made;
        made.auras[stun].icon = std::string(icon_paths::stun);
        made.auras[immune_disorient].icon = std::string(icon_paths::immune);
        made.auras[friendly_immune].icon = std::string(icon_paths::immune);
        made.auras[polymorph].icon = std::string(icon_paths::polymorph);
        made.auras[root] = {};
        made.auras[frozen].tint = content::visuals::Color{frost_tint.x, frost_tint.y, frost_tint.z};
        made.auras[burning].tint =
            content::visuals::Color{ember_tint.x, ember_tint.y, ember_tint.z};
        made.auras[unknown].tint = content::visuals::Color{0.1f, 0.1f, 0.1f};
        made.spells[bolt].icon = std::string(icon_paths::bolt);
        made.spells[kick].icon = std::string(icon_paths::kick);
        return made;
    }

    MatchFixture match;
    content::Pack& pack = match.pack;
    content::AuraId stun = 0;
    content::AuraId root = 0;
    content::AuraId silence = 0;
    content::AuraId fear = 0;
    content::AuraId disorient = 0;
    content::AuraId immune_disorient = 0;
    content::AuraId friendly_immune = 0;
    content::AuraId polymorph = 0;
    content::AuraId hex = 0;
    content::AuraId fear_then_horror = 0;
    content::AuraId plain = 0;
    content::AuraId frozen = 0;
    content::AuraId burning = 0;
    content::AuraId unknown = 0;
    content::SpellId bolt = 0;
    content::SpellId kick = 0;

private:
    static content::Modifier control(content::Control kind) {
        return content::checked_modifier::Control{kind};
    }
    content::AuraId harmful(std::vector<content::Modifier> modifiers, std::string name) {
        const content::AuraId id = match.add_aura(std::move(modifiers), std::move(name));
        match.pack.auras[id].harmful = true;
        return id;
    }
};

/// A headless app with the appear and control plugins in a match, whose pack and session are
/// taken from the fixture (one app per fixture) (unit 1 at server tick 1000 when the program clock
/// reads `match.now`). Frames last 25 ms; the server clock follows `match.now` only.
class ControlApp {
public:
    /// `before_start` may add plugins and resources (and replace the icon source) before the
    /// control plugins and the first frame.
    explicit ControlApp(ControlPack& p, const std::function<void(ecs::App&)>& before_start = {})
        : p_(p) {
        icons = std::make_shared<toolkit::test::TableIcons>();
        icons->ready(icon_paths::stun, icon_images::stun);
        icons->ready(icon_paths::immune, icon_images::immune);
        icons->ready(icon_paths::polymorph, icon_images::polymorph);
        icons->ready(icon_paths::kick, icon_images::kick);
        icons->ready(icon_paths::bolt, icon_images::bolt);
        app_.add_plugins(ecs::MinimalPlugins{})
            .insert_non_send_resource(online::make_net_state(nullptr))
            .insert_resource(p.visuals())
            .insert_resource(Content{std::make_shared<const content::Pack>(std::move(p.pack))})
            .insert_resource(IconSource{icons})
            .init_resource<Icons>()
            .init_resource<UnitEntities>()
            .add_message<online::ServerEvent>();
        add_app_states(app_);
        if (before_start) {
            before_start(app_);
        }
        app_.add_plugins(AppearPlugin{}, ControlPlugin{});
        toolkit::test::use_fixed_step(app_, std::chrono::milliseconds(25));
        net().session = std::move(p.match.sync());
        net().clocks.monotonic = [this] { return p_.match.now; };
        world().resource<ecs::NextState<AppState>>().set(AppState::Match);
        app_.update();
    }

    /// Puts the fixture's latest snapshot (as the test changed it) into the session.
    void publish() {
        session::GameSession& live = *net().session;
        live.match.snapshots.clear();
        live.match.snapshots.push(p_.match.newest);
    }
    /// Publishes one tick's events and runs a frame.
    void tick(std::uint64_t at, std::vector<protocol::SimEvent> events) {
        world().write_message(client::test::tick_event(at, std::move(events)));
        app_.update();
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            app_.update();
        }
    }
    /// The one entity with `C`.
    template <class C>
    [[nodiscard]] ecs::Entity the() {
        std::vector<ecs::Entity> found;
        for (auto [e, marker] : world().query<ecs::Entity, const C&>()) {
            (void)marker;
            found.push_back(e);
        }
        return found.size() == 1 ? found[0] : ecs::Entity::null();
    }
    template <class C>
    [[nodiscard]] const C& get(ecs::Entity e) {
        return *world().get<C>(e);
    }

    [[nodiscard]] ecs::World& world() { return app_.world(); }
    [[nodiscard]] ecs::App& app() { return app_; }
    [[nodiscard]] online::NetState& net() { return world().resource<online::NetState>(); }

    std::shared_ptr<toolkit::test::TableIcons> icons;

private:
    ControlPack& p_;
    ecs::App app_;
};

}  // namespace vornhall::play::test
