#include "engine/asset/source.hpp"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/asset/path.hpp"

namespace vornhall::asset {
namespace {

TEST(AssetPath, ExtensionsLongestFirst) {
    struct Case {
        std::string_view path;
        std::vector<std::string_view> extensions;
    };
    const Case cases[] = {
        {"a/b.mip.png", {"mip.png", "png"}},
        {"b.png", {"png"}},
        {"dir.v2/name", {}},
        {"manifest.bin", {"bin"}},
        {"x.tar.gz.", {"tar.gz.", "gz."}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(file_extensions(c.path), c.extensions) << c.path;
    }
}

TEST(AssetPath, ParsesSourcesAndPlainPaths) {
    EXPECT_EQ(AssetPath::parse("embedded://fonts/a.ttf"), (AssetPath{"embedded", "fonts/a.ttf"}));
    EXPECT_EQ(AssetPath::parse("./models\\hero.bin"), (AssetPath{"", "models/hero.bin"}));
    EXPECT_EQ(AssetPath::parse("embedded://x").to_string(), "embedded://x");
    EXPECT_EQ(AssetPath::parse("x/y").to_string(), "x/y");

    for (std::string_view bad : {"", "/etc/passwd", "../up", "a/../b", "a//b", "a/./b", "a/"}) {
        EXPECT_FALSE(is_plain_relative_path(bad)) << bad;
    }
    EXPECT_TRUE(is_plain_relative_path("war3.w3mod/fonts/frizqt__.ttf"));
}

class FileSource : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("vornhall-asset-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root_ / "models");
        std::ofstream(root_ / "models" / "a.bin", std::ios::binary) << "abc";
        std::ofstream(root_.parent_path() / "outside.txt") << "secret";
    }
    void TearDown() override {
        std::filesystem::remove_all(root_);
        std::filesystem::remove(root_.parent_path() / "outside.txt");
    }
    std::filesystem::path root_;
};

TEST_F(FileSource, ReadsFilesBelowItsFolderOnly) {
    FileAssetReader reader(root_);
    auto opened = reader.read("models/a.bin");
    ASSERT_TRUE(opened);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE((*opened)->read_to_end(bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abc");

    EXPECT_EQ(reader.read("models/missing.bin").error(),
              ReaderError::not_found("models/missing.bin"));
    EXPECT_EQ(reader.read("../outside.txt").error().kind, ReaderError::Kind::NotFound);
    EXPECT_EQ(reader.read((root_.parent_path() / "outside.txt").string()).error().kind,
              ReaderError::Kind::NotFound);
    EXPECT_EQ(reader.read("models").error().kind, ReaderError::Kind::Io);

    EXPECT_EQ(*reader.is_directory("models"), true);
    EXPECT_EQ(*reader.is_directory("models/a.bin"), false);
    EXPECT_EQ(*reader.read_directory("models"), std::vector<std::string>{"models/a.bin"});
    EXPECT_EQ(reader.read_meta("models/a.bin").error().kind, ReaderError::Kind::NotFound);
}

TEST(AssetReader, DefaultsAnswerNoMetaNoFolders) {
    struct OnlyBytes final : AssetReader {
        std::expected<std::unique_ptr<Reader>, ReaderError> read(std::string_view) override {
            return std::make_unique<MemoryReader>(std::vector<std::uint8_t>{1, 2});
        }
    } reader;
    EXPECT_EQ(reader.read_meta("a.png").error(), ReaderError::not_found("a.png"));
    EXPECT_EQ(reader.read_directory("dir").error(), ReaderError::not_found("dir"));
    EXPECT_EQ(*reader.is_directory("dir"), false);
    EXPECT_EQ(to_string(ReaderError::not_found("a.png")), "path not found: a.png");
    EXPECT_EQ(to_string(ReaderError::http(503, "a.png")), "HTTP error 503 for a.png");
    EXPECT_EQ(to_string(ReaderError::io("disk on fire")), "disk on fire");
}

TEST(AssetSources, EmbeddedFilesAndDefaultFolder) {
    static const EmbeddedFile files[] = {{"hello.txt", "hi"}};
    AssetSources sources;
    EXPECT_FALSE(sources.has_default());
    sources.add_embedded(files);
    auto opened = sources.get("embedded")->read("hello.txt");
    ASSERT_TRUE(opened);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE((*opened)->read_to_end(bytes));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{'h', 'i'}));
    EXPECT_EQ(sources.get("nowhere"), nullptr);

    EXPECT_EQ(resolve_asset_folder("dist/assets"), executable_dir() / "dist/assets");
    EXPECT_EQ(resolve_asset_folder("/abs/assets"), std::filesystem::path("/abs/assets"));
    EXPECT_TRUE(std::filesystem::exists(executable_dir()));
}

}  // namespace
}  // namespace vornhall::asset
