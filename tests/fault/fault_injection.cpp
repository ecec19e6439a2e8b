/*
 * Puts its own versions of libc's file, socket, name-lookup and thread calls, and of operator new,
 * in front of the real ones, so a test can make one chosen call fail or kill the process just
 * after it. A `FaultRegion` resets the shared atomics, stores the plan in them and switches
 * counting on; its destructor switches it off. In between, a hook asks `count_call` for its call's
 * index, fails without doing the work when that is the planned index, and otherwise runs the real
 * function and hands the index to `after`. Calls outside a region, of unplanned kinds or from a
 * hook's own bookkeeping pass through uncounted.
 */
#include "tests/fault/fault_injection.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vornhall::test::fault {
namespace {

// One traced call. The path is a fixed array so that recording a call allocates nothing; a path
// longer than 255 characters is cut there.
struct TraceSlot {
    Call call = Call::Open;
    bool is_exclusive = false;
    bool was_failed = false;
    char path[256] = {};
};

// NOTE: plain globals, not function statics: the hooks run before main and on every thread,
// and must neither allocate nor take a lock.
std::atomic<bool> is_active{false};
// Kinds outside this mask run for real without advancing `counter`, so the indexes of a plan
// depend on the mask it is used with.
std::atomic<CallMask> counted_calls{0};
// Indexes start at 1, so 0 here or in `kill_index` means that no call is failed or killed after.
std::atomic<std::uint64_t> fail_index{0};
std::atomic<std::uint64_t> kill_index{0};
std::atomic<bool> is_tracing{false};
std::atomic<std::uint64_t> counter{0};
std::atomic<bool> did_fail{false};
std::atomic<Call> failed_kind{Call::Open};
// Goes on rising past `max_trace` when more calls come than there are slots, so readers must clamp
// it before using it as a length.
std::atomic<std::size_t> trace_length{0};
TraceSlot trace_slots[max_trace];

// When set, calls from threads without `is_region_thread` are left uncounted; when clear, the
// calls of the whole process count.
std::atomic<bool> is_region_scoped{false};

// Set while a hook does its own bookkeeping, so nothing it calls is counted.
thread_local bool is_in_hook = false;
// Set on the region's own thread and on the threads started from such threads while a region
// lives (see `ThreadScope::Region`).
thread_local bool is_region_thread = false;

template <class F>
F real(const char* name) {
    // RTLD_NEXT searches the libraries after this one in lookup order. A plain lookup by name
    // could find the hook itself, which would then call itself without end.
    void* found = ::dlsym(RTLD_NEXT, name);
    if (found == nullptr) {
        std::fprintf(stderr, "fault injection: no %s below the interposer\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(found);
}

// Declares `real_<name>` inside a hook, typed from the function's own declaration. Being static,
// it is looked up on the hook's first call and reused afterwards.
#define VORNHALL_REAL(name) \
    static const auto real_##name = real<decltype(&::name)>(#name)

enum class FdKind : std::uint8_t { File, Socket, Other };

// Tells by `fstat` what a descriptor refers to. Pipes, terminals, directories and descriptors that
// are not open all come out as `Other`, which keeps output to a console, for one, out of the count
// of writes.
FdKind kind_of(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return FdKind::Other;
    }
    if (S_ISREG(status.st_mode)) {
        return FdKind::File;
    }
    return S_ISSOCK(status.st_mode) ? FdKind::Socket : FdKind::Other;
}

void path_of_fd(int fd, char (&out)[256]) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // `readlink` writes no terminator, so one byte is held back for it. A failed lookup gives an
    // empty path, and a socket gives the kernel's label for it rather than a file name.
    const ssize_t n = ::readlink(link, out, sizeof out - 1);
    out[n < 0 ? 0 : n] = '\0';
}

void copy_path(const char* path, char (&out)[256]) {
    // A null name is legal for some callers, such as `getaddrinfo` with only a service given.
    if (path == nullptr) {
        out[0] = '\0';
        return;
    }
    std::strncpy(out, path, sizeof out - 1);
    // `strncpy` leaves the array unterminated when the source fills it.
    out[sizeof out - 1] = '\0';
}

/// The outcome of counting one call.
struct Counted {
    std::uint64_t index = 0;  ///< 0 when not counted
    bool must_fail = false;
};

// Counts a call of `kind` made now; `describe` fills the trace slot's path.
template <class Describe>
Counted count_call(Call kind, bool is_exclusive, Describe describe) {
    // The acquire load pairs with the release store in the `FaultRegion` constructor: a thread
    // that sees the region active also sees its mask, indexes and scope, which is why those can be
    // read relaxed.
    if (!is_active.load(std::memory_order_acquire) || is_in_hook ||
        (counted_calls.load(std::memory_order_relaxed) & mask_of(kind)) == 0 ||
        (is_region_scoped.load(std::memory_order_relaxed) && !is_region_thread)) {
        return {};
    }
    is_in_hook = true;
    // `fetch_add` returns the value before the addition, so the first call gets 1. Each index goes
    // to one call even when threads race: with `fail_at` 3 the third counted call fails, while the
    // fourth gets 4 and runs for real.
    const std::uint64_t index = counter.fetch_add(1) + 1;
    const bool must_fail = index == fail_index.load(std::memory_order_relaxed);
    if (must_fail) {
        // Stored before `did_fail`, so whoever sees that a call has failed also reads its kind.
        failed_kind.store(kind);
        did_fail.store(true);
    }
    if (is_tracing.load(std::memory_order_relaxed)) {
        // Reserves a slot of this thread's own, so two threads do not write to the same one. Once
        // the slots run out, calls are still counted and can still fail, but leave no trace.
        const std::size_t slot = trace_length.fetch_add(1);
        if (slot < max_trace) {
            trace_slots[slot].call = kind;
            trace_slots[slot].is_exclusive = is_exclusive;
            trace_slots[slot].was_failed = must_fail;
            describe(trace_slots[slot].path);
        }
    }
    is_in_hook = false;
    return {index, must_fail};
}

// For calls with no path to show. The slot's path is emptied all the same, because slots are
// reused by later regions and would keep the earlier text.
Counted count_plain(Call kind) {
    return count_call(kind, false, [](char (&out)[256]) { out[0] = '\0'; });
}
Counted count_path(Call kind, const char* path, bool is_exclusive = false) {
    return count_call(kind, is_exclusive, [path](char (&out)[256]) { copy_path(path, out); });
}
// The descriptor's path is looked up only when a trace slot is filled, so counting without tracing
// costs no `readlink`.
Counted count_fd(Call kind, int fd) {
    return count_call(kind, false, [fd](char (&out)[256]) { path_of_fd(fd, out); });
}

// Kills the process when the call just made was the planned one.
void after(const Counted& counted) {
    // The test against 0 matters: uncounted calls carry index 0 and so does a plan without a kill,
    // so without it the first uncounted call would end the process. SIGKILL cannot be caught, so
    // no destructor or exit handler runs and the call's effect stays behind as a crash would leave
    // it.
    if (counted.index != 0 && counted.index == kill_index.load(std::memory_order_relaxed)) {
        ::kill(::getpid(), SIGKILL);
    }
}

// Sets `errno` as the last step before returning, so the hook's own bookkeeping cannot overwrite
// it.
template <class Result>
Result failed(int error, Result value) {
    errno = error;
    return value;
}

bool is_exclusive_create(int flags) {
    return (flags & O_CREAT) != 0 && (flags & O_EXCL) != 0;
}

// Serves the `operator new` forms without an alignment. A planned failure looks like exhausted
// memory: `std::bad_alloc` from the throwing forms, null from the nothrow ones.
void* allocate(std::size_t size, bool may_throw) {
    const Counted counted = count_plain(Call::Allocate);
    if (counted.must_fail) {
        if (may_throw) {
            throw std::bad_alloc();
        }
        return nullptr;
    }
    // `malloc(0)` may return null, which would read as a failure, while `new` of zero bytes must
    // give a real pointer.
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr && may_throw) {
        throw std::bad_alloc();
    }
    after(counted);
    return memory;
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment, bool may_throw) {
    const Counted counted = count_plain(Call::Allocate);
    if (counted.must_fail) {
        if (may_throw) {
            throw std::bad_alloc();
        }
        return nullptr;
    }
    const auto align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
    // `aligned_alloc` wants a size that is a multiple of the alignment, so the size is rounded up:
    // 100 bytes at alignment 64 become (100 + 63) / 64 * 64 = 128, and 0 bytes count as 1 and
    // become 64.
    void* memory =
        std::aligned_alloc(align, (std::max<std::size_t>(size, 1) + align - 1) / align * align);
    if (memory == nullptr && may_throw) {
        throw std::bad_alloc();
    }
    after(counted);
    return memory;
}

