/*
 * Sends the lines of all module loggers through one shared fan-out sink to the console, log files
 * and added sinks, and each of these formats the event itself with the escaping pattern. Loggers
 * are made on first request and kept in a process-wide registry, whose mutex guards the filter,
 * the logger map and the console slot. The fan-out sink has its own lock, so adding or removing an
 * output does not take that mutex. Parsing a filter only builds a value; nothing changes until it
 * is set, and then it governs existing loggers and those made later.
 */
#include "engine/core/log.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <spdlog/common.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/sinks/stdout_sinks.h>

#include "engine/core/unicode.hpp"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vornhall::log {
namespace {

// NOTE: `%*` is the message with its control characters escaped (`EscapedMessage`).
constexpr const char* line_pattern = "%Y-%m-%dT%H:%M:%S.%fZ %^%l%$ %n: %*";

/// Whether a byte can be written as it is without looking further.
constexpr bool is_plain_ascii(char c) noexcept { return c >= 0x20 && c < 0x7F; }

/// Writes a log event's message escaped, so that one event stays one line.
class EscapedMessage final : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& message, const std::tm&,
                spdlog::memory_buf_t& out) override {
        const std::string_view text(message.payload.data(), message.payload.size());
        // Bytes from 0x80 up fail this test whether char is signed (they are negative) or unsigned
        // (they exceed 0x7E), so any non-ASCII text takes the slower path through append_escaped.
        if (std::all_of(text.begin(), text.end(), is_plain_ascii)) {
            out.append(text.data(), text.data() + text.size());
            return;
        }
        std::string escaped;
        append_escaped(escaped, text);
        out.append(escaped.data(), escaped.data() + escaped.size());
    }

    // The flag holds no state, so a new one serves as the copy spdlog needs when it clones the
    // pattern formatter.
    [[nodiscard]] std::unique_ptr<custom_flag_formatter> clone() const override {
        return std::make_unique<EscapedMessage>();
    }
};

struct NamedLevel {
    std::string_view name;
    Level level;
};

// Names must be lower case here, because parse_level lowers only the text it is given.
constexpr NamedLevel level_names[] = {
    {"trace", Level::trace},       {"debug", Level::debug},  {"info", Level::info},
    {"warn", Level::warn},         {"warning", Level::warn}, {"error", Level::err},
    {"critical", Level::critical}, {"off", Level::off},
};

// Matches a whole name, ignoring ASCII case: "WARN" gives warn, while "warnin" or an empty text
// gives nothing. Spaces are not skipped, so callers trim first.
std::optional<Level> parse_level(std::string_view text) {
    for (const NamedLevel& named : level_names) {
        // Equal lengths also keep the index into the name below in range.
        if (text.size() != named.name.size()) {
            continue;
        }
        bool is_same = true;
        for (std::size_t i = 0; i < text.size() && is_same; ++i) {
            char c = text[i];
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
            is_same = c == named.name[i];
        }
        if (is_same) {
            return named.level;
        }
    }
    return std::nullopt;
}

// A rule covers the module it names and those nested under it: "net" covers "net", "net.http" and
// "net::http", but not "network", whose remainder "work" starts with no separator.
bool rule_covers(std::string_view rule, std::string_view module) {
    if (!module.starts_with(rule)) {
        return false;
    }
    const std::string_view rest = module.substr(rule.size());
    return rest.empty() || rest.starts_with('.') || rest.starts_with("::");
}

std::unique_ptr<spdlog::formatter> make_formatter() {
    auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::utc);
    // The flag has to be registered before the pattern is set, since spdlog compiles the pattern
    // at that moment and would not know `%*` otherwise.
    formatter->add_flag<EscapedMessage>('*').set_pattern(line_pattern);
    return formatter;
}

spdlog::sink_ptr make_console_sink() {
    if (is_colour_disabled_by_environment()) {
        return std::make_shared<spdlog::sinks::stderr_sink_mt>();
    }
    return std::make_shared<spdlog::sinks::stderr_color_sink_mt>(spdlog::color_mode::automatic);
}

/// A log file this process holds alone: every line is written whole with one system call
/// (nothing is kept back), and the file's lock is held until the output is destroyed.
class LockedFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit LockedFileSink(int fd) noexcept : fd_(fd) {}
    // The sink owns its descriptor, so a copy would close it a second time.
    LockedFileSink(const LockedFileSink&) = delete;
    LockedFileSink& operator=(const LockedFileSink&) = delete;
    ~LockedFileSink() override { ::close(fd_); }

