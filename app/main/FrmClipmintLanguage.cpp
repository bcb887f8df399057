// The main window's languages: the language menu, switching the interface to a language, and the
// layout that depends on the length of the texts.
#include <QFileInfo>

#include "app/core/Languages.h"
#include "app/main/FrmClipmint.h"
#include "platform/core/FlagScope.h"
#include "platform/ui/FormRelabel.h"

namespace clipmint {

namespace {

const QColor kFlagTransparent(255, 0, 255);

void SetFontNameAndSize(QWidget* w, const QFont& from) {
    QFont f = w->font();
    f.setFamily(from.family());
    f.setPointSize(from.pointSize());
    w->setFont(f);
}

void SetBold(QWidget* w, bool bold) {
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

} // namespace

QString TFrmClipmint::LanguageFile(const QString& name) const {
    const std::string found = FindLanguageFile(AppDir.toStdString(), name.toStdString(), ".isl");
    return QString::fromStdString(found);
}

void TFrmClipmint::BuildLanguageMenu() {
    const QImage defaultFlag = ImageLanguage->Picture();
    for (const TLanguage& lang : ReadLanguageIndex(AppDir.toStdString())) {
        const QString name = QString::fromStdString(lang.Name);
        const int index = static_cast<int>(LanguageNames.size());
        QImage flag;
        if (!lang.FlagFile.empty())
            flag.load(QString::fromStdString(lang.FlagFile));
        if (!flag.isNull())
            ImageListLanguage->AddMasked(flag, kFlagTransparent);
        else
            ImageListLanguage->Add(defaultFlag);
        TMenuItem* item = PopupMenuLanguage->AddItem(QStringLiteral("PM_") + name, name, index, index, true);
        item->OnClick = Handler([this, item] { LanguageMenuClick(item); });
        LanguageNames << name;
    }
}

TMenuItem* TFrmClipmint::FindLanguageMenuItem(const QString& name) const {
    const int i = static_cast<int>(LanguageNames.indexOf(name)); // exact, as the lookup must be
    const auto items = PopupMenuLanguage->Items();
    if (i < 0 || i >= static_cast<int>(items.size()))
        return nullptr;
    return items[static_cast<size_t>(i)];
}

void TFrmClipmint::LanguageMenuClick(TMenuItem* item) {
    if (item->Tag() >= 0 && item->Tag() < LanguageNames.size())
        ApplyLanguage(LanguageNames[item->Tag()]);
    ClosePreview();
}

void TFrmClipmint::LoadMessages(const QString& fileName) {
    clipmint::LoadMessages(fileName.toStdString(), Messages);
}

void TFrmClipmint::ApplyLanguage(const QString& name) {
    TMenuItem* item = FindLanguageMenuItem(name);
    if (!item)
        return;
    const QString file = LanguageFile(name);
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    TFlagScope suppress(SuppressChange);

    CurrentLanguage = name;
    const QString title = QStringLiteral("Clipmint ") + AppVersion;
    Application::SetTitle(title);
    setWindowTitle(title);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    const int frameIndex = ComboBoxFrameCount->ItemIndex();
    const int colorIndex = ComboBoxColor->ItemIndex();

    LoadMessages(file);
    LoadFormLanguage(*this, file);
    DrawLanguageFlag(item->ImageIndex());
    Label1->SetCaption(LabelLanguage->Caption());
    LabelLanguage->move(365 - Label1->width(), LabelLanguage->y());
    ImageLanguage->move(LabelLanguage->x() - 21, ImageLanguage->y());
    ComboBoxFrameCount->SetItemIndex(frameIndex);
    ComboBoxColor->SetItemIndex(colorIndex);

    const bool chinese = name == QLatin1String("Chinese");
    if (chinese)
        setFont(QFont(QStringLiteral("微软雅黑"), 9));
    for (QWidget* w : std::initializer_list<QWidget*>{BtnOpen, BtnSave, BtnHelp, LabelGif})
        SetBold(w, !chinese);
    for (QWidget* w : std::initializer_list<QWidget*>{
             BtnOpen, BtnSave, BtnHelp, LabelGif, LabelWait, BtnCancel, LabelTitle, LabelLanguage,
             BtnSetStart, BtnSetEnd, LabelStep1, LabelStep2, LabelStep3, LabelStep4, BtnPreview, BtnWM})
        SetFontNameAndSize(w, font());
    for (TLabel* l : {LabelGif, LabelWait, LabelStep1, LabelStep2, LabelStep3, LabelStep4})
        l->AdjustBounds();

    // The empty-state block: the open picture and the four hints centred together in the video panel.
    LabelStep2->SetWordWrap(false);
    LabelStep2->SetAutoSize(true);
    int u = (PanelVideo->width() - ImageViewBk->width() - LabelStep2->width() - 20) / 2;
    if (u < PanelViewBk->x()) {
        LabelStep2->SetAutoSize(false);
        LabelStep2->SetWordWrap(true);
        LabelStep2->resize(PanelViewBk->width() - ImageViewBk->width() - 20, 36);
        u = PanelViewBk->x();
    }
    ImageViewBk->move(u, ImageViewBk->y());
    LabelStep1->move(u + ImageViewBk->width() + 20, LabelStep1->y());
    for (TLabel* l : {LabelStep2, LabelStep3, LabelStep4})
        l->move(LabelStep1->x(), l->y());
    LabelStep3->move(LabelStep3->x(), LabelStep2->y() + LabelStep2->height() + 6);
    LabelStep4->move(LabelStep4->x(), LabelStep3->y() + 22);

    LayoutSeparators();
    LabelTitle->SetCaption(title);
}

} // namespace clipmint
