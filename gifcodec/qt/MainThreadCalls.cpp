/*
 * Lets a thread other than the main one run work on the main thread and block until it has run.
 * The caller puts a pointer to a TPendingCall on its own stack into the shared queue under gLock,
 * posts a queued wake-up to the application object, and waits on gDone. ServePendingCalls, on the
 * main thread, takes the calls one at a time, runs each, keeps what it throws and sets Done under
 * the lock before it notifies. The error then travels back and is rethrown in the caller.
 */
#include "gifcodec/qt/MainThreadCalls.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace clipmint::mainthread {

namespace {

// Static initialisation runs on the thread that starts the program.
const std::thread::id gMainThread = std::this_thread::get_id();

// Work points at the caller's function and the struct lives on the caller's stack; both stay valid
// because the caller does not return before Done is set.
struct TPendingCall {
    const std::function<void()>* Work = nullptr;
    std::exception_ptr Error;
    bool Done = false;
};

std::mutex gLock;
std::condition_variable gDone;
std::deque<TPendingCall*> gQueue;

} // namespace

bool IsMainThread() {
    return std::this_thread::get_id() == gMainThread;
}

void RunInMainThread(const std::function<void()>& work) {
    if (IsMainThread()) {
        work();
        return;
    }
    TPendingCall call;
    call.Work = &work;
    {
        std::lock_guard lock(gLock);
        gQueue.push_back(&call);
    }
    // Wakes the event loop; a main thread that waits for this thread serves the queue anyway.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { ServePendingCalls(); }, Qt::QueuedConnection);
    std::unique_lock lock(gLock);
    // The predicate rechecks this call's own Done, so spurious wake-ups and notifies meant for
    // other callers are ignored.
    gDone.wait(lock, [&] { return call.Done; });
    if (call.Error)
        std::rethrow_exception(call.Error);
}

bool ServePendingCalls() {
    // Off the main thread nothing is run and the result is false.
    if (!IsMainThread())
        return false;
    bool any = false;
    for (;;) {
        TPendingCall* call = nullptr;
        {
            std::lock_guard lock(gLock);
            if (gQueue.empty())
                return any;
            call = gQueue.front();
            gQueue.pop_front();
        }
        any = true;
        try {
            (*call->Work)();
        } catch (...) {
            call->Error = std::current_exception();
        }
        {
            std::lock_guard lock(gLock);
            // Done is set under gLock, so a caller cannot check it and start waiting in between
            // and miss the notify.
            call->Done = true;
        }
        // notify_all, because several threads may be waiting, each on its own call.
        gDone.notify_all();
    }
}

} // namespace clipmint::mainthread
