#pragma once
// A language whose texts run long (German), for both programs' windows and dialogs, and the check a
// user makes by looking at a window in it: every caption and button shows its whole text, inside its
// parent and over no other control.
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "platform/core/CodePage.h"
#include "platform/ui/Controls.h"

namespace testsupport {

// Section keys of both main windows are listed together: a window skips the names it does not have.
inline const char* const kLongTextLanguage =
    "[Messages]\n"
    "MS_Error=Fehler\n"
    "MS_NAStr=k. A.\n"
    "MS_VideoWidth=Bildbreite\n"
    "MS_VideoHeight=Bildhöhe\n"
    "MS_VideoDelay=Bildverzögerung\n"
    "MS_Info=Information\n"
    "MS_Process1=Suche läuft......\n"
    "MS_Process2=Verarbeitung läuft......\n"
    "MS_Len=Länge\n"
    "[FrmClipmint]\n"
    "LabelLanguage.Caption=Sprache wechseln\n"
    "BtnSysMinSize.Hint=Minimieren\n"
    "BtnSysClose.Hint=Schließen\n"
    "BtnOpen.Caption=Öffnen\n"
    "BtnSave.Caption=Als GIF speichern\n"
    "BtnHelp.Caption=Hilfe\n"
    "LabelVideo.Caption=Originalvideo\n"
    "LabelStep1.Caption=Schritt 1 - Eine Videodatei öffnen.\n"
    "LabelStep2.Caption=Schritt 2 - Anfangs- und Endmarke des Videoausschnitts setzen.\n"
    "LabelStep3.Caption=Schritt 3 - GIF-Optionen einstellen.\n"
    "LabelStep4.Caption=Schritt 4 - Als GIF speichern.\n"
    "LabelWait.Caption=Verarbeitung läuft......\n"
    "BtnCancel.Caption=Abbrechen\n"
    "LabelClip.Caption=Ausschnitt\n"
    "BtnSetStart.Caption=Anfang setzen\n"
    "BtnGoToStart.Hint=Zum Anfang\n"
    "BtnGoToEnd.Hint=Zum Ende\n"
    "BtnSetEnd.Caption=Ende setzen\n"
    "LabelGif.Caption=GIF-Optionen\n"
    "BtnPreview.Caption=Vorschau\n"
    "BtnWM.Caption=Wasserzeichen\n"
    "LabelVideoScale.Caption=Videogröße\n"
    "LabelGifSize.Caption=GIF-Größe\n"
    "CheckBoxCustom.Caption=Benutzerdefiniert\n"
    "LabelGifWidth.Caption=B\n"
    "LabelGifHeight.Caption=H\n"
    "CheckBoxStretch.Caption=Strecken\n"
    "LabelMargin.Caption=Rand\n"
    "LabelGifSpeed.Caption=Geschwindigkeit\n"
    "LabelGifFrame.Caption=Bildanzahl\n"
    "ComboBoxFrameCount.Items=Originalvideo||1/2||1/3||1/4||1/5||1/6||1/7||1/8||1/9||1/10\n"
    "LabelGifColor.Caption=Farben\n"
    "ComboBoxColor.Items=4 Farben||8 Farben||16 Farben||32 Farben||64 Farben||128 Farben||256 Farben\n"
    "LabelQuality.Caption=Qualität\n"
    "LabelGifLoop.Caption=Endlosschleife\n"
    "[FrmPreveiw]\n"
    "BtnRefresh.Caption=Aktualisieren\n"
    "BtnOk.Caption=Schließen\n"
    "LabelSizeVideo.Caption=Größe\n"
    "LabelSizeGif.Caption=Größe\n"
    "LabelColorGif.Caption=Farben\n"
    "[FrmWaterMark]\n"
    "BtnLoadImage.Caption=Bild laden\n"
    "BtnText.Caption=Textwasserzeichen\n"
    "BtnClear.Caption=Entfernen\n"
    "LabelSize.Caption=Größe\n"
    "LabelWidth.Caption=Breite\n"
    "LabelHeight.Caption=Höhe\n"
    "LabelPos.Caption=Position\n"
    "BtnOk.Caption=OK\n"
    "BtnCancel.Caption=Abbrechen\n"
    "[FrmTextWatermark]\n"
    "LabelInfo1.Caption=Klicken Sie auf 'Text hinzufügen' und dann auf die Arbeitsfläche, um ein Textobjekt "
    "hinzuzufügen. Sie können mehrere Textobjekte hinzufügen.\n"
    "LabelInfo2.Caption=Doppelklicken Sie auf ein Textobjekt in der Arbeitsfläche, um seinen Text zu "
    "bearbeiten.\n"
    "LabelInfo3.Caption=Wählen Sie ein Textobjekt aus und stellen Sie seine Eigenschaften ein.\n"
    "BtnAdd.Caption=Text hinzufügen\n"
    "LabelWidth.Caption=Breite\n"
    "LabelHeight.Caption=Höhe\n"
    "LabelTransp.Caption=Durchsichtigkeit\n"
    "LabelBkColor.Caption=Hintergrundfarbe\n"
    "CheckBoxShadow.Caption=Schatten\n"
    "BtnOk.Caption=OK\n"
    "BtnCancel.Caption=Abbrechen\n";

// Adds the language as "German" to the program folder's Languages (listed after English), in the
// ANSI code page as language files are.
inline void AddLongTextLanguage(const std::filesystem::path& programFolder) {
    std::filesystem::create_directories(programFolder / "Languages");
    std::ofstream(programFolder / "Languages/Lug.idx", std::ios::binary) << "English\r\nGerman\r\n";
    std::ofstream(programFolder / "Languages/German.isl", std::ios::binary)
        << clipmint::Utf8ToAnsi(kLongTextLanguage);
}

namespace detail {

inline int DrawFlags(clipmint::TCaptionWrap wrap) {
    switch (wrap) {
    case clipmint::TCaptionWrap::Words:
        return Qt::TextWordWrap;
    case clipmint::TCaptionWrap::Anywhere:
        return Qt::TextWrapAnywhere;
    case clipmint::TCaptionWrap::None:
        break;
    }
    return 0;
}

// Whether text drawn in font with the flags fits in the rectangle, as Qt's own text drawing lays it out.
inline void ExpectTextFits(const QFont& font, const QString& text, int flags, const QRect& r) {
    const QRect need =
        QFontMetrics(font).boundingRect(QRect(0, 0, std::max(1, r.width()), 100000), flags, text);
    EXPECT_LE(need.width(), r.width()) << "text cut at the side";
    EXPECT_LE(need.height(), r.height()) << "text cut at the bottom";
}

// The control lies inside its parent and covers no other shown control beside it (a control it lies
// on entirely is its background).
inline void ExpectInsideParentAndAlone(QWidget& window, const QWidget& w) {
    const QWidget* parent = w.parentWidget();
    EXPECT_TRUE(parent->contentsRect().contains(w.geometry()))
        << "outside its parent: " << w.x() << "," << w.y() << " " << w.width() << "x" << w.height();
    for (QObject* o : parent->children()) {
        auto* s = qobject_cast<QWidget*>(o);
        if (!s || s == &w || s->isWindow() || !s->isVisibleTo(&window) ||
            s->geometry().contains(w.geometry()))
            continue;
        EXPECT_FALSE(s->geometry().intersects(w.geometry())) << "covers " << s->objectName().toStdString();
    }
}

} // namespace detail

// Every shown label and check box of the window with a text shows it whole, lies inside its parent
// and covers no other shown control beside it (a control it lies on entirely is its background).
inline void ExpectCaptionsWhole(QWidget& window) {
    for (QWidget* w : window.findChildren<QWidget*>()) {
        auto* captioned = dynamic_cast<clipmint::ICaptioned*>(w);
        if (!w->isVisibleTo(&window) || !captioned || captioned->Caption().isEmpty())
            continue; // a label without text is a strip the user drags or clicks
        if (auto* l = qobject_cast<clipmint::TLabel*>(w)) {
            SCOPED_TRACE(l->objectName().toStdString() + " \"" + l->text().toStdString() + "\"");
            const int flags = l->wordWrap() ? Qt::TextWordWrap : detail::DrawFlags(l->CaptionFit().Wrap);
            detail::ExpectTextFits(l->CaptionFont(), l->text(), flags, l->contentsRect());
        } else if (auto* c = qobject_cast<clipmint::TCheckBox*>(w)) {
            SCOPED_TRACE(c->objectName().toStdString() + " \"" + c->text().toStdString() + "\"");
            detail::ExpectTextFits(c->CaptionFont(), c->text(), detail::DrawFlags(c->CaptionFit().Wrap),
                                   c->CaptionRect());
        } else if (!qobject_cast<clipmint::TAALabel*>(w)) {
            continue;
        }
        SCOPED_TRACE(w->objectName().toStdString());
        detail::ExpectInsideParentAndAlone(window, *w);
    }
}

// Every shown push button of the window with a text shows it whole on one line inside its frame, lies
// inside its parent and covers no other shown control beside it.
inline void ExpectButtonTextsWhole(QWidget& window) {
    for (QPushButton* b : window.findChildren<QPushButton*>()) {
        if (!b->isVisibleTo(&window) || b->text().isEmpty())
            continue;
        SCOPED_TRACE(b->objectName().toStdString() + " \"" + b->text().toStdString() + "\"");
        QStyleOptionButton o;
        o.initFrom(b);
        o.text = b->text();
        if (b->autoDefault())
            o.features |= QStyleOptionButton::AutoDefaultButton;
        const QRect inside = b->style()->subElementRect(QStyle::SE_PushButtonContents, &o, b);
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), inside.width()) << "text cut at the sides";
        detail::ExpectInsideParentAndAlone(window, *b);
    }
}

} // namespace testsupport
