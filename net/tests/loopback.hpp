#pragma once
// Loopback peers for the network tests and benchmark: a scripted TCP (or TLS) server on a
// thread, a private nginx started on a free 127.0.0.1 port, a test certificate authority, and a
// runner that bounds every wait. Only 127.0.0.1 is ever used.
//
// Sections: bounded runner and ports; scripted server; test certificate authority; nginx.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/tests/support/loopback_listener.hpp"

namespace vornhall::net::testing {

// --- Bounded runner and ports ---

/// Runs `task` on a private runtime for at most `limit`; nothing when it did not finish.
template <class T>
std::optional<T> run_bounded(boost::asio::awaitable<T> task,
                             std::chrono::seconds limit = std::chrono::seconds(30)) {
    boost::asio::io_context io(1);
    // NOTE: Asio's future completion needs a default-constructible result; the optional is.
    std::future<std::optional<T>> result = boost::asio::co_spawn(
        io,
        [](boost::asio::awaitable<T> inner) -> boost::asio::awaitable<std::optional<T>> {
            co_return co_await std::move(inner);
        }(std::move(task)),
        boost::asio::use_future);
    io.run_for(limit);
    if (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return std::nullopt;
    }
    return result.get();
}

/// A free TCP port on 127.0.0.1 (bound and released; the caller binds it next).
inline std::uint16_t free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// --- Scripted server ---

/// One accepted connection as the script sees it: plain or TLS, every wait bounded.
class PeerConnection {
public:
    PeerConnection(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}
    PeerConnection(const PeerConnection&) = delete;
    PeerConnection& operator=(const PeerConnection&) = delete;
    ~PeerConnection() { close(); }

    /// Reads until the request head has ended (or 5 s passed); gives what was read.
    std::string read_request_head() {
        std::string got;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (got.find("\r\n\r\n") == std::string::npos &&
               std::chrono::steady_clock::now() < until) {
            char buffer[4096];
            const int n = read_some(buffer, sizeof buffer, 200);
            if (n < 0) {
                break;
            }
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

    /// Reads whatever arrives within `ms` milliseconds; -1 at the end or on error.
    int read_some(char* into, std::size_t size, int ms) {
        if (ssl_ != nullptr && SSL_pending(ssl_) > 0) {
            return SSL_read(ssl_, into, static_cast<int>(size));
        }
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) {
            return 0;
        }
        const int n = ssl_ != nullptr ? SSL_read(ssl_, into, static_cast<int>(size))
                                      : static_cast<int>(::recv(fd_, into, size, 0));
        return n <= 0 ? -1 : n;
    }

    /// Writes all of `bytes` (blocking; the client reads).
    bool write(std::string_view bytes) {
        while (!bytes.empty()) {
            const int n =
                ssl_ != nullptr
                    ? SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()))
                    : static_cast<int>(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL));
            if (n <= 0) {
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    /// The TCP socket (for socket options).
    [[nodiscard]] int native_handle() const { return fd_; }

    /// Closes without any TLS closing message.
    void close() {
        if (ssl_ != nullptr) {
            SSL_free(ssl_);
            ssl_ = nullptr;
        }
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_ = -1;
    SSL* ssl_ = nullptr;
};

/// A server on 127.0.0.1 that runs `script` for each accepted connection, one at a time, on
/// its own thread. With a server TLS context it runs the handshake first (a failed handshake
/// ends that connection). Stops and joins on destruction.
class ScriptedServer {
public:
    using Script = std::function<void(PeerConnection&)>;

    explicit ScriptedServer(Script script, SSL_CTX* tls = nullptr)
        : script_(std::move(script)), tls_(tls) {
        const test::LoopbackListener listener = test::listen_on_loopback(16);
        listener_ = listener.fd;
        port_ = listener.port;
        // NOTE: the server is handed over with its thread running: a test that forks right
        // after would otherwise copy a thread still starting (under the sanitizers, with their
        // thread registry locked, so the child's first thread or leak check waits forever).
        std::promise<void> started;
        std::future<void> running = started.get_future();
        thread_ = std::thread([this, started = std::move(started)]() mutable {
            started.set_value();
            serve();
        });
        running.wait();
    }
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;
    ~ScriptedServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }

    [[nodiscard]] std::uint16_t port() const { return port_; }
    [[nodiscard]] std::string url(std::string_view scheme = "http",
                                  std::string_view host = "127.0.0.1") const {
        return std::string(scheme) + "://" + std::string(host) + ":" + std::to_string(port_);
    }
    /// Whether the server should stop (scripts that wait poll it).
    [[nodiscard]] bool stopping() const { return stop_; }

private:
    void serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) {
                continue;
            }
            timeval tv{5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
            SSL* ssl = nullptr;
            if (tls_ != nullptr) {
                ssl = SSL_new(tls_);
                SSL_set_fd(ssl, fd);
                if (SSL_accept(ssl) != 1) {
                    ERR_clear_error();
                    SSL_free(ssl);
                    ::close(fd);
                    continue;
                }
            }
            PeerConnection connection(fd, ssl);
            script_(connection);
        }
    }

