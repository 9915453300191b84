#pragma once

namespace host {
// The window shows on whichever comes first, the runtime's first frame or the safety timer;
// the second does nothing, so a window the user has maximised meanwhile stays maximised.
class FirstFrameGate {
public:
    // True exactly once: for the first of the two.
    bool Pass()
    {
        if (passed_)
            return false;
        passed_ = true;
        return true;
    }
    void Reset() { passed_ = false; }

private:
    bool passed_ = false;
};

// How long a window waits for the runtime's first frame before it shows itself anyway.
inline constexpr unsigned kFirstFrameSafetyMs = 3000;
}  // namespace host
