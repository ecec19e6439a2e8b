// The draw-state log: libepoxy's draw entry points are pointers, so the log puts its own
// functions in their place; each reads the state back with glGet before it calls the driver.

#include "client/shell/bench/frame_bench/draw_state_log.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

namespace vornhall::bench {

namespace {

// The type decides whether the unit is described by its buffer texture or its 2D texture binding.
struct SamplerUniform {
    GLint location = -1;
    GLenum type = 0;
    std::string name;
};

// Gathered once per program name, since asking the driver for every uniform at each draw would be
// slow.
struct ProgramFacts {
    std::string label;
    std::vector<SamplerUniform> samplers;
};

// Shared by all the wrappers below through `log_state`. It is filled in completely before the
// wrappers are installed, because they use it without a null check.
struct LogState {
    std::FILE* file = nullptr;
    std::uint64_t frame = 0;
    // Whole lines without their frame number, so a state that comes back in a later frame is
    // recognised.
    std::set<std::string> seen;
    // `facts_of` hands out references into this map; they stay valid when programs are added,
    // because map nodes do not move.
    std::map<GLuint, ProgramFacts> programs;
    // The driver's own functions. The wrappers must call these, because the usual GL names lead
    // back to the wrappers once the log runs.
    PFNGLDRAWARRAYSPROC draw_arrays = nullptr;
    PFNGLDRAWELEMENTSPROC draw_elements = nullptr;
    PFNGLDRAWARRAYSINSTANCEDPROC draw_arrays_instanced = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blit = nullptr;
};

// NOTE: the draw entry points are process-wide pointers, so what they log to is too.
LogState* log_state = nullptr;

// GL leaves the output alone when a query fails, so the zero start value makes an unsupported name
// read as 0.
[[nodiscard]] GLint integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Mixes in each byte by XOR and then a multiplication that wraps at 64 bits, so the order of the
// bytes matters. Empty input returns the starting value.
[[nodiscard]] std::uint64_t fnv(const void* bytes, std::size_t size) {
    std::uint64_t hash = 1469598103934665603ull;
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ p[i]) * 1099511628211ull;
    }
    return hash;
}

// A uniform type that is not listed still counts in the program's label, but gets no texture unit
// entry in the logged line.
[[nodiscard]] bool is_sampler_type(GLenum type) {
    switch (type) {
        case GL_SAMPLER_2D:
        case GL_SAMPLER_2D_SHADOW:
        case GL_SAMPLER_BUFFER:
        case GL_INT_SAMPLER_BUFFER:
        case GL_UNSIGNED_INT_SAMPLER_BUFFER:
        case GL_SAMPLER_3D:
        case GL_SAMPLER_CUBE:
        case GL_SAMPLER_2D_ARRAY:
        case GL_INT_SAMPLER_2D:
        case GL_UNSIGNED_INT_SAMPLER_2D:
            return true;
        default:
            return false;
    }
}

/// The program's label (the digest of its binary) and its sampler uniforms.
const ProgramFacts& facts_of(GLuint program) {
    // The first draw with a program pays for the queries below; later draws end here.
    if (auto found = log_state->programs.find(program); found != log_state->programs.end()) {
        return found->second;
    }
    ProgramFacts facts;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    std::vector<std::string> interface;
    for (GLint i = 0; i < count; ++i) {
        std::array<char, 256> name{};
        GLsizei name_length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), name.size(), &name_length, &size, &type,
                           name.data());
        const std::string text(name.data(), static_cast<std::size_t>(name_length));
        // The prefix keeps uniforms and attributes apart: a vec4 uniform `tint` becomes
        // `utint:8b52:1`, while a vec3 attribute `position` becomes `aposition:8b51:1`.
        interface.push_back(fmt::format("u{}:{:x}:{}", text, type, size));
        if (is_sampler_type(type)) {
            facts.samplers.push_back({glGetUniformLocation(program, text.c_str()), type, text});
        }
    }
    GLint attributes = 0;
    glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &attributes);
    for (GLint i = 0; i < attributes; ++i) {
        std::array<char, 256> name{};
        GLsizei name_length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(program, static_cast<GLuint>(i), name.size(), &name_length, &size, &type,
                          name.data());
        interface.push_back(fmt::format(
            "a{}:{:x}:{}", std::string_view(name.data(), static_cast<std::size_t>(name_length)),
            type, size));
    }
    // The driver chooses the order in which it lists uniforms and attributes, so sorting keeps
    // that order out of the hash.
    std::ranges::sort(interface);
    std::string joined;
    for (const std::string& part : interface) {
        joined += part;
        joined += ';';
    }
    // `units_state` prints samplers in this order, so equal states give equal text whatever order
    // the driver listed them in.
    std::ranges::sort(facts.samplers, {}, &SamplerUniform::name);
    // NOTE: a program's binary differs between runs, so it is named by its interface: its
    // uniforms and attributes.
    facts.label =
        fmt::format("{:016x}/{}u{}a", fnv(joined.data(), joined.size()), count, attributes);
    // The label reads as 16 hex digits and the two counts, such as `/12u3a` at the end for 12
    // uniforms and 3 attributes.
    return log_state->programs.emplace(program, std::move(facts)).first->second;
}