/// What a thread started from a region thread runs, handed over to `start_region_thread`.
struct ThreadStart {
    void* (*run)(void*) = nullptr;
    void* argument = nullptr;
};

// Entry point of threads started from a region thread. It owns the `malloc`ed hand-over, so it
// copies it and frees it before running the caller's function. The flag is set before that
// function starts, so its first call already counts, and threads it starts in turn are marked the
// same way.
void* start_region_thread(void* handed) {
    const ThreadStart start = *static_cast<ThreadStart*>(handed);
    std::free(handed);
    is_region_thread = true;
    return start.run(start.argument);
}

}  // namespace

std::string_view call_name(Call call) {
    // Indexed by the value of `Call`, so the names must stay in the order of its enumerators.
    constexpr std::array<std::string_view, call_kind_count> names = {
        "open",    "write",  "flush",   "close",   "rename",  "mkdir",   "unlink",   "chmod",
        "socket",  "connect", "send",   "receive", "resolve", "thread",  "allocate"};
    return names[static_cast<std::size_t>(call)];
}

// Resets the counters and stores the plan before `is_active` is set, so no hook counts against a
// half-written plan. The state is global and the counters start anew here, so regions must not
// overlap.
FaultRegion::FaultRegion(FaultPlan plan) {
    counter.store(0);
    did_fail.store(false);
    trace_length.store(0);
    counted_calls.store(plan.calls);
    fail_index.store(plan.fail_at);
    kill_index.store(plan.kill_after);
    is_tracing.store(plan.is_tracing);
    is_region_scoped.store(plan.threads == ThreadScope::Region);
    is_region_thread = true;
    is_active.store(true, std::memory_order_release);
}

