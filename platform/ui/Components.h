#pragma once
// Non-visual components a form owns: the image list, the popup menu with its items, and the open and
// save dialog components that keep their settings (filter, default extension, chosen file).
#include <QAction>
#include <QImage>
#include <QMenu>
#include <QObject>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/UiServices.h"

namespace clipmint {

// Pictures of one size, added whole or cut from a wider strip.
class TImageList : public QObject {
    Q_OBJECT
  public:
    TImageList(QObject* owner, const QString& name, int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return static_cast<int>(images_.size()); }
    const QImage& Image(int i) const { return images_.at(static_cast<size_t>(i)); }
    // Cuts the picture into images of the list's size, left to right (a picture twice as wide adds
    // two), the given colour made transparent. Returns the index of the first added image.
    int AddMasked(const QImage& picture, QColor transparent);
    // Adds one picture scaled to the list's size.
    int Add(const QImage& picture);
    void Clear() { images_.clear(); }

  private:
    int width_;
    int height_;
    std::vector<QImage> images_;
};

// A menu item with the original's tag and image index.
class TMenuItem : public QAction {
    Q_OBJECT
  public:
    TMenuItem(QObject* owner, const QString& name);
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index, const TImageList* images);

    TNotifyEvent OnClick;

  private:
    int tag_ = 0;
    int imageIndex_ = -1;
};

class TPopupMenu : public QMenu {
    Q_OBJECT
  public:
    TPopupMenu(QWidget* owner, const QString& name);
    void SetImages(const TImageList* images) { images_ = images; }
    const TImageList* Images() const { return images_; }
    // Appends an item owned by the menu.
    TMenuItem* AddItem(const QString& name, const QString& caption, int tag, int imageIndex, bool radio);
    std::vector<TMenuItem*> Items() const;
    void Popup(const QPoint& globalPos) { popup(globalPos); }

  private:
    const TImageList* images_ = nullptr;
};

// The open and save dialog components. Execute asks through the form's dialogs and keeps the answer.
class TFileDialog : public QObject {
    Q_OBJECT
  public:
    TFileDialog(QObject* owner, const QString& name, bool save);
    QString Filter() const { return request_.filter; }
    void SetFilter(const QString& f) { request_.filter = f; }
    QString DefaultExt() const { return request_.defaultExt; }
    void SetDefaultExt(const QString& e) { request_.defaultExt = e; }
    QString Title() const { return request_.title; }
    void SetTitle(const QString& t) { request_.title = t; }
    void SetMustExist(bool on) { request_.mustExist = on; }
    void SetAskOverwrite(bool on) { request_.askOverwrite = on; }
    QString FileName() const { return request_.fileName; }
    void SetFileName(const QString& f) { request_.fileName = f; }
    const TFileDialogRequest& Request() const { return request_; }
    bool Execute(IDialogs& dialogs, QWidget* parent);

  private:
    bool save_;
    TFileDialogRequest request_;
};

} // namespace clipmint
