/*
 * Checks that linked GL programs are kept on disk and found again, using a real context from a
 * hidden window. The tests call build_program with a ProgramBinaries over a temporary folder, then
 * judge the result by counting the .bin files there and by querying the GL program. The folder is
 * the state that carries over from one build to the next, so the order of builds within a test
 * matters. Each test starts with a folder of its own and is skipped on a driver that offers no
 * binary formats.
 */
#include "engine/render/program_cache.hpp"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/renderer_internal.hpp"
#include "engine/render/tests/gl_context.hpp"
#include "engine/tests/support/temp_dir.hpp"

namespace vornhall::render {
namespace {

// Both paths serve as keys into the ShaderStore for building, resolving and patching, so a text
// set under one of them is the text the next build reads.
const std::string vertex = "render/mesh_vertex.glsl";
const std::string fragment = "render/pbr_fragment.glsl";

std::vector<std::filesystem::path> binaries_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    // With the error_code overload a folder that can't be opened gives an empty range instead of
    // throwing, so a missing folder counts as zero binaries.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".bin") {
            found.push_back(entry.path());
        }
    }
    return found;
}

class ProgramCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        VORNHALL_REQUIRE_DISPLAY();
        std::string why;
        window = test::open_hidden_gl_window(&why);
        ASSERT_TRUE(window.has_value()) << why;
        GLint formats = 0;
        glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
        // A skip in SetUp keeps the test body from running. Without a format there is nothing to
        // store, and each file count would fail.
        if (formats <= 0) {
            GTEST_SKIP() << "the driver keeps no program binaries";
        }
    }
    /// Builds the standard material's program through a cache of `build`; whether it came
    /// from a kept binary.
    bool build(const std::string& build_name, const ShaderStore& store) {
        // Made anew on each call, so a second call with the same name depends on what the first
        // left in the folder.
        detail::ProgramBinaries binaries(ProgramCache{folder.path() / "programs", build_name});
        std::expected<detail::ShaderProgram, std::string> built =
            detail::build_program(store, vertex, fragment, &binaries);
        EXPECT_TRUE(built.has_value()) << (built ? "" : built.error());
        EXPECT_GE(built->at(detail::Uniform::Model), 0) << "the uniforms are found either way";
        const std::expected<ResolvedShader, std::string> vs = store.resolve(vertex);
        const std::expected<ResolvedShader, std::string> fs = store.resolve(fragment);
        // This lookup comes after build_program, so the result is true on a first build too: it
        // says that a binary for these texts can be loaded now, not that the build above avoided
        // compiling.
        const GLuint kept = binaries.load(vs->text, fs->text);
        if (kept != 0) {
            // The loaded program is a bare GL name with no owner, so it is deleted here once it
            // has answered the question.
            glDeleteProgram(kept);
        }
        return kept != 0;
    }

    // Holds the GL context for the whole test; the programs are locals of the test bodies and so
    // are gone before it closes.
    std::optional<platform::Window> window;
    vornhall::test::TempDir folder;
};

TEST_F(ProgramCacheTest, KeepsALinkedProgramAndDropsItOnAnotherBuildOrText) {
    ShaderStore store = ShaderStore::with_builtin_shaders();
    EXPECT_TRUE(build("1.0", store)) << "the first build keeps its binary";
    ASSERT_EQ(binaries_in(folder.path() / "programs").size(), 1u);
    EXPECT_TRUE(build("1.0", store)) << "the same texts load it again";
    EXPECT_EQ(binaries_in(folder.path() / "programs").size(), 1u);

    // A trailing GLSL comment changes the text but not what it compiles to, so a second file shows
    // that binaries are told apart by source text.
    const std::string patched = std::string(*store.get(fragment)) + "\n// another build\n";
    store.set(fragment, patched);
    EXPECT_TRUE(build("1.0", store));
    EXPECT_EQ(binaries_in(folder.path() / "programs").size(), 2u) << "changed text, new binary";

    // The patched store is unchanged here, so the drop from two files to one is due to the build
    // name alone.
    EXPECT_TRUE(build("1.1", store));
    EXPECT_EQ(binaries_in(folder.path() / "programs").size(), 1u)
        << "another build empties the folder before keeping its own";
}

TEST_F(ProgramCacheTest, AProgramLinkedOnAMissIsDrawnAsTheNextStartLoadsIt) {
    // NOTE: a software renderer keeps the code it compiles for each draw state by the program
    // it was given, and a program loaded from a binary is not the one that was linked; drawn
    // from the binary at once, the next start's programs find this start's code.
    const ShaderStore store = ShaderStore::with_builtin_shaders();
    detail::ProgramBinaries binaries(ProgramCache{folder.path() / "programs", "1.0"});
    std::expected<detail::ShaderProgram, std::string> built =
        detail::build_program(store, vertex, fragment, &binaries);
    ASSERT_TRUE(built.has_value()) << built.error();
    ASSERT_EQ(binaries_in(folder.path() / "programs").size(), 1u);
    GLint linked = GL_FALSE;
    glGetProgramiv(built->program.get(), GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    // Starts at -1, as GL_FALSE is 0 and a query that wrote nothing would otherwise pass.
    GLint retrievable = -1;
    // The hint belongs to the program object and starts out false. An object linked with the hint
    // set would report true, so false marks one that was filled from a binary.
    glGetProgramiv(built->program.get(), GL_PROGRAM_BINARY_RETRIEVABLE_HINT, &retrievable);
    EXPECT_EQ(retrievable, GL_FALSE)
        << "the program was linked for its binary, then loaded from it";
    EXPECT_GE(built->at(detail::Uniform::Model), 0);

    std::expected<detail::ShaderProgram, std::string> uncached =
        detail::build_program(store, vertex, fragment, nullptr);
    ASSERT_TRUE(uncached.has_value()) << uncached.error();
    glGetProgramiv(uncached->program.get(), GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE) << "without a cache the linked program is drawn";
}

TEST_F(ProgramCacheTest, ABinaryTheDriverRefusesIsDeletedAndTheProgramCompiled) {
    const ShaderStore store = ShaderStore::with_builtin_shaders();
    ASSERT_TRUE(build("1.0", store));
    const std::vector<std::filesystem::path> kept = binaries_in(folder.path() / "programs");
    ASSERT_EQ(kept.size(), 1u);
    {
        // Overwriting in place keeps the file name, so the next lookup still finds the file and
        // hands its contents to the driver. The inner scope closes the stream, which flushes the
        // text before that lookup.
        std::ofstream broken(kept[0], std::ios::binary | std::ios::trunc);
        broken << "not a program binary at all";
    }
    // The build name must stay 1.0: another name would empty the folder, and the broken file would
    // be gone before it was tried.
    detail::ProgramBinaries binaries(ProgramCache{folder.path() / "programs", "1.0"});
    std::expected<detail::ShaderProgram, std::string> built =
        detail::build_program(store, vertex, fragment, &binaries);
    ASSERT_TRUE(built.has_value()) << built.error();
    GLint linked = GL_FALSE;
    glGetProgramiv(built->program.get(), GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    EXPECT_TRUE(build("1.0", store)) << "the compiled program was kept afresh";
}

}  // namespace
}  // namespace vornhall::render