/// One of a bound texture's level parameters.
[[nodiscard]] GLint level_parameter(GLenum target, GLint level, GLenum name) {
    GLint value = 0;
    glGetTexLevelParameteriv(target, level, name, &value);
    return value;
}

/// One of the bound 2D texture's parameters.
[[nodiscard]] GLint texture_2d_parameter(GLenum name) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

/// One of the bound 2D texture's parameters that are numbers with a fraction.
[[nodiscard]] GLfloat texture_2d_fraction(GLenum name, GLfloat unset) {
    // `unset` is what gets printed if the driver does not know the parameter. For anisotropy that
    // is 1, meaning no anisotropic filtering.
    GLfloat value = unset;
    glGetTexParameterfv(GL_TEXTURE_2D, name, &value);
    return value;
}

// Describes the texture bound to the active unit, so the caller has to select the unit first. The
// texture's name stays out of the text: two textures of the same format, size and parameters count
// as one state.
[[nodiscard]] std::string texture_2d_state() {
    const GLint texture = integer(GL_TEXTURE_BINDING_2D);
    if (texture == 0) {
        return "none";
    }
    const GLint width = level_parameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH);
    const GLint height = level_parameter(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT);
    const GLint format = level_parameter(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT);
    int levels = 0;
    // An undefined level reports width 0, which ends the count: a 1024x1024 texture with a full
    // mip chain gives 11. The cap of 16 bounds the loop.
    while (levels < 16 && level_parameter(GL_TEXTURE_2D, levels, GL_TEXTURE_WIDTH) != 0) {
        ++levels;
    }
    // A power of two shares no bit with the number below it: 256 & 255 is 0, so it prints as
    // `256p`, while 300 & 299 is 296 and prints plain. The `v > 0` test keeps 0 from passing.
    const auto pot = [](GLint v) { return v > 0 && (v & (v - 1)) == 0; };
    return fmt::format("2d:{:x} {}{}x{}{} lv{} b{} m{} f{:x}/{:x} w{:x}/{:x} c{} lod{}/{}/{} a{}",
                       format, width, pot(width) ? "p" : "", height, pot(height) ? "p" : "",
                       levels, texture_2d_parameter(GL_TEXTURE_BASE_LEVEL),
                       texture_2d_parameter(GL_TEXTURE_MAX_LEVEL),
                       texture_2d_parameter(GL_TEXTURE_MIN_FILTER),
                       texture_2d_parameter(GL_TEXTURE_MAG_FILTER),
                       texture_2d_parameter(GL_TEXTURE_WRAP_S),
                       texture_2d_parameter(GL_TEXTURE_WRAP_T),
                       texture_2d_parameter(GL_TEXTURE_COMPARE_MODE),
                       texture_2d_fraction(GL_TEXTURE_MIN_LOD, 0.0f),
                       texture_2d_fraction(GL_TEXTURE_MAX_LOD, 0.0f),
                       texture_2d_fraction(GL_TEXTURE_LOD_BIAS, 0.0f),
                       texture_2d_fraction(GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f));
}

