#pragma once
// Work that other threads hand to the program's main thread, as a painter thread paints: the caller
// blocks until the main thread has run it. The main thread runs the pending calls when its event
// loop runs, and whenever it waits for such a thread it serves them itself (ServePendingCalls), so
// the two never wait for each other.
#include <functional>

namespace clipmint::mainthread {

// True on the thread that started the program.
bool IsMainThread();
// Runs the work on the main thread and returns when it has run; an error it raised is raised again
// here. On the main thread itself the work runs at once.
void RunInMainThread(const std::function<void()>& work);
// Runs every call that is waiting (main thread only); True when at least one ran.
bool ServePendingCalls();

} // namespace clipmint::mainthread