protected:
    // The base sink calls this with its mutex held, so lines from several threads cannot mix. A
    // write may take only part of a line: if 60 of 100 bytes go out, the loop continues with the
    // remaining 40.
    void sink_it_(const spdlog::details::log_msg& message) override {
        spdlog::memory_buf_t line;
        formatter_->format(message, line);
        const char* at = line.data();
        std::size_t left = line.size();
        while (left > 0) {
            const ssize_t written = ::write(fd_, at, left);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                // NOTE: a full disk loses the line; logging must never stop the program.
                return;
            }
            at += written;
            left -= static_cast<std::size_t>(written);
        }
    }
    void flush_() override {}

private:
    int fd_;
};

std::string errno_text(int error) { return std::generic_category().message(error); }

/// Opens `path` as this process's own log file: never through a symbolic link, only a
/// regular file, locked, then emptied and made owner-only.
std::expected<int, std::string> open_log_file(const std::filesystem::path& path) {
    // NOTE: O_NONBLOCK makes a FIFO in the file's place fail at once instead of waiting for
    // a reader; it is cleared again for the file.
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC |
                              O_NOCTTY,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) {
        // Saved at once, because building the message could change errno.
        const int error = errno;
        return std::unexpected(error == ELOOP ? std::string("it is a symbolic link")
                                              : errno_text(error));
    }
    // Closes the descriptor on each failure after the open. The reason is built as the argument,
    // so errno is read before close can overwrite it.
    const auto fail = [fd](std::string why) -> std::expected<int, std::string> {
        ::close(fd);
        return std::unexpected(std::move(why));
    };
    struct stat info {};
    // Asks about the open descriptor rather than the path, so the file checked is the file written
    // even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        return fail(errno_text(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return fail("it isn't a regular file");
    }
    // NOTE: another process writing its log here holds the lock; its file is left whole.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return fail(errno == EWOULDBLOCK ? std::string("another process is writing to it")
                                         : errno_text(errno));
    }
    // Runs only once the lock is held, so another process's log is not emptied. Setting the flags
    // replaces them all, hence O_APPEND is repeated while O_NONBLOCK is dropped. The mode given to
    // open applies only to a newly created file, so an existing one needs fchmod.
    if (::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND) != 0 || ::ftruncate(fd, 0) != 0 ||
        ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        return fail(errno_text(errno));
    }
    return fd;
}

// The process's loggers and outputs. Every logger writes to the one fan-out sink, so an
// output added to it reaches every logger at once.
struct Registry {
    std::mutex mutex;
    Filter filter;
    // The transparent comparison lets a logger be looked up by string_view without building a
    // string.
    std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> loggers;
    std::shared_ptr<spdlog::sinks::dist_sink_mt> fan_out =
        std::make_shared<spdlog::sinks::dist_sink_mt>();
    spdlog::sink_ptr console;

    Registry() {
        // Passes every level, leaving the filtering to each logger's own level.
        fan_out->set_level(Level::trace);
        set_console(true);
    }

    // The console pointer records whether the output is on, so repeating a call changes nothing.
    // Turning it on again makes a new sink, which reads NO_COLOR afresh.
    void set_console(bool is_enabled) {
        if (is_enabled && !console) {
            console = make_console_sink();
            // Set before the sink joins the fan-out, so no line can appear in spdlog's default
            // pattern.
            console->set_formatter(make_formatter());
            fan_out->add_sink(console);
        } else if (!is_enabled && console) {
            fan_out->remove_sink(console);
            console.reset();
        }
    }
};

Registry& registry() {
    // NOTE: never destroyed, so that threads and static destructors still running at exit
    // can log; every line is already flushed when written.
    static Registry* instance = new Registry();
    return *instance;
}

}  // namespace

// Splits at commas, skipping blank entries: "info,net=debug" gives the default level info and one
// rule for "net". A later bare level replaces an earlier one, and the first bad entry rejects the
// whole text.
std::expected<Filter, std::string> parse_filter(std::string_view text) {
    Filter filter;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view entry = trim_white_space(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        if (entry.empty()) {
            continue;
        }
        const std::size_t equals = entry.find('=');
        // Only the first '=' splits an entry, so "net=" leaves an empty level and "a=b=info"
        // leaves "b=info"; both are refused as unknown.
        const std::string_view level_text =
            trim_white_space(equals == std::string_view::npos ? entry : entry.substr(equals + 1));
        const std::optional<Level> level = parse_level(level_text);
        if (!level) {
            return std::unexpected(fmt::format(
                "unknown log level `{}` (expected trace, debug, info, warn, error, critical or "
                "off)",
                level_text));
        }
        if (equals == std::string_view::npos) {
            filter.default_level = *level;
            continue;
        }
        const std::string_view module = trim_white_space(entry.substr(0, equals));
        if (module.empty()) {
            return std::unexpected(fmt::format("the log filter entry `{}` names no module", entry));
        }
        filter.modules.emplace_back(std::string(module), *level);
    }
    return filter;
}

