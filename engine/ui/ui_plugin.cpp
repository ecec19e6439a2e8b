#include "engine/ui/ui_plugin.hpp"

#include <span>

#include "engine/core/embedded.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/ui/draw.hpp"
#include "engine/ui/ui_internal.hpp"

namespace vornhall::ui {

/// The fonts compiled into the program (DejaVu Sans, regular and bold).
std::span<const EmbeddedFile> embedded_font_files();

using namespace vornhall::ecs;
using namespace vornhall::ui::detail;

namespace {

/// The window system's clipboard.
class PlatformClipboard final : public ClipboardSource {
public:
    explicit PlatformClipboard(platform::Clipboard* clipboard) : clipboard_(clipboard) {}

    std::expected<std::string, std::string> read_text() override {
        const std::uint64_t ticket = clipboard_->request_text();
        platform::ClipboardRead read = clipboard_->poll(ticket);
        if (!read.is_done) {
            return std::unexpected(std::string("the clipboard has not answered"));
        }
        return read.result;
    }
    std::expected<void, std::string> write_text(const std::string& text) override {
        return clipboard_->set_text(text);
    }

private:
    platform::Clipboard* clipboard_;
};

void use_platform_clipboard(OptResMut<platform::ClipboardResource> platform_clipboard,
                            ResMut<UiClipboard> clipboard) {
    if (platform_clipboard) {
        clipboard->source = std::make_shared<PlatformClipboard>(
            &platform_clipboard.bypass_change_detection().clipboard);
    }
}

}  // namespace

std::expected<std::string, std::string> MemoryClipboard::read_text() {
    if (!has_text_) {
        return std::unexpected(std::string("the clipboard holds no text"));
    }
    return text_;
}

std::expected<void, std::string> MemoryClipboard::write_text(const std::string& text) {
    text_ = text;
    has_text_ = true;
    return {};
}

std::shared_ptr<const std::vector<std::uint8_t>> embedded_font(FontWeight weight) {
    static const auto make = [](std::string_view path) {
        const std::optional<std::string_view> bytes = find_embedded(embedded_font_files(), path);
        auto out = std::make_shared<std::vector<std::uint8_t>>();
        if (bytes) {
            out->assign(bytes->begin(), bytes->end());
        }
        return std::shared_ptr<const std::vector<std::uint8_t>>(std::move(out));
    };
    static const std::shared_ptr<const std::vector<std::uint8_t>> regular = make("DejaVuSans.ttf");
    static const std::shared_ptr<const std::vector<std::uint8_t>> bold =
        make("DejaVuSans-Bold.ttf");
    return weight == FontWeight::Bold ? bold : regular;
}

void UiPlugin::build(App& app) const {
    app.init_resource<UiSurface>()
        .init_resource<UiScale>()
        .init_resource<UiText>()
        .init_resource<UiStack>()
        .init_resource<UiLayoutStats>()
        .init_resource<HoverMap>()
        .init_resource<InputFocus>()
        .init_resource<UiClipboard>()
        .init_resource<UiDrawCache>();
    render::init_loaded_images(app);
    app.configure_sets(PreUpdate, sets(UiSystems::Input).after(input::InputSystems::Update))
        .configure_sets(PostUpdate, chain_sets(UiSystems::Layout, UiSystems::Stack))
        .configure_sets(Extract, sets(UiSystems::Draw)
                                     .after(render::RenderSystems::Extract)
                                     .before(render::RenderSystems::Draw))
        .add_systems(Startup, use_platform_clipboard)
        .add_systems(
            PreUpdate,
            // NOTE: the interaction and the cursor's place on each node are brought up to date
            // before the pointer events, so that the observer of a press that came with the
            // move to it (a slow frame's click) reads where the press is, not where the cursor
            // was a frame before.
            chain(update_hover_map, update_interactions, send_pointer_events, scroll_hovered_areas,
                  drop_dead_focus, focus_auto_focused, focus_on_press, navigate_tabs,
                  send_key_events, place_caret_on_press, edit_focused_text_input)
                .in_set(UiSystems::Input))
        .add_systems(PostUpdate, system(update_ui_surface).before(UiSystems::Layout))
        .add_systems(PostUpdate, system(upload_ui_images)
                                     .run_if(resource_exists<asset::Assets<asset::Image>>())
                                     .before(UiSystems::Layout))
        .add_systems(PostUpdate, system(compute_layout).in_set(UiSystems::Layout))
        .add_systems(PostUpdate, chain(update_stack, scroll_text_inputs).in_set(UiSystems::Stack))
        // NOTE: the render world keeps the last draw list, so a frame where nothing drawn
        // changed builds none.
        .add_systems(Extract, system(extract_ui).run_if(ui_needs_redraw).in_set(UiSystems::Draw));
}

void UiPlugin::finish(App& app) const {
    // NOTE: the default fonts live in the asset store when there is one, so a later
    // download can replace them by id.
    if (auto* fonts = app.world().get_resource<asset::Assets<asset::FontBytes>>()) {
        if (!fonts->contains(default_font_id)) {
            fonts->insert(default_font_id, asset::FontBytes{embedded_font(FontWeight::Normal)});
        }
        if (!fonts->contains(default_bold_font_id)) {
            fonts->insert(default_bold_font_id, asset::FontBytes{embedded_font(FontWeight::Bold)});
        }
    }
}

}  // namespace vornhall::ui