// Like its 2D counterpart, this reads the active unit. Size and offset are part of the text, so
// binding another range of a buffer can produce a new line.
[[nodiscard]] std::string texture_buffer_state() {
    const GLint texture = integer(GL_TEXTURE_BINDING_BUFFER);
    if (texture == 0) {
        return "none";
    }
    return fmt::format("buf:{:x} size{} off{}",
                       level_parameter(GL_TEXTURE_BUFFER, 0, GL_TEXTURE_INTERNAL_FORMAT),
                       level_parameter(GL_TEXTURE_BUFFER, 0, GL_TEXTURE_BUFFER_SIZE),
                       level_parameter(GL_TEXTURE_BUFFER, 0, GL_TEXTURE_BUFFER_OFFSET));
}

// Walks the program's samplers and describes what each one's unit holds. The uniform's value is
// the unit's index, so two samplers set to the same unit print the same binding twice.
[[nodiscard]] std::string units_state(const ProgramFacts& facts, GLuint program) {
    std::string text;
    const GLint active = integer(GL_ACTIVE_TEXTURE);
    for (const SamplerUniform& sampler : facts.samplers) {
        GLint unit = 0;
        glGetUniformiv(program, sampler.location, &unit);
        // GL answers texture and sampler binding queries for the active unit, so it must be
        // switched before the reads below.
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        const GLint sampler_object = integer(GL_SAMPLER_BINDING);
        const bool is_buffer = sampler.type == GL_SAMPLER_BUFFER ||
                               sampler.type == GL_INT_SAMPLER_BUFFER ||
                               sampler.type == GL_UNSIGNED_INT_SAMPLER_BUFFER;
        // `+s` marks a bound sampler object. Its filter and wrap modes override those of the
        // texture, yet the texture's own values are the ones printed.
        text += fmt::format(" [{}@{}{} {}]", sampler.name, unit, sampler_object != 0 ? "+s" : "",
                            is_buffer ? texture_buffer_state() : texture_2d_state());
    }
    // The renderer's later texture binds go to the active unit, so leaving it changed would make
    // the log alter what is drawn.
    glActiveTexture(static_cast<GLenum>(active));
    return text;
}

[[nodiscard]] std::string attachment_state(GLenum attachment) {
    GLint type = 0;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    // An empty attachment has no component sizes to ask for, and querying them would raise a GL
    // error, so this check comes first.
    if (type == GL_NONE) {
        return "-";
    }
    GLint r = 0, g = 0, b = 0, a = 0, d = 0, s = 0, component = 0, encoding = 0;
    const GLenum names[] = {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE,
                            GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                            GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE,
                            GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE,
                            GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                            GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE,
                            GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE,
                            GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING};
    // Paired with `names` by index: both lists must keep the same order, and the loop bound must
    // match their length.
    GLint* values[] = {&r, &g, &b, &a, &d, &s, &component, &encoding};
    for (std::size_t i = 0; i < 8; ++i) {
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, names[i], values[i]);
    }
    // An RGBA8 renderbuffer with linear encoding prints as `8d41:8888d0s0t8c17e2601`.
    return fmt::format("{:x}:{}{}{}{}d{}s{}t{:x}e{:x}", type, r, g, b, a, d, s, component,
                       encoding);
}

[[nodiscard]] std::string target_state() {
    const GLint framebuffer = integer(GL_DRAW_FRAMEBUFFER_BINDING);
    // The window's framebuffer has no `GL_COLOR_ATTACHMENT0` to query, so it is described by its
    // sample count alone.
    if (framebuffer == 0) {
        return fmt::format("fb:window samples{}", integer(GL_SAMPLES));
    }
    // Formats stand in for the framebuffer's name, so targets with the same layout share a line.
    // Colour attachments after the first are not part of the text.
    return fmt::format("fb:c{} z{} draw{:x} samples{}", attachment_state(GL_COLOR_ATTACHMENT0),
                       attachment_state(GL_DEPTH_ATTACHMENT), integer(GL_DRAW_BUFFER0),
                       integer(GL_SAMPLES));
}

