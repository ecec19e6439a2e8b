/*
 * Turns the command line into launch options. The arguments are split into name and value pairs,
 * then each known option is looked up by exact name, and unknown ones are ignored. A value that is
 * missing or can't be used leaves the default in place instead of failing the parse. An empty
 * result means that the viewer was asked for, not that parsing went wrong.
 */
#include "client/src/launch_options.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "engine/core/number.hpp"
#include "engine/core/unicode.hpp"

namespace vornhall::client {
namespace {

/// One option on the command line: its name and the value that followed it, if any.
struct RawOption {
    // Both views point into the caller's argument strings, which must outlive the option; parsing
    // copies out the text it keeps.
    std::string_view name;
    std::optional<std::string_view> value;
};

bool is_option(std::string_view arg) {
    return arg.size() >= 2 && arg.starts_with("--");
}

std::vector<RawOption> split_options(std::span<const std::string> args) {
    std::vector<RawOption> options;
    // Starts at 1 because the first argument is the program's own name. An empty list simply gives
    // no options.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (!is_option(args[i])) {
            continue;
        }
        RawOption option{std::string_view(args[i]).substr(2), std::nullopt};
        // Only a following "--" marks a new option, so in "--hour -0.25" the "-0.25" is taken as
        // the value. A flag also takes a plain word that follows it.
        if (i + 1 < args.size() && !is_option(args[i + 1])) {
            option.value = args[i + 1];
            ++i;
        }
        options.push_back(option);
    }
    return options;
}

/// The first option with exactly this name; later ones never count.
const RawOption* find_option(const std::vector<RawOption>& options, std::string_view name) {
    for (const RawOption& option : options) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

std::optional<float> number_value(const RawOption* option) {
    if (option == nullptr || !option->value) {
        return std::nullopt;
    }
    return parse_f32(*option->value);
}

// The match is case-sensitive. An unknown word gives nothing, just like an absent option, so the
// caller goes on to the plain flags.
std::optional<TransportChoice> transport_kind(const RawOption* option) {
    if (option == nullptr || !option->value) {
        return std::nullopt;
    }
    std::string_view kind = *option->value;
    if (kind == "ws" || kind == "websocket") {
        return TransportChoice::WebSocket;
    }
    if (kind == "wt" || kind == "webtransport") {
        return TransportChoice::WebTransport;
    }
    return std::nullopt;
}

/// The fraction of a day in [0, 1) for any finite number of days.
float day_fraction(float value) {
    // fmod keeps the sign of its input: 2.25 gives 0.25, while -0.25 stays -0.25 and becomes 0.75
    // below.
    float fraction = std::fmod(value, 1.0f);
    if (fraction < 0.0f) {
        fraction += 1.0f;
    }
    // NOTE: a tiny negative remainder plus one rounds to exactly 1 in f32; the hour must
    // stay below 1, so it becomes the largest float below 1.
    if (fraction >= 1.0f) {
        fraction = std::nextafter(1.0f, 0.0f);
    }
    return fraction;
}

}  // namespace

std::optional<LaunchOptions> parse_launch_options(std::span<const std::string> args) {
    const std::vector<RawOption> options = split_options(args);
    // Checked before everything else, so the viewer wins over any other option given with it.
    if (find_option(options, "viewer") != nullptr) {
        return std::nullopt;
    }
    LaunchOptions result;

    // A usable "--transport" value beats both flags, and "--websocket" beats "--webtransport" when
    // both are given.
    if (std::optional<TransportChoice> kind = transport_kind(find_option(options, "transport"))) {
        result.transport = *kind;
    } else if (find_option(options, "websocket") != nullptr) {
        result.transport = TransportChoice::WebSocket;
    } else if (find_option(options, "webtransport") != nullptr) {
        result.transport = TransportChoice::WebTransport;
    }

    if (const RawOption* server = find_option(options, "server"); server && server->value) {
        result.server = std::string(*server->value);
    }
    result.conditions = find_option(options, "conditions") != nullptr;
    // A blank name is ignored, but one that is kept is stored with its surrounding spaces.
    if (const RawOption* name = find_option(options, "name");
        name && name->value && !is_blank(*name->value)) {
        result.name = std::string(*name->value);
    }
    result.autoplay = number_value(find_option(options, "autoplay"));
    // The finite check comes first because clamp would let a NaN through. A value of 1.7 becomes
    // 1.
    if (std::optional<float> rain = number_value(find_option(options, "rain"));
        rain && std::isfinite(*rain)) {
        result.rain = std::clamp(*rain, 0.0f, 1.0f);
    }
    if (std::optional<float> hour = number_value(find_option(options, "hour"));
        hour && std::isfinite(*hour)) {
        result.hour = day_fraction(*hour);
    }
    return result;
}

std::optional<LaunchOptions> parse_launch_options() {
    // The temporary argument list lives until this call returns, which is long enough because the
    // result owns its strings.
    return parse_launch_options(process_arguments());
}

std::vector<std::string> process_arguments() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    std::string argument;
    // The kernel ends each argument with a NUL, so splitting there keeps spaces and empty
    // arguments intact. If the file can't be opened the list stays empty, and parsing it gives the
    // defaults.
    while (std::getline(file, argument, '\0')) {
        arguments.push_back(to_valid_utf8(argument));
    }
    return arguments;
}

}  // namespace vornhall::client
