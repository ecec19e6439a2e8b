// The streamed asset source: asset keys and digests, and reads against a loopback server with
// kept files in a temporary folder.

#include "client/base/remote_assets.hpp"

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/core/atomic_file.hpp"
#include "engine/core/blake3.hpp"
#include "engine/tests/support/temp_dir.hpp"

#include "client/tests/support/http_peer.hpp"
#include "client/wc3/format/manifest_file.hpp"
#include "net/tests/gzip.hpp"
#include "net/tests/loopback.hpp"

namespace vornhall::base {
namespace {

using client::testing::HttpPeer;
using client::testing::PeerAnswer;
using client::testing::PeerRequest;
using Clock = std::chrono::steady_clock;

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

/// A digest-named file name for `content`.
std::string digest_name(std::string_view content, std::string_view rest) {
    return blake3_hex(blake3(content)).substr(0, 16) + "-" + std::string(rest);
}

std::string read_all(asset::AssetReader& reader, std::string_view path,
                     asset::ReaderError* error = nullptr) {
    auto opened = reader.read(path);
    if (!opened) {
        if (error != nullptr) {
            *error = opened.error();
        }
        return "<error: " + asset::to_string(opened.error()) + ">";
    }
    std::vector<std::uint8_t> out;
    EXPECT_TRUE((*opened)->read_to_end(out));
    return std::string(out.begin(), out.end());
}

std::shared_ptr<RemoteAssetReader> reader_for(const HttpPeer& server,
                                              std::optional<std::filesystem::path> folder) {
    return new_remote_reader(std::move(folder), std::make_shared<const std::string>(server.url()),
                             std::make_shared<FetchLimiter>(16));
}

TEST(AssetKey, KeepsPlainNamesAndEncodesTheRest) {
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"units/footman.mdx", "units/footman.mdx"},
        {"x~_-.y", "x~_-.y"},
        {"a b/c", "a%20b/c"},
        {"\xC3\xBC.png", "%C3%BC.png"},
        {"100%/q?r#s", "100%25/q%3Fr%23s"},
        {"a//b/", "a/b"},
        {"../x", std::nullopt},
        {"a/../x", std::nullopt},
        {"a/..", std::nullopt},
        {"./a", std::nullopt},
        {"a/./b", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"C:/x", std::nullopt},
        {"a\\..\\b", std::nullopt},
        {"", std::nullopt},
        {"/", std::nullopt},
        {"ok/\xFF.bin", std::nullopt},
    };
    for (const auto& [path, key] : cases) {
        EXPECT_EQ(asset_key(path), key) << path;
    }
}

TEST(AssetKey, DigestsOfNamesAndContents) {
    EXPECT_EQ(name_digest("0123456789abcdef-x.bin"), "0123456789abcdef");
    EXPECT_EQ(name_digest("dir/0123456789ABCDEF-"), "0123456789ABCDEF");
    EXPECT_EQ(name_digest("0123456789abcdef"), std::nullopt);
    EXPECT_EQ(name_digest("0123456789abcdeg-x"), std::nullopt);
    EXPECT_EQ(name_digest("0123456789abcdef_x"), std::nullopt);
    EXPECT_EQ(name_digest("0123456789abcdef-x/manifest.bin"), std::nullopt);
    EXPECT_EQ(name_digest("manifest.bin"), std::nullopt);

    const std::string full = blake3_hex(blake3(std::string_view("content")));
    std::string upper = full.substr(0, 16);
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    EXPECT_TRUE(digest_matches("", bytes_of("anything")));
    EXPECT_TRUE(digest_matches(upper, bytes_of("content")));
    EXPECT_TRUE(digest_matches(full, bytes_of("content")));
    EXPECT_FALSE(digest_matches(full + "0", bytes_of("content")));
    EXPECT_FALSE(digest_matches(full.substr(0, 16), bytes_of("contents")));
}

