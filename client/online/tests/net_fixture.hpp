#pragma once
// Test support for the network module: a scripted connector whose connections' transport
// ends the test holds (it plays the server by putting encoded messages in and taking what
// the client sent out), a manual monotonic clock, and a headless app with the play plugin
// (and so `NetPlugin`) that records every published `ServerEvent`, with a config folder and
// a cache folder of its own.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/temp_dir.hpp"

#include "client/account/session.hpp"
#include "client/account/tests/support.hpp"
#include "client/base/config_files.hpp"
#include "client/base/launch_options.hpp"
#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/lobby/patch_notes.hpp"
#include "client/play/play_plugin.hpp"
#include "net/connection.hpp"
#include "protocol/client_messages.hpp"
#include "protocol/server_messages.hpp"

namespace vornhall::online::test {

// --- Scripted connector ---

/// How one connect attempt ends.
struct Plan {
    enum class Kind : std::uint8_t {
        /// A new connection whose transport end the test holds.
        Accept,
        /// The attempt fails with `error`.
        Fail,
        /// The task ends without a result.
        Vanish,
        /// A connection that is already closed, so the Hello cannot be sent.
        AcceptClosed,
    };
    Kind kind = Kind::Accept;
    net::NetError error = net::NetConnect{"could not connect"};
    /// The attempt waits until `ConnectScript::release` before it ends.
    bool is_held = false;
};

/// The attempts' plans (an empty list accepts) and the connections they made.
struct ConnectScript {
    std::mutex mutex;
    std::deque<Plan> plans;
    std::vector<std::shared_ptr<net::TransportEnds>> accepted;
    int attempts = 0;
    std::atomic<bool> is_released{false};

    void plan(Plan next) {
        std::lock_guard lock(mutex);
        plans.push_back(std::move(next));
    }
    void fail_next(net::NetError error) { plan(Plan{Plan::Kind::Fail, std::move(error)}); }

