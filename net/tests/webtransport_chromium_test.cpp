// Checks the loopback WebTransport server against an independent client: Debian's Chromium,
// headless, on a page served from 127.0.0.1 that pins the server's certificate hash
// (`serverCertificateHashes`), sends the magic and one frame on a stream and one datagram, and
// reports what came back by fetching "/result?...". Opt-in, since it needs a browser:
//
//     apt-get install chromium
//     VORNHALL_CHROMIUM_CHECK=1 build/release/net/net_tests --gtest_filter='WebTransportChromium*'

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include "net/tests/ws_peer.hpp"
#include "net/tests/wt_peer.hpp"

// POSIX leaves the declaration of `environ` to the program. It's handed to `posix_spawn` so the
// browser starts with the test's own environment.
extern char** environ;

namespace vornhall::net {
namespace {

// This is an fmt template, so each literal brace is doubled and only `{url}` and `{hash}` are
// filled in. The bytes written are "KYR1" (75, 89, 82, 49), the little-endian length 4 and "ping".
// The read loop collects 8 bytes, the echoed length and payload, because a stream may hand them
// over in pieces. Both the normal path and the catch end in `report`, so a failure in the page
// reaches the test as text instead of as a time-out.
constexpr std::string_view page_template = R"(<!doctype html>
<script>
const report = (text) => fetch('/result?' + encodeURIComponent(text));
(async () => {{
  try {{
    const wt = new WebTransport('{url}', {{
      serverCertificateHashes: [{{ algorithm: 'sha-256', value: new Uint8Array([{hash}]) }}] }});
    await wt.ready;
    const stream = await wt.createBidirectionalStream();
    const writer = stream.writable.getWriter();
    await writer.write(new Uint8Array([75, 89, 82, 49, 4, 0, 0, 0, 112, 105, 110, 103]));
    const reader = stream.readable.getReader();
    let got = [];
    while (got.length < 8) {{
      const {{ value, done }} = await reader.read();
      if (done) break;
      got = got.concat(Array.from(value));
    }}
    const datagrams = wt.datagrams.writable.getWriter();
    const incoming = wt.datagrams.readable.getReader();
    await datagrams.write(new Uint8Array([1, 2, 3]));
    const datagram = await incoming.read();
    report('ok stream=' + got.join(',') + ' datagram=' + Array.from(datagram.value).join(','));
  }} catch (e) {{
    report('error ' + e);
  }}
}})();
</script>
)";

std::string find_chromium() {
    for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
        if (std::filesystem::exists(path)) {
            return path;
        }
    }
    return "";
}

TEST(WebTransportChromium, BrowserTalksToTheTestServer) {
    const char* wanted = std::getenv("VORNHALL_CHROMIUM_CHECK");
    const std::string chromium = find_chromium();
    // The null test must come first, since building a `std::string` from a null pointer is
    // undefined.
    if (wanted == nullptr || std::string(wanted) != "1" || chromium.empty()) {
        GTEST_SKIP() << "set VORNHALL_CHROMIUM_CHECK=1 with Debian's chromium installed";
    }
    testing::WtServer wt(testing::make_wt_certificate());
    testing::WsServer web(testing::echo_script);
    std::string hash;
    // The bytes are joined in decimal to fit the page's `Uint8Array([...])`: 0x0A, 0xFF becomes
    // "10,255".
    for (const std::uint8_t b : wt.hash()) {
        hash += fmt::format("{}{}", hash.empty() ? "" : ",", b);
    }
    web.set_page("/page", fmt::format(page_template, fmt::arg("url", wt.url("/game?x=1")),
                                      fmt::arg("hash", hash)));
    // The process id keeps two test runs at the same time out of each other's profile.
    const std::filesystem::path profile =
        std::filesystem::temp_directory_path() / fmt::format("vornhall-chromium-{}", ::getpid());
    const std::string page = web.http_url() + "/page";
    std::vector<std::string> args = {chromium,
                                     "--headless=new",
                                     "--no-sandbox",
                                     "--disable-gpu",
                                     "--no-first-run",
                                     "--user-data-dir=" + profile.string(),
                                     page};
    // These pointers refer to the strings in `args`, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // `posix_spawn` returns the error number itself, with 0 for success.
    ASSERT_EQ(posix_spawn(&pid, chromium.c_str(), nullptr, nullptr, argv.data(), environ), 0);

    std::string result;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (result.empty() && std::chrono::steady_clock::now() < until) {
        for (const std::string& target : web.plain_requests()) {
            if (target.starts_with("/result?")) {
                // 8 is the length of "/result?"; the rest stays URL-encoded.
                result = target.substr(8);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // This comes after `waitpid`, so the browser process is gone before its profile is deleted.
    // With an error code passed in, a failed removal neither throws nor fails the test.
    std::error_code ignored;
    std::filesystem::remove_all(profile, ignored);

    // NOTE: the answer is URL-encoded: "," is %2C and " " is %20.
    EXPECT_EQ(result, "ok%20stream%3D4%2C0%2C0%2C0%2C112%2C105%2C110%2C103%20datagram%3D1%2C2%2C3");
    const testing::WtSeen seen = wt.seen();
    EXPECT_EQ(seen.magic, "KYR1");
    // Printed for information only; the fields a browser sends aren't asserted.
    for (const h3::HeaderField& field : seen.connect_fields) {
        std::printf("chromium sent %s: %s\n", field.name.c_str(), field.value.c_str());
    }
}

}  // namespace
}  // namespace vornhall::net