    Script script_;
    SSL_CTX* tls_ = nullptr;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// --- Test certificate authority ---

/// A certificate and its key.
struct TestIdentity {
    X509* cert = nullptr;
    EVP_PKEY* key = nullptr;
};

inline EVP_PKEY* make_key() { return EVP_EC_gen("P-256"); }

/// Signs a certificate for `subject` (with `alt_names`, e.g. "DNS:localhost,IP:127.0.0.1"),
/// valid from `not_before` to `not_after` seconds from now; self-signed when `issuer` is null.
inline TestIdentity make_identity(const std::string& subject, const std::string& alt_names,
                                  long not_before, long not_after, const TestIdentity* issuer) {
    static std::atomic<long> serial{1};
    TestIdentity made;
    made.key = make_key();
    made.cert = X509_new();
    X509_set_version(made.cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(made.cert), serial++);
    X509_gmtime_adj(X509_getm_notBefore(made.cert), not_before);
    X509_gmtime_adj(X509_getm_notAfter(made.cert), not_after);
    X509_set_pubkey(made.cert, made.key);
    X509_NAME* name = X509_get_subject_name(made.cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(subject.c_str()), -1, -1, 0);
    X509* issuer_cert = issuer != nullptr ? issuer->cert : made.cert;
    X509_set_issuer_name(made.cert, X509_get_subject_name(issuer_cert));
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer_cert, made.cert, nullptr, nullptr, 0);
    const auto add = [&](int nid, const char* value) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        X509_add_ext(made.cert, ext, -1);
        X509_EXTENSION_free(ext);
    };
    if (issuer == nullptr) {
        add(NID_basic_constraints, "critical,CA:TRUE");
        add(NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        add(NID_basic_constraints, "CA:FALSE");
        add(NID_ext_key_usage, "serverAuth");
        add(NID_subject_alt_name, alt_names.c_str());
    }
    X509_sign(made.cert, issuer != nullptr ? issuer->key : made.key, EVP_sha256());
    return made;
}

/// The process's test CA; its certificate file is put into SSL_CERT_FILE before any secure
/// connection is made, so the shared TLS configuration trusts it.
inline const TestIdentity& test_ca() {
    static const TestIdentity ca = [] {
        TestIdentity made = make_identity("Vornhall Test CA", "", -3600, 86400, nullptr);
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() /
            ("vornhall-test-ca-" + std::to_string(::getpid()) + ".pem");
        FILE* out = std::fopen(file.c_str(), "w");
        PEM_write_X509(out, made.cert);
        std::fclose(out);
        ::setenv("SSL_CERT_FILE", file.c_str(), 1);
        return made;
    }();
    static const struct RemoveFile {
        ~RemoveFile() {
            if (const char* path = std::getenv("SSL_CERT_FILE")) {
                std::error_code ignored;
                std::filesystem::remove(path, ignored);
            }
        }
    } remove_at_exit;
    return ca;
}

/// A server TLS context presenting a leaf signed by the test CA.
inline SSL_CTX* server_tls(const std::string& alt_names, long not_before = -3600,
                           long not_after = 86400) {
    const TestIdentity leaf =
        make_identity("test server", alt_names, not_before, not_after, &test_ca());
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx, leaf.cert);
    SSL_CTX_use_PrivateKey(ctx, leaf.key);
    X509_free(leaf.cert);
    EVP_PKEY_free(leaf.key);
    return ctx;
}

