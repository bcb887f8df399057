#pragma once
// Running the event loop the painters play from, for the drawing tests and the painter child program.
#include <QCoreApplication>
#include <chrono>
#include <thread>

namespace gifqttest {

// Runs the event loop until the condition holds or about ten seconds went by; True when it holds.
// Only a safety limit: no test depends on the time.
template <typename Condition> bool ServeUntil(Condition done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace gifqttest
