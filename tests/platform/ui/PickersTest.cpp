// The colour list's width in the styles a desktop may use: a menu that scrolls by arrows (the
// desktop's own style here) and a list of ten entries beside a scroll bar (the Windows style), short
// and long with colours of the user's own.
#include <QAbstractItemView>
#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <gtest/gtest.h>
#include <memory>

#include "platform/ui/Pickers.h"
#include "tests/support/QtTestSupport.h"

using namespace clipmint;

TEST(ColorComboBox, ListShowsEveryEntryWholeInEachStyle) {
    const QString styles[] = {QApplication::style()->name(), QStringLiteral("windows")};
    for (const QString& name : styles)
        for (const int ownColours : {1, 100}) {
            SCOPED_TRACE(name.toStdString() + ", " + std::to_string(ownColours) +
                         " colours of the user's own");
            std::unique_ptr<QStyle> style(QStyleFactory::create(name));
            ASSERT_TRUE(style);
            QWidget window;
            window.resize(200, 60);
            window.setStyle(style.get());
            TColorComboBox combo(&window);
            combo.setStyle(style.get());
            combo.setGeometry(8, 8, 96, 24);
            for (int i = 0; i < ownColours; ++i)
                combo.SetSelected(QColor(1, 2, i));
            window.show();
            combo.showPopup();
            QAbstractItemView* view = combo.view();
            ASSERT_TRUE(view->isVisible());
            QApplication::processEvents();
            QStyleOptionComboBox option;
            option.initFrom(&combo);
            const bool menu = style->styleHint(QStyle::SH_ComboBox_Popup, &option, &combo);
            EXPECT_EQ(view->verticalScrollBar()->isVisible(), !menu);
            for (int i = 0; i < combo.count(); ++i) {
                SCOPED_TRACE(combo.itemText(i).toStdString());
                EXPECT_LE(view->sizeHintForIndex(combo.model()->index(i, 0)).width(),
                          view->viewport()->width());
            }
            combo.hidePopup();
        }
}