// The longest covering rule wins, and of equally long ones the last. With net=warn and
// net.http=trace, "net.http.client" gets trace, "net.udp" gets warn and "audio" the default.
Level level_for(const Filter& filter, std::string_view module) {
    Level level = filter.default_level;
    std::size_t best = 0;
    bool is_matched = false;
    for (const auto& [rule, rule_level] : filter.modules) {
        if (rule_covers(rule, module) && (!is_matched || rule.size() >= best)) {
            level = rule_level;
            best = rule.size();
            is_matched = true;
        }
    }
    return level;
}

void set_filter(Filter filter) {
    Registry& r = registry();
    // Storing the filter and updating the loggers under one lock means a logger created at the
    // same time cannot keep a level from the old filter.
    std::lock_guard lock(r.mutex);
    r.filter = std::move(filter);
    for (auto& [module, logger] : r.loggers) {
        logger->set_level(level_for(r.filter, module));
    }
}

std::shared_ptr<spdlog::logger> logger(std::string_view module) {
    Registry& r = registry();
    // Held across lookup and creation, so two threads asking for the same module share one logger.
    std::lock_guard lock(r.mutex);
    if (auto found = r.loggers.find(module); found != r.loggers.end()) {
        return found->second;
    }
    auto created = std::make_shared<spdlog::logger>(std::string(module), r.fan_out);
    created->set_level(level_for(r.filter, module));
    // NOTE: nothing is kept back beyond the line being written, so a crash loses no lines.
    created->flush_on(Level::trace);
    r.loggers.emplace(std::string(module), created);
    return created;
}

void add_sink(const spdlog::sink_ptr& sink) {
    // Replaces any formatter the sink already had, so added outputs get the same escaped lines.
    sink->set_formatter(make_formatter());
    registry().fan_out->add_sink(sink);
}

void remove_sink(const spdlog::sink_ptr& sink) { registry().fan_out->remove_sink(sink); }

std::expected<spdlog::sink_ptr, std::string> add_file_sink(const std::filesystem::path& path) {
    std::expected<int, std::string> fd = open_log_file(path);
    if (!fd) {
        return std::unexpected(
            fmt::format("couldn't open the log file {}: {}", path.string(), fd.error()));
    }
    // From here the sink owns the descriptor. The file is closed and unlocked once the fan-out and
    // the caller have both let go of the sink.
    auto sink = std::make_shared<LockedFileSink>(*fd);
    add_sink(sink);
    return sink;
}

void set_console_enabled(bool is_enabled) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.set_console(is_enabled);
}

// Printable text, backslashes included, is copied as it stands, so the result is for reading and
// cannot be decoded back exactly.
void append_escaped(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size());
    for (const Utf8Step& step : code_points(text)) {
        if (!step.is_valid) {
            for (std::size_t i = 0; i < step.length; ++i) {
                // One escape per byte of an invalid step; the unsigned cast makes byte 0xFF print
                // as \xff, not as a negative number.
                fmt::format_to(std::back_inserter(out), "\\x{:02x}",
                               static_cast<unsigned char>(text[step.offset + i]));
            }
            continue;
        }
        const char32_t c = step.code_point;
        if (c == U'\n') {
            out += "\\n";
        } else if (c == U'\r') {
            out += "\\r";
        } else if (c == U'\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            fmt::format_to(std::back_inserter(out), "\\x{:02x}", static_cast<unsigned>(c));
        } else if (is_control_character(c) || is_bidi_control(c) || c == U'\u2028' ||
                   c == U'\u2029') {
            fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", static_cast<unsigned>(c));
        } else {
            out.append(text.substr(step.offset, step.length));
        }
    }
}

// Any non-empty value counts, even "0"; a variable set to nothing is treated as unset.
bool is_colour_disabled_by_environment() {
    const char* value = std::getenv("NO_COLOR");
    return value != nullptr && value[0] != '\0';
}

}  // namespace vornhall::log
