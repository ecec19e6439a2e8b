/*
 * Stores, fetches and removes session tokens through synchronous D-Bus calls, each public
 * operation taking one deadline and passing it down through every step. An operation first goes
 * through ready, which has connect make the bus connection and then opens a transfer session; both
 * are reused by later operations. A step that fails normally ends in give_up, whose recorded
 * reason makes connect refuse from then on. One thread does the work and may read connection_
 * without the lock, while close may come from another thread, so changes to that pointer are made
 * under lock_.
 */
#include "client/account/secret_store.hpp"

#include <algorithm>
#include <memory>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <gio/gio.h>

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/environment.hpp"

namespace vornhall::account {

namespace {

using Clock = MonotonicClock;

constexpr std::string_view log_module = "client::account";

// The Secret Service's names (freedesktop Secret Service API 0.2).
constexpr const char* bus_name = "org.freedesktop.secrets";
constexpr const char* service_path = "/org/freedesktop/secrets";
constexpr const char* service_interface = "org.freedesktop.Secret.Service";
constexpr const char* collection_interface = "org.freedesktop.Secret.Collection";
constexpr const char* item_interface = "org.freedesktop.Secret.Item";
constexpr const char* properties_interface = "org.freedesktop.DBus.Properties";
// A D-Bus object path can't be empty, so replies use this path to say "none": no default
// collection, no item made, or no prompt needed.
constexpr const char* no_object = "/";

// NOTE: the attributes are the item's key; "xdg:schema" is what keyring viewers group the
// items under, and what items kept by earlier versions of the game carry too.
constexpr const char* schema_name = "org.vornhall.client.Session";
constexpr const char* item_label = "Vornhall sign-in";

// Runs only for a non-null pointer, as unique_ptr skips its deleter otherwise; so an Error may be
// built from a GError that was never set.
struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using Error = std::unique_ptr<GError, ErrorFree>;

// Gives back one reference. Wrap only variants whose reference is owned, such as a call's reply or
// a value unpacked with "v", never a floating one about to be passed to a call.
struct VariantFree {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using Variant = std::unique_ptr<GVariant, VariantFree>;

struct ObjectFree {
    void operator()(gpointer object) const { g_object_unref(object); }
};

/// A connection being made on the caller's own main context.
struct Connecting {
    // The record owns neither result: connect moves both into owners of its own before it deletes
    // the record.
    GDBusConnection* connection = nullptr;
    GError* error = nullptr;
    bool is_done = false;
};

// Runs inside connect's own iteration of the private context, on the same thread, so the record
// needs no lock. The finish call sets either the connection or the error; is_done then ends the
// loop in both cases.
void on_connected(GObject* /*source*/, GAsyncResult* result, gpointer data) {
    auto* connecting = static_cast<Connecting*>(data);
    connecting->connection = g_dbus_connection_new_for_address_finish(result, &connecting->error);
    connecting->is_done = true;
}

// Removing the source makes the timer fire once.
gboolean cancel_now(gpointer cancellable) {
    g_cancellable_cancel(G_CANCELLABLE(cancellable));
    return G_SOURCE_REMOVE;
}

/// Milliseconds left until `deadline`, at least 1 (a call with 0 would wait for ever).
int milliseconds_left(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // With 1500 ms left this gives 1500; with the deadline already 300 ms past, the negative count
    // becomes 1, so a late step fails quickly instead of getting a fresh allowance. The upper
    // bound keeps the value within an int.
    return static_cast<int>(std::clamp<std::int64_t>(left, 1, secret_deadline.count()));
}

/// The text of a failed exchange: the service's own words, or what a time-out means.
std::string why(const GError* error, std::string_view waited_for) {
    if (error == nullptr) {
        return "no reason was given";
    }
    // With a deadline of 2000 ms the text reads "the secret service didn't answer within 2 s".
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
        return fmt::format("{} didn't answer within {:g} s", waited_for,
                           std::chrono::duration<double>(secret_deadline).count());
    }
    // Stands for a cancel made by close. The connect timer cancels through the same object, which
    // is why connect checks for its own time-out before it uses this text.
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        return "the game is closing";
    }
    // NOTE: GDBus prefixes the remote error's name ("GDBus.Error:org.freedesktop...: text").
    if (g_dbus_error_is_remote_error(error)) {
        // Stripping replaces the message in place, and the caller's error is const, so it is done
        // on a copy. The strip may free plain_copy and put another string there, so it is
        // stripped.message that must be freed afterwards.
        gchar* plain_copy = g_strdup(error->message);
        GError stripped{error->domain, error->code, plain_copy};
        g_dbus_error_strip_remote_error(&stripped);
        std::string text = stripped.message;
        g_free(stripped.message);
        return text;
    }
    return error->message != nullptr ? std::string(error->message) : "no reason was given";
}

/// The item attributes of one session file.
GVariant* attributes_of(const std::filesystem::path& folder, std::string_view file) {
    // The builder takes C strings, so the view is copied to get a terminated one. The result is a
    // floating reference that the enclosing g_variant_new or builder call takes over; a caller
    // that doesn't pass it on must release it. Changing any of the three pairs makes items stored
    // earlier impossible to find.
    const std::string folder_text = folder.string();
    const std::string file_text(file);
    GVariantBuilder attributes;
    g_variant_builder_init(&attributes, G_VARIANT_TYPE("a{ss}"));
    g_variant_builder_add(&attributes, "{ss}", "folder", folder_text.c_str());
    g_variant_builder_add(&attributes, "{ss}", "file", file_text.c_str());
    g_variant_builder_add(&attributes, "{ss}", "xdg:schema", schema_name);
    return g_variant_builder_end(&attributes);
}

/// What a bus that took the connection and never answered it means.
std::string bus_time_out() {
    return fmt::format("the session bus didn't answer within {:g} s",
                       std::chrono::duration<double>(secret_deadline).count());
}

GVariant* byte_array(std::string_view bytes) {
    // The bytes are copied into the variant, so the view need not outlive this call. The last
    // argument is the size of one element.
    return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1);
}

}  // namespace

