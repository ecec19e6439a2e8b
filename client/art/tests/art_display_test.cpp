// The development pack drawn for real: every figure variant and prop in its rest pose, textured
// from the pack's own files, standing on ground tiled from a terrain atlas; and the druid beside
// the bodies of its forms, each at its shape's scale, as a match shows them. The pictures are
// written to "placeholder_art_screen.png" and "druid_forms_screen.png" in the working folder for
// a person to look at.

#include <cmath>
#include <numbers>
#include <string>
#include <variant>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/render/png_io.hpp"
#include "engine/render/renderer.hpp"

#include "client/art/development.hpp"
#include "client/art/rules.hpp"
#include "client/art/textures.hpp"
#include "client/tests/support/render_support.hpp"
#include "client/wc3/format/loaders.hpp"
#include "content/builtin/builtin_texts.hpp"
#include "content/pack/build.hpp"
#include "content/pack/lookups.hpp"
#include "content/visuals/lookups.hpp"

namespace vornhall::art {
namespace {

constexpr glm::ivec2 frame_size{960, 540};
const glm::vec4 background{0.55f, 0.7f, 0.85f, 1.0f};

/// Model units to world metres as the model code places them: a -90° turn about X, then 1/64.
glm::vec3 to_world(const wc3::Vec3& p) { return glm::vec3(p[0], p[2], -p[1]) / 64.0f; }

class Scene {
public:
    explicit Scene(const AssetPack& pack) : pack_(pack) {
        render::Camera camera;
        camera.transform =
            render::look_at(glm::vec3(0.0f, 8.0f, 19.0f), glm::vec3(0.0f, 0.5f, -1.0f));
        camera.tonemapping = render::Tonemapping::None;
        camera.clear = render::ClearKind::Custom;
        camera.clear_color = background;
        world.cameras.push_back(camera);
        render::DirectionalLight sun;
        sun.illuminance = 2500.0f;
        sun.direction = glm::vec3(-0.4f, -1.0f, -0.6f);
        world.directional_lights = {sun};
        world.ambient.brightness = 500.0f;
        team_color_ = image_of(draw_texture({.kind = TextureKind::Swatch, .tint = {200, 40, 40}}));
    }

    /// The image of a source path of the pack, decoded as the texture loader does.
    render::Handle<render::Image> texture(const std::string& source) {
        const wc3::ManifestFile* file = wc3::find_file(pack_.manifest, source);
        if (file == nullptr) {
            ADD_FAILURE() << source << " is not in the pack";
            return {};
        }
        auto image = wc3::decode_mip_texture(pack_.files.at(file->path), {});
        EXPECT_TRUE(image.has_value()) << source;
        return image ? world.images.add(std::move(*image)) : render::Handle<render::Image>{};
    }

    /// Draws a model of the pack at `at` (world metres) and `scale`, facing the camera.
    void place_model(const std::string& source, glm::vec3 at, float scale = 1.0f) {
        const wc3::ManifestFile* file = wc3::find_file(pack_.manifest, source);
        ASSERT_NE(file, nullptr) << source;
        auto loaded = wc3::decode_model_asset(pack_.files.at(file->path));
        ASSERT_TRUE(loaded.has_value()) << source;
        const wc3::ModelAsset& model = loaded->model;
        for (const wc3::Geoset& geoset : model.geosets) {
            const wc3::Layer& layer = model.materials.at(geoset.material).layers.at(0);
            const wc3::TextureSource& source_of = model.textures.at(layer.texture).source;
            render::StandardMaterial material;
            material.perceptual_roughness = 0.9f;
            material.reflectance = 0.2f;
            if (const auto* path = std::get_if<wc3::texture_source::Path>(&source_of)) {
                material.base_color_texture = texture(path->path);
            } else if (std::get<wc3::texture_source::Replaceable>(source_of).id == 1) {
                material.base_color_texture = team_color_;
            } else {
                continue;  // the team glow is drawn by the model code under a unit only
            }
            if (layer.filter_mode == wc3::FilterMode::Additive) {
                material.alpha_mode.kind = render::AlphaModeKind::Add;
                material.unlit = true;
            } else if (layer.filter_mode == wc3::FilterMode::Transparent) {
                material.alpha_mode.kind = render::AlphaModeKind::Mask;
            }
            if ((layer.shading & 0x10U) != 0) {
                material.double_sided = true;
                material.cull_mode = render::CullMode::None;
            }
            render::Mesh mesh;
            for (std::size_t v = 0; v < geoset.positions.size(); ++v) {
                mesh.positions.push_back(to_world(geoset.positions[v]));
                mesh.normals.push_back(glm::normalize(to_world(geoset.normals[v])));
                mesh.uv0.emplace_back(geoset.uv_sets[0][v][0], geoset.uv_sets[0][v][1]);
            }
            mesh.indices = geoset.indices;
            mesh.aabb = render::compute_aabb(mesh.positions);
            render::MeshItem item;
            item.mesh = world.meshes.add(std::move(mesh));
            item.material = world.materials.add(material);
            item.transform =
                glm::translate(glm::mat4(1.0f), at) *
                glm::rotate(glm::mat4(1.0f), std::numbers::pi_v<float> / 2.0f, glm::vec3(0, 1, 0)) *
                glm::scale(glm::mat4(1.0f), glm::vec3(scale));
            world.items.push_back(item);
        }
    }