TEST(AssetKey, HostFolderNames) {
    EXPECT_EQ(host_folder_name("https://play.vornhall.example"), "play.vornhall.example");
    EXPECT_EQ(host_folder_name("https://play.vornhall.example///"), "play.vornhall.example");
    EXPECT_EQ(host_folder_name("http://127.0.0.1:8080"), "127.0.0.1-8080");
    EXPECT_EQ(host_folder_name("https://host:1/game/"), "host-1-game");
    EXPECT_EQ(host_folder_name("host_name"), "host-name");
    EXPECT_EQ(host_folder_name("http://ann:secret@127.0.0.1:8080/"), "127.0.0.1-8080");
    EXPECT_EQ(host_folder_name("https://ann@host/game"), "host-game");
    EXPECT_EQ(trim_server_address("https://a.example//"), "https://a.example");
}

TEST(StreamedAssets, ValidKeptFileIsServedWithoutARequest) {
    HttpPeer server([](const PeerRequest&) { return PeerAnswer{500, "", {}}; });
    ::vornhall::test::TempDir folder;
    const std::string name = digest_name("kept bytes", "model.mdx");
    std::filesystem::create_directories(folder / "units");
    ASSERT_TRUE(write_file_atomic(folder / "units" / name, std::string_view("kept bytes")));
    auto reader = reader_for(server, folder.path());
    EXPECT_EQ(read_all(*reader, "units/" + name), "kept bytes");
    EXPECT_TRUE(server.requests().empty());
}

TEST(StreamedAssets, DamagedKeptFileIsFetchedAgainWithOneWarning) {
    const std::string name = digest_name("good bytes", "tex.png");
    HttpPeer server([](const PeerRequest&) { return PeerAnswer{200, "good bytes", {}}; });
    ::vornhall::test::TempDir folder;
    ASSERT_TRUE(write_file_atomic(folder / name, std::string_view("bad bytes")));
    auto reader = reader_for(server, folder.path());
    ecs::LogCapture log;
    EXPECT_EQ(read_all(*reader, name), "good bytes");
    EXPECT_EQ(log.count("was damaged; fetching it again"), 1);
    EXPECT_EQ(::vornhall::test::read_file(folder / name), "good bytes");
    EXPECT_EQ(read_all(*reader, name), "good bytes");
    EXPECT_EQ(server.requests().size(), 1u) << "the second read used the repaired copy";
}

TEST(StreamedAssets, FetchedFileThatFailsItsDigestIsRefusedAndNotKept) {
    const std::string name = digest_name("expected", "a.bin");
    HttpPeer server([](const PeerRequest&) { return PeerAnswer{200, "something else", {}}; });
    ::vornhall::test::TempDir folder;
    auto reader = reader_for(server, folder.path());
    asset::ReaderError error;
    (void)read_all(*reader, name, &error);
    EXPECT_EQ(error, asset::ReaderError::io(name + " arrived damaged"));
    EXPECT_FALSE(std::filesystem::exists(folder / name));
}

TEST(StreamedAssets, RetriesBusyAnswersWithGrowingWaits) {
    std::atomic<int> calls{0};
    HttpPeer server([&](const PeerRequest&) {
        return ++calls == 1 ? PeerAnswer{503, "", {}} : PeerAnswer{200, "late", {}};
    });
    auto reader = reader_for(server, std::nullopt);
    EXPECT_EQ(read_all(*reader, "sounds/late.wav"), "late");
    std::vector<PeerRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, "/assets/sounds/late.wav");
    EXPECT_GE(seen[1].at - seen[0].at, std::chrono::milliseconds(500));
    EXPECT_LT(seen[1].at - seen[0].at, std::chrono::milliseconds(1500));
}

TEST(StreamedAssets, FourBusyAnswersGiveTheStatusAfterThreeWaits) {
    HttpPeer server([](const PeerRequest&) { return PeerAnswer{503, "", {}}; });
    auto reader = reader_for(server, std::nullopt);
    ecs::LogCapture log;
    asset::ReaderError error;
    (void)read_all(*reader, "busy.bin", &error);
    EXPECT_EQ(error, asset::ReaderError::http(503, "busy.bin"));
    std::vector<PeerRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 4u);
    const int waits[] = {500, 1000, 2000};
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(seen[i + 1].at - seen[i].at, std::chrono::milliseconds(waits[i])) << i;
        EXPECT_LT(seen[i + 1].at - seen[i].at, std::chrono::milliseconds(waits[i] + 1000)) << i;
    }
}