namespace detail {

/// The bus connection and the transfer session opened on it.
struct SecretConnection {
    std::unique_ptr<GDBusConnection, ObjectFree> bus;
    std::string session;
    // Made together with the object, so that close has something to cancel even while the bus is
    // still being connected. It is never reset: once cancelled, every later call on this
    // connection fails as well.
    std::unique_ptr<GCancellable, ObjectFree> cancellable{g_cancellable_new()};

    /// Calls `method` of the service's object `path` and waits until `deadline` at most.
    std::expected<Variant, std::string> call(const char* path, const char* interface,
                                             const char* method, GVariant* parameters,
                                             const char* reply_type, Clock::time_point deadline) {
        // A floating parameters variant is consumed here, whether the call succeeds or not. A
        // reply of another type than reply_type comes back as an error, so callers can unpack with
        // the matching format without checking it again.
        GError* raw = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(
            bus.get(), bus_name, path, interface, method, parameters,
            G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE, milliseconds_left(deadline),
            cancellable.get(), &raw);
        const Error error(raw);
        if (reply == nullptr) {
            return std::unexpected(why(error.get(), "the secret service"));
        }
        return Variant(reply);
    }

    /// The paths of the unlocked and of the locked items filed under these attributes.
    std::expected<std::pair<std::vector<std::string>, std::vector<std::string>>, std::string>
    search(GVariant* attributes, Clock::time_point deadline) {
        std::expected<Variant, std::string> reply =
            call(service_path, service_interface, "SearchItems",
                 g_variant_new("(@a{ss})", attributes), "(aoao)", deadline);
        if (!reply) {
            return std::unexpected(std::move(reply.error()));
        }
        std::pair<std::vector<std::string>, std::vector<std::string>> found;
        // The "ao" parts come out as newly allocated iterators, which have to be freed below. The
        // paths themselves are borrowed from the reply ("&o"), so they are copied into strings
        // that outlive it.
        GVariantIter* unlocked = nullptr;
        GVariantIter* locked = nullptr;
        g_variant_get(reply->get(), "(aoao)", &unlocked, &locked);
        const gchar* path = nullptr;
        while (g_variant_iter_next(unlocked, "&o", &path)) {
            found.first.emplace_back(path);
        }
        while (g_variant_iter_next(locked, "&o", &path)) {
            found.second.emplace_back(path);
        }
        g_variant_iter_free(unlocked);
        g_variant_iter_free(locked);
        return found;
    }
};

}  // namespace detail

