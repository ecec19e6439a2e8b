#pragma once
// The model plugin with the interface layer on a render world without a window, for the
// sharpened image tests: source images with a fine pattern and image nodes of given sizes
// under one root that lets them keep their size.

#include <cstdint>
#include <utility>

#include <glm/vec2.hpp>

#include "engine/input/input_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/art/fixtures.hpp"
#include "client/wc3/image/sharp.hpp"
#include "client/wc3/tests/model_app.hpp"

namespace vornhall::wc3::testing {

/// An sRGB image of `width` × `height` with one-pixel stripes and a diagonal, so a copy made
/// from the wrong image or at the wrong size shows.
inline render::Image striped_image(std::uint32_t width, std::uint32_t height) {
    render::Image image = render::make_solid_image(width, height, glm::u8vec4(255));
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = &(*image.data)[(std::size_t{y} * width + x) * 4];
            const bool stripe = x % 2 == 0;
            const bool diagonal = x * height / width == y;
            p[0] = diagonal ? 255 : (stripe ? 230 : 20);
            p[1] = diagonal ? 200 : (stripe ? 180 : 40);
            p[2] = diagonal ? 0 : (stripe ? 60 : 90);
        }
    }
    return image;
}

/// The model plugin, the input and interface plugins, and a `size` surface at `scale`.
class SharpApp {
public:
    explicit SharpApp(glm::vec2 size = {800.0f, 600.0f}, float scale = 1.0f) {
        app.app.add_plugins(input::InputPlugin{}, ui::UiPlugin{});
        app.add_plugin();
        app.serve(art::minimal_pack());
        world().insert_resource(ui::UiSurface{size, scale});
        ui::Node column;
        column.flex_direction = ui::FlexDirection::Column;
        column.align_items = ui::AlignItems::Start;
        root = world().spawn(column);
    }

    [[nodiscard]] ecs::World& world() { return app.world(); }
    [[nodiscard]] render::RenderWorld& pixels() { return world().resource<render::RenderWorld>(); }
    [[nodiscard]] SharpImages& sharp() { return world().resource<SharpImages>(); }

    /// Adds a striped source image to the render world, registered for sharpening or not.
    render::Handle<render::Image> add_source(std::uint32_t width, std::uint32_t height,
                                             bool is_registered = true) {
        const render::Handle<render::Image> image =
            pixels().images.add(striped_image(width, height));
        if (is_registered) {
            register_sharp_image(sharp(), image);
        }
        return image;
    }
    /// An image node of `width` × `height` logical pixels under the root.
    ecs::Entity add_node(render::Handle<render::Image> image, ui::Val width, ui::Val height,
                         ui::ImageMode mode = ui::ImageMode::Stretch) {
        ui::Node node;
        node.width = width;
        node.height = height;
        ui::ImageNode shown;
        shown.image = image;
        shown.mode = mode;
        return add(std::move(node), std::move(shown));
    }
    ecs::Entity add(ui::Node node, ui::ImageNode image) {
        const ecs::Entity e = world().spawn(std::move(node), std::move(image));
        (void)world().set_parent(e, root);
        return e;
    }
    [[nodiscard]] render::Handle<render::Image> shown(ecs::Entity e) {
        return world().get<ui::ImageNode>(e)->image;
    }
    /// The size of the image a node shows.
    [[nodiscard]] glm::uvec2 shown_size(ecs::Entity e) {
        const render::Image* image = pixels().images.get(shown(e));
        return image != nullptr ? glm::uvec2(image->width, image->height) : glm::uvec2(0);
    }
    /// Runs `n` frames.
    void frames(int n = 3) {
        for (int i = 0; i < n; ++i) {
            app.frame();
        }
    }

    ModelApp app;
    ecs::Entity root;
};

}  // namespace vornhall::wc3::testing
