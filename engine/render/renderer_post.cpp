// Post-processing: a camera's scene drawn into its high-dynamic-range buffer (resolved from
// the multisampled one), then bloom, the grading-and-tonemapping pass with the vignette, and
// FXAA into the camera's target.

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "engine/platform/quit_signal.hpp"
#include "engine/render/renderer_state.hpp"

namespace vornhall::render {

using detail::PostBuffers;
using detail::ProgramSlot;
using detail::ShaderProgram;
using detail::Uniform;

namespace {

GlTexture make_color_texture(glm::ivec2 size, GLint format, GLenum type,
                             GLenum components = GL_RGBA) {
    GlTexture texture = make_texture();
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(detail::unit::scratch));
    glBindTexture(GL_TEXTURE_2D, texture.get());
    glTexImage2D(GL_TEXTURE_2D, 0, format, size.x, size.y, 0, components, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    return texture;
}

GlFramebuffer make_texture_framebuffer(const GlTexture& texture) {
    GlFramebuffer framebuffer = make_framebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.get(), 0);
    return framebuffer;
}

int wanted_samples(const Camera& camera) { return camera.msaa_samples > 1 ? 4 : 1; }

/// Size of the largest bloom level for a picture of `size` scaled up to a viewport of
/// `viewport` pixels: `max_mip_dimension` high at full size (scaled with the picture), the
/// picture's aspect wide, so the blur covers the same part of the screen at any scale.
glm::ivec2 bloom_size(const Bloom& bloom, glm::ivec2 size, glm::ivec2 viewport) {
    const float ratio = static_cast<float>(std::max<std::uint32_t>(bloom.max_mip_dimension, 2)) /
                        static_cast<float>(viewport.y);
    return glm::max(glm::ivec2(1), glm::ivec2(glm::round(glm::vec2(size) * ratio)));
}

int bloom_level_count(const Bloom& bloom) {
    const auto dimension = std::max<std::uint32_t>(bloom.max_mip_dimension, 2);
    const int log2 = static_cast<int>(std::floor(std::log2(static_cast<float>(dimension))));
    return std::max(log2, 2) - 1;
}

/// Makes a display-referred picture of `size` with its framebuffer when `wanted` and there is
/// none, or frees it when not; `format` is its texture's (an sRGB one or plain bytes).
void keep_picture(GlTexture& texture, GlFramebuffer& framebuffer, bool wanted, glm::ivec2 size,
                  GLint format = GL_SRGB8_ALPHA8) {
    if (wanted && !texture) {
        texture = make_color_texture(size, format, GL_UNSIGNED_BYTE);
        framebuffer = make_texture_framebuffer(texture);
    } else if (!wanted && texture) {
        texture = GlTexture();
        framebuffer = GlFramebuffer();
    }
}

/// Makes the camera's buffers for a picture of `size` scaled up to `viewport` (the same size
/// when it is drawn at full size).
void ensure_post_buffers(PostBuffers& buffers, const Camera& camera, glm::ivec2 size,
                         glm::ivec2 viewport) {
    const int samples = wanted_samples(camera);
    buffers.viewport_size = viewport;
    if (buffers.size != size || !buffers.framebuffer) {
        buffers.size = size;
        buffers.hdr = make_color_texture(size, GL_RGBA16F, GL_FLOAT);
        buffers.depth = make_renderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, buffers.depth.get());
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
        buffers.framebuffer = make_texture_framebuffer(buffers.hdr);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  buffers.depth.get());
        buffers.samples = 1;
        buffers.multisample_framebuffer = GlFramebuffer();
        buffers.bloom_size = glm::ivec2(0);
        buffers.display = GlTexture();
        buffers.display_framebuffer = GlFramebuffer();
        buffers.smoothed = GlTexture();
        buffers.smoothed_framebuffer = GlFramebuffer();
    }
    if (samples != buffers.samples) {
        buffers.samples = samples;
        buffers.multisample_color = GlRenderbuffer();
        buffers.multisample_depth = GlRenderbuffer();
        buffers.multisample_framebuffer = GlFramebuffer();
        if (samples > 1) {
            buffers.multisample_color = make_renderbuffer();
            glBindRenderbuffer(GL_RENDERBUFFER, buffers.multisample_color.get());
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA16F, size.x, size.y);
            buffers.multisample_depth = make_renderbuffer();
            glBindRenderbuffer(GL_RENDERBUFFER, buffers.multisample_depth.get());
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24,
                                             size.x, size.y);
            buffers.multisample_framebuffer = make_framebuffer();
            glBindFramebuffer(GL_FRAMEBUFFER, buffers.multisample_framebuffer.get());
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      buffers.multisample_color.get());
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      buffers.multisample_depth.get());
        }
    }
    const glm::ivec2 wanted_bloom =
        camera.bloom ? bloom_size(*camera.bloom, size, viewport) : glm::ivec2(0);
    const std::size_t wanted_levels =
        camera.bloom ? static_cast<std::size_t>(bloom_level_count(*camera.bloom)) : 0;
    if (wanted_bloom != buffers.bloom_size || wanted_levels != buffers.bloom_levels.size()) {
        buffers.bloom_size = wanted_bloom;
        buffers.bloom_levels.clear();
        buffers.bloom_framebuffers.clear();
        for (std::size_t level = 0; level < wanted_levels; ++level) {
            const glm::ivec2 level_size = glm::max(glm::ivec2(1), wanted_bloom >> int(level));
            // NOTE: the blur keeps no alpha, and packed floats of 11, 11 and 10 bits hold its
            // light as well as half floats do for the eye at half the bytes a texel, which is
            // what each of its fifteen passes mostly pays for.
            buffers.bloom_levels.push_back(
                make_color_texture(level_size, GL_R11F_G11F_B10F, GL_FLOAT, GL_RGB));
            buffers.bloom_framebuffers.push_back(
                make_texture_framebuffer(buffers.bloom_levels.back()));
        }
    }
    const bool smooths = camera.fxaa.has_value() || camera.smaa.has_value();
    // NOTE: FXAA reads the picture's display-encoded bytes as they are, which spares the
    // decoding of every texel it reads; the scaling step alone filters the sRGB picture.
    if (buffers.display_holds_bytes != smooths) {
        buffers.display = GlTexture();
        buffers.display_framebuffer = GlFramebuffer();
        buffers.display_holds_bytes = smooths;
    }
    keep_picture(buffers.display, buffers.display_framebuffer, smooths || buffers.is_scaled(),
                 size, smooths ? GL_RGBA8 : GL_SRGB8_ALPHA8);
    keep_picture(buffers.smoothed, buffers.smoothed_framebuffer, smooths && buffers.is_scaled(),
                 size);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void bind_source(GLint unit, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, texture);
    glActiveTexture(GL_TEXTURE0);
}

