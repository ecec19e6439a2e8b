#include <algorithm>
#include <cstddef>

#include <fmt/format.h>
#include <glm/gtc/type_ptr.hpp>

#include "engine/platform/quit_signal.hpp"
#include "engine/render/renderer_state.hpp"

namespace vornhall::render {
namespace {

/// The quad's fields as per-instance vertex attributes, in shader location order.
struct Attribute {
    GLint components;
    std::size_t offset;
};
constexpr Attribute attributes[] = {
    {4, offsetof(UiQuad, rect)},        {4, offsetof(UiQuad, axes)},
    {2, offsetof(UiQuad, translation)}, {4, offsetof(UiQuad, uv)},
    {4, offsetof(UiQuad, color)},       {4, offsetof(UiQuad, border_color)},
    {4, offsetof(UiQuad, radii)},       {4, offsetof(UiQuad, border)},
    {4, offsetof(UiQuad, clip)},        {4, offsetof(UiQuad, params)},
};

/// The key of the program a quad draws with (`ui_variant_defines`): one more than twice its
/// kind as the fragment stage reads it, plus one when the kind has a border to draw.
std::uint16_t ui_key(const UiQuad& quad) {
    int kind = static_cast<int>(quad.params.x + 0.5f);
    kind = kind >= 1 && kind <= 4 ? kind : 0;
    const glm::vec4& b = quad.border;
    const bool has_border = kind != 1 && kind != 2 && b.x + b.y + b.z + b.w > 0.0f;
    return static_cast<std::uint16_t>(1 + 2 * kind + (has_border ? 1 : 0));
}

}  // namespace

std::string detail::ui_variant_defines(std::uint16_t key) {
    const int kind = (key - 1) / 2;
    const bool has_border = ((key - 1) & 1) != 0;
    return fmt::format("#define UI_KIND {}\n{}", kind, has_border ? "" : "#define NO_BORDER\n");
}

void UiDrawList::push(const UiQuad& quad, Handle<Image> texture) {
    if (batches.empty() || batches.back().texture != texture) {
        batches.push_back(UiBatch{texture, static_cast<std::uint32_t>(quads.size()), 0});
    }
    quads.push_back(quad);
    ++batches.back().count;
}

void Renderer::State::draw_ui(const RenderWorld& world, const UiDrawList& list, glm::ivec2 size,
                              GLuint framebuffer) {
    if (list.quads.empty()) {
        return;
    }
    if (!ui_vertex_array) {
        ui_vertex_array = make_vertex_array();
        ui_buffer = make_buffer();
        ui_capacity = 0;
        // NOTE: the vertex array is the interface's own, so its attributes stay enabled and
        // per instance; each batch only points them at its first quad.
        glBindVertexArray(ui_vertex_array.get());
        for (GLuint i = 0; i < std::size(attributes); ++i) {
            glEnableVertexAttribArray(i);
            glVertexAttribDivisor(i, 1);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(ui_vertex_array.get());
    glBindBuffer(GL_ARRAY_BUFFER, ui_buffer.get());
    // NOTE: the buffer gets fresh storage before every list, so writing the next list (the
    // window's after an image's) never touches the storage an earlier draw reads from.
    const std::size_t bytes = list.quads.size() * sizeof(UiQuad);
    ui_capacity = std::max(ui_capacity, bytes);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui_capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), list.quads.data());
    detail::PassCounts& counts = passes.counts();
    counts.uploaded_bytes += bytes;
    counts.state_changes += 4;
    // NOTE: the software rasteriser runs every kind's code for every pixel of a program
    // that holds them all, so each run of quads of one kind (and border or none) within a
    // batch draws with a program of that kind alone, in the list's order.
    const ShaderProgram* ui = nullptr;
    std::uint16_t ui_program_key = 0;
    for (const UiBatch& batch : list.batches) {
        // NOTE: each kind's first draw builds its program, which a quit doesn't wait for.
        if (platform::is_quit_signalled()) {
            break;
        }
        const GLuint texture = texture_or_white(world, batch.texture);
        glActiveTexture(GL_TEXTURE0 + detail::unit::base_color);
        glBindTexture(GL_TEXTURE_2D, texture);
        ++counts.state_changes;
        std::uint32_t first = batch.first;
        const std::uint32_t end = batch.first + batch.count;
        while (first < end && !platform::is_quit_signalled()) {
            const std::uint16_t key = ui_key(list.quads[first]);
            std::uint32_t last = first + 1;
            while (last < end && ui_key(list.quads[last]) == key) {
                ++last;
            }
            if (ui == nullptr || key != ui_program_key) {
                ui = program(detail::ProgramSlot::Ui, key, detail::ui_variant_defines);
                ui_program_key = key;
                if (ui == nullptr) {
                    break;
                }
                glUseProgram(ui->program.get());
                glUniform2f(ui->at(detail::Uniform::SurfaceSize), static_cast<float>(size.x),
                            static_cast<float>(size.y));
                ++counts.state_changes;
            }
            for (GLuint i = 0; i < std::size(attributes); ++i) {
                glVertexAttribPointer(
                    i, attributes[i].components, GL_FLOAT, GL_FALSE, sizeof(UiQuad),
                    reinterpret_cast<const void*>(attributes[i].offset + first * sizeof(UiQuad)));
            }
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(last - first));
            ++stats.draws;
            ++counts.draws;
            counts.triangles += 2 * static_cast<std::uint64_t>(last - first);
            first = last;
        }
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

}  // namespace vornhall::render
