// A stand-in for the game's executable in the self-update tests: appends the path it was
// started as, the update variables it was started with and its arguments to the file named
// by VORNHALL_RECORD_TO.

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

int main(int argc, char** argv) {
    const char* to = std::getenv("VORNHALL_RECORD_TO");
    if (to == nullptr) {
        return 2;
    }
    FILE* out = std::fopen(to, "a");
    if (out == nullptr) {
        return 3;
    }
    std::fprintf(out, "program=%s\n", argv[0]);
    for (const char* name : {"KYR_UPDATED", "KYR_UPDATE_FAILED"}) {
        if (const char* value = std::getenv(name)) {
            std::fprintf(out, "%s=%s\n", name, value);
        }
    }
    for (int i = 1; i < argc; ++i) {
        std::fprintf(out, "arg=%s\n", argv[i]);
    }
    std::fclose(out);
    return 0;
}