/// Weight of a bloom level when it is mixed into the next larger one.
float bloom_blend_factor(const Bloom& bloom, float level, float max_level) {
    const float fraction = max_level > 0.0f ? level / max_level : 0.0f;
    const float curvature = std::clamp(bloom.low_frequency_boost_curvature, 0.0f, 0.999f);
    float boost = (1.0f - std::pow(1.0f - fraction, 1.0f / (1.0f - curvature))) *
                  bloom.low_frequency_boost;
    const float high_pass = std::max(bloom.high_pass_frequency, 1e-4f);
    const float pass = 1.0f - std::clamp((fraction - high_pass) / high_pass, 0.0f, 1.0f);
    if (bloom.composite_mode == BloomCompositeMode::EnergyConserving) {
        boost *= 1.0f - bloom.intensity;
    }
    return (bloom.intensity + boost) * pass;
}

void set_bloom_blend(const Bloom& bloom, float factor) {
    glEnable(GL_BLEND);
    glBlendColor(factor, factor, factor, factor);
    const GLenum destination = bloom.composite_mode == BloomCompositeMode::EnergyConserving
                                   ? GL_ONE_MINUS_CONSTANT_COLOR
                                   : GL_ONE;
    glBlendFuncSeparate(GL_CONSTANT_COLOR, destination, GL_ZERO, GL_ONE);
}

void draw_fullscreen() { glDrawArrays(GL_TRIANGLES, 0, 3); }

