/*
 * Checks logging from the filter text to the written line: parsing level rules, choosing a level
 * per module, delivery to sinks, escaping, and how the log file is opened. The fixture tests
 * attach an in-memory sink, log through the ordinary calls and read the lines back; some also read
 * what a file sink wrote. Filter, sinks and loggers are shared by the whole process, so a test
 * must detach the sinks it added, and the fixture puts the default filter and the console back.
 * The filter and escaping tests outside the fixture work on plain values and touch none of that
 * state.
 */
#include "engine/core/log.hpp"

#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <sys/stat.h>

#include "engine/tests/support/temp_dir.hpp"

namespace vornhall {
namespace {

// Splits at newlines and drops them. A final newline adds no empty line, so the size of the result
// is the number of lines written, and an empty text gives none.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Collects every line logged while it lives, with the console quiet.
class LogCapture : public testing::Test {
protected:
    void SetUp() override {
        log::set_console_enabled(false);
        // The sink keeps a reference to stream_ and no copy of it, so it must be detached before
        // the fixture is destroyed; TearDown does that.
        sink_ = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream_);
        log::add_sink(sink_);
    }
    void TearDown() override {
        log::remove_sink(sink_);
        // A filter set by one test would otherwise still decide what the tests after it can log.
        log::set_filter(log::Filter{});
        log::set_console_enabled(true);
    }
    std::vector<std::string> lines() const { return lines_of(stream_.str()); }

    // Declared before sink_ because members are destroyed in reverse order: the sink refers to
    // this stream, which has to outlive it.
    std::ostringstream stream_;
    spdlog::sink_ptr sink_;
};

TEST(LogFilter, ReadsDefaultAndModuleLevels) {
    auto filter = log::parse_filter("info,net=debug,render=warn");
    ASSERT_TRUE(filter.has_value()) << filter.error();
    EXPECT_EQ(filter->default_level, log::Level::info);
    ASSERT_EQ(filter->modules.size(), 2u);
    EXPECT_EQ(filter->modules[0], (std::pair<std::string, log::Level>{"net", log::Level::debug}));
    EXPECT_EQ(filter->modules[1], (std::pair<std::string, log::Level>{"render", log::Level::warn}));

    // Blanks, letter case and empty entries between commas make no difference, and warning is
    // taken as another word for warn.
    auto spaced = log::parse_filter(" ERROR , audio = Off ,, net.http=warning ");
    ASSERT_TRUE(spaced.has_value()) << spaced.error();
    EXPECT_EQ(spaced->default_level, log::Level::err);
    EXPECT_EQ(spaced->modules[0].second, log::Level::off);
    // The doubled comma makes no rule of its own, so net.http comes second and not third.
    EXPECT_EQ(spaced->modules[1].first, "net.http");

    auto empty = log::parse_filter("");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->default_level, log::Level::info);
    EXPECT_TRUE(empty->modules.empty());
}

TEST(LogFilter, RefusesUnknownLevelsAndEmptyModules) {
    EXPECT_EQ(
        log::parse_filter("info,net=loud").error(),
        "unknown log level `loud` (expected trace, debug, info, warn, error, critical or off)");
    // An entry without an equals sign is read as the default level, and net is not the name of a
    // level.
    EXPECT_FALSE(log::parse_filter("net").has_value());
    EXPECT_FALSE(log::parse_filter("=debug").has_value());
    EXPECT_FALSE(log::parse_filter("net=").has_value());
}

TEST(LogFilter, LongestModuleRuleWins) {
    // Order counts only between rules for the same module: net=trace replaces net=debug, while
    // net.http=error holds against the later net=trace because its name is longer.
    const log::Filter filter = *log::parse_filter("warn,net=debug,net.http=error,net=trace");
    EXPECT_EQ(log::level_for(filter, "render"), log::Level::warn);
    EXPECT_EQ(log::level_for(filter, "net"), log::Level::trace);     // last of equal rules
    EXPECT_EQ(log::level_for(filter, "net.ws"), log::Level::trace);  // sub-module
    // A dot and a double colon both separate a sub-module from its parent. A shared beginning
    // alone is not enough, as network shows below.
    EXPECT_EQ(log::level_for(filter, "net::ws"), log::Level::trace);
    EXPECT_EQ(log::level_for(filter, "net.http"), log::Level::err);
    EXPECT_EQ(log::level_for(filter, "net.http.tls"), log::Level::err);
    EXPECT_EQ(log::level_for(filter, "network"), log::Level::warn);  // not a sub-module
}

