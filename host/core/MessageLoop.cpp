/*
 * Dispatches while Next() is positive; zero means Quit, any negative Failed.
 */
#include "core/MessageLoop.h"

namespace host {

LoopEnd RunMessageLoop(MessageSource& source)
{
    int got = 0;
    while ((got = source.Next()) > 0)
        source.Dispatch();
    return got == 0 ? LoopEnd::Quit : LoopEnd::Failed;
}

}  // namespace host
