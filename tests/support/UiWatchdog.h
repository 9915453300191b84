#pragma once
// A watch on the UI thread of every test program: a thread asks the event loop for an answer
// every few hundred milliseconds, and a loop that does not answer within the bound fails the
// test function it was blocked in. How long a test may wait for an event (QTRY_, qWaitFor,
// QSignalSpy::wait) does not matter: those waits keep the loop answering. A loop that never
// comes back ends the program with a message naming the function.
//
// It starts with the application object of every program linked with the test support, with
// kDefaultBound; a test states its own bound with setBound (from initTestCase).
#include <chrono>

namespace uiwatchdog {

// Above the longest step of legitimate work seen in any test under the sanitizers on a busy
// machine (about 60 s: a test that parses a large document or waits for a child process without
// the loop). A test whose steps are short states a tighter bound.
inline constexpr std::chrono::milliseconds kDefaultBound{120000};

void setBound(std::chrono::milliseconds bound);
std::chrono::milliseconds bound();

}  // namespace uiwatchdog
