// A fake secret service for the tests: takes the secret service's name on the session bus of
// DBUS_SESSION_BUS_ADDRESS and answers the calls the client makes, the way one mode of a
// misbehaving desktop would. Prints "ready" once it owns the name.
//
//   fake_secret_service MODE [--calls FILE] [--delay MS] [--item FOLDER FILE TOKEN]...
//
// Modes: "answer" (a working service with one unlocked default keyring), "silent" (takes
// every call and never answers), "slow" (answers after --delay), "prompt" (keeping or
// deleting an item needs a prompt, which never completes once shown), "locked" (the default
// keyring is locked; unlocking it would need a prompt), "no-keyring" (there is no default
// keyring; making one would need a prompt). Each call is written to --calls as
// "Interface.Method", one a line, as it arrives.

#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Item paths are made beneath this one by adding a number, so the first item is at
// ".../collection/login/1".
constexpr const char* collection_path = "/org/freedesktop/secrets/collection/login";
constexpr const char* session_path = "/org/freedesktop/secrets/session/1";
// Returned where "/" would mean that no prompt is needed.
constexpr const char* prompt_path = "/org/freedesktop/secrets/prompt/1";

// The attributes identify an item: keeping a secret under an equal set replaces the old one.
struct Item {
    std::map<std::string, std::string> attributes;
    std::string secret;
};

// State shared by two threads: GDBus runs the filter on its own worker thread, the main loop sends
// the replies. main sets mode, delay_ms, calls and bus before it adds the filter, and they are
// only read after that; items and next_item change later too, under lock.
struct Fake {
    std::string mode;
    guint delay_ms = 0;
    FILE* calls = nullptr;
    std::mutex lock;
    std::map<std::string, Item> items;
    int next_item = 1;
    GDBusConnection* bus = nullptr;
};

Fake fake;

// The "&s" format lends pointers into the dictionary; the map copies the text, so the result
// outlives the variant.
std::map<std::string, std::string> read_attributes(GVariant* dictionary) {
    std::map<std::string, std::string> out;
    GVariantIter iter;
    g_variant_iter_init(&iter, dictionary);
    const gchar* key = nullptr;
    const gchar* value = nullptr;
    while (g_variant_iter_next(&iter, "{&s&s}", &key, &value)) {
        out[key] = value;
    }
    return out;
}

// A subset test: an item with folder, file and xdg:schema matches a search for folder and file
// alone, and an empty search matches every item.
bool matches(const Item& item, const std::map<std::string, std::string>& wanted) {
    for (const auto& [key, value] : wanted) {
        auto found = item.attributes.find(key);
        if (found == item.attributes.end() || found->second != value) {
            return false;
        }
    }
    return true;
}

// The bytes are copied, so a temporary may be passed. The result is a floating reference, taken
// over by the container it is put into.
GVariant* bytes(const std::string& text) {
    return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, text.data(), text.size(), 1);
}

GDBusMessage* error_reply(GDBusMessage* call, const char* name, const char* text) {
    return g_dbus_message_new_method_error_literal(call, name, text);
}

// Setting the body takes over a floating variant, so callers pass a fresh g_variant_new and
// release nothing.
GDBusMessage* reply_with(GDBusMessage* call, GVariant* body) {
    GDBusMessage* reply = g_dbus_message_new_method_reply(call);
    g_dbus_message_set_body(reply, body);
    return reply;
}

