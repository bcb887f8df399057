#pragma once
// A language that moves and sizes every relabelled window, and a control on it, to the ends of the
// 32-bit range, and the check that what the window then holds stays within what a window system
// shows (so that no position plus size overflows).
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "platform/ui/Properties.h"

namespace testsupport {

// The section of one window: the window itself and the named control.
inline std::string HugeGeometrySection(const std::string& window, const std::string& control) {
    return "[" + window + "]\n" +
           "Left=-2147483648\nTop=2147483647\nClientWidth=2147483647\nClientHeight=-2147483648\n" + control +
           ".Left=2147483647\n" + control + ".Top=-2147483648\n" + control + ".Width=2147483647\n" + control +
           ".Height=2147483647\n";
}

// Adds the language "Huge" (listed after English) with a section for every relabelled window of both
// programs.
inline void AddHugeGeometryLanguage(const std::filesystem::path& programFolder) {
    std::filesystem::create_directories(programFolder / "Languages");
    std::ofstream(programFolder / "Languages/Lug.idx", std::ios::binary) << "English\r\nHuge\r\n";
    std::ofstream(programFolder / "Languages/Huge.isl", std::ios::binary)
        << HugeGeometrySection("FrmClipmint", "BtnOpen") + HugeGeometrySection("FrmPreveiw", "BtnOk") +
               HugeGeometrySection("FrmWaterMark", "BtnOk") +
               HugeGeometrySection("FrmTextWatermark", "BtnOk");
}

// The window and every control on it lie within the bounds, and the control the language moved (when
// named: a window that lays its controls out again on resizing places them itself) is at the edge.
inline void ExpectGeometryBounded(const QWidget& window, const char* control = nullptr) {
    static constexpr int kMax = clipmint::kMaxRelabelledCoordinate;
    auto within = [](const QWidget& w) {
        SCOPED_TRACE(w.objectName().toStdString());
        const QRect g = w.geometry();
        EXPECT_GE(g.left(), -kMax);
        EXPECT_LE(g.top(), kMax);
        EXPECT_LE(g.left(), kMax);
        EXPECT_GE(g.top(), -kMax);
        EXPECT_LE(g.width(), kMax);
        EXPECT_LE(g.height(), kMax);
    };
    within(window);
    for (const QWidget* w : window.findChildren<QWidget*>())
        within(*w);
    if (!control)
        return;
    const auto* moved = window.findChild<QWidget*>(QString::fromLatin1(control));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->pos(), QPoint(kMax, -kMax));
}

} // namespace testsupport
