// The program's entry point.

#include <cstdio>
#include <expected>
#include <string>

#include "engine/platform/basic_window.hpp"

int main(int /*argc*/, char** /*argv*/) {
    std::expected<int, std::string> status = vornhall::platform::run_basic_window("Vornhall");
    if (!status) {
        std::fprintf(stderr, "%s\n", status.error().c_str());
        return 1;
    }
    return *status;
}