TEST(StreamedAssets, RefusalsEndAtOnce) {
    struct Case {
        std::uint16_t status;
        asset::ReaderError error;
    };
    const Case cases[] = {
        {403, asset::ReaderError::http(403, "locked.bin")},
        {404, asset::ReaderError::not_found("locked.bin")},
        {400, asset::ReaderError::http(400, "locked.bin")},
    };
    for (const Case& c : cases) {
        HttpPeer server([&](const PeerRequest&) { return PeerAnswer{c.status, "", {}}; });
        auto reader = reader_for(server, std::nullopt);
        asset::ReaderError error;
        (void)read_all(*reader, "locked.bin", &error);
        EXPECT_EQ(error, c.error) << c.status;
        EXPECT_EQ(server.requests().size(), 1u) << c.status;
    }
}

TEST(StreamedAssets, PathsLeavingTheFolderAreRefusedWithoutARequest) {
    HttpPeer server([](const PeerRequest&) { return PeerAnswer{200, "x", {}}; });
    ::vornhall::test::TempDir folder;
    auto reader = reader_for(server, folder / "inside");
    for (const char* path : {"../0123456789abcdef-x", "a/../../b", "/etc/passwd", "./a"}) {
        asset::ReaderError error;
        (void)read_all(*reader, path, &error);
        EXPECT_EQ(error, asset::ReaderError::not_found(path)) << path;
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST(StreamedAssets, FailedConnectionsAreRetriedThenReported) {
    // NOTE: a port nobody listens on: every attempt fails to connect.
    std::uint16_t port = 0;
    {
        HttpPeer closed([](const PeerRequest&) { return PeerAnswer{}; });
        port = static_cast<std::uint16_t>(std::stoi(closed.url().substr(17)));
    }
    auto reader = new_remote_reader(
        std::nullopt,
        std::make_shared<const std::string>("http://127.0.0.1:" + std::to_string(port)),
        std::make_shared<FetchLimiter>(16));
    asset::ReaderError error;
    const Clock::time_point start = Clock::now();
    (void)read_all(*reader, "gone.bin", &error);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(3500));
    EXPECT_EQ(error.kind, asset::ReaderError::Kind::Io);
    EXPECT_TRUE(error.detail.starts_with("couldn't fetch gone.bin: ")) << error.detail;
}

TEST(StreamedAssets, AtMostSixteenFetchesRunAtOnce) {
    HttpPeer server([](const PeerRequest&) {
        return PeerAnswer{200, "slow", std::chrono::milliseconds(300)};
    });
    auto reader = reader_for(server, std::nullopt);
    std::vector<std::thread> readers;
    std::atomic<int> delivered{0};
    for (int i = 0; i < 40; ++i) {
        readers.emplace_back([&, i] {
            if (read_all(*reader, "many/" + std::to_string(i) + ".bin") == "slow") {
                ++delivered;
            }
        });
    }
    for (std::thread& t : readers) {
        t.join();
    }
    EXPECT_EQ(delivered, 40);
    EXPECT_LE(server.most_at_once(), 16);
    EXPECT_GE(server.most_at_once(), 8) << "fetches do run side by side";
}

TEST(StreamedAssets, ManifestIsNeverKeptAndPrunesTheFolder) {
    const std::string listed = digest_name("listed", "listed.mdx");
    const std::string unlisted = digest_name("unlisted", "old.mdx");
    wc3::ManifestAsset manifest;
    manifest.files["units/listed.mdx"] = wc3::ManifestFile{listed, wc3::file_kind::Model{}, 6};
    const std::vector<std::uint8_t> manifest_bytes = wc3::write_manifest_file(manifest);
    HttpPeer server([&](const PeerRequest&) {
        return PeerAnswer{200, std::string(manifest_bytes.begin(), manifest_bytes.end()), {}};
    });
    ::vornhall::test::TempDir folder;
    ASSERT_TRUE(write_file_atomic(folder / listed, std::string_view("listed")));
    ASSERT_TRUE(write_file_atomic(folder / unlisted, std::string_view("unlisted")));
    auto reader = reader_for(server, folder.path());

    EXPECT_EQ(read_all(*reader, "manifest.bin").size(), manifest_bytes.size());
    const Clock::time_point until = Clock::now() + std::chrono::seconds(5);
    while (std::filesystem::exists(folder / unlisted) && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(std::filesystem::exists(folder / unlisted));
    EXPECT_TRUE(std::filesystem::exists(folder / listed));
    EXPECT_FALSE(std::filesystem::exists(folder / "manifest.bin"));
    (void)read_all(*reader, "manifest.bin");
    EXPECT_EQ(server.count("/assets/manifest.bin"), 2u);
}

TEST(StreamedAssets, AManifestHasASizeCapOfItsOwn) {
    // A manifest is read whole: one declared over its cap, or a small gzip body that grows
    // past it, is refused without being taken, and not asked for again.
    const std::string over = std::to_string(wc3::max_manifest_bytes + 1);
    const std::string bomb = net::testing::gzip_file_bytes(std::string(20 << 20, '\0'));
    struct Case {
        const char* name;
        std::string answer;
    };
    const Case cases[] = {
        {"declared", "HTTP/1.1 200 OK\r\nContent-Length: " + over + "\r\n\r\nKYRI"},
        {"gzip", fmt::format("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: "
                             "{}\r\nConnection: close\r\n\r\n{}",
                             bomb.size(), bomb)},
    };
    for (const Case& c : cases) {
        std::atomic<int> requests{0};
        net::testing::ScriptedServer server([&](net::testing::PeerConnection& peer) {
            (void)peer.read_request_head();
            ++requests;
            (void)peer.write(c.answer);
        });
        auto reader =
            new_remote_reader(std::nullopt, std::make_shared<const std::string>(server.url()),
                              std::make_shared<FetchLimiter>(16));
        asset::ReaderError error;
        (void)read_all(*reader, "manifest.bin", &error);
        EXPECT_EQ(error, asset::ReaderError::io("couldn't fetch manifest.bin: could not connect: "
                                                "malformed HTTP answer: its body is too large"))
            << c.name << ": " << asset::to_string(error);
        EXPECT_EQ(requests.load(), 1) << c.name;
    }
    // The reader holds the cap too.
    std::vector<std::uint8_t> large(wc3::max_manifest_bytes + 1, 0);
    EXPECT_FALSE(wc3::read_manifest_file(large).has_value());
}

/// The process's resident size in bytes: now, or its peak since `reset_peak_resident`.
std::uint64_t resident_bytes(std::string_view field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field)) {
            return std::stoull(line.substr(field.size() + 1)) * 1024;
        }
    }
    return 0;
}

