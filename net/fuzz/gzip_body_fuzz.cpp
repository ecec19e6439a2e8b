// Undoes arbitrary bytes as a gzip answer body under a small and the default size cap: none may
// crash, and an undone body never exceeds the cap it was given.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/http.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornhall::net;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    constexpr std::uint64_t small_cap = 4096;
    if (auto body = gunzip_body(input, small_cap); body && body->size() > small_cap) {
        std::abort();
    }
    if (auto body = gunzip_body(input); body && body->size() > limits::max_answer_body) {
        std::abort();
    }
    return 0;
}
