/*
 * Checks that a link is a plain web address and hands it to the desktop's browser program, or to
 * an opener given by the caller. Every failure ends as a warning, so callers get no result to
 * check.
 */
#include "client/base/open_url.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/unicode.hpp"
#include "engine/platform/environment.hpp"
#include "engine/platform/process.hpp"

namespace vornhall::base {
namespace {

/// The program that opens a link in the desktop's preferred browser.
constexpr std::string_view browser_program = "xdg-open";

}  // namespace

bool is_web_link(std::string_view url) noexcept {
    std::size_t scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) {
        return false;
    }
    // "HTTPS" counts as "https". As the scheme must be the whole text before "://", an accepted
    // link starts with "http" in some case and can't look like a command-line option.
    const std::string scheme = to_lower(url.substr(0, scheme_end));
    if (scheme != "http" && scheme != "https") {
        return false;
    }
    const std::string_view rest = url.substr(scheme_end + 3);
    if (rest.empty() || rest.front() == '/') {
        return false;
    }
    for (char c : url) {
        // Without the cast, bytes from 0x80 up would be negative where `char` is signed and be
        // refused as control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) {
            return false;
        }
    }
    return true;
}

void open_url(std::string_view url) {
    if (!is_web_link(url)) {
        log::warn("client", "couldn't open {}: not a web link", url);
        return;
    }
    const std::optional<std::filesystem::path> program = platform::find_program(browser_program);
    if (!program) {
        log::warn("client", "couldn't open {}: {} is not installed", url, browser_program);
        return;
    }
    const std::string arguments[] = {std::string(url)};
    if (std::expected<void, std::string> started = platform::start_process(*program, arguments, {});
        !started) {
        log::warn("client", "couldn't open {}: {}", url, started.error());
    }
}

// An opener gets the link as it is: the `is_web_link` check is made in `open_url` alone.
void open_link(const Browser* browser, std::string_view url) {
    if (browser != nullptr && browser->opener) {
        browser->opener->open(url);
        return;
    }
    open_url(url);
}

}  // namespace vornhall::base