std::optional<std::string> session_bus_address() {
    if (std::optional<std::string> address =
            platform::environment_variable("DBUS_SESSION_BUS_ADDRESS");
        address && !address->empty()) {
        return address;
    }
    // NOTE: where the variable is missing, the bus of the login session is a socket in the
    // runtime folder; a bus is never launched for the asking (that would start a daemon, and
    // take time the deadline doesn't have).
    const std::optional<std::string> runtime = platform::environment_variable("XDG_RUNTIME_DIR");
    // A relative folder would depend on the working directory, so it counts as missing.
    if (!runtime || !std::filesystem::path(*runtime).is_absolute()) {
        return std::nullopt;
    }
    const std::filesystem::path socket = std::filesystem::path(*runtime) / "bus";
    std::error_code error;
    // The overload with an error code doesn't throw: a missing or unreadable path simply isn't a
    // socket.
    if (!std::filesystem::is_socket(socket, error)) {
        return std::nullopt;
    }
    // Some characters have a meaning of their own in a D-Bus address, a comma for instance, and
    // must be escaped. With the runtime folder /run/user/1000 the result is
    // "unix:path=/run/user/1000/bus".
    gchar* escaped = g_dbus_address_escape_value(socket.c_str());
    std::string address = fmt::format("unix:path={}", escaped);
    g_free(escaped);
    return address;
}

SecretService::SecretService() = default;

// Defined here because the header only declares SecretConnection, and deleting it needs the full
// type.
SecretService::~SecretService() { delete connection_; }

// Returns a copy, so the caller holds no reference to a field guarded by the lock.
std::optional<std::string> SecretService::unusable() const {
    std::lock_guard guard(lock_);
    return unusable_;
}

void SecretService::close() noexcept {
    // The flag is set before the lock is taken, and connect checks it under the same lock before
    // it publishes its connection. So either connect sees the flag and stops, or the connection is
    // already visible here and gets cancelled.
    is_closing_.store(true);
    std::lock_guard guard(lock_);
    if (connection_ != nullptr) {
        g_cancellable_cancel(connection_->cancellable.get());
    }
}

// Only clears the pointer; freeing the object is left to the caller and must come afterwards.
// Otherwise close could cancel through an object that is already gone.
void SecretService::forget_connection() {
    std::lock_guard guard(lock_);
    connection_ = nullptr;
}

std::string SecretService::give_up(std::string why) {
    std::lock_guard guard(lock_);
    // A later failure gets the first reason back: after "the default keyring is locked", a call
    // that gives up because the game is closing still returns the locked keyring, and nothing is
    // logged twice.
    if (unusable_) {
        return *unusable_;
    }
    unusable_ = std::move(why);
    // While closing, the reason is still recorded but not logged, since a cancelled exchange says
    // nothing about the service.
    if (!is_closing_.load()) {
        log::info(log_module,
                  "no secret service keeps the session token ({}); it stays in its owner-only "
                  "file",
                  *unusable_);
    }
    return *unusable_;
}