    [[nodiscard]] Plan take_plan() {
        std::lock_guard lock(mutex);
        attempts += 1;
        if (plans.empty()) {
            return Plan{};
        }
        Plan next = std::move(plans.front());
        plans.pop_front();
        return next;
    }
    [[nodiscard]] int attempt_count() {
        std::lock_guard lock(mutex);
        return attempts;
    }
    [[nodiscard]] std::size_t accepted_count() {
        std::lock_guard lock(mutex);
        return accepted.size();
    }
    /// The transport end of the newest accepted connection.
    [[nodiscard]] std::shared_ptr<net::TransportEnds> newest() {
        std::lock_guard lock(mutex);
        return accepted.empty() ? nullptr : accepted.back();
    }
};

inline boost::asio::awaitable<ConnectOutcome> scripted_connect(
    std::shared_ptr<ConnectScript> script) {
    Plan plan = script->take_plan();
    if (plan.is_held) {
        boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
        for (int i = 0; i < 20'000 && !script->is_released.load(); ++i) {
            timer.expires_after(std::chrono::milliseconds(1));
            co_await timer.async_wait(boost::asio::use_awaitable);
        }
    }
    if (plan.kind == Plan::Kind::Vanish) {
        throw std::runtime_error("the attempt vanished");
    }
    if (plan.kind == Plan::Kind::Fail) {
        ConnectOutcome failed = std::unexpected(plan.error);
        co_return failed;
    }
    net::NewConnection made = net::new_connection();
    if (plan.kind == Plan::Kind::AcceptClosed) {
        net::close_connection(made.connection);
    }
    {
        std::lock_guard lock(script->mutex);
        script->accepted.push_back(std::make_shared<net::TransportEnds>(std::move(made.ends)));
    }
    ConnectOutcome accepted =
        net::ServerConnection{std::move(made.connection), net::TransportKind::WebSocket};
    co_return accepted;
}

/// A connector that follows `script`.
inline Connector scripted_connector(std::shared_ptr<ConnectScript> script) {
    return [script](std::string, net::TransportChoice) { return scripted_connect(script); };
}

// --- Server side of a held connection ---

/// Puts one server message into the connection, arriving at `at`.
inline void send_server(net::TransportEnds& ends, const protocol::ServerMessage& message,
                        net::Clock::time_point at) {
    ASSERT_TRUE(ends.inbound.send(
        net::ReceivedMessage{protocol::encode_server_message(message), false, at}));
}

/// Ends the connection from the transport's side.
inline void drop_connection(net::TransportEnds& ends, std::string reason = "the peer closed") {
    net::push_closed_report(ends.inbound, std::move(reason));
}

/// The reliable messages the client sent since the last call.
inline std::vector<std::vector<std::uint8_t>> take_reliable(net::TransportEnds& ends) {
    std::vector<std::vector<std::uint8_t>> out;
    for (;;) {
        std::variant<net::OutgoingMessage, net::ChannelPoll> polled = ends.outbound.try_receive();
        auto* message = std::get_if<net::OutgoingMessage>(&polled);
        if (message == nullptr) {
            return out;
        }
        net::release_budget(*ends.outbound_budget, message->bytes.size());
        if (!message->unreliable) {
            out.push_back(std::move(message->bytes));
        }
    }
}

// --- Messages ---

inline protocol::ServerMessage welcome() {
    return protocol::ServerMessage{protocol::server::Welcome{"Ana", false}};
}

/// A world entry seating the player as `unit` in world `world`.
inline protocol::server::EnterWorld hero_entry(std::uint64_t world, std::uint16_t unit,
                                               bool town = false) {
    protocol::server::EnterWorld entry;
    entry.map.value = 1;
    entry.seat = protocol::HeroSeat{unit, std::nullopt, {}};
    entry.tick = 100;
    entry.town = town;
    entry.world = world;
    entry.instance = 7;
    return entry;
}

inline protocol::ServerMessage entry_message(protocol::server::EnterWorld entry) {
    return protocol::ServerMessage{std::move(entry)};
}

inline protocol::ServerMessage chat(std::string text) {
    protocol::ChatLine line;
    line.sender = "Bo";
    line.text = std::move(text);
    return protocol::ServerMessage{std::move(line)};
}

inline protocol::ServerMessage turned_away(protocol::RefusalReason reason) {
    return protocol::ServerMessage{protocol::server::TurnedAway{std::move(reason)}};
}

/// The content the tests connect with: two open arenas, one class, class names.
inline NetContent test_content() {
    auto content = std::make_shared<session::SessionContent>();
    content->content_hash = 42;
    sim::ZizorMap open;
    open.area = sim::CircleShape{{0, 0}, 30};
    content->arenas = {open, open};
    content->classes = {session::ClassMovement{}};
    return NetContent{content, {"Warrior", "Mage", "Priest"}};
}

// --- The app ---

/// Every `ServerEvent` published, in order (resource).
struct Published {
    std::vector<session::SessionEvent> events;