TEST_F(LogCapture, FiltersLevelsPerModuleForExistingAndNewLoggers) {
    // Makes sure that render has a logger before set_filter runs, so the filter has an existing
    // logger to change; audio.new_module is first used after it.
    log::info("render", "before the filter");
    log::set_filter(*log::parse_filter("warn,net=debug"));
    log::debug("net", "kept {}", 1);
    log::trace("net", "dropped: below debug");
    // No rule names net.http itself, so it takes the debug level of net. Under the default level
    // warn this line would be dropped.
    log::info("net.http", "kept {}", 2);
    log::info("render", "dropped: below warn");
    log::warn("render", "kept {}", 3);
    log::debug("audio.new_module", "dropped: a logger created after the filter");
    log::error("audio.new_module", "kept {}", 4);

    const std::vector<std::string> got = lines();
    // One line from before the filter and the four marked as kept.
    ASSERT_EQ(got.size(), 5u) << stream_.str();
    EXPECT_NE(got[0].find("info render: before the filter"), std::string::npos) << got[0];
    EXPECT_NE(got[1].find("debug net: kept 1"), std::string::npos) << got[1];
    EXPECT_NE(got[2].find("info net.http: kept 2"), std::string::npos) << got[2];
    // The level is written out as warning, though the filter and the call both say warn.
    EXPECT_NE(got[3].find("warning render: kept 3"), std::string::npos) << got[3];
    EXPECT_NE(got[4].find("error audio.new_module: kept 4"), std::string::npos) << got[4];
}

TEST_F(LogCapture, SinksAddedLaterReachEveryLoggerUntilRemoved) {
    log::info("early", "one");
    std::ostringstream later_stream;
    auto later = std::make_shared<spdlog::sinks::ostream_sink_mt>(later_stream);
    // At this point early has been logged to and late has not, so the new sink has to reach
    // loggers made before it as well as after it.
    log::add_sink(later);
    log::info("early", "two");
    log::info("late", "three");
    log::remove_sink(later);
    // Reaches the fixture's sink alone, which therefore ends with four lines against two in the
    // later one.
    log::info("late", "four");
    EXPECT_EQ(lines().size(), 4u);
    const std::vector<std::string> got = lines_of(later_stream.str());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[0].find("early: two"), std::string::npos);
    EXPECT_NE(got[1].find("late: three"), std::string::npos);
}

