#pragma once
// Counts heap allocations made through the global operator new of this executable, while
// counting is switched on. The operators are replaced in alloc_counter.cpp; everything else
// (the engine, the game, the libraries' own malloc calls) is measured as it is.
//
// What must stay true:
// - Counting costs nothing when it is off except one relaxed load, so setup and teardown run
//   at their normal speed and never show in the figures.
// - With TT_ALLOC_BACKTRACE set in the environment, every counted allocation also prints its
//   size and a raw backtrace to standard error (feed the addresses to addr2line or c++filt),
//   the way to find where a steady allocation comes from. The printing itself is never counted.
#include <cstdint>

namespace tt::alloc {

struct Counts {
    uint64_t calls = 0;  // operator new calls (every form: plain, array, aligned, nothrow)
    uint64_t bytes = 0;  // bytes those calls asked for
};

// Clears the counts and switches counting on.
void Start();
// Switches counting off and returns what was counted since Start.
Counts Stop();
// With TT_ALLOC_BACKTRACE set: writes "frame <kind>" to standard error, after the backtraces of
// that frame's allocations, so a reader can keep the frames of one kind only.
void MarkFrame(const char* kind);

}  // namespace tt::alloc
