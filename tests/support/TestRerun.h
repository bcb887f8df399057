#pragma once
// Work run in a new run of the test program: a forked copy of a program whose Qt already painted would
// wait for the painting threads that did not come along. The current test runs again with a variable
// set, which tells it to do the work and print what it found.
#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <gtest/gtest.h>

namespace testsupport {

// What the current test printed when run again with the variable set to the value, or an empty text
// when it did not finish within the time.
inline QByteArray RunThisTestAgain(const char* variable, const QString& value, int timeoutMs = 600000) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(variable, value);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromStdString(std::filesystem::canonical("/proc/self/exe").string()),
                {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished();
        return {};
    }
    return child.readAllStandardOutput();
}

} // namespace testsupport
