/*
 * Turns command-line arguments into a struct of checked options. `split_options` cuts the
 * arguments into names and values, then `parse_options_with_warnings` looks up the names it knows,
 * checks their values and either stores them or keeps the default and adds a warning. The split
 * options are views into the argument strings, so those must outlive the parse, while the result
 * holds copies. Both `parse_launch_options` overloads drop the warnings and the refused server, so
 * a caller that has to report them needs the longer function.
 */
#include "client/base/launch_options.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include <fmt/format.h>

#include "engine/core/number.hpp"
#include "engine/core/unicode.hpp"
#include "net/address.hpp"

namespace vornhall::base {
namespace {

/// One option on the command line: its name and the value that followed it, if any.
struct RawOption {
    // The name has lost its two dashes.
    std::string_view name;
    std::optional<std::string_view> value;
};

// A single dash doesn't make an option, so the -5 in "--rain -5" is read as a value. A bare "--"
// does, with an empty name that no lookup asks for.
bool is_option(std::string_view arg) {
    return arg.size() >= 2 && arg.starts_with("--");
}

std::vector<RawOption> split_options(std::span<const std::string> args) {
    std::vector<RawOption> options;
    // Starts at 1 because the first argument is the program's path; an empty list gives no
    // options.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (!is_option(args[i])) {
            continue;
        }
        RawOption option{std::string_view(args[i]).substr(2), std::nullopt};
        // Flags take a following value too: "--conditions Ann" stores "Ann" with the flag, while
        // "--conditions --name Ann" leaves the flag without a value.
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

// An absent option and one without a value both give nothing, so callers look at `value` again and
// warn only when the player typed one.
std::optional<float> number_value(const RawOption* option) {
    if (option == nullptr || !option->value) {
        return std::nullopt;
    }
    return parse_f32(*option->value);
}

/// Why a server address can't be used, or nothing when it can: it must be an http or https
/// address with a host, without a user name or password, and without blanks or control
/// characters that could split the request it is written into.
std::optional<std::string_view> server_fault(std::string_view address) {
    if (!address.starts_with("http://") && !address.starts_with("https://")) {
        return "a server address must be http:// or https:// with a host";
    }
    for (const Utf8Step& step : code_points(address)) {
        if (step.is_valid && (is_control_character(step.code_point) ||
                              is_white_space(step.code_point))) {
            return "a server address can't hold blanks or control characters";
        }
    }
    const std::string_view rest = address.substr(address.find("://") + 3);
    if (rest.substr(0, rest.find('/')).find('@') != std::string_view::npos) {
        return "a server address can't hold a user name or password";
    }
    if (!net::parse_server_address(address)) {
        return "a server address must be http:// or https:// with a host";
    }
    return std::nullopt;
}

/// One warning about an ignored option value; the value is shown without any password.
std::string ignored(std::string_view option, std::string_view value, std::string_view why) {
    // The debug format quotes the value and escapes control characters, which keeps the warning on
    // one line.
    return fmt::format("ignoring --{} {:?}: {}", option, net::redact_address(value), why);
}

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
    // `fmod` keeps the sign of its input: 2.75 gives 0.75, but -0.25 stays -0.25 and needs the
    // added 1 to become 0.75.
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

std::optional<ParsedOptions> parse_options_with_warnings(std::span<const std::string> args) {
    const std::vector<RawOption> options = split_options(args);
    // Checked before the other options, so the viewer mode yields no warnings even when other
    // values are malformed.
    if (find_option(options, "viewer") != nullptr) {
        return std::nullopt;
    }
    ParsedOptions parsed;
    LaunchOptions& result = parsed.options;
    std::vector<std::string>& warnings = parsed.warnings;

    const RawOption* transport = find_option(options, "transport");
    if (std::optional<TransportChoice> kind = transport_kind(transport)) {
        result.transport = *kind;
    } else {
        // An unknown transport is warned about, yet the plain flags still count: "--transport tcp
        // --webtransport" warns and picks WebTransport. With both flags given, "--websocket" wins.
        if (transport != nullptr && transport->value) {
            warnings.push_back(ignored("transport", *transport->value,
                                       "the transport is ws, websocket, wt or webtransport"));
        }
        if (find_option(options, "websocket") != nullptr) {
            result.transport = TransportChoice::WebSocket;
        } else if (find_option(options, "webtransport") != nullptr) {
            result.transport = TransportChoice::WebTransport;
        }
    }

    // A refused address leaves `result.server` at its default, so the caller must look at
    // `refused_server` before connecting anywhere.
    if (const RawOption* server = find_option(options, "server"); server && server->value) {
        if (std::optional<std::string_view> fault = server_fault(*server->value)) {
            warnings.push_back(ignored("server", *server->value, *fault));
            parsed.refused_server = fmt::format("--server {:?}: {}",
                                                net::redact_address(*server->value), *fault);
        } else {
            result.server = std::string(*server->value);
        }
    }
    result.conditions = find_option(options, "conditions") != nullptr;
    // A blank name keeps the default without a warning.
    if (const RawOption* name = find_option(options, "name");
        name && name->value && !is_blank(*name->value)) {
        result.name = std::string(*name->value);
    }
    const RawOption* autoplay = find_option(options, "autoplay");
    // Infinity would pass the comparison with zero, so finiteness is tested separately.
    if (std::optional<float> seconds = number_value(autoplay);
        seconds && std::isfinite(*seconds) && *seconds > 0.0f) {
        result.autoplay = *seconds;
    } else if (autoplay != nullptr && autoplay->value) {
        warnings.push_back(ignored("autoplay", *autoplay->value,
                                   "autoplay takes a finite, positive number of seconds"));
    }
    const RawOption* profile = find_option(options, "profile");
    if (std::optional<float> seconds = number_value(profile);
        seconds && std::isfinite(*seconds) && *seconds > 0.0f) {
        result.profile = *seconds;
    } else if (profile != nullptr && profile->value) {
        warnings.push_back(ignored("profile", *profile->value,
                                   "the profile takes a finite, positive number of seconds"));
    }
    const RawOption* rain = find_option(options, "rain");
    if (std::optional<float> intensity = number_value(rain);
        intensity && std::isfinite(*intensity)) {
        // Out-of-range numbers are clamped without a warning: 1.7 becomes 1 and -5 becomes 0.
        result.rain = std::clamp(*intensity, 0.0f, 1.0f);
    } else if (rain != nullptr && rain->value) {
        warnings.push_back(ignored("rain", *rain->value, "the rain is a finite number"));
    }
    const RawOption* hour = find_option(options, "hour");
    if (std::optional<float> fraction = number_value(hour); fraction && std::isfinite(*fraction)) {
        result.hour = day_fraction(*fraction);
    } else if (hour != nullptr && hour->value) {
        warnings.push_back(ignored("hour", *hour->value, "the hour is a finite number"));
    }
    return parsed;
}

std::optional<LaunchOptions> parse_launch_options(std::span<const std::string> args) {
    std::optional<ParsedOptions> parsed = parse_options_with_warnings(args);
    if (!parsed) {
        return std::nullopt;
    }
    return std::move(parsed->options);
}

std::optional<LaunchOptions> parse_launch_options() {
    // The temporary argument list lives until this call returns, which is long enough for the
    // views into it.
    return parse_launch_options(process_arguments());
}

std::vector<std::string> process_arguments() {
    // Linux ends each argument in this file with a zero byte, so reading up to '\0' keeps blanks
    // and empty arguments intact. If the file can't be opened, the loop doesn't run and parsing
    // the empty list gives the defaults.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    std::string argument;
    while (std::getline(file, argument, '\0')) {
        arguments.push_back(to_valid_utf8(argument));
    }
    return arguments;
}

}  // namespace vornhall::base
