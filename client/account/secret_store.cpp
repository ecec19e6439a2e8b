#include "client/account/secret_store.hpp"

#include <libsecret/secret.h>

#include <memory>

namespace vornhall::account {

namespace {

// NOTE: the attributes are the item's key; the schema's name is what keyring viewers group
// the items under.
const SecretSchema session_schema = {
    "org.vornhall.client.Session",
    SECRET_SCHEMA_NONE,
    {
        {"folder", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"file", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using Error = std::unique_ptr<GError, ErrorFree>;

struct SecretFree {
    void operator()(gchar* secret) const { secret_password_free(secret); }
};
using Secret = std::unique_ptr<gchar, SecretFree>;

std::string why(GError* error) {
    return error != nullptr && error->message != nullptr ? std::string(error->message)
                                                         : std::string("no reason was given");
}

}  // namespace

std::expected<void, std::string> store_secret(const std::filesystem::path& folder,
                                              std::string_view file, std::string_view token) {
    const std::string folder_text = folder.string();
    const std::string file_text(file);
    const std::string secret(token);
    GError* raw = nullptr;
    const gboolean stored = secret_password_store_sync(
        &session_schema, SECRET_COLLECTION_DEFAULT, "Vornhall sign-in", secret.c_str(), nullptr,
        &raw, "folder", folder_text.c_str(), "file", file_text.c_str(), nullptr);
    const Error error(raw);
    if (!stored) {
        return std::unexpected(why(error.get()));
    }
    return {};
}

std::expected<std::string, std::string> look_up_secret(const std::filesystem::path& folder,
                                                       std::string_view file) {
    const std::string folder_text = folder.string();
    const std::string file_text(file);
    GError* raw = nullptr;
    const Secret secret(secret_password_lookup_sync(&session_schema, nullptr, &raw, "folder",
                                                    folder_text.c_str(), "file",
                                                    file_text.c_str(), nullptr));
    const Error error(raw);
    if (error) {
        return std::unexpected(why(error.get()));
    }
    if (!secret) {
        return std::unexpected(std::string("there is none"));
    }
    return std::string(secret.get());
}

std::expected<void, std::string> clear_secret(const std::filesystem::path& folder,
                                              std::string_view file) {
    const std::string folder_text = folder.string();
    const std::string file_text(file);
    GError* raw = nullptr;
    (void)secret_password_clear_sync(&session_schema, nullptr, &raw, "folder",
                                     folder_text.c_str(), "file", file_text.c_str(), nullptr);
    const Error error(raw);
    if (error) {
        return std::unexpected(why(error.get()));
    }
    return {};
}

}  // namespace vornhall::account