/// White-balance multipliers for a temperature and tint, keeping white's luminance.
glm::vec3 white_balance(float temperature, float tint) {
    glm::vec3 scale(1.0f + 0.2f * temperature + 0.1f * tint, 1.0f - 0.2f * tint,
                    1.0f - 0.2f * temperature + 0.1f * tint);
    scale = glm::max(scale, glm::vec3(0.0f));
    const float luminance = glm::dot(scale, glm::vec3(0.2126f, 0.7152f, 0.0722f));
    return luminance > 0.0f ? scale / luminance : glm::vec3(1.0f);
}

/// Blurs the bright parts into the bloom levels: downsampling from the picture level by
/// level (the first step with the threshold), then upsampling back, each level mixed into the
/// next larger one.
void render_bloom(const ShaderProgram& prefilter, const ShaderProgram& down,
                  const ShaderProgram& up, const Bloom& bloom, const PostBuffers& buffers,
                  glm::ivec2 viewport_size) {
    const float threshold = std::max(bloom.prefilter_threshold, 0.0f);
    const float knee = threshold * std::clamp(bloom.prefilter_threshold_softness, 0.0f, 1.0f);
    const int levels = static_cast<int>(buffers.bloom_levels.size());
    auto level_size = [&](int level) {
        return glm::max(glm::ivec2(1), buffers.bloom_size >> level);
    };
    glUseProgram(prefilter.program.get());
    glUniform4f(prefilter.at(Uniform::PostThreshold), threshold, threshold - knee, 2.0f * knee,
                0.25f / (knee + 0.00001f));
    glUniform2fv(prefilter.at(Uniform::PostScale), 1, glm::value_ptr(bloom.scale));
    for (int level = 0; level < levels; ++level) {
        const ShaderProgram& step = level == 0 ? prefilter : down;
        if (level == 1) {
            glUseProgram(down.program.get());
            glUniform2fv(down.at(Uniform::PostScale), 1, glm::value_ptr(bloom.scale));
        }
        const glm::ivec2 source_size = level == 0 ? viewport_size : level_size(level - 1);
        const GLuint source =
            level == 0 ? buffers.hdr.get() : buffers.bloom_levels[level - 1].get();
        const glm::ivec2 target = level_size(level);
        glBindFramebuffer(GL_FRAMEBUFFER, buffers.bloom_framebuffers[level].get());
        glViewport(0, 0, target.x, target.y);
        bind_source(detail::unit::post_source, source);
        glUniform2f(step.at(Uniform::PostTexel), 1.0f / source_size.x, 1.0f / source_size.y);
        draw_fullscreen();
    }
    glUseProgram(up.program.get());
    glUniform2fv(up.at(Uniform::PostScale), 1, glm::value_ptr(bloom.scale));
    const auto max_level = static_cast<float>(levels - 1);
    // NOTE: the largest level is mixed into the picture by the composite pass.
    for (int level = levels - 1; level >= 1; --level) {
        const glm::ivec2 source_size = level_size(level);
        const glm::ivec2 target = level_size(level - 1);
        glBindFramebuffer(GL_FRAMEBUFFER, buffers.bloom_framebuffers[level - 1].get());
        glViewport(0, 0, target.x, target.y);
        bind_source(detail::unit::post_source, buffers.bloom_levels[level].get());
        glUniform2f(up.at(Uniform::PostTexel), 1.0f / source_size.x, 1.0f / source_size.y);
        set_bloom_blend(bloom, bloom_blend_factor(bloom, static_cast<float>(level), max_level));
        draw_fullscreen();
    }
    glDisable(GL_BLEND);
}

