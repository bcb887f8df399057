// desktop_tests' own main. Its tests look at windows on an X display under a window manager
// (run-on-xvfb provides both); anywhere else (no DISPLAY, or another Qt platform such as offscreen)
// the program runs none of them and exits with 77, which ctest reports as skipped rather than passed.
#include <QApplication>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kSkipped = 77;

int Skip(const char* why) {
    std::fprintf(stderr,
                 "desktop_tests: %s; the tests need an X display with a window manager (run them "
                 "through tests/desktop/run-on-xvfb). Skipped.\n",
                 why);
    return kSkipped;
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    // Without a display Qt's X platform would end the program on its own before a test could skip.
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return Skip("DISPLAY is not set");
    // The tests' shared environment uses this application rather than making its own.
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return Skip(
            qPrintable(QStringLiteral("Qt runs on the %1 platform, not on X").arg(app.platformName())));
    return RUN_ALL_TESTS();
}