/// The answer to one call, or null for a call that is never answered.
GDBusMessage* answer(GDBusMessage* call) {
    const std::string interface =
        g_dbus_message_get_interface(call) ? g_dbus_message_get_interface(call) : "";
    const std::string member =
        g_dbus_message_get_member(call) ? g_dbus_message_get_member(call) : "";
    // Never null here, because the filter passes on messages without a path before it calls this.
    const std::string path = g_dbus_message_get_path(call);
    GVariant* body = g_dbus_message_get_body(call);
    std::lock_guard guard(fake.lock);
    // The body isn't read, so the algorithm asked for makes no difference: secrets travel as plain
    // bytes.
    if (member == "OpenSession") {
        return reply_with(call, g_variant_new("(vo)", g_variant_new_string(""), session_path));
    }
    if (member == "ReadAlias") {
        return reply_with(call,
                          g_variant_new("(o)", fake.mode == "no-keyring" ? "/" : collection_path));
    }
    // The property's name isn't read either: a Get on the collection answers whether it is locked.
    if (interface == "org.freedesktop.DBus.Properties" && member == "Get") {
        if (path != collection_path || fake.mode == "no-keyring") {
            return error_reply(call, "org.freedesktop.Secret.Error.NoSuchObject", "no such object");
        }
        return reply_with(call, g_variant_new("(v)", g_variant_new_boolean(fake.mode == "locked")));
    }
    if (member == "CreateItem") {
        if (fake.mode == "prompt") {
            // Nothing is stored in this case; the caller gets no item path, only the prompt's.
            return reply_with(call, g_variant_new("(oo)", "/", prompt_path));
        }
        if (fake.mode == "locked") {
            return error_reply(call, "org.freedesktop.Secret.Error.IsLocked",
                               "the collection is locked");
        }
        if (fake.mode == "no-keyring" || path != collection_path) {
            return error_reply(call, "org.freedesktop.Secret.Error.NoSuchObject",
                               "no such collection");
        }
        // Each child value is a new reference, released below once its contents are copied.
        GVariant* properties = g_variant_get_child_value(body, 0);
        GVariant* secret = g_variant_get_child_value(body, 1);
        Item item;
        GVariant* attributes = g_variant_lookup_value(
            properties, "org.freedesktop.Secret.Item.Attributes", G_VARIANT_TYPE("a{ss}"));
        if (attributes != nullptr) {
            item.attributes = read_attributes(attributes);
            g_variant_unref(attributes);
        }
        // The secret is a struct of session, parameters, value and content type, so index 2 is the
        // value.
        GVariant* value = g_variant_get_child_value(secret, 2);
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_variant_get_fixed_array(value, &size, 1));
        // An empty array may come back as a null pointer with size 0. The copy must come before
        // the unref, as data points into value.
        item.secret.assign(data != nullptr ? data : "", size);
        g_variant_unref(value);
        g_variant_unref(secret);
        g_variant_unref(properties);
        std::string item_path;
        // Compares the whole attribute set, unlike matches: a second token for the same folder and
        // file takes over the old path, while "session" and "guest" stay two items.
        for (const auto& [known, kept] : fake.items) {
            if (kept.attributes == item.attributes) {
                item_path = known;
            }
        }
        if (item_path.empty()) {
            item_path = std::string(collection_path) + "/" + std::to_string(fake.next_item++);
        }
        fake.items[item_path] = item;
        return reply_with(call, g_variant_new("(oo)", item_path.c_str(), "/"));
    }
    if (member == "SearchItems") {
        GVariant* wanted_variant = g_variant_get_child_value(body, 0);
        const std::map<std::string, std::string> wanted = read_attributes(wanted_variant);
        g_variant_unref(wanted_variant);
        GVariantBuilder unlocked;
        GVariantBuilder locked;
        g_variant_builder_init(&unlocked, G_VARIANT_TYPE("ao"));
        g_variant_builder_init(&locked, G_VARIANT_TYPE("ao"));
        for (const auto& [item_path, item] : fake.items) {
            if (matches(item, wanted)) {
                // A locked keyring still reveals which items match, but in the second list;
                // GetSecrets then refuses to give their secrets.
                g_variant_builder_add(fake.mode == "locked" ? &locked : &unlocked, "o",
                                      item_path.c_str());
            }
        }
        return reply_with(call, g_variant_new("(aoao)", &unlocked, &locked));
    }
    if (member == "GetSecrets") {
        if (fake.mode == "locked") {
            return error_reply(call, "org.freedesktop.Secret.Error.IsLocked",
                               "the collection is locked");
        }
        GVariant* wanted = g_variant_get_child_value(body, 0);
        GVariantBuilder secrets;
        g_variant_builder_init(&secrets, G_VARIANT_TYPE("a{o(oayays)}"));
        GVariantIter iter;
        g_variant_iter_init(&iter, wanted);
        const gchar* item_path = nullptr;
        // item_path points into wanted, which must therefore live until the loop ends. Unknown
        // paths are left out, so the reply can be an empty dictionary instead of an error.
        while (g_variant_iter_next(&iter, "&o", &item_path)) {
            auto found = fake.items.find(item_path);
            if (found != fake.items.end()) {
                // "@ay" takes a finished variant, where a bare "ay" would expect a builder.
                g_variant_builder_add(&secrets, "{o(o@ay@ays)}", item_path, session_path, bytes(""),
                                      bytes(found->second.secret), "text/plain");
            }
        }
        g_variant_unref(wanted);
        return reply_with(call, g_variant_new("(a{o(oayays)})", &secrets));
    }
    if (member == "Delete") {
        if (fake.mode == "prompt") {
            return reply_with(call, g_variant_new("(o)", prompt_path));
        }
        // Erasing a path that isn't there changes nothing and gets the same reply.
        fake.items.erase(path);
        return reply_with(call, g_variant_new("(o)", "/"));
    }
    if (member == "Prompt" || member == "Unlock") {
        // NOTE: a shown prompt waits for the player, who never comes.
        return nullptr;
    }
    if (member == "Dismiss") {
        return reply_with(call, g_variant_new("()"));
    }
    return error_reply(call, "org.freedesktop.DBus.Error.UnknownMethod", "unknown method");
}