    /// A square of ground cells showing the whole tile or one of its variations, as the ground
    /// layers pick them from an atlas.
    void place_ground(const std::string& atlas, float half) {
        const wc3::ManifestFile* file = wc3::find_file(pack_.manifest, atlas);
        ASSERT_NE(file, nullptr);
        const auto& size = std::get<wc3::file_kind::Texture>(file->kind);
        const AtlasLayout layout = atlas_layout(size.width, size.height);
        render::Mesh mesh;
        std::vector<std::uint32_t> indices;
        int cell = 0;
        for (float z = -half; z < half; z += 2.0f) {
            for (float x = -half; x < half; x += 2.0f, ++cell) {
                const std::uint32_t v = static_cast<std::uint32_t>(cell * 7 % 19);
                const bool plain = v >= 16 || layout.columns < 8;
                const std::uint32_t column = plain ? 3 : 4 + v % 4;
                const std::uint32_t row = plain ? 3 : v / 4;
                const float w = static_cast<float>(size.width);
                const float h = static_cast<float>(size.height);
                const float u0 = static_cast<float>(column * layout.pitch + layout.pad) / w;
                const float u1 =
                    static_cast<float>(column * layout.pitch + layout.pad + layout.inner) / w;
                const float v0 = static_cast<float>(row * layout.pitch + layout.pad) / h;
                const float v1 =
                    static_cast<float>(row * layout.pitch + layout.pad + layout.inner) / h;
                const auto first = static_cast<std::uint32_t>(mesh.positions.size());
                mesh.positions.insert(mesh.positions.end(),
                                      {{x, 0, z + 2}, {x + 2, 0, z + 2}, {x + 2, 0, z}, {x, 0, z}});
                mesh.uv0.insert(mesh.uv0.end(), {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}});
                mesh.normals.insert(mesh.normals.end(), 4, glm::vec3(0, 1, 0));
                indices.insert(indices.end(),
                               {first, first + 1, first + 2, first, first + 2, first + 3});
            }
        }
        mesh.indices = indices;
        mesh.aabb = render::compute_aabb(mesh.positions);
        render::StandardMaterial material;
        material.base_color_texture = texture(atlas);
        material.perceptual_roughness = 1.0f;
        material.reflectance = 0.05f;
        render::MeshItem item;
        item.mesh = world.meshes.add(std::move(mesh));
        item.material = world.materials.add(material);
        world.items.push_back(item);
    }

    /// Points the camera at `target` from `eye`.
    void look(glm::vec3 eye, glm::vec3 target) {
        world.cameras.front().transform = render::look_at(eye, target);
    }

    render::RenderWorld world;

private:
    render::Handle<render::Image> image_of(render::Image image) {
        return world.images.add(std::move(image));
    }
    const AssetPack& pack_;
    render::Handle<render::Image> team_color_;
};

/// A hidden window with a renderer, and the development pack its scenes draw from.
class PlaceholderArtDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        window = client::test::open_hidden_gl_window(&why);
        ASSERT_TRUE(window.has_value()) << why;
        auto created = render::Renderer::create(render::ShaderStore::with_builtin_shaders());
        ASSERT_TRUE(created.has_value()) << created.error();
        renderer.emplace(std::move(*created));
        auto built = build_development_pack();
        ASSERT_TRUE(built.has_value());
        pack.emplace(std::move(*built));
    }

    std::optional<platform::Window> window;
    std::optional<render::Renderer> renderer;
    std::optional<AssetPack> pack;
};

