#pragma once
// The Qt application of the fuzz targets that make widgets: made on the first call, on the offscreen
// platform unless another is named, and kept until the process ends.
#include <QApplication>

namespace fuzzcheck {

inline void StartApplication() {
    static int argc = 1;
    static char name[] = "fuzzer";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static const QApplication* app = new QApplication(argc, argv);
    (void)app;
}

} // namespace fuzzcheck
