#pragma once
// TWaitCursor: the wait cursor over every window of the program while a block that holds the event loop
// runs (a long render), put back when the block ends, also after an error. Scopes nest.
#include <QApplication>
#include <QCursor>

namespace clipmint {

class TWaitCursor {
  public:
    TWaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace clipmint