/// The largest bloom level and how strongly it mixes in (nothing without bloom).
void set_composite_bloom(const ShaderProgram& composite, const Camera& camera,
                         const PostBuffers& buffers) {
    if (!camera.bloom || buffers.bloom_levels.empty()) {
        glUniform2f(composite.at(Uniform::PostBloomBlend), 0.0f, 0.0f);
        return;
    }
    const Bloom& bloom = *camera.bloom;
    const auto max_level = static_cast<float>(buffers.bloom_levels.size() - 1);
    bind_source(detail::unit::post_bloom, buffers.bloom_levels[0].get());
    glUniform2f(composite.at(Uniform::PostTexel),
                bloom.scale.x / static_cast<float>(buffers.bloom_size.x),
                bloom.scale.y / static_cast<float>(buffers.bloom_size.y));
    glUniform2f(composite.at(Uniform::PostBloomBlend), bloom_blend_factor(bloom, 0.0f, max_level),
                bloom.composite_mode == BloomCompositeMode::EnergyConserving ? 1.0f : 2.0f);
}

void set_color_grading(const ShaderProgram& composite, const Camera& camera) {
    const ColorGrading grading = camera.color_grading.value_or(ColorGrading{});
    const ColorGradingGlobal& global = grading.global;
    glUniform1f(composite.at(Uniform::PostExposure), std::exp2(global.exposure));
    const glm::vec3 balance = white_balance(global.temperature, global.tint);
    glUniform3fv(composite.at(Uniform::PostBalance), 1, glm::value_ptr(balance));
    glUniform1f(composite.at(Uniform::PostHue), global.hue);
    glUniform1f(composite.at(Uniform::PostSaturation), global.post_saturation);
    glUniform2fv(composite.at(Uniform::PostRange), 1, glm::value_ptr(global.midtones_range));
    auto section = [](const ColorGradingSection& s) {
        return glm::vec4(s.saturation, s.contrast, s.gain, s.lift);
    };
    glUniform4fv(composite.at(Uniform::PostShadows), 1, glm::value_ptr(section(grading.shadows)));
    glUniform4fv(composite.at(Uniform::PostMidtones), 1,
                 glm::value_ptr(section(grading.midtones)));
    glUniform4fv(composite.at(Uniform::PostHighlights), 1,
                 glm::value_ptr(section(grading.highlights)));
    glUniform3f(composite.at(Uniform::PostSectionGamma), grading.shadows.gamma,
                grading.midtones.gamma, grading.highlights.gamma);
    glUniform1i(composite.at(Uniform::PostTonemapping), static_cast<GLint>(camera.tonemapping));
}

void set_vignette(const ShaderProgram& composite, const Camera& camera, glm::ivec2 viewport_size) {
    if (!camera.vignette) {
        glUniform4f(composite.at(Uniform::PostVignette), 0.0f, 1.0f, 1.0f, 0.0f);
        return;
    }
    const Vignette& v = *camera.vignette;
    const float aspect = static_cast<float>(viewport_size.x) / static_cast<float>(viewport_size.y);
    const float stretch = 1.0f + (aspect - 1.0f) * std::clamp(v.roundness, 0.0f, 1.0f);
    const float corner = std::sqrt(stretch * stretch + 1.0f);
    const float reach = std::sqrt(2.0f) +
                        (corner - std::sqrt(2.0f)) * std::clamp(v.edge_compensation, 0.0f, 1.0f);
    glUniform4f(composite.at(Uniform::PostVignette), v.intensity * v.color.a, v.radius,
                std::max(v.smoothness, 1e-3f), 1.0f);
    glUniform4f(composite.at(Uniform::PostVignetteShape), v.center.x, v.center.y, stretch, reach);
    glUniform3fv(composite.at(Uniform::PostVignetteColor), 1, glm::value_ptr(glm::vec3(v.color)));
}

