#pragma once
// Test doubles of the services the interface toolkit reads: an image cache loader answering
// from a table, a manifest holding texture sizes, and small stand-in art for streamed art.

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/render/render_world.hpp"

#include "client/toolkit/ui.hpp"
#include "client/wc3/format/manifest.hpp"

namespace vornhall::toolkit::test {

/// Answers image requests from a table; unknown paths are still on their way.
class TableIcons final : public IconLoader {
public:
    std::map<std::string, ImageAnswer, std::less<>> answers;
    int requests = 0;

    ImageAnswer load(std::string_view path) override {
        ++requests;
        auto it = answers.find(path);
        return it != answers.end() ? it->second : ImageAnswer{};
    }
    /// Makes `path` ready with a made-up image handle.
    void ready(std::string_view path, std::uint32_t index) {
        answers[std::string(path)] =
            ImageAnswer{ArtState::Ready, render::Handle<render::Image>{index, 0}};
    }
};

/// A manifest listing textures of the given sizes.
inline wc3::ManifestAsset manifest_with(
    std::initializer_list<std::pair<std::string_view, glm::uvec2>> textures) {
    wc3::ManifestAsset manifest;
    for (const auto& [path, size] : textures) {
        manifest.files[std::string(path)] = wc3::ManifestFile{
            std::string(path) + ".mip.png", wc3::file_kind::Texture{size.x, size.y}, 100};
    }
    return manifest;
}

/// Puts a loaded manifest in place (its store and the handle the loader keeps).
inline void load_manifest(ecs::World& world, wc3::ManifestAsset manifest) {
    auto& store = world.resource<asset::Assets<wc3::ManifestAsset>>();
    world.insert_resource(wc3::ManifestHandle{store.add(std::move(manifest))});
}

/// Sets the pixel at (`x`, `y`) of an RGBA8 image to `colour`.
inline void put_pixel(render::Image& image, int x, int y, glm::u8vec4 colour) {
    const std::size_t at =
        (static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 4;
    std::uint8_t* p = &(*image.data)[at];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = colour.a;
}

/// A square frame: an edge band of `edge` and corners of `corner` around a clear centre.
inline render::Image make_frame(int size, glm::u8vec4 edge, glm::u8vec4 corner) {
    render::Image image = render::make_solid_image(size, size, glm::u8vec4(0));
    const int band = size / 3;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool edge_x = x < band / 2 || x >= size - band / 2;
            const bool edge_y = y < band / 2 || y >= size - band / 2;
            glm::u8vec4 c(0);
            if (edge_x && edge_y) {
                c = corner;
            } else if (edge_x || edge_y) {
                c = edge;
            }
            put_pixel(image, x, y, c);
        }
    }
    return image;
}

/// A soft two-tone stone tile.
inline render::Image make_tile(int size, glm::u8vec4 light, glm::u8vec4 dark) {
    render::Image image = render::make_solid_image(size, size, light);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (((x / 4) + (y / 4)) % 2 == 0) {
                std::uint8_t* p = &(*image.data)[(y * size + x) * 4];
                p[0] = dark.r;
                p[1] = dark.g;
                p[2] = dark.b;
            }
        }
    }
    return image;
}

/// A piece of stand-in art and the asset path it stands in for.
struct StandInArt {
    std::string_view path;
    render::Image image;
};

/// The framed panels' border and background (`Backdrop`).
inline std::vector<StandInArt> panel_stand_in_art() {
    std::vector<StandInArt> art;
    art.push_back({panel_art::border, make_frame(24, glm::u8vec4(200, 160, 80, 255),
                                                 glm::u8vec4(140, 60, 30, 255))});
    art.push_back({panel_art::background, make_tile(16, glm::u8vec4(70, 64, 60, 255),
                                                    glm::u8vec4(50, 46, 44, 255))});
    return art;
}

/// Puts the art in the render world, makes `icons` answer its paths with it, and lists it
/// with its sizes in a loaded manifest (which replaces any manifest before). Returns the
/// render images, in the art's order.
inline std::vector<render::Handle<render::Image>> add_stand_in_art(ecs::World& world,
                                                                   TableIcons& icons,
                                                                   std::vector<StandInArt> art) {
    render::RenderWorld& pixels = world.resource<render::RenderWorld>();
    wc3::ManifestAsset manifest;
    std::vector<render::Handle<render::Image>> made;
    for (StandInArt& a : art) {
        manifest.files[std::string(a.path)] =
            wc3::ManifestFile{std::string(a.path),
                              wc3::file_kind::Texture{static_cast<std::uint32_t>(a.image.width),
                                                      static_cast<std::uint32_t>(a.image.height)},
                              0};
        const render::Handle<render::Image> handle = pixels.images.add(std::move(a.image));
        icons.answers[std::string(a.path)] = ImageAnswer{ArtState::Ready, handle};
        made.push_back(handle);
    }
    world.init_resource<asset::Assets<wc3::ManifestAsset>>();
    load_manifest(world, std::move(manifest));
    return made;
}

/// Every frame advances time by exactly `step`.
inline void use_fixed_step(ecs::App& app, std::chrono::milliseconds step) {
    app.world().insert_resource(ecs::TimeStep{std::chrono::duration_cast<ecs::Duration>(step)});
}

}  // namespace vornhall::toolkit::test
