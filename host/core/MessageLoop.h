#pragma once

namespace host {
// Where the loop takes its messages from; the Windows one wraps GetMessageW.
class MessageSource {
public:
    virtual ~MessageSource() = default;
    // Waits for the next message: > 0 a message, 0 the quit message, -1 a failure.
    virtual int Next() = 0;
    // Translates and dispatches the message Next() returned.
    virtual void Dispatch() = 0;
};

enum class LoopEnd { Quit, Failed };

// Dispatches while Next() returns > 0. A failure ends the loop like the quit message does,
// so a failing call never spins for ever.
LoopEnd RunMessageLoop(MessageSource& source);
}  // namespace host
