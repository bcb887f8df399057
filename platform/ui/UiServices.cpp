#include "platform/ui/UiServices.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QUrl>

namespace clipmint {

namespace {

QMessageBox::StandardButton ToQt(TMsgResult r) {
    switch (r) {
    case TMsgResult::Yes:
        return QMessageBox::Yes;
    case TMsgResult::No:
        return QMessageBox::No;
    case TMsgResult::Cancel:
        return QMessageBox::Cancel;
    case TMsgResult::Ok:
        break;
    }
    return QMessageBox::Ok;
}

bool IsBlankOrControl(QChar c) {
    return c.unicode() <= 0x20;
}

// The room a title bar takes beside its text: the window's icon, its buttons and the frame.
constexpr int kTitleBarFrame = 120;

// Widens the box to its whole title; Qt sizes a message box for the title alone, but the desktop
// shows the program's name after it, in a bold letter, beside the frame's icon and buttons.
void FitTitle(QMessageBox& box) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int width =
        QFontMetrics(font).horizontalAdvance(ShownWindowTitle(box.windowTitle())) + kTitleBarFrame;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(),
                      0, 1, grid->columnCount());
}

// Widens the message boxes a file dialog shows of its own (whether to replace a file that exists, a
// file that is not found) to their whole title, as FitTitle does for the program's boxes.
class TDialogBoxTitleFit final : public QObject {
  public:
    explicit TDialogBoxTitleFit(QFileDialog& dialog) : QObject(&dialog) { dialog.installEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // A box is polished once, as it is first shown, its title and text set.
        if (e->type() == QEvent::ChildPolished)
            if (auto* box = qobject_cast<QMessageBox*>(static_cast<QChildEvent*>(e)->child()))
                FitTitle(*box);
        return QObject::eventFilter(watched, e);
    }
};

} // namespace

QString ShownWindowTitle(const QString& title) {
    const QString program = QGuiApplication::applicationDisplayName();
    if (program.isEmpty() || title.endsWith(program))
        return title.isEmpty() ? QCoreApplication::applicationName() : title;
    return title.isEmpty() ? program : title + QStringLiteral(" \u2014 ") + program;
}

TMsgResult TQtDialogs::MessageBox(QWidget* parent, const QString& text, const QString& caption, TMsgIcon icon,
                                  TMsgButtons buttons, TMsgResult defaultButton) {
    QMessageBox box(parent);
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case TMsgIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case TMsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case TMsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case TMsgIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case TMsgIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    if (buttons == TMsgButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(defaultButton == TMsgResult::No ? QMessageBox::No : QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(ToQt(TMsgResult::Ok));
    }
    FitTitle(box);
    const int r = box.exec();
    if (r == QMessageBox::Yes)
        return TMsgResult::Yes;
    if (r == QMessageBox::No)
        return TMsgResult::No;
    return buttons == TMsgButtons::YesNo ? TMsgResult::No : TMsgResult::Ok;
}

QString ConvertFileFilter(const QString& vclFilter) {
    const QStringList parts = vclFilter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << (p.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : p.trimmed());
        const QString shown = QStringLiteral("(") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
        // A description that already shows its patterns ("GIF Image (*.gif)") keeps them once.
        const QString description = parts[i].trimmed();
        out << (description.endsWith(shown) ? description : description + QLatin1Char(' ') + shown);
    }
    return out.join(QStringLiteral(";;"));
}

std::optional<QString> TQtDialogs::OpenFile(QWidget* parent, const TFileDialogRequest& request) {
    QFileDialog dlg(parent, request.title, request.initialDir, ConvertFileFilter(request.filter));
    new TDialogBoxTitleFit(dlg);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!request.fileName.isEmpty())
        dlg.selectFile(request.fileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return dlg.selectedFiles().first();
}

std::optional<QString> TQtDialogs::SaveFile(QWidget* parent, const TFileDialogRequest& request) {
    QFileDialog dlg(parent, request.title, request.initialDir, ConvertFileFilter(request.filter));
    new TDialogBoxTitleFit(dlg);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(request.defaultExt);
    if (!request.askOverwrite)
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.fileName.isEmpty())
        dlg.selectFile(request.fileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return dlg.selectedFiles().first();
}

std::optional<QColor> TQtDialogs::ChooseColor(QWidget* parent, const QColor& initial) {
    const QColor c = QColorDialog::getColor(initial, parent);
    if (!c.isValid())
        return std::nullopt;
    return c;
}

bool TQtDialogs::OpenUrl(const QString& target) {
    // A bare file name is handed over as a local file; anything with a scheme as the address it is.
    const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(target) : QUrl::fromUserInput(target);
    return QDesktopServices::openUrl(url);
}

bool ShellOpen(IDialogs& dialogs, const QString& target) {
    qsizetype b = 0, e = target.size();
    while (b < e && IsBlankOrControl(target[b]))
        ++b;
    while (e > b && IsBlankOrControl(target[e - 1]))
        --e;
    if (b == e)
        return false;
    // The untrimmed target goes on, as the caller gave it. The Windows "Open With" fallback for .htm
    // files has no counterpart on the Linux desktop; the desktop's own handler decides.
    return dialogs.OpenUrl(target);
}

} // namespace clipmint