/// Starts the peak resident size afresh from the current size; false where the system can't.
bool reset_peak_resident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

TEST(StreamedAssets, AFileIsReadUpToItsManifestSizeAndNoFurther) {
    // A font the manifest lists at 1 MiB, sent as a body far longer: the download ends as
    // damaged at that size, whichever way the body is framed, and no more of it is held.
    constexpr std::size_t promised = std::size_t{1} << 20;
    constexpr std::size_t sent_at_most = std::size_t{256} << 20;
    const std::string font(promised, 'f');
    const std::string name = digest_name(font, "interface.ttf");
    wc3::ManifestAsset manifest;
    manifest.files["fonts/interface.ttf"] =
        wc3::ManifestFile{name, wc3::file_kind::Other{}, promised};
    const std::vector<std::uint8_t> manifest_bytes = wc3::write_manifest_file(manifest);
    struct Case {
        const char* name;
        std::string head;
        bool is_chunked = false;
    };
    const Case cases[] = {
        {"to the close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", true},
        {"declared", fmt::format("HTTP/1.1 200 OK\r\nContent-Length: {}\r\n\r\n", sent_at_most)},
    };
    const std::string piece(std::size_t{1} << 20, 'x');
    for (const Case& c : cases) {
        std::atomic<std::uint64_t> sent{0};
        net::testing::ScriptedServer server([&](net::testing::PeerConnection& peer) {
            const std::string head = peer.read_request_head();
            if (head.find("/assets/manifest.bin") != std::string::npos) {
                (void)peer.write(fmt::format("HTTP/1.1 200 OK\r\nContent-Length: {}\r\n\r\n",
                                             manifest_bytes.size()));
                (void)peer.write(std::string_view(
                    reinterpret_cast<const char*>(manifest_bytes.data()), manifest_bytes.size()));
                return;
            }
            // NOTE: the body is sent a piece at a time, never held whole, so the test's own
            // memory stays out of the figure.
            if (!peer.write(c.head)) {
                return;
            }
            for (std::size_t total = 0; total < sent_at_most; total += piece.size()) {
                const std::string framed =
                    c.is_chunked ? fmt::format("{:x}\r\n{}\r\n", piece.size(), piece) : piece;
                if (!peer.write(framed)) {
                    return;
                }
                sent += piece.size();
            }
        });
        auto reader =
            new_remote_reader(std::nullopt, std::make_shared<const std::string>(server.url()),
                              std::make_shared<FetchLimiter>(16));
        ASSERT_EQ(read_all(*reader, "manifest.bin").size(), manifest_bytes.size()) << c.name;
        const bool has_peak = reset_peak_resident();
        const std::uint64_t before = resident_bytes("VmRSS:");
        asset::ReaderError error;
        (void)read_all(*reader, name, &error);
        EXPECT_EQ(error, asset::ReaderError::io(name + " arrived damaged"))
            << c.name << ": " << asset::to_string(error);
        // NOTE: what the loopback socket buffers took is all that left the server.
        EXPECT_LT(sent.load(), promised + (std::uint64_t{16} << 20)) << c.name;
        if (has_peak) {
            EXPECT_LT(resident_bytes("VmHWM:"), before + promised + (std::uint64_t{8} << 20))
                << c.name;
        }
    }
}

