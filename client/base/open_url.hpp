#pragma once
// Opening a web page in the system's browser. Only http and https links are handed over,
// and the browser is started directly with the link as its one argument, never through a
// shell, so nothing in a link is ever run as a command.

#include <memory>
#include <string_view>

namespace vornhall::base {

/// Whether `url` may be handed to the browser: an http or https link (scheme in any case)
/// with a host, and no white space or control characters.
[[nodiscard]] bool is_web_link(std::string_view url) noexcept;

/// Starts the system's browser on `url` and does not wait for it. The browser program is
/// looked for in the absolute folders of PATH only. A link that is not a web link, or a
/// browser that can't be found or started, logs "couldn't open {}: {}" as a warning.
void open_url(std::string_view url);

/// Opens links; the system's browser unless a test puts its own in `Browser`.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    virtual void open(std::string_view url) = 0;
};

/// The link opener features use (resource). Without one, `open_url` is used.
struct Browser {
    std::shared_ptr<LinkOpener> opener;
};

/// Opens `url` with the browser's opener when there is one, else with `open_url`.
void open_link(const Browser* browser, std::string_view url);

}  // namespace vornhall::base
