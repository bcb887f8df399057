/*
 * Implements the form's non-visual components. The image list stores ARGB32 images of one size,
 * either cut from a wider strip with one colour keyed out or scaled from a whole picture. Menu
 * items forward Qt's triggered signal to an optional OnClick and take their icon from an image
 * list at the moment their index is set. The popup menu creates, owns and lists such items.
 * TFileDialog asks for a file through an IDialogs service and keeps its settings between calls,
 * changing its stored file name only when a name is accepted.
 */
#include "platform/ui/Components.h"

#include <QFileInfo>
#include <QPainter>

namespace clipmint {

// ---- TImageList

TImageList::TImageList(QObject* owner, const QString& name, int width, int height)
    : QObject(owner), width_(width), height_(height) {
    setObjectName(name);
}

int TImageList::AddMasked(const QImage& picture, QColor transparent) {
    // On a null picture, or a list with no size, nothing is added and the returned index equals
    // Count(), one past the last image.
    const int first = Count();
    if (picture.isNull() || width_ <= 0 || height_ <= 0)
        return first;
    QImage src = picture.convertToFormat(QImage::Format_ARGB32);
    // Only the RGB bits are compared, so a pixel of the key colour matches whatever its alpha, and
    // each match becomes fully transparent.
    const QRgb key = transparent.rgb() & 0xFFFFFF;
    for (int y = 0; y < src.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(src.scanLine(y));
        for (int x = 0; x < src.width(); ++x)
            if ((row[x] & 0xFFFFFF) == key)
                row[x] = 0;
    }
    // Only whole multiples of the width are cut and a narrower remainder is dropped, yet a picture
    // narrower than one image still gives one piece. Example: width_ 16 and a 40-pixel strip give
    // two pieces, columns 0–15 and 16–31.
    const int pieces = std::max(1, src.width() / width_);
    for (int i = 0; i < pieces; ++i) {
        QImage piece(width_, height_, QImage::Format_ARGB32);
        // Filled transparent first, so a source shorter than height_ leaves the rest of the piece
        // clear.
        piece.fill(Qt::transparent);
        QPainter p(&piece);
        p.drawImage(QPoint(0, 0), src, QRect(i * width_, 0, width_, height_));
        p.end();
        images_.push_back(piece);
    }
    return first;
}

int TImageList::Add(const QImage& picture) {
    // Stretched to the list's size with the aspect ratio ignored.
    images_.push_back(picture.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_ARGB32));
    return Count() - 1;
}

// ---- TMenuItem, TPopupMenu

TMenuItem::TMenuItem(QObject* owner, const QString& name) : QAction(owner) {
    setObjectName(name);
    // OnClick is looked up on each trigger, so it can be set or replaced after the item is built.
    connect(this, &QAction::triggered, this, [this] {
        if (OnClick)
            OnClick();
    });
}

void TMenuItem::SetImageIndex(int index, const TImageList* images) {
    imageIndex_ = index;
    // With no list, or an index outside it, the icon is cleared, but the index is still kept and
    // reported by ImageIndex.
    if (images && index >= 0 && index < images->Count()) {
        setIcon(QIcon(QPixmap::fromImage(images->Image(index))));
    } else {
        setIcon(QIcon());
    }
}

TPopupMenu::TPopupMenu(QWidget* owner, const QString& name) : QMenu(owner) {
    setObjectName(name);
}

TMenuItem* TPopupMenu::AddItem(const QString& name, const QString& caption, int tag, int imageIndex,
                               bool radio) {
    auto* item = new TMenuItem(this, name);
    item->setText(caption);
    item->SetTag(tag);
    item->SetImageIndex(imageIndex, images_);
    // Only makes the item checkable; no action group is made here.
    item->setCheckable(radio);
    item->setIconVisibleInMenu(true);
    addAction(item);
    return item;
}

std::vector<TMenuItem*> TPopupMenu::Items() const {
    std::vector<TMenuItem*> out;
    // Only actions that are TMenuItem are returned, in menu order; other actions are skipped.
    for (QAction* a : actions())
        if (auto* m = qobject_cast<TMenuItem*>(a))
            out.push_back(m);
    return out;
}

// ---- TFileDialog

TFileDialog::TFileDialog(QObject* owner, const QString& name, bool save) : QObject(owner), save_(save) {
    setObjectName(name);
}

bool TFileDialog::Execute(IDialogs& dialogs, QWidget* parent) {
    // A working copy: a refused name is put into it to reopen the dialog, while request_ keeps its
    // settings until a name is accepted.
    TFileDialogRequest request = request_;
    for (;;) {
        const std::optional<QString> chosen =
            save_ ? dialogs.SaveFile(parent, request) : dialogs.OpenFile(parent, request);
        // On cancel or an empty answer FileName keeps its earlier value.
        if (!chosen || chosen->isEmpty())
            return false;
        QString name = *chosen;
        // The default extension is added only when saving and the chosen name has no suffix: with
        // defaultExt "txt", "notes" becomes "notes.txt", while "notes.md" stays.
        if (save_ && !request_.defaultExt.isEmpty() && QFileInfo(name).suffix().isEmpty()) {
            name += QLatin1Char('.') + request_.defaultExt;
            // The dialog asked about the name as typed: the file that will be replaced is asked about
            // here; No goes back to the dialog.
            if (request_.askOverwrite && QFileInfo::exists(name) &&
                dialogs.MessageBox(parent,
                                   QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                       .arg(QFileInfo(name).fileName()),
                                   QStringLiteral("Confirm Save As"), TMsgIcon::Warning, TMsgButtons::YesNo,
                                   TMsgResult::No) != TMsgResult::Yes) {
                // The dialog opens again showing the name with the extension added.
                request.fileName = name;
                continue;
            }
        }
        request_.fileName = name;
        return true;
    }
}

} // namespace clipmint