TEST(StreamedAssets, AFileOfItsManifestSizeIsTakenAndALongerKeptCopyIsFetchedAgain) {
    const std::string content = "exactly the promised bytes";
    const std::string name = digest_name(content, "sized.mdx");
    wc3::ManifestAsset manifest;
    manifest.files["units/sized.mdx"] =
        wc3::ManifestFile{name, wc3::file_kind::Model{}, content.size()};
    const std::vector<std::uint8_t> manifest_bytes = wc3::write_manifest_file(manifest);
    HttpPeer server([&](const PeerRequest& request) {
        if (request.path == "/assets/manifest.bin") {
            return PeerAnswer{200, std::string(manifest_bytes.begin(), manifest_bytes.end()), {}};
        }
        return PeerAnswer{200, content, {}};
    });
    ::vornhall::test::TempDir folder;
    ASSERT_TRUE(write_file_atomic(folder / name, content + " and more"));
    auto reader = reader_for(server, folder.path());
    (void)read_all(*reader, "manifest.bin");
    EXPECT_EQ(read_all(*reader, name), content);
    EXPECT_EQ(server.count("/assets/" + name), 1u);
    EXPECT_EQ(::vornhall::test::read_file(folder / name), content);
}

TEST(StreamedAssets, AnAnswerShorterThanItsManifestSizeArrivedDamagedDigestOrNone) {
    // A font the manifest lists at 759,720 bytes, answered whole as 300,000 however the body
    // is framed, or as nothing: the read ends as damaged whether or not the name carries a
    // digest, and nothing is kept. Only the promised length is taken.
    constexpr std::size_t promised = 759'720;
    constexpr std::size_t short_body = 300'000;
    const std::string font(promised, 'f');
    const std::string plain = "fonts/plain-interface.ttf";
    const std::string digested = "fonts/" + digest_name(font, "interface.ttf");
    wc3::ManifestAsset manifest;
    manifest.files["fonts/plain.ttf"] = wc3::ManifestFile{plain, wc3::file_kind::Other{}, promised};
    manifest.files["fonts/interface.ttf"] =
        wc3::ManifestFile{digested, wc3::file_kind::Other{}, promised};
    const std::vector<std::uint8_t> manifest_bytes = wc3::write_manifest_file(manifest);
    enum class Framing : std::uint8_t { Declared, ToTheClose, Chunked };
    struct Case {
        const char* name;
        std::string path;
        std::size_t sent;
        Framing framing;
        bool is_taken = false;
    };
    const Case cases[] = {
        {"plain, declared", plain, short_body, Framing::Declared},
        {"plain, to the close", plain, short_body, Framing::ToTheClose},
        {"plain, chunked", plain, short_body, Framing::Chunked},
        {"plain, empty", plain, 0, Framing::Declared},
        {"digest, declared", digested, short_body, Framing::Declared},
        {"digest, to the close", digested, short_body, Framing::ToTheClose},
        {"plain, whole", plain, promised, Framing::Declared, true},
    };
    for (const Case& c : cases) {
        const std::string body = font.substr(0, c.sent);
        net::testing::ScriptedServer server([&](net::testing::PeerConnection& peer) {
            const std::string head = peer.read_request_head();
            const bool is_manifest = head.find("/assets/manifest.bin") != std::string::npos;
            const std::string_view sent =
                is_manifest ? std::string_view(reinterpret_cast<const char*>(manifest_bytes.data()),
                                               manifest_bytes.size())
                            : std::string_view(body);
            switch (is_manifest ? Framing::Declared : c.framing) {
                case Framing::Declared:
                    (void)peer.write(
                        fmt::format("HTTP/1.1 200 OK\r\nContent-Length: {}\r\n\r\n", sent.size()));
                    (void)peer.write(sent);
                    break;
                case Framing::ToTheClose:
                    (void)peer.write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
                    (void)peer.write(sent);
                    break;
                case Framing::Chunked:
                    (void)peer.write(fmt::format(
                        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n{:x}\r\n{}\r\n0\r\n"
                        "\r\n",
                        sent.size(), sent));
                    break;
            }
        });
        ::vornhall::test::TempDir folder;
        auto reader =
            new_remote_reader(folder.path(), std::make_shared<const std::string>(server.url()),
                              std::make_shared<FetchLimiter>(16));
        ASSERT_EQ(read_all(*reader, "manifest.bin").size(), manifest_bytes.size()) << c.name;
        asset::ReaderError error;
        const std::string read = read_all(*reader, c.path, &error);
        if (c.is_taken) {
            EXPECT_EQ(read, font) << c.name << ": " << asset::to_string(error);
            continue;
        }
        EXPECT_EQ(error, asset::ReaderError::io(c.path + " arrived damaged"))
            << c.name << ": " << asset::to_string(error);
        EXPECT_FALSE(std::filesystem::exists(folder / c.path)) << c.name;
    }
}