// Factors and functions are printed even while their feature is disabled, so a changed blend
// factor makes a new line with blending off too. The arguments are matched to the long format
// string by position, so an addition must go at the same place in both.
[[nodiscard]] std::string fixed_state() {
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    GLboolean depth_mask = 0;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_mask);
    // Read as floats because both may have fractions, which `integer` would round away.
    GLfloat offset_factor = 0, offset_units = 0;
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &offset_factor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &offset_units);
    std::string text = fmt::format(
        "blend{}:{:x}/{:x}/{:x}/{:x}/{:x}/{:x} mask{}{}{}{} depth{}:{:x}/{} stencil{} "
        "cull{}:{:x}/{:x} "
        "offset{}:{}/{} a2c{}/{} ms{} srgb{} scissor{} clamp{} discard{}",
        glIsEnabled(GL_BLEND), integer(GL_BLEND_SRC_RGB), integer(GL_BLEND_DST_RGB),
        integer(GL_BLEND_SRC_ALPHA), integer(GL_BLEND_DST_ALPHA), integer(GL_BLEND_EQUATION_RGB),
        integer(GL_BLEND_EQUATION_ALPHA), mask[0], mask[1], mask[2], mask[3],
        glIsEnabled(GL_DEPTH_TEST), integer(GL_DEPTH_FUNC), depth_mask,
        glIsEnabled(GL_STENCIL_TEST), glIsEnabled(GL_CULL_FACE), integer(GL_CULL_FACE_MODE),
        integer(GL_FRONT_FACE), glIsEnabled(GL_POLYGON_OFFSET_FILL), offset_factor, offset_units,
        glIsEnabled(GL_SAMPLE_ALPHA_TO_COVERAGE), glIsEnabled(GL_SAMPLE_ALPHA_TO_ONE),
        glIsEnabled(GL_MULTISAMPLE), glIsEnabled(GL_FRAMEBUFFER_SRGB), glIsEnabled(GL_SCISSOR_TEST),
        glIsEnabled(GL_DEPTH_CLAMP), glIsEnabled(GL_RASTERIZER_DISCARD));
    return text;
}

[[nodiscard]] std::string vertex_state() {
    std::string text = "va";
    // NOTE: the drivers may fetch attributes of one buffer that lie close together as one
    // interleaved binding, so their offsets from the first one's are part of the state.
    std::uintptr_t first = 0;
    // Needs its own flag because 0 is a valid offset for the first enabled attribute.
    bool has_first = false;
    // GL guarantees at least 16 vertex attributes; higher ones are not looked at.
    for (GLuint i = 0; i < 16; ++i) {
        GLint enabled = 0;
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        if (enabled == 0) {
            continue;
        }
        GLint size = 0, type = 0, normalized = 0, is_integer = 0, stride = 0, divisor = 0;
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_INTEGER, &is_integer);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &divisor);
        void* pointer = nullptr;
        glGetVertexAttribPointerv(i, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        const auto offset = reinterpret_cast<std::uintptr_t>(pointer);
        if (!has_first) {
            first = offset;
            has_first = true;
        }
        // Signed, because a later attribute may lie before the first one in its buffer.
        const auto apart = static_cast<std::int64_t>(offset) - static_cast<std::int64_t>(first);
        // With a stride of 32, three floats at offset 0 and two at 12 print as `0:3x1406s32d0o0
        // 1:2x1406s32d0o12`. Distances of 4096 bytes or more in either direction become `far`, so
        // attributes kept in distant ranges do not make a new line whenever their distance
        // changes.
        text += fmt::format(" {}:{}x{:x}{}{}s{}d{}o{}", i, size, type, normalized != 0 ? "n" : "",
                            is_integer != 0 ? "i" : "", stride, divisor,
                            apart > -4096 && apart < 4096 ? fmt::format("{}", apart) : "far");
    }
    return text;
}

// Builds one line from the call and the current GL state, and writes it if it has not been seen
// during this log. Wrappers call it before the driver, so the line shows the state the draw is
// about to use.
void record(std::string_view call) {
    const auto program = static_cast<GLuint>(integer(GL_CURRENT_PROGRAM));
    std::string line;
    if (program != 0) {
        const ProgramFacts& facts = facts_of(program);
        line = fmt::format("{} prog {}{} | {} | {} | {}", call, facts.label,
                           units_state(facts, program), fixed_state(), target_state(),
                           vertex_state());
    } else {
        // Without a current program there are no samplers to walk, so the line holds just the call
        // and its target.
        line = fmt::format("{} | {}", call, target_state());
    }
    // The frame number is added after the lookup. A state drawn in frames 5 and 60 is therefore
    // written once, with 5 in front.
    if (log_state->seen.insert(line).second) {
        fmt::print(log_state->file, "{} {}\n", log_state->frame, line);
    }
}

