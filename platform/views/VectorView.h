#pragma once
// TVectorView: a layered view with text objects over its background layer. Objects are addressed by
// handle; handle -1 is the template the next placed object copies. The mouse selects (Shift adds,
// a rubber band selects what it touches), drags the selection, places a text in "place text" mode,
// and a double click edits a text in place. FlattenObjects paints the objects into layer 0.
#include <QLineEdit>
#include <functional>
#include <map>
#include <vector>

#include "platform/views/LayeredView.h"
#include "platform/views/VectorDesign.h"

namespace clipmint {

enum class TMouseInteractVt { miObjectSelect, miPutText };

// The screen resolution fonts are measured at: a point is 96 / 72 pixels.
inline constexpr int kScreenPixelsPerInch = 96;
int FontHeightFromPoints(int points);
int FontPointsFromHeight(int height);

// Paints a text object (and its shadow) antialiased, in the painter's coordinates.
void PaintTextObject(QPainter& p, const TVectorObject& o);
// Whether the object is a text with something to see: a character other than white space.
bool HasVisibleText(const TVectorObject& o);

class TVectorView : public TLayeredView {
    Q_OBJECT
  public:
    static constexpr int kTemplate = -1;

    explicit TVectorView(QWidget* parent, const QString& name = {});

    // ---- objects
    int ObjectsCount() const { return static_cast<int>(order_.size()); }
    // The handle of the i-th object, in the order they were added.
    int ObjectHandle(int index) const { return order_.at(static_cast<size_t>(index)); }
    bool HasObject(int handle) const { return handle == kTemplate || objects_.count(handle) != 0; }
    // The object (or the template); raises std::out_of_range for an unknown handle.
    TVectorObject& Object(int handle);
    const TVectorObject& Object(int handle) const;
    TObjectKind ObjectKind(int handle) const { return Object(handle).Kind; }
    void SetObjectKind(int handle, TObjectKind kind) { Object(handle).Kind = kind; }
    const TObjectFont& ObjectFont(int handle) const { return Object(handle).Font; }
    void ObjectFontFrom(int handle, const TObjectFont& font);
    // The angle in degrees; kept as tenths of a degree, truncated, within -90..90.
    double ObjectTextAngle(int handle) const { return Object(handle).AngleTenths / 10.0; }
    void SetObjectTextAngle(int handle, double degrees);
    bool ObjectShadow(int handle) const { return Object(handle).Shadow; }
    void SetObjectShadow(int handle, bool on);
    // Adds a copy of the template at (x, y) in layer 0's pixels; returns the new handle.
    int AddNewObjectAt(int x, int y);
    // Adds an object as it is; returns its handle.
    int AddObject(const TVectorObject& o);
    void RemoveObject(int handle);
    void RemoveAllObjects();
    void MoveObject(int handle, int dx, int dy);

    // ---- selection, in the order the objects were selected
    int SelectedObjectsCount() const { return static_cast<int>(selected_.size()); }
    int SelectedObject(int i) const { return selected_.at(static_cast<size_t>(i)); }
    bool IsSelected(int handle) const;
    void AddSelectObject(int handle);
    void UnSelAllObjects();

    // ---- mouse mode and in-place editing
    TMouseInteractVt MouseInteractVt() const { return mode_; }
    void SetMouseInteractVt(TMouseInteractVt mode) { mode_ = mode; }
    // The object whose text is being edited, or -1; setting -1 ends the editing, keeping the text.
    // An object whose editing ends without visible text is removed. Enter in the editor ends it too.
    int EditingObject() const { return editing_; }
    void SetEditingObject(int handle);

    // ---- the design
    // Paints every object, antialiased and with its shadow, into layer 0; where layer 0 has an alpha
    // plane each object is merged with its own coverage.
    void FlattenObjects();
    // Pixels of layer 0 whose colour lies within lo..hi (each channel) get the alpha (the plane is
    // created when missing).
    void SetAlphaForColorRange(TBGR lo, TBGR hi, uint8_t alpha);
    // Layer 0 and all objects, as the design file keeps them.
    TVectorDesign Design() const;
    // Saves layer 0 and all objects; raises when the file cannot be written (the old file stays).
    void SaveObjectsFile(const std::string& fileName) const;
    // Replaces layer 0 and the objects by the file's; false (nothing changed) for a bad file, with the
    // reason in why when given.
    bool LoadObjectsFile(const std::string& fileName, std::string* why = nullptr);

    // Fires when a placed object was added, when the selection changed, and on key presses.
    std::function<void(int handle)> OnNewObject;
    std::function<void()> OnSelectObject;
    std::function<void(int key, Qt::KeyboardModifiers mods)> OnKeyDown;

  protected:
    void PaintOverlay(QPainter& p) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    int ObjectAt(QPointF contentPoint) const;
    void SelectionChanged();
    // Grows the object's box to hold its text.
    void FitBoxToText(TVectorObject& o) const;

    std::map<int, TVectorObject> objects_;
    std::vector<int> order_;
    std::vector<int> selected_;
    TVectorObject template_;
    int nextHandle_ = 0;
    TMouseInteractVt mode_ = TMouseInteractVt::miObjectSelect;
    int editing_ = -1;
    QLineEdit* editor_ = nullptr;
    // Mouse gestures
    bool dragging_ = false;
    bool banding_ = false;
    QPointF pressAt_;
    QPointF lastAt_;
};

} // namespace clipmint