// Counting stops, but the counters and trace stay until the next region resets them. The thread
// flag is cleared only on the thread that runs this, so a region must end on the thread that began
// it.
FaultRegion::~FaultRegion() {
    is_active.store(false, std::memory_order_release);
    is_region_thread = false;
}

// Includes the failed call and the calls after it. A run with `fail_at` 0 therefore tells how many
// indexes there are to try.
std::uint64_t FaultRegion::count() const { return counter.load(); }
bool FaultRegion::has_failed() const { return did_fail.load(); }
// Means something only when `has_failed` is true; a new region does not reset it, so it may still
// hold the kind from an earlier one.
Call FaultRegion::failed_call() const { return failed_kind.load(); }

std::vector<TracedCall> FaultRegion::trace() const {
    // Counting pauses while the result is built, because the vector's own allocations would
    // otherwise be counted and could add slots to the trace being read.
    const bool was_active = is_active.exchange(false);
    const std::size_t length = std::min(trace_length.load(), max_trace);
    std::vector<TracedCall> calls;
    calls.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        calls.push_back({trace_slots[i].call, trace_slots[i].path, trace_slots[i].is_exclusive,
                         trace_slots[i].was_failed});
    }
    is_active.store(was_active);
    return calls;
}

}  // namespace vornhall::test::fault

// --- The interposed calls ---

using namespace vornhall::test::fault;