// Owns the reply it is handed. It must run once per reply: G_SOURCE_REMOVE stops the timer or idle
// source from firing again with a released message.
gboolean send_reply(gpointer data) {
    auto* reply = static_cast<GDBusMessage*>(data);
    g_dbus_connection_send_message(fake.bus, reply, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr,
                                   nullptr);
    g_object_unref(reply);
    return G_SOURCE_REMOVE;
}

// Answers calls before GDBus dispatches them, so no object needs registering. Returning the
// message lets it go on; returning null swallows it, and the filter must then release it.
GDBusMessage* filter(GDBusConnection* /*bus*/, GDBusMessage* message, gboolean incoming,
                     gpointer /*data*/) {
    // Outgoing messages pass through here too, this program's replies among them, as do the bus's
    // answers to its own requests.
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
        return message;
    }
    const char* path = g_dbus_message_get_path(message);
    if (path == nullptr || !g_str_has_prefix(path, "/org/freedesktop/secrets")) {
        return message;
    }
    // Logged before the mode is looked at, so "silent" records its calls as well. The flush lets
    // the test read the file while this process runs, and keeps the lines when it is killed.
    if (fake.calls != nullptr) {
        std::fprintf(
            fake.calls, "%s.%s\n",
            g_dbus_message_get_interface(message) ? g_dbus_message_get_interface(message) : "",
            g_dbus_message_get_member(message));
        std::fflush(fake.calls);
    }
    GDBusMessage* reply = fake.mode == "silent" ? nullptr : answer(message);
    if (reply != nullptr) {
        // NOTE: sent from the main loop, never from the bus's own thread.
        if (fake.mode == "slow") {
            // The call has already taken effect; only its reply is late. With a delay of 6000, a
            // CreateItem stores its item at once and the client hears of it 6 s later. Each reply
            // has its own timer, so delays don't add up.
            g_timeout_add(fake.delay_ms, send_reply, reply);
        } else {
            g_idle_add(send_reply, reply);
        }
    }
    g_object_unref(message);
    return nullptr;
}

// PrivateBus::start_fake waits for this line. Standard output is a pipe there and so is buffered,
// hence the flush.
void on_name_acquired(GDBusConnection*, const gchar*, gpointer) {
    std::printf("ready\n");
    std::fflush(stdout);
}

// Also called when the name can't be had at the start; exiting closes the pipe, so start_fake
// returns false without waiting out its limit.
void on_name_lost(GDBusConnection*, const gchar*, gpointer) {
    std::fprintf(stderr, "fake_secret_service: lost the name\n");
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: fake_secret_service MODE [--calls FILE] [--delay MS] [--item FOLDER "
                     "FILE TOKEN]...\n");
        return 2;
    }
    fake.mode = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--calls" && i + 1 < argc) {
            fake.calls = std::fopen(argv[++i], "a");
        } else if (option == "--delay" && i + 1 < argc) {
            fake.delay_ms = static_cast<guint>(std::atoi(argv[++i]));
        } else if (option == "--item" && i + 3 < argc) {
            Item item;
            // SearchItems finds this item by any subset of these attributes; CreateItem replaces
            // it only when given exactly these three.
            item.attributes = {{"folder", argv[i + 1]}, {"file", argv[i + 2]},
                               {"xdg:schema", "org.vornhall.client.Session"}};
            item.secret = argv[i + 3];
            fake.items[std::string(collection_path) + "/" + std::to_string(fake.next_item++)] =
                item;
            // Steps over the three values; the loop's own step does the rest. With "--item" at 4,
            // the values are 5 to 7 and the next option is read at 8.
            i += 3;
        }
    }
    GError* error = nullptr;
    fake.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (fake.bus == nullptr) {
        std::fprintf(stderr, "fake_secret_service: no bus: %s\n", error->message);
        return 1;
    }
    g_dbus_connection_set_exit_on_close(fake.bus, TRUE);
    // Added before the name is requested, so a client that can see the name already gets this
    // filter's answers.
    g_dbus_connection_add_filter(fake.bus, filter, nullptr, nullptr);
    g_bus_own_name_on_connection(fake.bus, "org.freedesktop.secrets", G_BUS_NAME_OWNER_FLAGS_NONE,
                                 on_name_acquired, on_name_lost, nullptr, nullptr);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    // Nothing quits this loop: the process ends when it is killed, loses the name or the bus
    // closes. Replies and name callbacks run from here.
    g_main_loop_run(loop);
    return 0;
}
