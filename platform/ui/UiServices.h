#pragma once
// Everything the windows ask of the desktop (message boxes, file and colour dialogs, opening a web
// page) goes through IDialogs, so that tests can replace it with scripted answers.
#include <QColor>
#include <QString>
#include <optional>

class QWidget;

namespace clipmint {

enum class TMsgIcon { None, Error, Information, Question, Warning };
enum class TMsgButtons { Ok, YesNo };
enum class TMsgResult { Ok, Yes, No, Cancel };

// What an open or save dialog is asked for. The filter uses the "Description|*.a;*.b|..." form.
struct TFileDialogRequest {
    QString title;
    QString filter;
    QString defaultExt; // appended by a save dialog when the typed name has no extension
    QString initialDir;
    QString fileName;
    bool mustExist = false;    // open: only existing files
    bool askOverwrite = false; // save: ask before replacing a file
};

class IDialogs {
  public:
    virtual ~IDialogs() = default;
    virtual TMsgResult MessageBox(QWidget* parent, const QString& text, const QString& caption, TMsgIcon icon,
                                  TMsgButtons buttons, TMsgResult defaultButton) = 0;
    virtual std::optional<QString> OpenFile(QWidget* parent, const TFileDialogRequest& request) = 0;
    virtual std::optional<QString> SaveFile(QWidget* parent, const TFileDialogRequest& request) = 0;
    virtual std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial) = 0;
    // Hands a web address or a file to the desktop's default handler; false when the desktop has
    // nothing that opens it.
    virtual bool OpenUrl(const QString& target) = 0;
};

// The real dialogs of the desktop.
class TQtDialogs : public IDialogs {
  public:
    TMsgResult MessageBox(QWidget* parent, const QString& text, const QString& caption, TMsgIcon icon,
                          TMsgButtons buttons, TMsgResult defaultButton) override;
    std::optional<QString> OpenFile(QWidget* parent, const TFileDialogRequest& request) override;
    std::optional<QString> SaveFile(QWidget* parent, const TFileDialogRequest& request) override;
    std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial) override;
    bool OpenUrl(const QString& target) override;
};

// A window's title as the desktop shows it: Qt adds the program's name (the application's display name)
// after a title that does not already end with it.
QString ShownWindowTitle(const QString& title);

// "Video files|*.avi;*.mp4|All Files|*.*" in the form Qt's file dialogs take.
QString ConvertFileFilter(const QString& vclFilter);

// Opens a web page or file in the desktop's default program. A target that is empty once blanks and
// control characters are trimmed does nothing. Returns whether the target was handed over and opened.
bool ShellOpen(IDialogs& dialogs, const QString& target);

} // namespace clipmint
