// Screenshots of the main window, written into the build folder so that they can be looked at.
#include <gtest/gtest.h>

#include "MainWindowSupport.h"

using namespace clipmint;

TEST(MainWindowScreenshot, EnglishWindowShowsTheSkinAndItsControls) {
    apptest::MainWindowFolder folder;
    auto form = folder.Open();
    form->show();
    const QImage shot = apptest::Screenshot(*form, "main-window-english.png");
    ASSERT_EQ(shot.size(), QSize(479, 632));
    // The title strip is blue, the body the form colour.
    const QColor title = shot.pixelColor(200, 20);
    EXPECT_GT(title.blue(), title.red() + 60);
    EXPECT_EQ(shot.pixelColor(5, 625), QColor(224, 232, 241));
}