/// The composite program's key for the camera (`composite_without`).
std::uint16_t composite_key(const Camera& camera, const PostBuffers& buffers) {
    namespace without = detail::composite_without;
    const ColorGrading grading = camera.color_grading.value_or(ColorGrading{});
    // NOTE: the sections' weights add up to 1 only while the shadows' and the highlights' soft
    // edges do not overlap; then sections that are all the same grade as that one section, and
    // neutral ones leave the colour as it is. Saturation and contrast of 1 change nothing.
    const bool apart =
        grading.global.midtones_range.x + 0.05f <= grading.global.midtones_range.y - 0.05f;
    const bool same_sections =
        apart && grading.shadows == grading.midtones && grading.midtones == grading.highlights;
    std::uint16_t key = 0;
    key |= camera.bloom && !buffers.bloom_levels.empty() ? 0 : without::bloom;
    key |= camera.vignette ? 0 : without::vignette;
    key |= same_sections && grading.midtones == ColorGradingSection{} ? without::sections : 0;
    key |= same_sections ? without::split_sections : 0;
    const auto plain_tone = [](const ColorGradingSection& s) {
        return s.saturation == 1.0f && s.contrast == 1.0f;
    };
    key |= plain_tone(grading.shadows) && plain_tone(grading.midtones) &&
                   plain_tone(grading.highlights)
               ? without::section_tone
               : 0;
    key |= grading.global.hue == 0.0f ? without::hue : 0;
    key |= buffers.display_holds_bytes ? without::srgb_bytes : 0;
    key |= static_cast<std::uint16_t>((static_cast<int>(camera.tonemapping) + 1)
                                      << without::curve_shift);
    return key;
}

/// Binds a pass's target: `own` over the buffers' whole size when the camera has one, else the
/// camera's viewport of `framebuffer`.
void bind_pass_target(const GlFramebuffer& own, const PostBuffers& buffers,
                      const Viewport& viewport, GLuint framebuffer) {
    if (own) {
        glBindFramebuffer(GL_FRAMEBUFFER, own.get());
        glViewport(0, 0, buffers.size.x, buffers.size.y);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(viewport.position.x, viewport.position.y, viewport.size.x, viewport.size.y);
    }
}

/// Grades and tonemaps the picture with its bloom and vignette: into the display buffer when
/// anti-aliasing or the scaling step follows, else straight into the camera's viewport of
/// `framebuffer`.
void render_composite(const ShaderProgram& composite, const Camera& camera,
                      const PostBuffers& buffers, const Viewport& viewport, GLuint framebuffer) {
    glUseProgram(composite.program.get());
    bind_pass_target(buffers.display_framebuffer, buffers, viewport, framebuffer);
    bind_source(detail::unit::post_source, buffers.hdr.get());
    set_composite_bloom(composite, camera, buffers);
    set_color_grading(composite, camera);
    set_vignette(composite, camera, viewport.size);
    if (buffers.display_holds_bytes) {
        // NOTE: the program encodes the colour itself into the plain bytes.
        glDisable(GL_FRAMEBUFFER_SRGB);
        draw_fullscreen();
        glEnable(GL_FRAMEBUFFER_SRGB);
        return;
    }
    draw_fullscreen();
}

/// Smooths the display buffer's edges: into the smoothed buffer when the scaling step follows,
/// else into the camera's viewport of `framebuffer`.
void render_fxaa(const ShaderProgram& fxaa, const Camera& camera, const PostBuffers& buffers,
                 const Viewport& viewport, GLuint framebuffer) {
    // NOTE: there are no SMAA lookup textures here; SMAA is served by FXAA.
    const Fxaa settings = camera.fxaa.value_or(Fxaa{});
    glUseProgram(fxaa.program.get());
    bind_pass_target(buffers.smoothed_framebuffer, buffers, viewport, framebuffer);
    bind_source(detail::unit::post_source, buffers.display.get());
    glUniform2f(fxaa.at(Uniform::PostTexel), 1.0f / buffers.size.x, 1.0f / buffers.size.y);
    glUniform4f(fxaa.at(Uniform::PostThreshold), settings.edge_threshold,
                settings.edge_threshold_min, 0.0f, 0.0f);
    // NOTE: the result is display-encoded already, so it goes into the sRGB target as it is.
    glDisable(GL_FRAMEBUFFER_SRGB);
    draw_fullscreen();
    glEnable(GL_FRAMEBUFFER_SRGB);
}

