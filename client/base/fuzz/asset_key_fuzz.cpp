// Feeds arbitrary asset paths to the streamed source's naming. A path that gets a key must
// name a place inside the kept-files folder: no root, no "." or ".." component, and a key made
// only of unreserved characters and '%' escapes that decodes back to the path's components.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "client/base/remote_assets.hpp"

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornhall::base;
    const std::string_view path(reinterpret_cast<const char*>(data), size);
    (void)name_digest(path);
    const std::optional<std::string> key = asset_key(path);
    if (!key) {
        return 0;
    }
    if (key->empty() || key->front() == '/' || key->back() == '/') {
        std::abort();
    }
    std::string decoded;
    for (std::size_t i = 0; i < key->size(); ++i) {
        const char c = (*key)[i];
        if (c == '%') {
            if (i + 2 >= key->size()) {
                std::abort();
            }
            const int high = hex_value((*key)[i + 1]);
            const int low = hex_value((*key)[i + 2]);
            if (high < 0 || low < 0) {
                std::abort();
            }
            decoded.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            decoded.push_back(c);
        } else {
            std::abort();
        }
    }
    // The key's components, decoded, are the path's non-empty components, none "." or "..".
    std::string expected;
    for (const std::filesystem::path& part : std::filesystem::path(std::string(path))) {
        const std::string text = part.string();
        if (text.empty() || text == "/") {
            continue;
        }
        if (text == "." || text == "..") {
            std::abort();
        }
        if (!expected.empty()) {
            expected.push_back('/');
        }
        expected += text;
    }
    if (decoded != expected) {
        std::abort();
    }
    const std::filesystem::path local =
        (std::filesystem::path("/kept") / std::string(path)).lexically_normal();
    if (local.string().rfind("/kept/", 0) != 0) {
        std::abort();
    }
    return 0;
}
