#pragma once
// RAII owners of OpenGL objects (buffers, vertex arrays, textures, framebuffers,
// renderbuffers, shaders, programs, fence syncs). Each owner deletes its object when
// destroyed while the context that created it is current; after the context is gone
// (it took its objects with it) destruction does nothing.
// Implements: ownership only. Does not implement: state tracking or context loss.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <utility>

#include <epoxy/gl.h>

namespace vornhall::render {

/// The kinds of GL object an owner can hold.
enum class GlKind : std::uint8_t {
    Buffer,
    VertexArray,
    Texture,
    Framebuffer,
    Renderbuffer,
    Shader,
    Program,
};

/// How many kinds `GlKind` has.
inline constexpr std::size_t gl_kind_count = static_cast<std::size_t>(GlKind::Program) + 1;

/// True while some GL context is current on this thread.
[[nodiscard]] bool has_current_gl_context() noexcept;

/// Deletes one GL object of `kind` (no-op for name 0 or without a current context).
void delete_gl_object(GlKind kind, GLuint name) noexcept;

/// Counts an object of `kind` handed to an owner (name 0 is not counted).
void note_gl_object_owned(GlKind kind, GLuint name) noexcept;

/// GL objects of the kinds above currently held by owners in this process; a
/// steady number over repeated work shows nothing leaks.
[[nodiscard]] std::int64_t live_gl_objects() noexcept;
/// The GL objects of one kind currently held by owners, to tell which kind a count comes from.
[[nodiscard]] std::int64_t live_gl_objects(GlKind kind) noexcept;

/// Move-only owner of one GL object name.
template <GlKind kind>
class GlObject {
public:
    GlObject() = default;
    explicit GlObject(GLuint name) : name_(name) { note_gl_object_owned(kind, name); }
    GlObject(GlObject&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
    GlObject& operator=(GlObject&& other) noexcept {
        if (this != &other) {
            delete_gl_object(kind, name_);
            name_ = std::exchange(other.name_, 0);
        }
        return *this;
    }
    GlObject(const GlObject&) = delete;
    GlObject& operator=(const GlObject&) = delete;
    ~GlObject() { delete_gl_object(kind, name_); }

    /// The GL name (0 when empty).
    [[nodiscard]] GLuint get() const { return name_; }
    [[nodiscard]] explicit operator bool() const { return name_ != 0; }

private:
    GLuint name_ = 0;
};

using GlBuffer = GlObject<GlKind::Buffer>;
using GlVertexArray = GlObject<GlKind::VertexArray>;
using GlTexture = GlObject<GlKind::Texture>;
using GlFramebuffer = GlObject<GlKind::Framebuffer>;
using GlRenderbuffer = GlObject<GlKind::Renderbuffer>;
using GlShader = GlObject<GlKind::Shader>;
using GlProgram = GlObject<GlKind::Program>;

/// Creates a new object of each kind.
[[nodiscard]] GlBuffer make_buffer();
[[nodiscard]] GlVertexArray make_vertex_array();
[[nodiscard]] GlTexture make_texture();
[[nodiscard]] GlFramebuffer make_framebuffer();
[[nodiscard]] GlRenderbuffer make_renderbuffer();

/// Move-only owner of a fence sync object.
class GlFence {
public:
    GlFence() = default;
    /// Inserts a fence after the commands issued so far.
    [[nodiscard]] static GlFence insert();
    GlFence(GlFence&& other) noexcept : sync_(std::exchange(other.sync_, nullptr)) {}
    GlFence& operator=(GlFence&& other) noexcept;
    GlFence(const GlFence&) = delete;
    GlFence& operator=(const GlFence&) = delete;
    ~GlFence();

    /// True once the GPU has passed the fence (does not wait).
    [[nodiscard]] bool is_signalled() const;
    /// Flushes and waits at most `limit` for the GPU to pass the fence; whether it did (false
    /// also when the driver reports a failure).
    [[nodiscard]] bool wait(std::chrono::nanoseconds limit) const;

private:
    GLsync sync_ = nullptr;
};

}  // namespace vornhall::render