namespace {

// Makes the counted call fail with `error` and `failure` when planned, else runs it for real
// (and kills the process after it when planned).
template <class Result, class Real>
Result pass_or_fail(const Counted& counted, int error, Result failure, Real real) {
    // A planned failure returns before `real` runs, so it leaves nothing behind: a failed open
    // creates no file and a failed rename moves none.
    if (counted.must_fail) {
        return failed(error, failure);
    }
    const Result result = real();
    after(counted);
    return result;
}

// The mode an open passes on: present only when it may create the file.
mode_t mode_of(int flags, va_list& args) {
    // Reading a variadic argument the caller did not pass is undefined, hence the test. O_TMPFILE
    // is compared as a whole because it includes the O_DIRECTORY bit, which a plain directory open
    // sets too.
    if ((flags & O_CREAT) == 0 && (flags & O_TMPFILE) != O_TMPFILE) {
        return 0;
    }
    return static_cast<mode_t>(va_arg(args, int));
}

// The call kind of a write or read on `fd`: `on_file` on a regular file, `on_socket` on a
// socket, none (not counted) on anything else or outside a region.
std::optional<Call> io_kind(int fd, std::optional<Call> on_file, Call on_socket) {
    // Tested here as well as in `count_call`, so that reads and writes outside a region are spared
    // the `fstat` in `kind_of`.
    if (!is_active.load(std::memory_order_acquire) || is_in_hook) {
        return std::nullopt;
    }
    switch (kind_of(fd)) {
        case FdKind::File:
            return on_file;
        case FdKind::Socket:
            return on_socket;
        case FdKind::Other:
            break;
    }
    return std::nullopt;
}

}  // namespace

