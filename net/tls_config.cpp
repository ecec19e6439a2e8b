#include <cstdlib>
#include <mutex>
#include <span>
#include <string>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "engine/core/embedded.hpp"
#include "engine/core/log.hpp"

#include "net/stream.hpp"
#include "net/trust_anchors.hpp"

namespace vornhall::net {

namespace {

std::string openssl_error_text() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) {
        return "unknown error";
    }
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    return buffer;
}

/// Adds every PEM certificate of `bio` to `store`; false when some of it could not be read.
bool add_pem_certificates(X509_STORE* store, BIO* bio) {
    std::size_t added = 0;
    for (;;) {
        X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
        if (cert == nullptr) {
            break;
        }
        // NOTE: a duplicate of an anchor already in the store is refused by OpenSSL; the
        // store keeps one copy, which is what verification needs.
        (void)X509_STORE_add_cert(store, cert);
        X509_free(cert);
        ++added;
    }
    const unsigned long last = ERR_peek_last_error();
    const bool clean_end = ERR_GET_LIB(last) == ERR_LIB_PEM &&
                           ERR_GET_REASON(last) == PEM_R_NO_START_LINE && added > 0;
    if (last == 0 || clean_end) {
        ERR_clear_error();
        return true;
    }
    return false;
}

void log_system_load_error(const std::string& error) {
    log::debug("net", "couldn't read some of the system's certificates: {}", error);
}

void add_builtin_anchors(X509_STORE* store) {
    for (const EmbeddedFile& file : builtin_trust_files()) {
        BIO* bio = BIO_new_mem_buf(file.bytes.data(), static_cast<int>(file.bytes.size()));
        // NOTE: a built-in file that holds no certificate adds nothing; the others still count.
        (void)add_pem_certificates(store, bio);
        ERR_clear_error();
        BIO_free(bio);
    }
}

void add_certificate_file(X509_STORE* store, const char* path) {
    BIO* bio = BIO_new_file(path, "r");
    if (bio == nullptr) {
        log_system_load_error(fmt::format("{}: {}", path, openssl_error_text()));
        return;
    }
    if (!add_pem_certificates(store, bio)) {
        log_system_load_error(fmt::format("{}: {}", path, openssl_error_text()));
    }
    BIO_free(bio);
}

void add_certificate_dirs(X509_STORE* store, const char* dirs) {
    // NOTE: a hashed-folder lookup reads each certificate when a chain needs it.
    if (X509_STORE_load_path(store, dirs) != 1) {
        log_system_load_error(fmt::format("{}: {}", dirs, openssl_error_text()));
    }
}

void add_system_roots(X509_STORE* store) {
    const char* file = std::getenv("SSL_CERT_FILE");
    const char* dir = std::getenv("SSL_CERT_DIR");
    if (file != nullptr || dir != nullptr) {
        if (file != nullptr) {
            add_certificate_file(store, file);
        }
        if (dir != nullptr) {
            add_certificate_dirs(store, dir);
        }
        return;
    }
    add_certificate_file(store, X509_get_default_cert_file());
    add_certificate_dirs(store, X509_get_default_cert_dir());
}

std::expected<TlsConfig, std::string> make_tls_config() {
    SSL_CTX* raw = SSL_CTX_new(TLS_client_method());
    if (raw == nullptr) {
        return std::unexpected(openssl_error_text());
    }
    auto context = std::make_shared<boost::asio::ssl::context>(raw);
    if (SSL_CTX_set_min_proto_version(raw, TLS1_2_VERSION) != 1 ||
        SSL_CTX_set_max_proto_version(raw, TLS1_3_VERSION) != 1) {
        return std::unexpected(openssl_error_text());
    }
    // NOTE: a peer that closes without the TLS closing message ends the stream like a clean
    // close; HTTP framing (Content-Length, chunked) still detects a cut answer.
    SSL_CTX_set_options(raw, SSL_OP_IGNORE_UNEXPECTED_EOF);
    SSL_CTX_set_verify(raw, SSL_VERIFY_PEER, nullptr);
    X509_STORE* store = X509_STORE_new();
    if (store == nullptr) {
        return std::unexpected(openssl_error_text());
    }
    add_builtin_anchors(store);
    add_system_roots(store);
    SSL_CTX_set_cert_store(raw, store);
    return context;
}

}  // namespace

std::expected<TlsConfig, NetError> tls_client_config() {
    static std::once_flag once;
    static std::expected<TlsConfig, std::string> made;
    std::call_once(once, [] { made = make_tls_config(); });
    if (made) {
        return *made;
    }
    return std::unexpected(tls_error(TlsProblem::Other, fmt::format("no TLS: {}", made.error())));
}

}  // namespace vornhall::net
