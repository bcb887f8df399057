// The shared main window's language switch: the menu of the installed languages and applying one.
#include <QFileInfo>

#include "app/core/Languages.h"
#include "app/shell/MainFormBase.h"
#include "platform/core/FlagScope.h"
#include "platform/ui/CaptionFit.h"
#include "platform/ui/FormRelabel.h"

namespace clipmint {

namespace {

const QColor kFlagTransparent(255, 0, 255);
// The room kept free between the title and what follows it in the title strip.
constexpr int kTitleGap = 6;

} // namespace

QString TMainFormBase::LanguageFile(const QString& name) const {
    const std::string found = FindLanguageFile(appDir_.toStdString(), name.toStdString(), ".isl");
    return QString::fromStdString(found);
}

void TMainFormBase::BuildLanguageMenu() {
    const QImage defaultFlag = ui_.ImageLanguage->Picture();
    for (const TLanguage& lang : ReadLanguageIndex(appDir_.toStdString())) {
        const QString name = QString::fromStdString(lang.Name);
        const int index = static_cast<int>(LanguageNames.size());
        QImage flag;
        if (!lang.FlagFile.empty())
            flag.load(QString::fromStdString(lang.FlagFile));
        if (!flag.isNull())
            ui_.ImageListLanguage->AddMasked(flag, kFlagTransparent);
        else
            ui_.ImageListLanguage->Add(defaultFlag);
        TMenuItem* item =
            ui_.PopupMenuLanguage->AddItem(QStringLiteral("PM_") + name, name, index, index, true);
        item->OnClick = Handler([this, item] { LanguageMenuClick(item); });
        LanguageNames << name;
    }
}

TMenuItem* TMainFormBase::FindLanguageMenuItem(const QString& name) const {
    const int i = static_cast<int>(LanguageNames.indexOf(name)); // exact, as the lookup must be
    const auto items = ui_.PopupMenuLanguage->Items();
    if (i < 0 || i >= static_cast<int>(items.size()))
        return nullptr;
    return items[static_cast<size_t>(i)];
}

void TMainFormBase::LanguageMenuClick(TMenuItem* item) {
    if (item->Tag() >= 0 && item->Tag() < LanguageNames.size())
        ApplyLanguage(LanguageNames[item->Tag()]);
    program_->ClosePreview();
}

void TMainFormBase::ApplyLanguage(const QString& name) {
    TMenuItem* item = FindLanguageMenuItem(name);
    if (!item)
        return;
    const QString file = LanguageFile(name);
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    TFlagScope suppress(State.SuppressChange);

    CurrentLanguage = name;
    const QString title = QStringLiteral("Clipmint ") + AppVersion;
    Application::SetTitle(title);
    setWindowTitle(title);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    // A language file may replace the lists' items: each list keeps the choice it had.
    std::vector<std::pair<TComboBox*, int>> choices;
    for (TComboBox* list : findChildren<TComboBox*>())
        if (list->window() == this)
            choices.emplace_back(list, list->ItemIndex());

    program_->LoadMessages(file);
    LoadFormLanguage(*this, file);
    for (auto [list, index] : choices)
        list->SetItemIndex(index);
    DrawLanguageFlag(item->ImageIndex());
    ui_.Label1->SetCaption(ui_.LabelLanguage->Caption());
    ui_.LabelLanguage->move(365 - ui_.Label1->width(), ui_.LabelLanguage->y());
    ui_.ImageLanguage->move(ui_.LabelLanguage->x() - 21, ui_.ImageLanguage->y());
    program_->AfterRelabel(name);
    FitCaptions(*this);

    program_->LayoutSeparators();
    program_->ShowVideoInfo(State.VideoWidth <= 0);
    // The title ends before the language switch (without one, before the window's buttons).
    const int titleEnd = layout_.languageSwitch ? ui_.ImageLanguage->x() : ui_.BtnSysMinSize->x();
    ui_.LabelTitle->SetElideWidth(titleEnd - kTitleGap - ui_.LabelTitle->x());
    ui_.LabelTitle->SetCaption(title);
}

} // namespace clipmint