TEST_F(PlaceholderArtDisplay, FiguresAndPropsStandOnTiledGround) {

    Scene scene(*pack);
    scene.place_ground("placeholder/terrainart/grass.dds", 14.0f);
    // Back row: the class figures; middle row: pets, critters and townsfolk; front row: props.
    const std::vector<std::string_view> back{"warrior", "mage",        "priest", "rogue",
                                             "hunter",  "paladin",     "shaman", "warlock",
                                             "druid",   "death_knight"};
    const std::vector<std::string_view> middle{
        "beast",   "demon", "brute", "elemental", "totem",  "undead", "critter", "fish",
        "crawler", "elder", "guard", "merchant",  "angler", "smith",  "scholar", "child"};
    for (std::size_t i = 0; i < back.size(); ++i) {
        scene.place_model("placeholder/units/" + std::string(back[i]) + ".mdx",
                          {-9.0f + 2.0f * static_cast<float>(i), 0.0f, -4.0f});
    }
    for (std::size_t i = 0; i < middle.size(); ++i) {
        scene.place_model("placeholder/units/" + std::string(middle[i]) + ".mdx",
                          {-10.5f + 1.4f * static_cast<float>(i), 0.0f, -0.5f});
    }
    const std::vector<std::string_view> props{"block",  "pillar",  "tree",  "rock", "banner",
                                              "torch",  "brazier", "fence", "lamp", "crate",
                                              "statue", "arch",    "plant", "gate", "lever"};
    for (std::size_t i = 0; i < props.size(); ++i) {
        scene.place_model("placeholder/models/" + std::string(props[i]) + ".mdx",
                          {-10.5f + 1.5f * static_cast<float>(i), 0.0f, 3.5f});
    }

    const render::Image picture = client::test::draw(*renderer, scene.world, frame_size);
    ASSERT_EQ(picture.width, static_cast<std::uint32_t>(frame_size.x));
    ASSERT_TRUE(render::write_png("placeholder_art_screen.png", picture).has_value());
    // The ground fills the lower half with green; the figures stand out above it.
    const glm::u8vec4 ground = client::test::pixel_at(picture, frame_size.x / 2, frame_size.y - 10);
    EXPECT_GT(ground.g, ground.r);
    EXPECT_GT(ground.g, ground.b);
    int differing = 0;
    for (int x = 0; x < frame_size.x; x += 4) {
        const glm::u8vec4 p = client::test::pixel_at(picture, x, frame_size.y * 2 / 5);
        differing += std::abs(int{p.b} - int{ground.b}) + std::abs(int{p.r} - int{ground.r}) > 60;
    }
    EXPECT_GT(differing, 20) << "the row of figures is missing";
}

// A form that the content gives a body of its own is drawn with that body, not the druid's: the
// pack places each form's model as a creature, and the picture shows the druid and its bear,
// cat and moonkin side by side at their shapes' scales.
TEST_F(PlaceholderArtDisplay, TheDruidStandsBesideTheBodiesOfItsForms) {
    const auto content = content::assemble_builtin_content();
    ASSERT_TRUE(content.has_value());
    const auto looks = content::visuals::parse_visuals(content::builtin_visuals_text(), *content);
    ASSERT_TRUE(looks.has_value()) << content::fmt_content_error(looks.error());
    const std::optional<content::ClassId> druid = content::find_class_by_name(*content, "druid");
    ASSERT_TRUE(druid.has_value());

    Scene scene(*pack);
    scene.place_ground("placeholder/terrainart/grass.dds", 6.0f);
    scene.look({0.0f, 2.2f, 7.5f}, {0.0f, 0.9f, 0.0f});
    const std::string& own = content->classes[*druid].model;
    scene.place_model(own, {-3.0f, 0.0f, 0.0f},
                      content::visuals::class_model_scale(*looks, *druid));
    float x = -1.0f;
    for (std::string_view name : {"druid.bear_form", "druid.cat_form", "druid.moonkin_form"}) {
        SCOPED_TRACE(name);
        const std::optional<content::AuraId> form = content::find_aura_by_name(*content, name);
        ASSERT_TRUE(form.has_value());
        const std::optional<std::string>& model = content->auras[*form].model;
        ASSERT_TRUE(model.has_value());
        const content::visuals::AuraVisuals* look = content::visuals::aura_visuals(*looks, *form);
        ASSERT_TRUE(look != nullptr && look->shape.has_value());
        const std::optional<Placeholder> figure = place(*model);
        ASSERT_TRUE(figure.has_value());
        const auto* drawn = std::get_if<FigurePlaceholder>(&*figure);
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->variant.name, "beast") << *model;
        scene.place_model(*model, {x, 0.0f, 0.0f}, look->shape->scale);
        x += 2.0f;
    }

    const render::Image picture = client::test::draw(*renderer, scene.world, frame_size);
    ASSERT_TRUE(render::write_png("druid_forms_screen.png", picture).has_value());
    // Four bodies stand out from the sky behind them, one in each quarter of the frame.
    for (int quarter = 0; quarter < 4; ++quarter) {
        int standing = 0;
        for (int x_px = quarter * frame_size.x / 4; x_px < (quarter + 1) * frame_size.x / 4;
             x_px += 2) {
            for (int y = frame_size.y / 4; y < frame_size.y / 2; y += 2) {
                const glm::u8vec4 p = client::test::pixel_at(picture, x_px, y);
                standing += std::abs(int{p.b} - 217) + std::abs(int{p.r} - 140) > 60;
            }
        }
        EXPECT_GT(standing, 40) << "nothing stands in quarter " << quarter;
    }
}

}  // namespace
}  // namespace vornhall::art
