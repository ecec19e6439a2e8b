/*
 * Turns engine-side shaders, meshes, images and surfaces into GL objects and refreshes them in
 * place when their source changes. Programs come from a kept binary or from compiling and linking,
 * and then pass through one set-up step that finds uniforms and assigns texture units. Meshes are
 * packed into one vertex buffer of consecutive attribute blocks, and large static ones get a
 * second, spatially grouped copy of their indices. Images and surfaces become textures, with a
 * framebuffer and depth buffer where they are drawn to. The functions bind what they work on and
 * do not restore earlier bindings, so callers must bind again afterwards.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "engine/render/driver.hpp"
#include "engine/render/program_cache.hpp"
#include "engine/render/renderer_internal.hpp"

namespace vornhall::render::detail {
namespace {

/// What the current context's driver says about anisotropic filtering.
struct DriverAnisotropy {
    std::string renderer;
    // 1 means no anisotropy, and it stays in place if the query below writes nothing.
    float most = 1.0f;
};

/// None when the driver has no anisotropic filtering.
std::optional<DriverAnisotropy> driver_anisotropy() {
    // The limit may be queried only when the extension exists; otherwise the enum is an error to
    // GL.
    if (!epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) {
        return std::nullopt;
    }
    DriverAnisotropy driver;
    if (const GLubyte* name = glGetString(GL_RENDERER)) {
        driver.renderer = reinterpret_cast<const char*>(name);
    }
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &driver.most);
    return driver;
}

// The order must follow `Uniform`, because `set_up_program` stores the location of name i in slot
// i. A name added in the wrong place shifts the ones after it to other uniforms without any
// compile error. Too many names fail to compile, but too few leave null pointers at the end.
constexpr std::array<const char*, static_cast<std::size_t>(Uniform::Count)> uniform_names{
    "u_view",
    "u_projection",
    "u_view_projection",
    "u_camera_position",
    "u_time",
    "u_exposure",
    "u_tonemapping",
    "u_fog_mode",
    "u_fog_color",
    "u_fog_params",
    "u_fog_directional_color",
    "u_model",
    "u_normal_matrix",
    "u_light_view_projection",
    "u_base_color",
    "u_base_color_texture",
    "u_emissive",
    "u_perceptual_roughness",
    "u_metallic",
    "u_reflectance",
    "u_flags",
    "u_alpha_mode",
    "u_alpha_cutoff",
    "u_uv_transform",
    "u_occlusion_texture",
    "u_lightmap",
    "u_lightmap_exposure",
    "u_lightmap_uv_rect",
    "u_ior",
    "u_thickness",
    "u_attenuation_distance",
    "u_directional_enabled",
    "u_directional_shadows",
    "u_directional_direction",
    "u_directional_color",
    "u_shadow_map",
    "u_shadow_normal_bias",
    "u_shadow_depth_bias",
    "u_shadow_texel",
    "u_point_count",
    "u_point_position_range",
    "u_point_color",
    "u_ambient_color",
    "u_ambient_lightmapped",
    "u_joint_offset",
    "u_joints",
    "u_post_source",
    "u_post_bloom",
    "u_post_texel",
    "u_post_filter",
    "u_post_threshold",
    "u_post_scale",
    "u_post_exposure",
    "u_post_balance",
    "u_post_hue",
    "u_post_saturation",
    "u_post_range",
    "u_post_shadows",
    "u_post_midtones",
    "u_post_highlights",
    "u_post_section_gamma",
    "u_post_tonemapping",
    "u_post_vignette",
    "u_post_vignette_shape",
    "u_post_vignette_color",
    "u_post_viewport",
    "u_post_bloom_blend",
    "u_surface_size",
};

// GLSL wants `#version` ahead of all other code, so `compile_stage` puts this in front of the
// text, including any defines that `build_program` has already inserted there.
constexpr std::string_view shader_prelude = "#version 330 core\n";

// Gives back an owned shader, or a message with the path and the driver's log. On failure the
// local owner deletes the shader object as it goes out of scope.
std::expected<GlShader, std::string> compile_stage(GLenum stage, const std::string& path,
                                                   const std::string& text) {
    GlShader shader(glCreateShader(stage));
    const std::string source = std::string(shader_prelude) + text;
    const char* pointer = source.c_str();
    // A null length array makes GL read up to the terminating zero. GL copies the text during this
    // call, so `source` need not outlive it.
    glShaderSource(shader.get(), 1, &pointer, nullptr);
    glCompileShader(shader.get());
    GLint ok = GL_FALSE;
    glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader.get(), GL_INFO_LOG_LENGTH, &length);
        // Holds at least one byte, so an absent log still reads as an empty string. Formatting
        // through `c_str()` stops at the first zero and keeps the terminator, which GL includes in
        // the length, out of the message.
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader.get(), length, nullptr, log.data());
        return std::unexpected(
            fmt::format("shader \"{}\" does not compile: {}", path, log.c_str()));
    }
    return shader;
}

GLint gl_filter(FilterMode mode) { return mode == FilterMode::Nearest ? GL_NEAREST : GL_LINEAR; }

// A single-level texture gets a filter without mipmaps. In the GL names the first word is the
// filter within a level and the last the one between levels: nearest minification with linear
// mipmapping gives `GL_NEAREST_MIPMAP_LINEAR`.
GLint gl_min_filter(const Sampler& sampler, int levels) {
    if (levels <= 1) {
        return gl_filter(sampler.min_filter);
    }
    const bool near = sampler.min_filter == FilterMode::Nearest;
    if (sampler.mipmap_filter == FilterMode::Nearest) {
        return near ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
    }
    return near ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
}

GLint gl_address(AddressMode mode) {
    switch (mode) {
        case AddressMode::ClampToEdge:
            return GL_CLAMP_TO_EDGE;
        case AddressMode::Repeat:
            return GL_REPEAT;
        case AddressMode::MirrorRepeat:
            return GL_MIRRORED_REPEAT;
    }
    // Reached only by a value outside the enumerators above.
    return GL_REPEAT;
}

// Copies the elements as raw bytes, so `T` must be trivially copyable and laid out just as the
// attribute pointers in `upload_mesh` describe it.
template <class T>
void append_bytes(std::vector<std::uint8_t>& out, const std::vector<T>& values) {
    const std::size_t offset = out.size();
    out.resize(offset + values.size() * sizeof(T));
    if (!values.empty()) {
        std::memcpy(out.data() + offset, values.data(), values.size() * sizeof(T));
    }
}

/// Appends `values` as one attribute's block of a vertex buffer and returns where it starts:
/// a multiple of `attribute_block_alignment` after the first block.
template <class T>
std::size_t append_attribute(std::vector<std::uint8_t>& out, const std::vector<T>& values) {
    // An absent attribute adds no padding, and the first block starts at 0. With an alignment of
    // 16, for example, 100 bytes would grow to (100 + 15) / 16 * 16 = 112 before the next block.
    // The offset returned for an empty attribute is just the current end and goes unused, since
    // `upload_mesh` disables that attribute.
    if (!values.empty() && !out.empty()) {
        constexpr std::size_t alignment = attribute_block_alignment;
        out.resize((out.size() + alignment - 1) / alignment * alignment);
    }
    const std::size_t offset = out.size();
    append_bytes(out, values);
    return offset;
}

// NOTE: buffers are re-specified when the size changes and updated in place otherwise, so
// dynamic meshes rebuilt every frame reuse their storage.
void fill_buffer(GLenum target, GlBuffer& buffer, std::size_t& capacity, const void* data,
                 std::size_t bytes, bool is_dynamic) {
    // `capacity` must travel with its buffer: it holds the byte size last given to `glBufferData`,
    // and a new buffer is expected to start with 0. With 0 bytes and a capacity of 0, neither
    // upload below runs.
    if (!buffer) {
        buffer = make_buffer();
    }
    // For `GL_ELEMENT_ARRAY_BUFFER` this binding is recorded in the bound vertex array, so the
    // mesh's own vertex array must be bound before the call.
    glBindBuffer(target, buffer.get());
    if (bytes != capacity) {
        glBufferData(target, static_cast<GLsizeiptr>(bytes), data,
                     is_dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        capacity = bytes;
    } else if (bytes > 0) {
        glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
    }
}

}  // namespace

// Returns the number of cells along each side of a square grid, or 0 for no clusters. 100,000
// triangles over 100 m give 7 by count and 5 by size with a cap of 45, hence 7. 300 triangles over
// 60 m give 1 and 3 with a cap of 2, hence 2. The 48 triangles are an average over the grid, since
// cells fill unevenly.
int cluster_grid_side(std::size_t triangles, float widest) noexcept {
    // NOTE: many triangles, or a wide mesh (a ground that many lights fall on), get cells of
    // about 2,048 triangles or 24 m, whichever is more cells; each keeps 48 triangles or more.
    const bool is_large =
        triangles >= cluster_min_triangles || (triangles >= 256 && widest >= 48.0f);
    if (!is_large) {
        return 0;
    }
    const double by_count = std::ceil(std::sqrt(static_cast<double>(triangles) / 2048.0));
    const double by_size = std::ceil(static_cast<double>(widest) / 24.0);
    const double most = std::floor(std::sqrt(static_cast<double>(triangles) / 48.0));
    return static_cast<int>(std::clamp(std::min(std::max(by_count, by_size), most), 2.0, 16.0));
}

namespace {

/// `indices` followed by the same triangles again grouped into clusters by where their
/// centres lie on the mesh's two widest axes, each cluster described in `clusters`.
template <class Index>
std::vector<Index> with_clusters(const std::vector<Index>& indices,
                                 const std::vector<glm::vec3>& positions,
                                 std::vector<MeshCluster>& clusters) {
    // The grouping is a counting sort: find each triangle's cell, count per cell, turn counts into
    // start positions, then place the triangles. It needs a grid side of at least 1, which
    // `upload_indices` ensures by turning away meshes whose side is below 2.
    const std::size_t triangles = indices.size() / 3;
    // The original order stays in front, so the whole mesh can still be drawn from index 0 with
    // `gpu.count`, which is taken from the mesh and not from this doubled list.
    std::vector<Index> out = indices;
    const Aabb box = compute_aabb(positions);
    int axes[3] = {0, 1, 2};
    // Widest axis first; the third, thinnest one is ignored, so flat ground is divided across its
    // surface and not through its thickness.
    std::sort(std::begin(axes), std::end(axes),
              [&](int a, int b) { return box.half_extents[a] > box.half_extents[b]; });
    const int side = cluster_grid_side(triangles, 2.0f * box.half_extents[axes[0]]);
    const glm::vec3 low = box.center - box.half_extents;
    const auto cell_of = [&](std::size_t triangle) {
        int cell = 0;
        for (int a = 0; a < 2; ++a) {
            const int axis = axes[a];
            float centre = 0.0f;
            for (int corner = 0; corner < 3; ++corner) {
                centre += positions[indices[triangle * 3 + corner]][axis];
            }
            const float extent = 2.0f * box.half_extents[axis];
            // A mesh with no extent on this axis puts all its triangles at 0 instead of dividing
            // by zero.
            const float at = extent > 0.0f ? (centre / 3.0f - low[axis]) / extent : 0.0f;
            // A triangle lying wholly on the far edge has `at` = 1; with a side of 4 that gives
            // index 4, which the clamp brings back to 3.
            const int index = std::clamp(static_cast<int>(at * static_cast<float>(side)), 0,
                                         side - 1);
            // Numbers the cells row by row: with a side of 4, index 2 on the widest axis and 3 on
            // the next give 2 * 4 + 3 = 11.
            cell = cell * side + index;
        }
        return cell;
    };
    std::vector<std::uint32_t> cells(triangles);
    // Has one slot more than there are cells, so the end of cell c can be read as `starts[c + 1]`,
    // also for the last cell.
    std::vector<std::size_t> starts(static_cast<std::size_t>(side * side) + 1, 0);
    for (std::size_t t = 0; t < triangles; ++t) {
        cells[t] = static_cast<std::uint32_t>(cell_of(t));
        // Counted one slot late so that the running sum yields starts: cells with 3, 0 and 2
        // triangles are stored as 0, 3, 0, 2 and become 0, 3, 3, 5.
        ++starts[cells[t] + 1];
    }
    for (std::size_t c = 1; c < starts.size(); ++c) {
        starts[c] += starts[c - 1];
    }
    const std::size_t base = out.size();
    out.resize(base + triangles * 3);
    // A separate write cursor per cell, because `starts` is needed unchanged below. Triangles keep
    // their relative order within a cell.
    std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
    for (std::size_t t = 0; t < triangles; ++t) {
        const std::size_t at = base + next[cells[t]]++ * 3;
        for (int corner = 0; corner < 3; ++corner) {
            out[at + corner] = indices[t * 3 + corner];
        }
    }
    clusters.clear();
    for (std::size_t c = 0; c + 1 < starts.size(); ++c) {
        // Empty cells yield no cluster, so none has a zero count or a box that was never filled.
        if (starts[c + 1] == starts[c]) {
            continue;
        }
        // Starts inside out, so the first vertex sets both corners. `lowest()` matters here, as
        // `min()` is the smallest positive float and would spoil boxes at negative coordinates.
        glm::vec3 lo(std::numeric_limits<float>::max());
        glm::vec3 hi(std::numeric_limits<float>::lowest());
        for (std::size_t i = base + starts[c] * 3; i < base + starts[c + 1] * 3; ++i) {
            lo = glm::min(lo, positions[out[i]]);
            hi = glm::max(hi, positions[out[i]]);
        }
        // The offset is in bytes from the start of the index buffer and skips the first copy:
        // after 6,000 16-bit indices, a cell starting at triangle 10 lies at (6,000 + 30) * 2 =
        // 12,060. The box encloses whole triangles, which may reach past their cell, so
        // neighbouring boxes can overlap.
        clusters.push_back(MeshCluster{(base + starts[c] * 3) * sizeof(Index),
                                       static_cast<GLsizei>((starts[c + 1] - starts[c]) * 3),
                                       Aabb{(lo + hi) * 0.5f, (hi - lo) * 0.5f}});
    }
    return out;
}

/// Uploads a mesh's indices, with clusters for a large static mesh without joints.
template <class Index>
void upload_indices(const Mesh& mesh, const std::vector<Index>& indices, GpuMesh& gpu) {
    // Cleared before the early returns, so a mesh that no longer qualifies does not keep ranges
    // into an index list that has been replaced.
    gpu.clusters.clear();
    // Joints move vertices away from `mesh.positions`, from which the cluster boxes are computed,
    // and a dynamic mesh would need sorting again on each rebuild. `gpu.has_joints` must already
    // be set for this mesh. Below 256 triangles even the bounding box is not worked out.
    if (mesh.is_dynamic || gpu.has_joints || indices.size() / 3 < 256) {
        fill_buffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices, gpu.index_bytes, indices.data(),
                    indices.size() * sizeof(Index), mesh.is_dynamic);
        return;
    }
    const glm::vec3 half = compute_aabb(mesh.positions).half_extents;
    // Passes the same width that `with_clusters` derives from its widest axis, so both arrive at
    // the same grid side.
    if (cluster_grid_side(indices.size() / 3, 2.0f * std::max({half.x, half.y, half.z})) < 2) {
        fill_buffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices, gpu.index_bytes, indices.data(),
                    indices.size() * sizeof(Index), mesh.is_dynamic);
        return;
    }
    const std::vector<Index> both = with_clusters(indices, mesh.positions, gpu.clusters);
    // Both copies share one buffer, so `gpu.index_bytes` is about twice the size of the mesh's own
    // indices.
    fill_buffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices, gpu.index_bytes, both.data(),
                both.size() * sizeof(Index), false);
}

}  // namespace

namespace {

/// Looks up a linked program's uniforms and points its samplers at their units.
void set_up_program(ShaderProgram& program) {
    for (std::size_t i = 0; i < uniform_names.size(); ++i) {
        // A uniform the program does not use gets -1, which the `glUniform` calls ignore; that
        // lets one table of names serve all programs.
        program.locations[i] = glGetUniformLocation(program.program.get(), uniform_names[i]);
    }
    // `glUniform1i` writes to the program in use, so this has to come first. The program stays in
    // use on return.
    glUseProgram(program.program.get());
    glUniform1i(program.at(Uniform::BaseColorTexture), unit::base_color);
    glUniform1i(program.at(Uniform::OcclusionTexture), unit::occlusion);
    glUniform1i(program.at(Uniform::Lightmap), unit::lightmap);
    glUniform1i(program.at(Uniform::ShadowMap), unit::shadow_map);
    glUniform1i(program.at(Uniform::Joints), unit::joints);
    glUniform1i(program.at(Uniform::PostSource), unit::post_source);
    glUniform1i(program.at(Uniform::PostBloom), unit::post_bloom);
    // Uniforms without an initializer are 0 after linking, so a starting value of -1 has to be
    // written explicitly.
    glUniform1i(program.at(Uniform::JointOffset), -1);
}

}  // namespace

// Resolves both stages, then tries a kept binary before it compiles and links. A failed step
// returns a message, and the owners release whatever was created up to then. `binaries` may be
// null, which skips loading and keeping.
std::expected<ShaderProgram, std::string> build_program(const ShaderStore& store,
                                                        const std::string& vertex_path,
                                                        const std::string& fragment_path,
                                                        ProgramBinaries* binaries,
                                                        std::string_view defines) {
    ShaderProgram program;
    program.vertex_path = vertex_path;
    program.fragment_path = fragment_path;
    std::expected<ResolvedShader, std::string> vertex_text = store.resolve(vertex_path);
    if (!vertex_text) {
        return std::unexpected(vertex_text.error());
    }
    std::expected<ResolvedShader, std::string> fragment_text = store.resolve(fragment_path);
    if (!fragment_text) {
        return std::unexpected(fragment_text.error());
    }
    // Inserted before the texts are used to look up or keep a binary, so variants with different
    // defines are told apart there as well as in compilation.
    if (!defines.empty()) {
        vertex_text->text.insert(0, defines);
        fragment_text->text.insert(0, defines);
    }
    // Records the modules of both stages with their revisions for `is_stale`. One used by both
    // stages is listed twice, which only costs a second comparison.
    program.modules = vertex_text->modules;
    program.modules.insert(program.modules.end(), fragment_text->modules.begin(),
                           fragment_text->modules.end());
    if (binaries != nullptr) {
        if (const GLuint kept = binaries->load(vertex_text->text, fragment_text->text)) {
            // A nonzero name passes to the owner here, which deletes it later; 0 means no usable
            // binary and falls through to compiling.
            program.program = GlProgram(kept);
            set_up_program(program);
            return program;
        }
    }
    std::expected<GlShader, std::string> vertex =
        compile_stage(GL_VERTEX_SHADER, vertex_path, vertex_text->text);
    if (!vertex) {
        return std::unexpected(vertex.error());
    }
    std::expected<GlShader, std::string> fragment =
        compile_stage(GL_FRAGMENT_SHADER, fragment_path, fragment_text->text);
    if (!fragment) {
        return std::unexpected(fragment.error());
    }
    program.program = GlProgram(glCreateProgram());
    // The local owners delete both shaders on return, but GL keeps an attached shader until its
    // program is deleted or it is detached.
    glAttachShader(program.program.get(), vertex->get());
    glAttachShader(program.program.get(), fragment->get());
    if (binaries != nullptr && binaries->is_enabled()) {
        // The hint takes effect at link time, so it has to be set before `glLinkProgram`.
        glProgramParameteri(program.program.get(), GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    }
    glLinkProgram(program.program.get());
    GLint ok = GL_FALSE;
    glGetProgramiv(program.program.get(), GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program.program.get(), GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program.program.get(), length, nullptr, log.data());
        return std::unexpected(fmt::format("shaders \"{}\" and \"{}\" do not link: {}", vertex_path,
                                           fragment_path, log.c_str()));
    }
    if (binaries != nullptr) {
        // NOTE: drawn from its kept binary, the program is the one the next start loads, so a
        // driver that keeps its own compiled code by the program it was given (a software
        // renderer compiles a variant per draw state) finds next time what this start compiled;
        // a freshly linked program would have it compile them all again.
        if (const GLuint kept =
                binaries->keep(program.program.get(), vertex_text->text, fragment_text->text)) {
            // The assignment deletes the freshly linked program and takes over the kept one.
            // Set-up comes after this swap, since anything set on the replaced program would be
            // lost; with a result of 0 the linked program stays.
            program.program = GlProgram(kept);
        }
    }
    set_up_program(program);
    return program;
}

// One module whose revision differs from the recorded one is enough to call for a rebuild. A
// program with no recorded modules is never stale.
bool is_stale(const ShaderProgram& program, const ShaderStore& store) {
    for (const auto& [path, revision] : program.modules) {
        if (store.revision(path) != revision) {
            return true;
        }
    }
    return false;
}

// Returns false for an invalid or empty mesh before touching `gpu`, so an earlier upload remains
// as it was. It can be called repeatedly on the same `gpu`, reusing its vertex array and buffers.
bool upload_mesh(const Mesh& mesh, GpuMesh& gpu) {
    if (!check_mesh(mesh).empty() || mesh.positions.empty()) {
        return false;
    }
    std::vector<std::uint8_t> bytes;
    // Only a starting capacity; a mesh with all seven attributes takes 80 bytes a vertex and lets
    // the vector grow.
    bytes.reserve(mesh.positions.size() * 64);
    // Attributes are stored one after another, not interleaved: 100 positions fill bytes 0 to
    // 1,199, and the normals start at the next aligned offset.
    const std::size_t position_offset = append_attribute(bytes, mesh.positions);
    const std::size_t normal_offset = append_attribute(bytes, mesh.normals);
    const std::size_t uv0_offset = append_attribute(bytes, mesh.uv0);
    const std::size_t uv1_offset = append_attribute(bytes, mesh.uv1);
    const std::size_t color_offset = append_attribute(bytes, mesh.colors);
    const std::size_t joint_offset = append_attribute(bytes, mesh.joint_indices);
    const std::size_t weight_offset = append_attribute(bytes, mesh.joint_weights);

    if (!gpu.vertex_array) {
        gpu.vertex_array = make_vertex_array();
    }
    // Bound before any buffer work, because the attribute pointers and the index buffer binding
    // are recorded in the current vertex array.
    glBindVertexArray(gpu.vertex_array.get());
    fill_buffer(GL_ARRAY_BUFFER, gpu.vertices, gpu.vertex_bytes, bytes.data(), bytes.size(),
                mesh.is_dynamic);
    auto attach = [](GLuint location, GLint components, GLenum type, std::size_t offset,
                     bool present, bool integer) {
        if (!present) {
            // The vertex array is reused, so an attribute the mesh has since lost must be switched
            // off or it would go on reading at its old offset.
            glDisableVertexAttribArray(location);
            return;
        }
        glEnableVertexAttribArray(location);
        // With a buffer bound to `GL_ARRAY_BUFFER`, GL takes this pointer as a byte offset into
        // it. The buffer bound by `fill_buffer` just above is the one recorded.
        const void* pointer = reinterpret_cast<const void*>(offset);
        if (integer) {
            // Joint indices must reach the shader as integers; the other call would convert them
            // to floats.
            glVertexAttribIPointer(location, components, type, 0, pointer);
        } else {
            glVertexAttribPointer(location, components, type, GL_FALSE, 0, pointer);
        }
    };
    attach(attribute::position, 3, GL_FLOAT, position_offset, true, false);
    attach(attribute::normal, 3, GL_FLOAT, normal_offset, !mesh.normals.empty(), false);
    attach(attribute::uv0, 2, GL_FLOAT, uv0_offset, !mesh.uv0.empty(), false);
    attach(attribute::uv1, 2, GL_FLOAT, uv1_offset, !mesh.uv1.empty(), false);
    attach(attribute::color, 4, GL_FLOAT, color_offset, !mesh.colors.empty(), false);
    attach(attribute::joint_indices, 4, GL_UNSIGNED_SHORT, joint_offset,
           !mesh.joint_indices.empty(), true);
    attach(attribute::joint_weights, 4, GL_FLOAT, weight_offset, !mesh.joint_weights.empty(),
           false);

    gpu.has_normals = !mesh.normals.empty();
    gpu.has_uv1 = !mesh.uv1.empty();
    gpu.has_colors = !mesh.colors.empty();
    // Needs both joint attributes, and must be set before `upload_indices`, which reads it to
    // decide on clusters.
    gpu.has_joints = !mesh.joint_indices.empty() && !mesh.joint_weights.empty();
    gpu.count = static_cast<GLsizei>(draw_count(mesh));
    // Stays 0 for a mesh without indices, which marks it as such even if an index buffer from an
    // earlier upload is still there.
    gpu.index_type = 0;
    // Repeated here because a mesh without indices never reaches the clearing in `upload_indices`.
    gpu.clusters.clear();
    if (const auto* small = std::get_if<std::vector<std::uint16_t>>(&mesh.indices)) {
        upload_indices(mesh, *small, gpu);
        gpu.index_type = GL_UNSIGNED_SHORT;
    } else if (const auto* large = std::get_if<std::vector<std::uint32_t>>(&mesh.indices)) {
        upload_indices(mesh, *large, gpu);
        gpu.index_type = GL_UNSIGNED_INT;
    }
    // Unbound so that a later index buffer binding elsewhere does not change this mesh's vertex
    // array.
    glBindVertexArray(0);
    return true;
}

// Acts on the texture bound to `GL_TEXTURE_2D` on the active unit, so the caller binds it first
// and passes that texture's own level count.
void apply_sampler(const Sampler& sampler, int levels) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, gl_filter(sampler.mag_filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, gl_min_filter(sampler, levels));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, gl_address(sampler.address_u));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, gl_address(sampler.address_v));
    // Asked once, on the first call, which therefore needs a current context; later calls reuse
    // the answer.
    static const std::optional<DriverAnisotropy> driver = driver_anisotropy();
    if (driver) {
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                        sampler_anisotropy(sampler.anisotropy, driver->renderer, driver->most));
    }
}

// Yields a value from 1 up to the driver's limit: 16 wanted with a limit of 8 gives 8, 0.5 gives
// 1, and a software renderer gives 1 whatever is wanted.
float sampler_anisotropy(float wanted, std::string_view renderer, float driver_most) noexcept {
    // NOTE: written so that a wanted value that is not a number gives none.
    if (!(wanted > 1.0f) || is_software_renderer(renderer)) {
        return 1.0f;
    }
    return std::min(wanted, std::max(1.0f, driver_most));
}

bool upload_image(const Image& image, GpuImage& gpu) {
    // This check also guarantees that the data covers all levels exactly, which the level loop
    // below relies on.
    if (!is_well_formed(image)) {
        return false;
    }
    if (!gpu.texture) {
        gpu.texture = make_texture();
    }
    glBindTexture(GL_TEXTURE_2D, gpu.texture.get());
    // Rows are read without padding. This is context state and stays in force for later uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Render targets get an sRGB format whatever the image's own format says, so sampling them
    // decodes to linear.
    const GLint format = image.is_srgb() || image.is_render_target ? GL_SRGB8_ALPHA8 : GL_RGBA8;
    gpu.width = static_cast<int>(image.width);
    gpu.height = static_cast<int>(image.height);
    gpu.levels = image.data ? static_cast<int>(image.mip_level_count) : 1;
    for (int level = 0; level < gpu.levels; ++level) {
        const auto l = static_cast<std::uint32_t>(level);
        // A render target without data passes null, which allocates storage with undefined
        // contents.
        const void* data = image.data ? image.level_bytes(l).data() : nullptr;
        glTexImage2D(GL_TEXTURE_2D, level, format, static_cast<GLsizei>(image.level_width(l)),
                     static_cast<GLsizei>(image.level_height(l)), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     data);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // GL expects levels down to 1x1 by default, and a shorter chain would leave the texture
    // incomplete under a mipmap filter. Three levels give a maximum of 2.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, gpu.levels - 1);
    // The level count decides the minification filter, so sampler settings applied before this
    // upload may no longer fit.
    gpu.sampler_applied = false;
    if (image.is_render_target) {
        if (!gpu.framebuffer) {
            gpu.framebuffer = make_framebuffer();
            gpu.depth = make_renderbuffer();
        }
        // Runs on every upload of a render target, so the depth storage follows a changed image
        // size; both attachments of a framebuffer should match.
        glBindRenderbuffer(GL_RENDERBUFFER, gpu.depth.get());
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, gpu.width, gpu.height);
        glBindFramebuffer(GL_FRAMEBUFFER, gpu.framebuffer.get());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               gpu.texture.get(), 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  gpu.depth.get());
        // Leaves the default framebuffer bound, not whichever one was bound before.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    return true;
}

void ensure_surface(Surface& surface, glm::ivec2 size) {
    // Makes repeated calls with an unchanged size cheap and keeps the surface's contents.
    if (surface.framebuffer && surface.size == size) {
        return;
    }
    surface.size = size;
    // Assigning new owners deletes the old texture and depth buffer. The framebuffer is kept and
    // gets the new ones attached below.
    surface.color = make_texture();
    surface.depth = make_renderbuffer();
    if (!surface.framebuffer) {
        surface.framebuffer = make_framebuffer();
    }
    glBindTexture(GL_TEXTURE_2D, surface.color.get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    // The default minification filter uses mipmaps, which this texture lacks; without this it
    // would be incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, surface.depth.get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface.color.get(),
                           0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                              surface.depth.get());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace vornhall::render::detail
