#pragma once
// How long a test waits for an event before it gives it up: only against a hang. A wait ends as
// soon as its event comes, so a long bound costs a passing test nothing, while a short one
// measured the machine: a step that takes half a second on a calm machine takes many on a busy
// one under the sanitizers. Every wait of the tests (QTRY_, QTest::qWaitFor, QSignalSpy::wait,
// the fixtures' waits) uses it unless it waits for something that must not come.
inline constexpr int kEventWaitMs = 60000;
