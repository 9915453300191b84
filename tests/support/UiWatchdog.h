#pragma once
// A watch on the UI thread of every test program: a thread asks the event loop for an answer
// every few hundred milliseconds, and a loop whose thread spends more than the bound of its own
// CPU time before it answers fails the test function it was blocked in. The UI thread's CPU
// time is what the program did; the time on the clock is that stretched by whatever else the
// machine runs, so only the CPU time decides, and no load can change the verdict. How long a
// test waits for an event (QTRY_, qWaitFor, QSignalSpy::wait) does not matter: those waits
// keep the loop answering; neither does a block that only waits (on a lock, a child process,
// a sleep), which costs the thread no CPU time.
//
// A loop that never comes back ends the program with a message naming the function: one that
// spins once it is well past the bound of CPU time, one that waits for good once kHangLimit has
// passed on the clock, a time no load stretches a working step to.
//
// It starts with the application object of every program linked with the test support, with
// kDefaultBound; a test states its own bound with setBound (from initTestCase).
#include <chrono>

namespace uiwatchdog {

// Above the longest step of legitimate work seen in any test under the sanitizers (about 60 s
// of the UI thread's CPU time: a test that parses a large document on it). A test whose steps
// are short states a tighter bound.
inline constexpr std::chrono::milliseconds kDefaultBound{120000};

// On the clock, a loop that has not answered for this long is taken as never coming back:
// twenty times the longest block seen on two cores shared with loops that start processes, and
// below CTest's limit of a test program, so the program still says where it stopped.
inline constexpr std::chrono::milliseconds kHangLimit{600000};

// The UI thread's CPU time a block may take.
void setBound(std::chrono::milliseconds bound);
std::chrono::milliseconds bound();

// How long on the clock a loop may stay away before the program is ended; for the watch's own
// test, which cannot wait kHangLimit.
void setHangLimit(std::chrono::milliseconds limit);

}  // namespace uiwatchdog