std::expected<void, std::string> SecretService::connect(Clock::time_point deadline) {
    if (is_closing_.load()) {
        return std::unexpected(give_up("the game is closing"));
    }
    if (std::optional<std::string> why_not = unusable()) {
        return std::unexpected(*why_not);
    }
    // A failed attempt clears the pointer again, so a non-null one means the bus was reached. The
    // transfer session may still be unopened, which ready checks for itself.
    if (connection_ != nullptr) {
        return {};
    }
    const std::optional<std::string> address = session_bus_address();
    if (!address) {
        return std::unexpected(give_up("there is no session bus"));
    }
    GError* unsupported = nullptr;
    // NOTE: checked first, as it needs no thread: a test's "disabled:" address fails here.
    if (!g_dbus_is_supported_address(address->c_str(), &unsupported)) {
        const Error error(unsupported);
        return std::unexpected(give_up(
            fmt::format("there is no session bus: {}", why(error.get(), "the session bus"))));
    }
    auto made = std::make_unique<detail::SecretConnection>();
    {
        // Published before the connect starts, so that close can cancel it while it is under way.
        std::lock_guard guard(lock_);
        if (is_closing_.load()) {
            // Returns without give_up, which takes lock_ itself and would deadlock here. The next
            // call finds the flag set and records the reason then.
            return std::unexpected("the game is closing");
        }
        connection_ = made.get();
    }
    // NOTE: the connection is made on a main context of this call's own, whose timer cancels
    // it at the deadline: a bus that takes the connection and never answers can't hold it.
    GMainContext* context = g_main_context_new();
    // An asynchronous call reports to the context that is the thread's default when it starts, so
    // this must come before the connect. The push must be matched by the pop below on the same
    // thread.
    g_main_context_push_thread_default(context);
    auto* connecting = new Connecting;
    g_dbus_connection_new_for_address(
        address->c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, made->cancellable.get(), on_connected, connecting);
    // Attached to the same context as the connect, so the loop below drives both.
    GSource* timer = g_timeout_source_new(static_cast<guint>(milliseconds_left(deadline)));
    g_source_set_callback(timer, cancel_now, made->cancellable.get(), nullptr);
    g_source_attach(timer, context);
    // NOTE: a cancelled connect ends promptly; should it not, it is left to itself (the
    // context and its record are never freed) rather than holding the thread.
    const Clock::time_point last_wait = deadline + std::chrono::seconds(1);
    // The iteration doesn't block, so last_wait is checked about every 2 ms even if no source ever
    // becomes ready. With a 2 s deadline the loop ends after about 3 s at the latest.
    while (!connecting->is_done && Clock::now() < last_wait) {
        g_main_context_iteration(context, FALSE);
        if (!connecting->is_done) {
            g_usleep(2000);
        }
    }
    // The cancellable lives on for later calls, so the deadline of the connect must not be able to
    // cancel it any more.
    g_source_destroy(timer);
    g_source_unref(timer);
    g_main_context_pop_thread_default(context);
    if (!connecting->is_done) {
        // After this, neither close nor the destructor can reach the abandoned object. It is then
        // released rather than freed, because the pending connect may still use what belongs to
        // it.
        forget_connection();
        (void)made.release();
        is_bus_silent_.store(true);
        return std::unexpected(give_up(bus_time_out()));
    }
    g_main_context_unref(context);
    // Ownership of the error and of the connection leaves the record here, so deleting it frees
    // neither.
    const Error connect_error(connecting->error);
    made->bus.reset(connecting->connection);
    delete connecting;
    if (!made->bus) {
        forget_connection();
        // A connect cancelled by the timer and one cancelled by close fail with the same error;
        // the clock and the closing flag tell them apart. A bus that refuses at once, long before
        // the deadline, isn't counted as silent.
        const bool is_timed_out = Clock::now() >= deadline && !is_closing_.load();
        is_bus_silent_.store(is_timed_out);
        return std::unexpected(give_up(
            is_timed_out ? bus_time_out()
                         : fmt::format("couldn't reach the session bus: {}",
                                       why(connect_error.get(), "the session bus"))));
    }
    (void)made.release();
    // From here connection_ owns the object, until the destructor deletes it or ready drops it
    // after a failed OpenSession.
    return {};
}

bool SecretService::is_bus_silent() const noexcept { return is_bus_silent_.load(); }

std::expected<void, std::string> SecretService::ready(Clock::time_point deadline) {
    if (std::expected<void, std::string> connected = connect(deadline); !connected) {
        return connected;
    }
    // The session path is filled in only after OpenSession succeeded, so it also serves as the
    // mark that this step is done. After connect_to_bus alone it is still empty.
    if (!connection_->session.empty()) {
        return {};
    }
    std::expected<Variant, std::string> opened =
        connection_->call(service_path, service_interface, "OpenSession",
                          g_variant_new("(sv)", "plain", g_variant_new_string("")), "(vo)",
                          deadline);
    if (!opened) {
        // Takes ownership back before the pointer is cleared. The object is destroyed only when
        // this scope ends, after forget_connection, so close can't catch it half gone.
        const std::unique_ptr<detail::SecretConnection> dropped(connection_);
        forget_connection();
        return std::unexpected(give_up(std::move(opened.error())));
    }
    GVariant* output = nullptr;
    const gchar* session = nullptr;
    // The "v" part comes with a reference of its own and is released below, while "&o" points into
    // the reply and is copied before the reply goes away.
    g_variant_get(opened->get(), "(v&o)", &output, &session);
    connection_->session = session;
    g_variant_unref(output);
    return {};
}