// --- nginx ---

/// A private nginx on a free 127.0.0.1 port serving `root`, stopped on destruction.
/// Locations: "/plain/" (Content-Length), "/chunked/" (chunked), "/gzip/" (gzip, chunked),
/// "/gzip_static/" (precompressed ".gz" files, Content-Length).
class Nginx {
public:
    explicit Nginx(std::filesystem::path root) : root_(std::move(root)) {
        prefix_ =
            std::filesystem::temp_directory_path() /
            ("vornhall-nginx-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::create_directories(prefix_ / "logs");
        std::filesystem::create_directories(prefix_ / "tmp");
        for (int attempt = 0; attempt < 5 && !ready_; ++attempt) {
            port_ = free_port();
            write_config();
            start();
            ready_ = wait_until_listening();
            if (!ready_) {
                stop();
            }
        }
    }
    Nginx(const Nginx&) = delete;
    Nginx& operator=(const Nginx&) = delete;
    ~Nginx() {
        stop();
        std::error_code ignored;
        std::filesystem::remove_all(prefix_, ignored);
    }

    [[nodiscard]] bool ready() const { return ready_; }
    [[nodiscard]] std::uint16_t port() const { return port_; }
    [[nodiscard]] std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    /// The nginx program (the Debian package installs it here).
    static std::string program() {
        for (const char* candidate : {"/usr/sbin/nginx", "/usr/bin/nginx"}) {
            if (std::filesystem::exists(candidate)) {
                return candidate;
            }
        }
        return {};
    }

private:
    static std::atomic<int>& counter() {
        static std::atomic<int> n{0};
        return n;
    }

    void write_config() {
        const std::string tmp = (prefix_ / "tmp").string();
        std::ofstream conf(prefix_ / "nginx.conf");
        conf << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
             << "pid " << (prefix_ / "nginx.pid").string() << ";\n"
             << "error_log " << (prefix_ / "logs" / "error.log").string() << " warn;\n"
             << "events { worker_connections 64; }\n"
             << "http {\n  access_log off;\n  default_type application/octet-stream;\n"
             << "  client_body_temp_path " << tmp << "/body;\n"
             << "  proxy_temp_path " << tmp << "/proxy;\n"
             << "  fastcgi_temp_path " << tmp << "/fastcgi;\n"
             << "  uwsgi_temp_path " << tmp << "/uwsgi;\n"
             << "  scgi_temp_path " << tmp << "/scgi;\n"
             << "  sendfile on;\n"
             << "  server {\n    listen 127.0.0.1:" << port_ << ";\n"
             << "    root " << root_.string() << ";\n"
             << "    location /plain/ { alias " << root_.string() << "/; gzip off; }\n"
             << "    location /chunked/ { alias " << root_.string() << "/; gzip off;\n"
             << "      sub_filter 'vornhall-never-found' 'x'; sub_filter_types *; }\n"
             << "    location /gzip/ { alias " << root_.string() << "/; gzip on;\n"
             << "      gzip_types *; gzip_min_length 0; }\n"
             << "    location /gzip_static/ { alias " << root_.string() << "/;\n"
             << "      gzip_static always; }\n"
             << "  }\n}\n";
    }

    void start() {
        const std::string exe = program();
        const std::string conf = (prefix_ / "nginx.conf").string();
        const std::string prefix = prefix_.string() + "/";
        std::vector<char*> argv{const_cast<char*>(exe.c_str()),    const_cast<char*>("-p"),
                                const_cast<char*>(prefix.c_str()), const_cast<char*>("-c"),
                                const_cast<char*>(conf.c_str()),   nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, (prefix_ / "logs" / "stderr.log").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (exe.empty() ||
            posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }

    bool wait_until_listening() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (pid_ > 0 && std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(port_);
            const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            ::close(fd);
            if (ok) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    void stop() {
        if (pid_ <= 0) {
            return;
        }
        ::kill(pid_, SIGTERM);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
    }

    std::filesystem::path root_;
    std::filesystem::path prefix_;
    std::uint16_t port_ = 0;
    pid_t pid_ = -1;
    bool ready_ = false;
};

}  // namespace vornhall::net::testing