// The vertex range is left out of the text, so draws that differ only in `first` or `count` share
// a line. The signature and `GLAPIENTRY` must match the libepoxy pointer this function replaces.
void GLAPIENTRY logged_draw_arrays(GLenum mode, GLint first, GLsizei count) {
    record(fmt::format("arrays:{:x}", mode));
    log_state->draw_arrays(mode, first, count);
}

// The index type is part of the state: triangles with 16-bit indices log as `elements:4:1403`.
void GLAPIENTRY logged_draw_elements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    record(fmt::format("elements:{:x}:{:x}", mode, type));
    log_state->draw_elements(mode, count, type, indices);
}

// The instance count is left out like the vertex range, so a growing batch does not add lines.
void GLAPIENTRY logged_draw_arrays_instanced(GLenum mode, GLint first, GLsizei count,
                                             GLsizei instances) {
    record(fmt::format("arrays-instanced:{:x}", mode));
    log_state->draw_arrays_instanced(mode, first, count, instances);
}

// A blit ignores the current program, but `record` describes one if it is bound. The rectangles
// stay out of the text; a colour blit with nearest filtering from an offscreen framebuffer begins
// `blit:4000:2600 readtrue`.
void GLAPIENTRY logged_blit(GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0,
                            GLint dx1, GLint dy1, GLbitfield mask, GLenum filter) {
    record(fmt::format("blit:{:x}:{:x} read{}", mask, filter,
                       integer(GL_READ_FRAMEBUFFER_BINDING) != 0));
    log_state->blit(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
}

// `F` must be the exact function type of `name`, as the cast checks nothing. SDL looks the name up
// for the GL context, so one should be current by then.
template <class F>
[[nodiscard]] F driver_function(const char* name) {
    return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

}  // namespace

// Call it with the GL context current. An error leaves the draw pointers untouched, so drawing
// goes on as before.
std::expected<void, std::string> start_draw_state_log(const std::filesystem::path& file) {
    // A second start would replace the state that the installed wrappers are using.
    if (log_state != nullptr) {
        return std::unexpected(std::string("the draw-state log runs already"));
    }
    auto state = std::make_unique<LogState>();
    // Mode `w` empties a file that already exists.
    state->file = std::fopen(file.c_str(), "w");
    if (state->file == nullptr) {
        return std::unexpected(fmt::format("couldn't open {}", file.string()));
    }
    state->draw_arrays = driver_function<PFNGLDRAWARRAYSPROC>("glDrawArrays");
    state->draw_elements = driver_function<PFNGLDRAWELEMENTSPROC>("glDrawElements");
    state->draw_arrays_instanced =
        driver_function<PFNGLDRAWARRAYSINSTANCEDPROC>("glDrawArraysInstanced");
    state->blit = driver_function<PFNGLBLITFRAMEBUFFERPROC>("glBlitFramebuffer");
    // All four are checked before any is replaced, because a wrapper without its driver function
    // would call a null pointer.
    if (!state->draw_arrays || !state->draw_elements || !state->draw_arrays_instanced ||
        !state->blit) {
        return std::unexpected(std::string("the driver gave no draw entry points"));
    }
    // Ownership passes to the global here, ahead of the pointer swaps, so a wrapper finds its
    // state from its first call. The state then stays in place while the wrappers are installed.
    log_state = state.release();
    // These four entry points are the ones replaced; a draw made through another one reaches the
    // driver without being logged.
    epoxy_glDrawArrays = logged_draw_arrays;
    epoxy_glDrawElements = logged_draw_elements;
    epoxy_glDrawArraysInstanced = logged_draw_arrays_instanced;
    epoxy_glBlitFramebuffer = logged_blit;
    return {};
}

// Call it once at each frame's end; frames count from 0. Flushing here means that a later crash
// does not lose the lines of finished frames. Without a running log it does nothing.
void next_draw_state_frame() {
    if (log_state != nullptr) {
        ++log_state->frame;
        std::fflush(log_state->file);
    }
}

// Each entry in `seen` was printed once, so its size is also the number of lines handed to the
// file.
std::uint64_t draw_states_logged() { return log_state != nullptr ? log_state->seen.size() : 0; }

}  // namespace vornhall::bench
