/*
 * Counts the GL objects that owners hold and makes and deletes the objects themselves. A make
 * function generates a name and wraps it in a `GlObject`, whose constructor counts it through
 * `note_gl_object_owned`; destruction or move assignment ends in `delete_gl_object`, which counts
 * it off again. The two must stay paired or the totals drift. `GlFence` manages its sync object
 * itself and takes no part in the counts.
 */
#include "engine/render/gl_objects.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>

#include <SDL.h>

namespace vornhall::render {
namespace {

std::atomic<std::int64_t> live_objects{0};
std::array<std::atomic<std::int64_t>, gl_kind_count> live_by_kind{};

}  // namespace

void note_gl_object_owned(GlKind kind, GLuint name) noexcept {
    if (name != 0) {
        // Relaxed order is enough because the counters publish no other data; a reader on another
        // thread may briefly see the total and the per-kind count disagree.
        live_objects.fetch_add(1, std::memory_order_relaxed);
        live_by_kind[static_cast<std::size_t>(kind)].fetch_add(1, std::memory_order_relaxed);
    }
}

std::int64_t live_gl_objects() noexcept { return live_objects.load(std::memory_order_relaxed); }

std::int64_t live_gl_objects(GlKind kind) noexcept {
    return live_by_kind[static_cast<std::size_t>(kind)].load(std::memory_order_relaxed);
}

bool has_current_gl_context() noexcept { return SDL_GL_GetCurrentContext() != nullptr; }

void delete_gl_object(GlKind kind, GLuint name) noexcept {
    if (name == 0) {
        return;
    }
    // Counted off before the context check, so an owner that outlives the context still leaves the
    // totals balanced.
    live_objects.fetch_sub(1, std::memory_order_relaxed);
    live_by_kind[static_cast<std::size_t>(kind)].fetch_sub(1, std::memory_order_relaxed);
    // NOTE: once the context is gone its objects went with it; there is nothing to delete.
    if (!has_current_gl_context()) {
        return;
    }
    switch (kind) {
        case GlKind::Buffer:
            glDeleteBuffers(1, &name);
            break;
        case GlKind::VertexArray:
            glDeleteVertexArrays(1, &name);
            break;
        case GlKind::Texture:
            glDeleteTextures(1, &name);
            break;
        case GlKind::Framebuffer:
            glDeleteFramebuffers(1, &name);
            break;
        case GlKind::Renderbuffer:
            glDeleteRenderbuffers(1, &name);
            break;
        case GlKind::Shader:
            glDeleteShader(name);
            break;
        case GlKind::Program:
            glDeleteProgram(name);
            break;
    }
}

GlBuffer make_buffer() {
    GLuint name = 0;
    glGenBuffers(1, &name);
    return GlBuffer(name);
}

GlVertexArray make_vertex_array() {
    GLuint name = 0;
    glGenVertexArrays(1, &name);
    return GlVertexArray(name);
}

GlTexture make_texture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    return GlTexture(name);
}

GlFramebuffer make_framebuffer() {
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    return GlFramebuffer(name);
}

GlRenderbuffer make_renderbuffer() {
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    return GlRenderbuffer(name);
}

GlFence GlFence::insert() {
    GlFence fence;
    fence.sync_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    return fence;
}

GlFence& GlFence::operator=(GlFence&& other) noexcept {
    // Without this test a self-move would delete the sync and then keep its dead handle.
    if (this != &other) {
        if (sync_ != nullptr && has_current_gl_context()) {
            glDeleteSync(sync_);
        }
        sync_ = std::exchange(other.sync_, nullptr);
    }
    return *this;
}

GlFence::~GlFence() {
    if (sync_ != nullptr && has_current_gl_context()) {
        glDeleteSync(sync_);
    }
}

bool GlFence::is_signalled() const {
    // An empty fence has nothing to wait for and counts as passed.
    if (sync_ == nullptr) {
        return true;
    }
    GLint status = GL_UNSIGNALED;
    glGetSynciv(sync_, GL_SYNC_STATUS, 1, nullptr, &status);
    return status == GL_SIGNALED;
}

bool GlFence::wait(std::chrono::nanoseconds limit) const {
    if (sync_ == nullptr) {
        return true;
    }
    // A negative limit becomes 0, a plain poll; cast straight to unsigned, -1 ns would turn into a
    // wait of centuries.
    const auto nanoseconds = static_cast<GLuint64>(std::max<std::int64_t>(limit.count(), 0));
    // The flush bit sends the queued commands off; otherwise the fence could still sit in the
    // queue and the wait would run out.
    const GLenum status = glClientWaitSync(sync_, GL_SYNC_FLUSH_COMMANDS_BIT, nanoseconds);
    return status == GL_ALREADY_SIGNALED || status == GL_CONDITION_SATISFIED;
}

}  // namespace vornhall::render