extern "C" {

// `mode` is 0 when the caller gave none, and the real call ignores it then. The variants below are
// separate symbols, so each needs a hook of its own to be counted.
int open(const char* path, int flags, ...) {
    VORNHALL_REAL(open);
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    return pass_or_fail(count_path(Call::Open, path, is_exclusive_create(flags)), EACCES, -1,
                        [&] { return real_open(path, flags, mode); });
}

int open64(const char* path, int flags, ...) {
    VORNHALL_REAL(open64);
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    return pass_or_fail(count_path(Call::Open, path, is_exclusive_create(flags)), EACCES, -1,
                        [&] { return real_open64(path, flags, mode); });
}

// The trace holds the path as passed; a relative one is not joined with the directory behind
// `dir`.
int openat(int dir, const char* path, int flags, ...) {
    VORNHALL_REAL(openat);
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    return pass_or_fail(count_path(Call::Open, path, is_exclusive_create(flags)), EACCES, -1,
                        [&] { return real_openat(dir, path, flags, mode); });
}

// Always marked exclusive, as this function only ever creates a new file. The path is recorded
// before the real call fills in the pattern, so the trace shows the trailing X's.
int mkostemp(char* pattern, int flags) {
    VORNHALL_REAL(mkostemp);
    return pass_or_fail(count_path(Call::Open, pattern, true), EACCES, -1,
                        [&] { return real_mkostemp(pattern, flags); });
}

int mkstemp(char* pattern) {
    VORNHALL_REAL(mkstemp);
    return pass_or_fail(count_path(Call::Open, pattern, true), EACCES, -1,
                        [&] { return real_mkstemp(pattern); });
}

ssize_t write(int fd, const void* bytes, size_t size) {
    VORNHALL_REAL(write);
    const std::optional<Call> kind = io_kind(fd, Call::Write, Call::Send);
    const Counted counted = kind ? count_fd(*kind, fd) : Counted{};
    // One hook stands for two kinds: a write to a regular file fails as a full disk, a write to a
    // socket as a connection reset by the peer. With no kind, `counted` is empty and the error
    // goes unused.
    return pass_or_fail(counted, kind == Call::Send ? ECONNRESET : ENOSPC, ssize_t{-1},
                        [&] { return real_write(fd, bytes, size); });
}

ssize_t read(int fd, void* bytes, size_t size) {
    VORNHALL_REAL(read);
    // NOTE: reads of files are not among the calls that fail; reads of sockets are.
    const std::optional<Call> kind = io_kind(fd, std::nullopt, Call::Receive);
    const Counted counted = kind ? count_fd(*kind, fd) : Counted{};
    return pass_or_fail(counted, ECONNRESET, ssize_t{-1},
                        [&] { return real_read(fd, bytes, size); });
}

// Counted whatever the descriptor refers to, unlike `write` and `close`, which look at its kind
// first.
int fsync(int fd) {
    VORNHALL_REAL(fsync);
    return pass_or_fail(count_fd(Call::Flush, fd), EIO, -1, [&] { return real_fsync(fd); });
}

int fdatasync(int fd) {
    VORNHALL_REAL(fdatasync);
    return pass_or_fail(count_fd(Call::Flush, fd), EIO, -1, [&] { return real_fdatasync(fd); });
}

int close(int fd) {
    VORNHALL_REAL(close);
    // The descriptor is examined and its path recorded before the real close, since afterwards its
    // number may refer to nothing or to a file another thread has just opened.
    const bool is_counted =
        is_active.load(std::memory_order_acquire) && !is_in_hook && kind_of(fd) != FdKind::Other;
    const Counted counted = is_counted ? count_fd(Call::Close, fd) : Counted{};
    // NOTE: a failed close still releases the descriptor, as on Linux.
    const int result = real_close(fd);
    if (counted.must_fail) {
        return failed(EIO, -1);
    }
    after(counted);
    return result;
}

// The trace records the destination, not the source.
int rename(const char* from, const char* to) noexcept {
    VORNHALL_REAL(rename);
    return pass_or_fail(count_path(Call::Rename, to), EIO, -1,
                        [&] { return real_rename(from, to); });
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) noexcept {
    VORNHALL_REAL(renameat);
    return pass_or_fail(count_path(Call::Rename, to), EIO, -1,
                        [&] { return real_renameat(from_dir, from, to_dir, to); });
}

int mkdir(const char* path, mode_t mode) noexcept {
    VORNHALL_REAL(mkdir);
    return pass_or_fail(count_path(Call::MakeDir, path), EACCES, -1,
                        [&] { return real_mkdir(path, mode); });
}

int unlink(const char* path) noexcept {
    VORNHALL_REAL(unlink);
    return pass_or_fail(count_path(Call::Unlink, path), EIO, -1,
                        [&] { return real_unlink(path); });
}

// Shares a kind with `unlink`, so removing a directory through AT_REMOVEDIR counts as an unlink
// too.
int unlinkat(int dir, const char* path, int flags) noexcept {
    VORNHALL_REAL(unlinkat);
    return pass_or_fail(count_path(Call::Unlink, path), EIO, -1,
                        [&] { return real_unlinkat(dir, path, flags); });
}

int fchmod(int fd, mode_t mode) noexcept {
    VORNHALL_REAL(fchmod);
    return pass_or_fail(count_fd(Call::Chmod, fd), EACCES, -1,
                        [&] { return real_fchmod(fd, mode); });
}

// Fails as if the process had run out of descriptors.
int socket(int domain, int type, int protocol) noexcept {
    VORNHALL_REAL(socket);
    return pass_or_fail(count_plain(Call::Socket), EMFILE, -1,
                        [&] { return real_socket(domain, type, protocol); });
}

int connect(int fd, const sockaddr* address, socklen_t length) {
    VORNHALL_REAL(connect);
    return pass_or_fail(count_plain(Call::Connect), ECONNREFUSED, -1,
                        [&] { return real_connect(fd, address, length); });
}

// The send and receive functions work only on sockets, so the descriptor's kind is not checked.
// Their traces have an empty path, whereas a `write` to a socket records the descriptor's link
// text.
ssize_t send(int fd, const void* bytes, size_t size, int flags) {
    VORNHALL_REAL(send);
    return pass_or_fail(count_plain(Call::Send), ECONNRESET, ssize_t{-1},
                        [&] { return real_send(fd, bytes, size, flags); });
}

ssize_t sendto(int fd, const void* bytes, size_t size, int flags, const sockaddr* to,
               socklen_t length) {
    VORNHALL_REAL(sendto);
    return pass_or_fail(count_plain(Call::Send), ECONNRESET, ssize_t{-1},
                        [&] { return real_sendto(fd, bytes, size, flags, to, length); });
}

ssize_t sendmsg(int fd, const msghdr* message, int flags) {
    VORNHALL_REAL(sendmsg);
    return pass_or_fail(count_plain(Call::Send), ECONNRESET, ssize_t{-1},
                        [&] { return real_sendmsg(fd, message, flags); });
}

ssize_t recv(int fd, void* bytes, size_t size, int flags) {
    VORNHALL_REAL(recv);
    return pass_or_fail(count_plain(Call::Receive), ECONNRESET, ssize_t{-1},
                        [&] { return real_recv(fd, bytes, size, flags); });
}

ssize_t recvfrom(int fd, void* bytes, size_t size, int flags, sockaddr* from,
                 socklen_t* length) {
    VORNHALL_REAL(recvfrom);
    return pass_or_fail(count_plain(Call::Receive), ECONNRESET, ssize_t{-1},
                        [&] { return real_recvfrom(fd, bytes, size, flags, from, length); });
}

ssize_t recvmsg(int fd, msghdr* message, int flags) {
    VORNHALL_REAL(recvmsg);
    return pass_or_fail(count_plain(Call::Receive), ECONNRESET, ssize_t{-1},
                        [&] { return real_recvmsg(fd, message, flags); });
}

int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                addrinfo** found) {
    VORNHALL_REAL(getaddrinfo);
    const Counted counted = count_path(Call::Resolve, node);
    // NOTE: name resolution reports its own error codes, not errno.
    if (counted.must_fail) {
        return EAI_FAIL;
    }
    const int result = real_getaddrinfo(node, service, hints, found);
    after(counted);
    return result;
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*run)(void*),
                   void* argument) noexcept {
    VORNHALL_REAL(pthread_create);
    const Counted counted = count_plain(Call::Thread);
    if (counted.must_fail) {
        // pthread functions return the error number itself and do not report through `errno`.
        return EAGAIN;
    }
    int result = 0;
    // Depends on the calling thread's flag and not on `counted`, so the mark is passed on even
    // when the plan does not count thread starts.
    if (is_active.load(std::memory_order_acquire) && is_region_thread) {
        // NOTE: malloc, not new: the hand-over must not count as the path's allocation.
        auto* start = static_cast<ThreadStart*>(std::malloc(sizeof(ThreadStart)));
        if (start == nullptr) {
            return EAGAIN;
        }
        *start = {run, argument};
        // On success the new thread owns `start` and may have freed it already, so it must not be
        // touched here. On failure no thread exists to free it, so it is freed below.
        result = real_pthread_create(thread, attributes, start_region_thread, start);
        if (result != 0) {
            std::free(start);
        }
    } else {
        result = real_pthread_create(thread, attributes, run, argument);
    }
    after(counted);
    return result;
}

}  // extern "C"

// --- The replaced allocation functions ---

void* operator new(std::size_t size) { return allocate(size, true); }
// The array and nothrow forms are replaced along with the plain one, so they are counted alike and
// their memory comes from the C heap, as the `delete` forms below expect.
void* operator new[](std::size_t size) { return allocate(size, true); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, false);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, false);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate_aligned(size, alignment, true);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate_aligned(size, alignment, true);
}
// Takes the nothrow path of `allocate_aligned`; an exception leaving a `noexcept` function would
// end the program.
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate_aligned(size, alignment, false);
}
void* operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t&) noexcept {
    return allocate_aligned(size, alignment, false);
}
// One `free` serves all the forms, because `malloc` and `aligned_alloc` memory is both released
// that way. Releasing is never counted, so a plan cannot fail it. A new `operator new` form must
// keep to these allocators.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
