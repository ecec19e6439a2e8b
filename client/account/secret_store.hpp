#pragma once
// The session token kept in the desktop's secret service (the freedesktop Secret Service, as
// GNOME Keyring and KWallet serve it) instead of in its file. Each item is filed under the
// config folder and the name of the file that refers to it, so two config folders (two
// users of one login, or the tests' homes) never share a token. The file then holds
// `protected_token` where the token was.
//
// Every call blocks on the session bus. Where no secret service answers (no session bus, a
// locked or missing keyring), nothing is kept there and the callers keep the token in its
// owner-only file as before.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace vornhall::account {

/// The token field of a session file whose token is in the secret service. A text no server
/// issues, and a valid bearer token, so a file that holds it still reads as a session.
inline constexpr std::string_view protected_token = "kept-in-the-secret-service";

/// Puts `token` in the secret service, filed under `folder` and `file` (replacing what was
/// filed there). Why on failure.
[[nodiscard]] std::expected<void, std::string> store_secret(const std::filesystem::path& folder,
                                                            std::string_view file,
                                                            std::string_view token);

/// The token filed under `folder` and `file`. Why on failure ("there is none" when the
/// service answers but holds nothing there).
[[nodiscard]] std::expected<std::string, std::string> look_up_secret(
    const std::filesystem::path& folder, std::string_view file);

/// Removes what is filed under `folder` and `file`; nothing there is no error. Why on failure.
[[nodiscard]] std::expected<void, std::string> clear_secret(const std::filesystem::path& folder,
                                                            std::string_view file);

}  // namespace vornhall::account
