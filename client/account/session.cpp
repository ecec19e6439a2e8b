#include "client/account/session.hpp"

#include <cctype>
#include <chrono>
#include <filesystem>
#include <optional>
#include <new>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/ron/record.hpp"

#include "client/account/secret_store.hpp"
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
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

namespace {

/// The text of the named session file: the session with its token put in the secret service,
/// or with the token itself where no secret service keeps it (logged).
std::string protected_text(const Session& session, std::string_view name) {
    const std::optional<std::filesystem::path> folder = client::config_dir();
    if (!folder) {
        return write_session(session);
    }
    if (auto stored = store_secret(*folder, name, session.token); !stored) {
        log::info(log_module,
                  "no secret service keeps the {} token ({}); it stays in its owner-only file",
                  name, stored.error());
        return write_session(session);
    }
    Session kept = session;
    kept.token = std::string(protected_token);
    return write_session(kept);
}

/// `write_session_files` without its guard against running out of memory.
void write_session_texts(const Session& session) {
    for (std::string_view name : {std::string_view("session"), std::string_view("guest")}) {
        if (name == "guest" && session.account.email) {
            break;
        }
        // NOTE: an unreadable guest file may hold the only key to a guest account; it is
        // written over only once a copy of it is kept.
        if (name == "guest" && !client::may_replace_config_file(name, check_session)) {
            log::warn(log_module, "couldn't keep the guest: the old guest file is still there");
            continue;
        }
        if (auto written = client::write_config_file(name, protected_text(session, name));
            !written) {
            log::warn(log_module, "couldn't keep the session: {}", written.error());
        }
    }
}

/// The token of a kept session as read from its file: the secret service's for a protected
/// token (a token it can't give back is taken as it stands, and the server then refuses it);
/// a plain token is moved into the secret service, where one answers, and the file rewritten.
void unprotect_token(std::string_view name, Session& session) {
    const std::optional<std::filesystem::path> folder = client::config_dir();
    if (!folder) {
        return;
    }
    if (session.token == protected_token) {
        if (std::expected<std::string, std::string> token = look_up_secret(*folder, name);
            token && net::is_bearer_token(*token)) {
            session.token = std::move(*token);
        } else {
            log::warn(log_module, "couldn't take the {} token from the secret service: {}",
                      name, token ? std::string("it isn't a bearer token") : token.error());
        }
        return;
    }
    if (!store_secret(*folder, name, session.token)) {
        return;
    }
    Session kept = session;
    kept.token = std::string(protected_token);
    if (auto written = client::write_config_file(name, write_session(kept)); !written) {
        log::warn(log_module, "couldn't move the {} token into the secret service: {}", name,
                  written.error());
        (void)clear_secret(*folder, name);
        return;
    }
    log::info(log_module, "moved the {} token into the secret service", name);
}

/// Removes the token a forgotten file kept in the secret service, where one answers.
void clear_kept_secret(std::string_view name) {
    if (const std::optional<std::filesystem::path> folder = client::config_dir()) {
        (void)clear_secret(*folder, name);
    }
}

}  // namespace

void write_session_files(const Session& session) {
    // NOTE: running out of memory fails the save like a full disk does; the old files stay.
    try {
        write_session_texts(session);
    } catch (const std::bad_alloc&) {
        log::warn(log_module, "couldn't keep the session: out of memory");
    }
}

void keep_session(ecs::Commands& commands, ecs::NextState<play::AppState>& next, Session session) {
    write_session_files(session);
    log::info(log_module, "signed in as {}", session.account.display_name);
    commands.insert_resource(std::move(session));
    next.set(play::AppState::Lobby);
}

std::optional<Session> load_session(std::string_view name, std::string_view server,
                                    std::uint64_t now) {
    const std::optional<std::string> text = client::read_config_file(name);
    if (!text) {
        return std::nullopt;
    }
    std::expected<Session, std::string> session = read_session(*text);
    if (!session) {
        client::keep_unreadable_config_file(name, session.error());
        return std::nullopt;
    }
    if (!is_session_for(*session, server) || now >= session->expires_at) {
        return std::nullopt;
    }
    unprotect_token(name, *session);
    return std::move(*session);
}

std::optional<Session> load_guest(std::string_view server, std::uint64_t now) {
    std::optional<Session> guest = load_session("guest", server, now);
    if (guest && guest->account.email) {
        return std::nullopt;
    }
    return guest;
}

void forget_session() {
    if (auto deleted = client::delete_config_file("session"); !deleted) {
        log::warn(log_module, "couldn't forget the session: {}", deleted.error());
    }
    clear_kept_secret("session");
}

void forget_guest() {
    if (auto deleted = client::delete_config_file("guest"); !deleted) {
        log::warn(log_module, "couldn't forget the guest: {}", deleted.error());
    }
    clear_kept_secret("guest");
}

void keep_selected_hero(std::string_view account_key, std::string_view class_name) {
    try {
        const std::string text =
            write_kept(Kept{std::string(account_key), std::string(class_name)});
        if (auto written = client::write_config_file("hero", text); !written) {
            log::warn(log_module, "couldn't keep the selected hero: {}", written.error());
        }
    } catch (const std::bad_alloc&) {
        log::warn(log_module, "couldn't keep the selected hero: out of memory");
    }
}

std::optional<std::string> load_kept_hero(std::string_view account_key) {
    const std::optional<std::string> text = client::read_config_file("hero");
    if (!text) {
        return std::nullopt;
    }
    std::expected<Kept, std::string> kept = read_kept(*text);
    if (!kept) {
        client::keep_unreadable_config_file("hero", kept.error());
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
