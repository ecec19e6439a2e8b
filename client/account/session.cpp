#include "client/account/session.hpp"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>

#include <fmt/format.h>

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/ron/record.hpp"

#include "client/account/secret_store.hpp"
#include "client/account/session_files.hpp"
#include "client/base/config_files.hpp"
#include "client/base/launch_options.hpp"
#include "net/address.hpp"
#include "net/http.hpp"

namespace vornhall::account {

namespace {

constexpr std::string_view log_module = "client::account";

constexpr ron::Field<AccountInfo> account_fields[] = {
    ron::with_default<&AccountInfo::email>("email"),
    ron::required<&AccountInfo::display_name>("display_name"),
    ron::with_default<&AccountInfo::email_verified>("email_verified"),
};
constexpr ron::RecordDesc<AccountInfo> account_desc{"AccountInfo", account_fields,
                                                    ron::UnknownFields::Skip};

constexpr ron::Field<Session> session_fields[] = {
    ron::required<&Session::token>("token"),
    ron::required<&Session::expires_at>("expires_at"),
    ron::required<&Session::account>("account"),
    ron::with_default<&Session::server>("server"),
};
constexpr ron::RecordDesc<Session> session_desc{"Session", session_fields,
                                                ron::UnknownFields::Skip};

constexpr ron::Field<Kept> kept_fields[] = {
    ron::required<&Kept::email>("email"),
    ron::required<&Kept::class_name>("class"),
};
constexpr ron::RecordDesc<Kept> kept_desc{"Kept", kept_fields, ron::UnknownFields::Skip};

std::expected<void, std::string> check_session(std::string_view text) {
    std::expected<Session, std::string> session = read_session(text);
    if (!session) {
        return std::unexpected(std::move(session.error()));
    }
    return {};
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

ron::Status read_value(ron::Reader& reader, AccountInfo& out) {
    return ron::read_record(reader, account_desc, out);
}

void write_value(ron::Writer& writer, const AccountInfo& value) {
    ron::write_record(writer, account_desc, value);
}

std::string server_origin(std::string_view server) {
    const std::size_t scheme_end = server.find("://");
    if (scheme_end == std::string_view::npos) {
        return std::string(server);
    }
    const std::string scheme = lower(server.substr(0, scheme_end));
    const std::string text = scheme + std::string(server.substr(scheme_end));
    std::expected<net::ServerAddress, net::NetError> address = net::parse_server_address(text);
    if (!address) {
        return std::string(server);
    }
    return scheme + "://" + lower(net::format_authority(*address));
}

bool is_session_for(const Session& session, std::string_view server) {
    return server_origin(session.server) == server_origin(server);
}

Session session_from(SignedIn answer, std::string_view server) {
    return Session{std::move(answer.token), answer.expires_at, std::move(answer.account),
                   server_origin(server)};
}

std::string account_key(const AccountInfo& account) {
    return account.email ? *account.email : account.display_name;
}

std::string write_session(const Session& session) {
    ron::Writer writer;
    ron::write_record(writer, session_desc, session);
    return writer.take();
}

std::expected<Session, std::string> read_session(std::string_view text) {
    Session session;
    ron::Reader reader(text);
    ron::Status status = reader.read_attributes();
    if (status) {
        status = ron::read_record(reader, session_desc, session);
    }
    if (status) {
        status = reader.expect_end();
    }
    if (!status) {
        return std::unexpected(ron::to_string(status.error()));
    }
    // NOTE: the token goes into a request header at the next start; a kept text that isn't a
    // bearer token (a damaged or hand-edited file) is no session.
    if (!net::is_bearer_token(session.token)) {
        return std::unexpected(std::string("the token isn't a bearer token"));
    }
    if (session.account.display_name.size() > max_display_name) {
        return std::unexpected(
            fmt::format("the display name is longer than {} bytes", max_display_name));
    }
    return session;
}

std::string write_kept(const Kept& kept) {
    ron::Writer writer;
    ron::write_record(writer, kept_desc, kept);
    return writer.take();
}

std::expected<Kept, std::string> read_kept(std::string_view text) {
    Kept kept;
    ron::Reader reader(text);
    ron::Status status = reader.read_attributes();
    if (status) {
        status = ron::read_record(reader, kept_desc, kept);
    }
    if (status) {
        status = reader.expect_end();
    }
    if (!status) {
        return std::unexpected(ron::to_string(status.error()));
    }
    return kept;
}

std::uint64_t unix_seconds_now() {
    const auto since = WallClock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

namespace {

/// The text of the named session file: the session with its token put in the secret service,
/// or with the token itself where no secret service keeps it (logged once, by the service).
std::string protected_text(SecretService& secrets, const Session& session, std::string_view name) {
    const std::optional<std::filesystem::path> folder = base::config_dir();
    if (!folder) {
        return write_session(session);
    }
    if (!secrets.store(*folder, name, session.token)) {
        return write_session(session);
    }
    Session kept = session;
    kept.token = std::string(protected_token);
    return write_session(kept);
}

/// `write_session_files` without its guard against running out of memory.
void write_session_texts(SecretService& secrets, const Session& session) {
    for (std::string_view name : {std::string_view("session"), std::string_view("guest")}) {
        if (name == "guest" && session.account.email) {
            break;
        }
        // NOTE: an unreadable guest file may hold the only key to a guest account; it is
        // written over only once a copy of it is kept.
        if (name == "guest" && !base::may_replace_config_file(name, check_session)) {
            log::warn(log_module, "couldn't keep the guest: the old guest file is still there");
            continue;
        }
        if (auto written = base::write_config_file(name, protected_text(secrets, session, name));
            !written) {
            log::warn(log_module, "couldn't keep the session: {}", written.error());
        }
    }
}

/// The session files' part of `write_session_files`, on their thread.
void write_session_job(SecretService& secrets, const Session& session) {
    // NOTE: running out of memory fails the save like a full disk does; the old files stay.
    try {
        write_session_texts(secrets, session);
    } catch (const std::bad_alloc&) {
        log::warn(log_module, "couldn't keep the session: out of memory");
    }
}

/// What a kept session's file holds: the session as read, and whether its token is the
/// secret service's.
struct ReadSession {
    Session session;
    bool is_protected = false;
};

/// The named file's session when it exists, reads, was issued by `server` and has not
/// expired at `now`; a file that is there but doesn't read is kept aside.
std::optional<ReadSession> read_session_file(std::string_view name, std::string_view server,
                                             std::uint64_t now) {
    const std::optional<std::string> text = base::read_config_file(name);
    if (!text) {
        return std::nullopt;
    }
    std::expected<Session, std::string> session = read_session(*text);
    if (!session) {
        base::keep_unreadable_config_file(name, session.error());
        return std::nullopt;
    }
    if (!is_session_for(*session, server) || now >= session->expires_at) {
        return std::nullopt;
    }
    const bool is_protected = session->token == protected_token;
    return ReadSession{std::move(*session), is_protected};
}

/// The token of a session whose file holds `protected_token`, from the secret service. A
/// service that answers but holds nothing leaves the text as it stands (the server then
/// refuses it, and the refusal forgets the file); one that can't be asked leaves no session
/// at all this time, and the file as it is, as the token is still kept there.
std::optional<Session> unprotect_token(SecretService& secrets, std::string_view name,
                                       Session session) {
    const std::optional<std::filesystem::path> folder = base::config_dir();
    if (!folder) {
        return session;
    }
    std::expected<std::optional<std::string>, std::string> token = secrets.look_up(*folder, name);
    if (token && *token && net::is_bearer_token(**token)) {
        session.token = std::move(**token);
        return session;
    }
    log::warn(log_module, "couldn't take the {} token from the secret service: {}", name,
              !token ? token.error()
                     : (*token ? std::string("it isn't a bearer token") : "there is none"));
    if (!token) {
        return std::nullopt;
    }
    return session;
}

/// Moves the plain token of a session just read from its file into the secret service, where
/// one answers, and writes the file again with `protected_token` in its place.
void move_token_in(SecretService& secrets, std::string_view name, const Session& session) {
    const std::optional<std::filesystem::path> folder = base::config_dir();
    if (!folder || !secrets.store(*folder, name, session.token)) {
        return;
    }
    Session kept = session;
    kept.token = std::string(protected_token);
    if (auto written = base::write_config_file(name, write_session(kept)); !written) {
        log::warn(log_module, "couldn't move the {} token into the secret service: {}", name,
                  written.error());
        (void)secrets.clear(*folder, name);
        return;
    }
    log::info(log_module, "moved the {} token into the secret service", name);
}

/// Loads the named session and hands it to `deliver` (none when there is none, or, with
/// `guest_only`, when its account has an e-mail address). A plain token is handed over first
/// and moved into the secret service afterwards, so a waiting caller never waits for that.
void load_session_job(SecretService& secrets, std::string_view name, std::string_view server,
                      std::uint64_t now, bool guest_only,
                      const std::function<void(std::optional<Session>)>& deliver) {
    std::optional<ReadSession> read = read_session_file(name, server, now);
    if (!read || (guest_only && read->session.account.email)) {
        deliver(std::nullopt);
        return;
    }
    if (read->is_protected) {
        deliver(unprotect_token(secrets, name, std::move(read->session)));
        return;
    }
    deliver(read->session);
    move_token_in(secrets, name, read->session);
}

/// Loads the named session on the session files' thread and sends it.
PendingCall<std::optional<Session>> post_load(std::string name, std::string server,
                                              std::uint64_t now, bool guest_only) {
    auto slot = std::make_shared<detail::Slot<std::optional<Session>>>();
    auto sender = std::make_shared<detail::Sender<std::optional<Session>>>(slot);
    detail::post_session_job([name = std::move(name), server = std::move(server), now,
                              guest_only, sender](SecretService& secrets) {
        load_session_job(secrets, name, server, now, guest_only,
                         [&](std::optional<Session> session) { sender->send(std::move(session)); });
    });
    return PendingCall<std::optional<Session>>(std::move(slot));
}

/// Loads the named session on this thread, after what was asked for before.
std::optional<Session> load_here(std::string_view name, std::string_view server,
                                 std::uint64_t now, bool guest_only) {
    std::optional<Session> loaded;
    detail::run_session_job_here([&](SecretService& secrets) {
        load_session_job(secrets, name, server, now, guest_only,
                         [&](std::optional<Session> session) { loaded = std::move(session); });
    });
    return loaded;
}

/// Deletes the named file ("session" or "guest", a text that lives as long as the program)
/// and removes the token it kept in the secret service, where one answers, on the session
/// files' thread.
void post_forget(std::string_view name) {
    try {
        detail::post_session_job([name](SecretService& secrets) {
            if (auto deleted = base::delete_config_file(name); !deleted) {
                log::warn(log_module, "couldn't forget the {}: {}", name, deleted.error());
            }
            if (const std::optional<std::filesystem::path> folder = base::config_dir()) {
                (void)secrets.clear(*folder, name);
            }
        });
    } catch (const std::bad_alloc&) {
        log::warn(log_module, "couldn't forget the {}: out of memory", name);
    }
}

}  // namespace

void write_session_files(const Session& session) {
    try {
        detail::run_session_job_here(
            [&session](SecretService& secrets) { write_session_job(secrets, session); });
    } catch (const std::bad_alloc&) {
        log::warn(log_module, "couldn't keep the session: out of memory");
    }
}

void keep_session(ecs::Commands& commands, ecs::NextState<base::AppState>& next, Session session) {
    // NOTE: running out of memory fails the save like a full disk does; the old files stay.
    try {
        detail::post_session_job(
            [session](SecretService& secrets) { write_session_job(secrets, session); });
    } catch (const std::bad_alloc&) {
        log::warn(log_module, "couldn't keep the session: out of memory");
    }
    log::info(log_module, "signed in as {}", session.account.display_name);
    commands.insert_resource(std::move(session));
    next.set(base::AppState::Lobby);
}

PendingCall<std::optional<Session>> start_loading_session(std::string_view name,
                                                          std::string_view server,
                                                          std::uint64_t now) {
    return post_load(std::string(name), std::string(server), now, false);
}

std::optional<Session> load_session(std::string_view name, std::string_view server,
                                    std::uint64_t now) {
    return load_here(name, server, now, false);
}

PendingCall<std::optional<Session>> start_loading_guest(std::string_view server,
                                                        std::uint64_t now) {
    return post_load("guest", std::string(server), now, true);
}

std::optional<Session> load_guest(std::string_view server, std::uint64_t now) {
    return load_here("guest", server, now, true);
}

void forget_session() { post_forget("session"); }

void forget_guest() { post_forget("guest"); }

bool hide_silent_session_bus() {
    bool is_silent = false;
    detail::run_session_job_here([&](SecretService& service) {
        (void)service.connect_to_bus();
        is_silent = service.is_bus_silent();
    });
    if (is_silent) {
        // NOTE: glibc never frees an environment string it replaces, so a thread that reads
        // the variable meanwhile sees the old value or the new one.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        log::warn(log_module, "the session bus didn't answer within {:g} s: the game uses none",
                  std::chrono::duration<double>(secret_deadline).count());
    }
    return is_silent;
}

void wait_for_session_files() { detail::wait_for_session_jobs(); }

bool finish_session_files(std::chrono::milliseconds limit) {
    return detail::finish_session_jobs(limit);
}

void keep_selected_hero(std::string_view account_key, std::string_view class_name) {
    try {
        const std::string text =
            write_kept(Kept{std::string(account_key), std::string(class_name)});
        if (auto written = base::write_config_file("hero", text); !written) {
            log::warn(log_module, "couldn't keep the selected hero: {}", written.error());
        }
    } catch (const std::bad_alloc&) {
        log::warn(log_module, "couldn't keep the selected hero: out of memory");
    }
}

std::optional<std::string> load_kept_hero(std::string_view account_key) {
    const std::optional<std::string> text = base::read_config_file("hero");
    if (!text) {
        return std::nullopt;
    }
    std::expected<Kept, std::string> kept = read_kept(*text);
    if (!kept) {
        base::keep_unreadable_config_file("hero", kept.error());
        return std::nullopt;
    }
    if (kept->email != account_key) {
        return std::nullopt;
    }
    return std::move(kept->class_name);
}

void carry_kept_hero(const AccountInfo& from, const AccountInfo& to) {
    if (const std::optional<std::string> hero = load_kept_hero(account_key(from))) {
        keep_selected_hero(account_key(to), *hero);
    }
}

}  // namespace vornhall::account