/// The one scaling step of a camera drawn below full size: the finished picture (anti-aliased
/// or not), filtered, fills the camera's viewport of `framebuffer`.
void render_scale_up(const PostBuffers& buffers, const Viewport& viewport, GLuint framebuffer) {
    const GLuint picture =
        buffers.smoothed ? buffers.smoothed_framebuffer.get() : buffers.display_framebuffer.get();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, picture);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glBlitFramebuffer(0, 0, buffers.size.x, buffers.size.y, viewport.position.x,
                      viewport.position.y, viewport.position.x + viewport.size.x,
                      viewport.position.y + viewport.size.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

/// The fixed state of the full-screen passes: no depth, culling, scissor or blending.
void begin_fullscreen_passes(GlVertexArray& vertex_array) {
    if (!vertex_array) {
        vertex_array = make_vertex_array();
    }
    glBindVertexArray(vertex_array.get());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
}

/// Counts `draws` full-screen passes, each a triangle with its program, source and target.
void add_fullscreen_draws(detail::PassCounts& counts, std::uint64_t draws) {
    counts.draws += draws;
    counts.triangles += draws;
    counts.state_changes += 3 * draws;
}

void end_fullscreen_passes() {
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

}  // namespace

void Renderer::State::render_post_view(const RenderWorld& world, std::uint32_t camera_index,
                                       glm::ivec2 size, GLuint framebuffer,
                                       std::span<std::uint8_t> visible) {
    const Camera& camera = world.cameras[camera_index];
    const Viewport viewport = effective_viewport(camera, size);
    if (viewport.size.x <= 0 || viewport.size.y <= 0) {
        render_view(world, camera_index, size, framebuffer, visible);
        return;
    }
    PostBuffers& buffers = post[camera_index];
    ensure_post_buffers(buffers, camera, scaled_view_size(camera, viewport.size), viewport.size);
    ++stats.post_views;

    // The scene into the high-dynamic-range buffer, resolved from the multisampled one.
    const GLuint scene = buffers.samples > 1 ? buffers.multisample_framebuffer.get()
                                             : buffers.framebuffer.get();
    render_view(world, camera_index, size, scene, visible, true, buffers.samples > 1,
                buffers.size);
    if (buffers.samples > 1) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, buffers.multisample_framebuffer.get());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, buffers.framebuffer.get());
        glBlitFramebuffer(0, 0, buffers.size.x, buffers.size.y, 0, 0, buffers.size.x,
                          buffers.size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }

    // NOTE: the full-screen passes are first draws of their own programs too, so a quit
    // asked for while the scene drew skips them.
    if (platform::is_quit_signalled()) {
        return;
    }
    const int camera_number = static_cast<int>(camera_index);
    begin_fullscreen_passes(fullscreen_vertex_array);
    if (camera.bloom && !buffers.bloom_levels.empty()) {
        ShaderProgram* prefilter = program(ProgramSlot::BloomPrefilter);
        ShaderProgram* down = program(ProgramSlot::BloomDownsample);
        ShaderProgram* up = program(ProgramSlot::BloomUpsample);
        if (prefilter != nullptr && down != nullptr && up != nullptr) {
            passes.begin("bloom", camera_number);
            render_bloom(*prefilter, *down, *up, *camera.bloom, buffers, buffers.size);
            // NOTE: each level down and each level back up is one full-screen triangle, and
            // the first step down has a program of its own.
            const auto levels = static_cast<std::uint64_t>(buffers.bloom_levels.size());
            add_fullscreen_draws(passes.counts(), 2 * levels - 1);
            ++passes.counts().state_changes;
        }
    }
    if (ShaderProgram* composite = program(ProgramSlot::PostComposite,
                                           composite_key(camera, buffers),
                                           detail::composite_variant_defines)) {
        passes.begin("composite", camera_number);
        render_composite(*composite, camera, buffers, viewport, framebuffer);
        add_fullscreen_draws(passes.counts(), 1);
    }
    if (camera.fxaa || camera.smaa) {
        if (ShaderProgram* fxaa = program(ProgramSlot::Fxaa)) {
            passes.begin("fxaa", camera_number);
            render_fxaa(*fxaa, camera, buffers, viewport, framebuffer);
            add_fullscreen_draws(passes.counts(), 1);
        }
    }
    if (buffers.is_scaled()) {
        passes.begin("scaling", camera_number);
        render_scale_up(buffers, viewport, framebuffer);
        passes.counts().state_changes += 3;
    }
    end_fullscreen_passes();
}

}  // namespace vornhall::render