std::expected<void, std::string> SecretService::store(const std::filesystem::path& folder,
                                                      std::string_view file,
                                                      std::string_view token) {
    // Taken once for the whole operation: a first store may connect, open the session, read the
    // alias, check the lock and create the item, all within the same 2 s.
    const Clock::time_point deadline = Clock::now() + secret_deadline;
    if (std::expected<void, std::string> is_ready = ready(deadline); !is_ready) {
        return is_ready;
    }
    // Stays valid to the end of the method, as the connection is freed only when connecting or
    // opening the session fails, or by the destructor.
    detail::SecretConnection& c = *connection_;
    std::expected<Variant, std::string> alias = c.call(
        service_path, service_interface, "ReadAlias", g_variant_new("(s)", "default"), "(o)",
        deadline);
    if (!alias) {
        return std::unexpected(give_up(std::move(alias.error())));
    }
    // Borrowed from the alias reply and used as the object path of two further calls, so that
    // reply must stay alive until CreateItem is done.
    const gchar* collection = nullptr;
    g_variant_get(alias->get(), "(&o)", &collection);
    // NOTE: making the default keyring, or unlocking it, would have the service ask the player
    // for a password; without either, there is nowhere to keep the token.
    if (std::string_view(collection) == no_object) {
        return std::unexpected(give_up("there is no default keyring"));
    }
    std::expected<Variant, std::string> locked =
        c.call(collection, properties_interface, "Get",
               g_variant_new("(ss)", collection_interface, "Locked"), "(v)", deadline);
    if (!locked) {
        return std::unexpected(give_up(std::move(locked.error())));
    }
    GVariant* value = nullptr;
    g_variant_get(locked->get(), "(v)", &value);
    // Unpacking gave a reference of its own; this owner releases it on each return below.
    const Variant locked_value(value);
    // The checked reply type only promises some variant, and reading a boolean from another type
    // is an error in GLib, so the inner type is checked first.
    if (!g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) {
        return std::unexpected(give_up("the default keyring doesn't say whether it is locked"));
    }
    if (g_variant_get_boolean(value)) {
        return std::unexpected(give_up("the default keyring is locked"));
    }
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&properties, "{sv}", "org.freedesktop.Secret.Item.Label",
                          g_variant_new_string(item_label));
    g_variant_builder_add(&properties, "{sv}", "org.freedesktop.Secret.Item.Attributes",
                          attributes_of(folder, file));
    // The order is fixed by the type (oayays): session path, parameters, secret bytes, content
    // type. The new variant is floating and is taken over by the CreateItem parameters, so it
    // isn't released here.
    GVariant* secret = g_variant_new("(o@ay@ays)", c.session.c_str(), byte_array({}),
                                     byte_array(token), "text/plain");
    // TRUE asks the service to replace an item with the same attributes, so storing again for one
    // folder and file doesn't pile up copies. The builder is consumed by this call.
    std::expected<Variant, std::string> created =
        c.call(collection, collection_interface, "CreateItem",
               g_variant_new("(a{sv}@(oayays)b)", &properties, secret, TRUE), "(oo)", deadline);
    if (!created) {
        return std::unexpected(give_up(std::move(created.error())));
    }
    const gchar* item = nullptr;
    const gchar* prompt = nullptr;
    g_variant_get(created->get(), "(&o&o)", &item, &prompt);
    // NOTE: a prompt is only shown when asked for; it is never asked for.
    if (std::string_view(prompt) != no_object) {
        return std::unexpected(give_up("the secret service would ask the player first"));
    }
    if (std::string_view(item) == no_object) {
        return std::unexpected(give_up("the secret service kept nothing"));
    }
    return {};
}