    /// The kinds, in order.
    [[nodiscard]] std::vector<int> kinds() const {
        std::vector<int> out;
        for (const session::SessionEvent& event : events) {
            out.push_back(event.kind);
        }
        return out;
    }
};

inline void collect_published(ecs::MessageReader<ServerEvent> in, ecs::ResMut<Published> out) {
    for (const ServerEvent& event : in.read()) {
        out->events.push_back(event.event);
    }
}

/// The test server's address, and a signed-in account issued by it.
inline constexpr std::string_view test_server = "http://127.0.0.1:9";

inline account::Session test_account(std::string_view server = test_server) {
    account::Session account;
    account.token = "token-of-ana";
    account.account.display_name = "Ana";
    account.server = account::server_origin(server);
    return account;
}

/// A headless app with the play plugin, a scripted connector and a manual clock.
class NetApp {
public:
    /// `before_start` may add plugins and resources before the first frame; `cache` is the
    /// folder that holds the cache folder (a new one when none is given; an app started
    /// again on the same one finds what the last one kept).
    explicit NetApp(std::optional<account::Session> account = test_account(),
                    base::LaunchOptions options = default_options(), bool scripted = true,
                    const std::function<void(ecs::App&)>& before_start = {},
                    std::shared_ptr<::vornhall::test::TempDir> cache = nullptr)
        : cache_(cache ? std::move(cache) : std::make_shared<::vornhall::test::TempDir>()) {
        app_.add_plugins(ecs::MinimalPlugins{}).insert_resource(std::move(options));
        app_.add_plugins(play::PlayPlugin{})
            .insert_resource(test_content())
            .init_resource<Published>()
            .add_systems(ecs::Update, ecs::system(collect_published).after(base::PlaySet::Session));
        if (account) {
            app_.insert_resource(std::move(*account));
        }
        NetState& state = net();
        if (scripted) {
            state.connector = scripted_connector(script);
        }
        state.clocks.monotonic = [clock = clock_] { return *clock; };
        state.clocks.wall = [] {
            // NOTE: 700 ns past a whole second: every jitter is 700 ms.
            return std::chrono::system_clock::time_point{} + std::chrono::seconds(1'800'000'000) +
                   std::chrono::nanoseconds(700);
        };
        if (before_start) {
            before_start(app_);
        }
        app_.update();
    }

    static base::LaunchOptions default_options() {
        base::LaunchOptions options;
        options.server = std::string(test_server);
        options.name = "Guest";
        return options;
    }

    [[nodiscard]] ecs::App& app() { return app_; }
    [[nodiscard]] NetState& net() { return app_.world().resource<NetState>(); }
    [[nodiscard]] Published& published() { return app_.world().resource<Published>(); }
    [[nodiscard]] Held& held() { return app_.world().resource<Held>(); }
    [[nodiscard]] PlayerIntent& intent() { return app_.world().resource<PlayerIntent>(); }
    [[nodiscard]] base::AppState state() {
        return app_.world().resource<ecs::State<base::AppState>>().get();
    }
    [[nodiscard]] const std::optional<base::AppState>& requested() {
        return app_.world().resource<ecs::NextState<base::AppState>>().pending();
    }
    [[nodiscard]] net::Clock::time_point now() const { return *clock_; }

    void advance(std::chrono::nanoseconds by) { *clock_ += by; }
    void frame() { app_.update(); }
    void request(base::AppState next) {
        app_.world().resource<ecs::NextState<base::AppState>>().set(next);
    }
    /// Requests `next` and runs the frame that enters it.
    void go(base::AppState next) {
        request(next);
        frame();
    }

    /// Runs frames until `done` holds (at most 10 s of real time); whether it held.
    bool frame_until(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            frame();
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    /// Runs frames until the running connect attempt has been handled.
    bool settle() {
        return frame_until([this] { return !net().pending_connect; });
    }

    /// Enters the lobby and installs the first connection; its server end.
    std::shared_ptr<net::TransportEnds> connect() {
        go(base::AppState::Lobby);
        EXPECT_TRUE(settle());
        EXPECT_TRUE(net().session.has_value());
        return script->newest();
    }
    /// Connects and lets the server welcome the client.
    std::shared_ptr<net::TransportEnds> connect_welcomed() {
        std::shared_ptr<net::TransportEnds> ends = connect();
        send_server(*ends, welcome(), now());
        frame();
        return ends;
    }

    std::shared_ptr<ConnectScript> script = std::make_shared<ConnectScript>();

    /// The app's cache folder ("vornhall" inside a private folder; nothing is made in it
    /// before the app writes there).
    [[nodiscard]] std::filesystem::path cache_folder() const { return cache_->path() / "vornhall"; }
    /// The folder that holds the cache folder.
    [[nodiscard]] const std::shared_ptr<::vornhall::test::TempDir>& cache_base() const {
        return cache_;
    }

private:
    /// Points the cache folder into `cache_` for the app's lifetime.
    struct CacheFolder {
        explicit CacheFolder(const std::filesystem::path& base) {
            setenv("LOCALAPPDATA", base.c_str(), 1);
        }
        ::vornhall::test::ScopedEnvironment environment{"LOCALAPPDATA", "XDG_CACHE_HOME"};
    };

    // NOTE: made before the app, so the kept hero and the kept recording are read from the
    // test's own folders.
    account::testing::ConfigFolder config_;
    // NOTE: the newest patch notes count as read, so the town's news toast stays out of the
    // screens and toast lists of every test.
    bool is_news_read_ =
        base::write_config_file(play::patch_read_file, content::game_version()).has_value();
    std::shared_ptr<::vornhall::test::TempDir> cache_;
    CacheFolder cache_env_{cache_->path()};
    std::shared_ptr<net::Clock::time_point> clock_ =
        std::make_shared<net::Clock::time_point>(net::Clock::now());
    ecs::App app_;
};

/// The text of a status (empty unless `Failed`).
inline std::string failed_text(const ConnectionStatus& status) {
    const auto* failed = std::get_if<status::Failed>(&status);
    return failed != nullptr ? failed->text : std::string();
}

}  // namespace vornhall::online::test