TEST(StreamedAssets, WithoutAFolderNothingIsKept) {
    const std::string name = digest_name("bytes", "x.bin");
    HttpPeer server([](const PeerRequest&) { return PeerAnswer{200, "bytes", {}}; });
    auto reader = reader_for(server, std::nullopt);
    EXPECT_EQ(read_all(*reader, name), "bytes");
    EXPECT_EQ(read_all(*reader, name), "bytes");
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST(StreamedAssets, FolderAndServerOfTheApplication) {
    auto reader = streamed_asset_source("http://127.0.0.1:8080//", std::filesystem::path("/c"));
    EXPECT_EQ(*reader->server_base, "http://127.0.0.1:8080");
    EXPECT_EQ(reader->local_folder, std::filesystem::path("/c/assets/127.0.0.1-8080"));
    EXPECT_EQ(streamed_asset_source("https://x.example", std::nullopt)->local_folder, std::nullopt);

    ecs::LogCapture log;
    auto with_password =
        streamed_asset_source("http://ann:secret@127.0.0.1:8080", std::filesystem::path("/c"));
    EXPECT_EQ(with_password->local_folder, std::filesystem::path("/c/assets/127.0.0.1-8080"));
    EXPECT_EQ(log.count("streaming assets from http://127.0.0.1:8080, kept /c/assets/"), 1)
        << log.text();
    EXPECT_EQ(log.count("secret"), 0);
}

}  // namespace
}  // namespace vornhall::base