std::expected<std::optional<std::string>, std::string> SecretService::look_up(
    const std::filesystem::path& folder, std::string_view file) {
    const Clock::time_point deadline = Clock::now() + secret_deadline;
    if (std::expected<void, std::string> is_ready = ready(deadline); !is_ready) {
        return std::unexpected(std::move(is_ready.error()));
    }
    detail::SecretConnection& c = *connection_;
    auto found = c.search(attributes_of(folder, file), deadline);
    if (!found) {
        return std::unexpected(give_up(std::move(found.error())));
    }
    // Three cases: an unlocked item is read even if locked ones exist too; only locked items make
    // the service unusable; no items at all is an ordinary empty answer that leaves the service in
    // use.
    if (found->first.empty()) {
        if (!found->second.empty()) {
            return std::unexpected(give_up("the keyring that holds it is locked"));
        }
        return std::optional<std::string>();
    }
    GVariantBuilder items;
    g_variant_builder_init(&items, G_VARIANT_TYPE("ao"));
    // Only the first unlocked match is asked for, although the call takes a list.
    g_variant_builder_add(&items, "o", found->first.front().c_str());
    std::expected<Variant, std::string> secrets =
        c.call(service_path, service_interface, "GetSecrets",
               g_variant_new("(aoo)", &items, c.session.c_str()), "(a{o(oayays)})", deadline);
    if (!secrets) {
        return std::unexpected(give_up(std::move(secrets.error())));
    }
    GVariantIter* entries = nullptr;
    g_variant_get(secrets->get(), "(a{o(oayays)})", &entries);
    std::optional<std::string> token;
    const gchar* path = nullptr;
    GVariant* parameters = nullptr;
    GVariant* bytes = nullptr;
    const gchar* session = nullptr;
    const gchar* content_type = nullptr;
    // g_variant_iter_next doesn't free what the previous round unpacked, so both "@ay" values are
    // released in each round, including rounds whose entry isn't used. The "&" strings belong to
    // the reply.
    while (g_variant_iter_next(entries, "{&o(&o@ay@ay&s)}", &path, &session, &parameters,
                               &bytes, &content_type)) {
        if (!token) {
            gsize size = 0;
            const auto* data =
                static_cast<const char*>(g_variant_get_fixed_array(bytes, &size, 1));
            // An entry with no bytes gives an empty token, which is different from none: none
            // after the loop means that the reply had no entry, and that is a failure.
            token.emplace(data != nullptr ? std::string(data, size) : std::string());
        }
        g_variant_unref(parameters);
        g_variant_unref(bytes);
    }
    g_variant_iter_free(entries);
    if (!token) {
        return std::unexpected(give_up("the secret service gave nothing back"));
    }
    return token;
}

std::expected<void, std::string> SecretService::clear(const std::filesystem::path& folder,
                                                      std::string_view file) {
    const Clock::time_point deadline = Clock::now() + secret_deadline;
    if (std::expected<void, std::string> is_ready = ready(deadline); !is_ready) {
        return is_ready;
    }
    detail::SecretConnection& c = *connection_;
    auto found = c.search(attributes_of(folder, file), deadline);
    if (!found) {
        return std::unexpected(give_up(std::move(found.error())));
    }
    // Checked before anything is deleted, so a locked match leaves the unlocked ones in place too,
    // instead of clearing only part of them.
    if (!found->second.empty()) {
        return std::unexpected(give_up("the keyring that holds it is locked"));
    }
    // Every unlocked match is deleted, in case several carry the same attributes; with no match
    // the loop is skipped and the call succeeds. If the second of three fails, the first stays
    // deleted and the third is not tried.
    for (const std::string& item : found->first) {
        std::expected<Variant, std::string> deleted =
            c.call(item.c_str(), item_interface, "Delete", nullptr, "(o)", deadline);
        if (!deleted) {
            return std::unexpected(give_up(std::move(deleted.error())));
        }
        const gchar* prompt = nullptr;
        g_variant_get(deleted->get(), "(&o)", &prompt);
        // A prompt path means that the deletion waits for the player's consent, so the item can't
        // be counted as removed.
        if (std::string_view(prompt) != no_object) {
            return std::unexpected(give_up("the secret service would ask the player first"));
        }
    }
    return {};
}

}  // namespace vornhall::account