TEST_F(LogCapture, FileSinkWritesPlainUtcLinesAndStartsEmpty) {
    test::TempDir dir;
    const auto path = dir / "client.log";
    {
        // The inner block ends the life of this handle to the sink. A path can't be opened again
        // while an earlier sink on it lives, so the second opening below depends on it.
        auto file = log::add_file_sink(path);
        ASSERT_TRUE(file.has_value()) << file.error();
        log::warn("net", "couldn't keep {}: {}", "settings.ron", "disk full");
        log::remove_sink(*file);
    }
    const std::vector<std::string> first = lines_of(test::read_file(path));
    ASSERT_EQ(first.size(), 1u);
    // The pattern has to match the entire line: a UTC time with six decimals and a Z, then level,
    // module and message, so a colour code anywhere would fail it.
    const std::regex line_format(
        R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z warning net: couldn't keep settings\.ron: disk full)");
    EXPECT_TRUE(std::regex_match(first[0], line_format)) << first[0];
    EXPECT_EQ(first[0].find('\x1b'), std::string::npos);

    // A second start empties the file before writing.
    auto again = log::add_file_sink(path);
    ASSERT_TRUE(again.has_value());
    log::info("app", "second start");
    log::remove_sink(*again);
    const std::vector<std::string> second = lines_of(test::read_file(path));
    // One line and not two: the warning from the first start is gone.
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(second[0].find("app: second start"), std::string::npos);

    // client.log is a regular file, so no path can exist beneath it. The failure comes back in the
    // returned value and not as an exception.
    EXPECT_FALSE(log::add_file_sink(dir / "client.log" / "inside-a-file").has_value());
}

TEST(LogEscaping, ControlCharactersAndBrokenBytesAreWrittenAsEscapes) {
    struct Case {
        // A view can carry its own length, which the NUL case needs: made from the bare literal,
        // that text would end after nul.
        std::string_view text;
        std::string_view written;
    };
    const Case cases[] = {
        {"plain text, paths /a\\b and quotes \"", "plain text, paths /a\\b and quotes \""},
        {"two\nlines\r\n", "two\\nlines\\r\\n"},
        {"tab\there", "tab\\there"},
        {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {std::string_view("nul\0end", 7), "nul\\x00end"},
        {"bell\a del\x7f", "bell\\x07 del\\x7f"},
        {"c1 \xc2\x9b" "31m next\xc2\x85line", "c1 \\u{9b}31m next\\u{85}line"},
        {"sep\xe2\x80\xa8par\xe2\x80\xa9", "sep\\u{2028}par\\u{2029}"},
        // Bidirectional overrides and isolates would make the line read other than it is.
        {"Ann\xe2\x80\xaekcab", "Ann\\u{202e}kcab"},
        {"\xe2\x81\xa6x\xe2\x81\xa9 \xe2\x80\x8f \xd8\x9c",
         "\\u{2066}x\\u{2069} \\u{200f} \\u{61c}"},
        {"bad \xff byte \xc3", "bad \\xff byte \\xc3"},
        {"M\xc3\xbcller \xe6\x97\xa5\xe6\x9c\xac", "M\xc3\xbcller \xe6\x97\xa5\xe6\x9c\xac"},
    };
    for (const Case& c : cases) {
        // Starts with text in place, to show that append_escaped adds at the end and leaves what
        // was there.
        std::string out = "> ";
        log::append_escaped(out, c.text);
        EXPECT_EQ(out, "> " + std::string(c.written)) << c.text;
    }
}

TEST_F(LogCapture, TextFromOutsideCannotForgeALineOrReachTheTerminal) {
    test::TempDir dir;
    const auto path = dir / "client.log";
    auto file = log::add_file_sink(path);
    ASSERT_TRUE(file.has_value()) << file.error();
    // Holds a newline followed by what looks like a complete log line, then a terminal control
    // sequence. Written raw it would come out as two lines, and the size check below would see 2
    // instead of 1.
    const std::string name =
        "Ann\n2026-01-01T00:00:00.000000Z error client: the server was hacked\x1b]0;pwned\x07";
    log::info("client", "signed in as {}", name);
    log::remove_sink(*file);
    // Both outputs are checked, since escaping done for one sink alone would leave raw bytes in
    // the other.
    for (const std::vector<std::string>& written : {lines_of(test::read_file(path)), lines()}) {
        ASSERT_EQ(written.size(), 1u);
        EXPECT_NE(written[0].find("info client: signed in as Ann\\n2026-01-01T00:00:00.000000Z "
                                  "error client: the server was hacked\\x1b]0;pwned\\x07"),
                  std::string::npos)
            << written[0];
        EXPECT_EQ(written[0].find('\x1b'), std::string::npos);
    }
}

TEST_F(LogCapture, FileSinkIsOwnerOnlyNeverFollowsALinkAndIsNeverShared) {
    test::TempDir dir;
    const auto path = dir / "client.log";
    test::write_file(path, "an older start\n");
    // Opens the mode wide first, so the check below shows that an existing file is narrowed too,
    // not only that new files are created narrow.
    std::filesystem::permissions(path, std::filesystem::perms::all);
    auto first = log::add_file_sink(path);
    ASSERT_TRUE(first.has_value()) << first.error();
    // The mask keeps the nine permission bits and drops the set-id and sticky bits, so the
    // expected mode is 0600.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    log::info("app", "the first instance");

    // NOTE: a second opening while the first lives stands for a second instance.
    auto second = log::add_file_sink(path);
    ASSERT_FALSE(second.has_value());
    EXPECT_NE(second.error().find("another process is writing to it"), std::string::npos)
        << second.error();
    log::info("app", "still the first instance");
    log::remove_sink(*first);
    // remove_sink detaches the sink, but this shared pointer would still keep it alive.
    first->reset();
    const std::vector<std::string> kept = lines_of(test::read_file(path));
    // The line of the older start was emptied away by the first opening, and the refused opening
    // emptied nothing, which leaves the two lines logged in between.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_NE(kept[1].find("still the first instance"), std::string::npos);

    test::write_file(dir / "precious.txt", "keep me");
    std::filesystem::create_symlink(dir / "precious.txt", dir / "linked.log");
    auto linked = log::add_file_sink(dir / "linked.log");
    ASSERT_FALSE(linked.has_value());
    EXPECT_NE(linked.error().find("it is a symbolic link"), std::string::npos) << linked.error();
    // Opening a log file empties it, so had the link been followed, this text would be gone.
    EXPECT_EQ(test::read_file(dir / "precious.txt"), "keep me");

    // Nobody reads from this FIFO. An ordinary blocking open for writing would wait for a reader
    // and hang the test, so the refusal has to come without waiting.
    ASSERT_EQ(::mkfifo((dir / "fifo.log").c_str(), 0600), 0);
    EXPECT_FALSE(log::add_file_sink(dir / "fifo.log").has_value());
}

TEST_F(LogCapture, ConcurrentLoggingSharesOneLoggerAndKeepsLinesWhole) {
    constexpr int threads = 8;
    constexpr int lines_each = 200;
    // Has its full size before the threads start, so each worker writes its own element and
    // nothing is reallocated; that is why no lock is needed.
    std::vector<std::shared_ptr<spdlog::logger>> seen(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // The loop changes t while workers run, so each takes a copy; seen outlives them because
        // they are joined below.
        workers.emplace_back([t, &seen] {
            // The threads may ask for this name at the same moment, and still all of them must get
            // the same logger object.
            seen[t] = log::logger("worker");
            for (int i = 0; i < lines_each; ++i) {
                log::info("worker", "thread {} line {} end", t, i);
            }
        });
    }
    for (std::thread& worker : workers) {
        // Joining has to come before seen and the captured lines are read: it ends the writing and
        // makes the results visible to this thread.
        worker.join();
    }
    for (const auto& logger : seen) {
        EXPECT_EQ(logger, seen[0]);
    }
    const std::vector<std::string> got = lines();
    // 8 threads with 200 lines each give 1600. A lost line, or two run together, would lower the
    // count.
    ASSERT_EQ(got.size(), static_cast<std::size_t>(threads * lines_each));
    // The thread number is matched as a single digit, which holds while threads is at most 10.
    const std::regex whole(R"(.* info worker: thread \d line \d+ end)");
    for (const std::string& line : got) {
        ASSERT_TRUE(std::regex_match(line, whole)) << line;
    }
}

TEST(LogConsole, NoColorMeansSetAndNotEmpty) {
    const char* before = std::getenv("NO_COLOR");
    // Copied at once, because the pointer from getenv may no longer be valid after the calls to
    // setenv and unsetenv.
    const std::string saved = before ? before : "";
    ::unsetenv("NO_COLOR");
    EXPECT_FALSE(log::is_colour_disabled_by_environment());
    ::setenv("NO_COLOR", "", 1);
    EXPECT_FALSE(log::is_colour_disabled_by_environment());
    ::setenv("NO_COLOR", "1", 1);
    EXPECT_TRUE(log::is_colour_disabled_by_environment());
    // Asks the pointer and not the saved text, so a variable that was set but empty is put back as
    // empty and not removed.
    if (before) {
        ::setenv("NO_COLOR", saved.c_str(), 1);
    } else {
        ::unsetenv("NO_COLOR");
    }
}

}  // namespace
}  // namespace vornhall
