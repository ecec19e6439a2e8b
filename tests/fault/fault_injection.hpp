#pragma once
// Test support: fault injection by interposing the C library's file, socket, name resolution
// and thread calls and the C++ allocation functions. Linked only into the fault test program,
// never into a shipped one: defining these functions in a program replaces them for the whole
// process, Asio, OpenSSL and zlib included.
//
// Outside a `FaultRegion` every call goes straight through. Inside one, the calls of the
// region's kinds made on any thread are counted; the plan can make the Nth fail with a fitting
// error (ENOSPC for writes, EIO for flushes, closes and renames, EACCES for opens, folders and
// permissions, EMFILE for new sockets, ECONNREFUSED for connects, ECONNRESET for sends and
// receives, EAI_FAIL for names, EAGAIN for threads,
// `std::bad_alloc` for allocations), kill the process with SIGKILL right after the Nth returns,
// and keep a trace of the calls with the file each one touched.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vornhall::test::fault {

/// The kinds of call counted.
enum class Call : std::uint8_t {
    Open,      ///< open, openat, mkostemp and mkstemp
    Write,     ///< write to a regular file
    Flush,     ///< fsync, fdatasync
    Close,     ///< close of a regular file or a socket
    Rename,    ///< rename, renameat
    MakeDir,   ///< mkdir
    Unlink,    ///< unlink, unlinkat
    Chmod,     ///< fchmod
    Socket,    ///< socket
    Connect,   ///< connect
    Send,      ///< send, sendto, sendmsg, and write to a socket
    Receive,   ///< recv, recvfrom, recvmsg, and read from a socket
    Resolve,   ///< getaddrinfo
    Thread,    ///< pthread_create
    Allocate,  ///< operator new in all its forms
};
inline constexpr std::size_t call_kind_count = 15;

/// A set of call kinds.
using CallMask = std::uint32_t;
[[nodiscard]] constexpr CallMask mask_of(Call call) {
    return CallMask{1} << static_cast<unsigned>(call);
}
/// The calls of saving a file.
inline constexpr CallMask file_calls = mask_of(Call::Open) | mask_of(Call::Write) |
                                       mask_of(Call::Flush) | mask_of(Call::Close) |
                                       mask_of(Call::Rename) | mask_of(Call::MakeDir) |
                                       mask_of(Call::Unlink) | mask_of(Call::Chmod);
/// The calls of talking to a server.
inline constexpr CallMask network_calls =
    mask_of(Call::Socket) | mask_of(Call::Connect) | mask_of(Call::Send) |
    mask_of(Call::Receive) | mask_of(Call::Resolve) | mask_of(Call::Thread) |
    mask_of(Call::Close);
inline constexpr CallMask all_calls = (CallMask{1} << call_kind_count) - 1;

/// The name of a call kind ("open", "write", ...).
[[nodiscard]] std::string_view call_name(Call call);

/// Which threads' calls a region counts.
enum class ThreadScope : std::uint8_t {
    /// Every thread of the process (a runtime started before the region included).
    All,
    /// The thread that made the region and the threads started from those while it lives
    /// (so loopback servers started before it are left alone).
    Region,
};

/// What a region does to the calls it counts.
struct FaultPlan {
    /// The kinds counted. Default: all.
    CallMask calls = all_calls;
    /// The counted call that fails (1 is the first); 0 fails none. Default 0.
    std::uint64_t fail_at = 0;
    /// The counted call after which the process kills itself with SIGKILL; 0 never. Default 0.
    std::uint64_t kill_after = 0;
    /// Whether to keep a trace of the counted calls (up to `max_trace`). Default false.
    bool is_tracing = false;
    /// Whose calls count. Default: every thread's.
    ThreadScope threads = ThreadScope::All;
};

/// One traced call: its kind and the file or folder it touched ("" when none).
struct TracedCall {
    Call call = Call::Open;
    std::string path;
    /// For opens: the file was created exclusively (O_CREAT|O_EXCL, as mkostemp does).
    bool is_exclusive = false;
    /// The call was made to fail.
    bool was_failed = false;
};
inline constexpr std::size_t max_trace = 4096;

/// Counts, fails and traces calls while it lives; only one region at a time.
class FaultRegion {
public:
    explicit FaultRegion(FaultPlan plan);
    ~FaultRegion();
    FaultRegion(const FaultRegion&) = delete;
    FaultRegion& operator=(const FaultRegion&) = delete;

    /// Calls counted so far.
    [[nodiscard]] std::uint64_t count() const;
    /// Whether the planned failure happened.
    [[nodiscard]] bool has_failed() const;
    /// The kind of the call that was made to fail (meaningful once `has_failed`).
    [[nodiscard]] Call failed_call() const;
    /// The calls traced so far, in order.
    [[nodiscard]] std::vector<TracedCall> trace() const;
};

}  // namespace vornhall::test::fault
