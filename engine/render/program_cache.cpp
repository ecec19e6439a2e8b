#include "engine/render/program_cache.hpp"

#include <cstring>
#include <span>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "engine/core/atomic_file.hpp"
#include "engine/core/file_read.hpp"
#include "engine/core/hash.hpp"
#include "engine/core/log.hpp"

namespace vornhall::render::detail {
namespace {

constexpr std::string_view stamp_name = "driver.txt";
/// A kept binary is at most this large; anything bigger is not one of ours.
constexpr std::uint64_t max_binary_bytes = std::uint64_t{64} << 20;

std::string gl_text(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

}  // namespace

void ProgramBinaries::check_stamp() {
    if (is_checked_ || !cache_) {
        return;
    }
    is_checked_ = true;
    driver_ = fmt::format("{}\n{}\n{}\n{}\n{}\n", gl_text(GL_VENDOR), gl_text(GL_RENDERER),
                          gl_text(GL_VERSION), gl_text(GL_SHADING_LANGUAGE_VERSION), cache_->build);
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats <= 0) {
        cache_.reset();
        return;
    }
    const std::filesystem::path stamp = cache_->folder / stamp_name;
    std::expected<std::string, FileReadError> kept = read_whole_file(stamp, 4096);
    if (kept && *kept == driver_) {
        return;
    }
    // NOTE: another driver or build wrote what is there; none of it can be used.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(cache_->folder, error)) {
        if (entry.path().extension() == ".bin") {
            std::filesystem::remove(entry.path(), error);
        }
    }
    if (std::expected<void, std::string> made = create_parent_dirs(stamp); !made) {
        log::warn("render", "the shader programs won't be kept: {}", made.error());
        cache_.reset();
        return;
    }
    if (std::expected<void, std::string> written = write_file_atomic(stamp, driver_); !written) {
        log::warn("render", "the shader programs won't be kept: {}", written.error());
        cache_.reset();
    }
}

std::filesystem::path ProgramBinaries::file_for(std::string_view vertex,
                                                std::string_view fragment) {
    Fnv1a64 hash;
    hash.update(driver_);
    hash.update(vertex);
    // NOTE: a separator, so that moving text from one stage to the other changes the name.
    hash.update(std::string_view("\0", 1));
    hash.update(fragment);
    return cache_->folder / fmt::format("{:016x}.bin", hash.value());
}

GLuint ProgramBinaries::load(std::string_view vertex, std::string_view fragment) {
    check_stamp();
    if (!cache_) {
        return 0;
    }
    const std::filesystem::path file = file_for(vertex, fragment);
    std::expected<std::vector<std::uint8_t>, FileReadError> bytes =
        read_whole_file_bytes(file, max_binary_bytes);
    if (!bytes) {
        return 0;
    }
    return link_kept(*bytes, file);
}

GLuint ProgramBinaries::keep(GLuint program, std::string_view vertex, std::string_view fragment) {
    check_stamp();
    if (!cache_) {
        return 0;
    }
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0 || static_cast<std::uint64_t>(length) > max_binary_bytes) {
        return 0;
    }
    std::vector<std::uint8_t> bytes(sizeof(GLenum) + static_cast<std::size_t>(length));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, bytes.data() + sizeof(GLenum));
    if (written <= 0) {
        return 0;
    }
    std::memcpy(bytes.data(), &format, sizeof(format));
    bytes.resize(sizeof(GLenum) + static_cast<std::size_t>(written));
    const std::filesystem::path file = file_for(vertex, fragment);
    if (std::expected<void, std::string> saved = write_file_atomic(file, bytes); !saved) {
        log::warn("render", "a shader program won't be kept: {}", saved.error());
        return 0;
    }
    return link_kept(bytes, file);
}

GLuint ProgramBinaries::link_kept(std::span<const std::uint8_t> bytes,
                                  const std::filesystem::path& file) {
    if (bytes.size() <= sizeof(GLenum)) {
        return 0;
    }
    GLenum format = 0;
    std::memcpy(&format, bytes.data(), sizeof(format));
    const GLuint program = glCreateProgram();
    glProgramBinary(program, format, bytes.data() + sizeof(format),
                    static_cast<GLsizei>(bytes.size() - sizeof(format)));
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE) {
        return program;
    }
    glDeleteProgram(program);
    std::error_code error;
    std::filesystem::remove(file, error);
    return 0;
}

}  // namespace vornhall::render::detail
