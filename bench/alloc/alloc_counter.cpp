/*
 * Every replaced operator new passes through Allocate or AllocateAligned, which report the
 * requested size to Count before taking memory from malloc or aligned_alloc. Count adds to two
 * process-wide totals only between Start and Stop, and prints a backtrace as well when tracing is
 * on. Each Start discards the previous totals, so measured stretches cannot nest. Threads share
 * the totals, so what another thread allocates during a stretch is included.
 */
#include "bench/alloc/alloc_counter.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace tt::alloc {
namespace {

std::atomic<bool> gCounting{false};
std::atomic<uint64_t> gCalls{0};
std::atomic<uint64_t> gBytes{0};
// Read once, before the first counted allocation.
bool gTrace = false;
// Set while a backtrace is printed, so the tracer's own allocations are neither counted nor
// traced again.
thread_local bool tInTrace = false;

void Trace(std::size_t size) {
    // The flag is per thread, so allocations of other threads still count while this one prints.
    tInTrace = true;
    char line[64];
    const int n = std::snprintf(line, sizeof line, "alloc %zu bytes\n", size);
    if (n > 0) (void)!write(STDERR_FILENO, line, static_cast<size_t>(n));
    void* frames[32];
    const int depth = backtrace(frames, 32);
    // Writes straight to the descriptor, where backtrace_symbols would return its text in malloc'd
    // memory.
    backtrace_symbols_fd(frames, depth, STDERR_FILENO);
    tInTrace = false;
}

void Count(std::size_t size) {
    if (!gCounting.load(std::memory_order_relaxed) || tInTrace) return;
    gCalls.fetch_add(1, std::memory_order_relaxed);
    gBytes.fetch_add(size, std::memory_order_relaxed);
    if (gTrace) Trace(size);
}

void* Allocate(std::size_t size) {
    Count(size);
    // malloc(0) may return null, which OrThrow would take for a failed allocation. Count has
    // already run, so an empty request adds one call and 0 bytes.
    if (size == 0) size = 1;
    return std::malloc(size);
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    Count(size);
    const auto a = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (size + a - 1) / a * a;
    // For 100 bytes aligned to 64, (100 + 63) / 64 * 64 gives 128, while Count has recorded 100.
    // Size 0 rounds to 0, so one whole alignment unit is requested instead.
    return std::aligned_alloc(a, rounded == 0 ? a : rounded);
}

void* OrThrow(void* p) {
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

void Start() {
    gTrace = std::getenv("TT_ALLOC_BACKTRACE") != nullptr;
    if (gTrace) {
        // The first backtrace loads the unwinder, which allocates; do that outside the counts.
        void* warm[1];
        backtrace(warm, 1);
    }
    gCalls.store(0, std::memory_order_relaxed);
    gBytes.store(0, std::memory_order_relaxed);
    // Switched on last, so the warm-up above and the reset cannot mix with the new figures.
    gCounting.store(true, std::memory_order_relaxed);
}

Counts Stop() {
    gCounting.store(false, std::memory_order_relaxed);
    // The totals stay in place after this and are cleared by the next Start.
    return Counts{gCalls.load(std::memory_order_relaxed), gBytes.load(std::memory_order_relaxed)};
}

void MarkFrame(const char* kind) {
    // gTrace holds what the latest Start found in the environment; before the first Start nothing
    // is written.
    if (!gTrace) return;
    char line[64];
    const int n = std::snprintf(line, sizeof line, "frame %s\n", kind);
    if (n > 0) (void)!write(STDERR_FILENO, line, static_cast<size_t>(n));
}

}  // namespace tt::alloc

// The replaced global allocation functions. Every delete form frees with std::free, which
// matches both malloc and aligned_alloc.
void* operator new(std::size_t size) { return tt::alloc::OrThrow(tt::alloc::Allocate(size)); }
void* operator new[](std::size_t size) { return tt::alloc::OrThrow(tt::alloc::Allocate(size)); }
// The nothrow forms skip OrThrow and hand a null back to the caller; an exception leaving a
// noexcept function would end the process.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return tt::alloc::Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return tt::alloc::Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) {
    return tt::alloc::OrThrow(tt::alloc::AllocateAligned(size, a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return tt::alloc::OrThrow(tt::alloc::AllocateAligned(size, a));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return tt::alloc::AllocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return tt::alloc::AllocateAligned(size, a);
}

// Frees are not counted, so the figures show allocations made, not memory still held.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
