#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/surface.h"
#include "platform/picture_presenter.h"

namespace brisolo {

// The display box Picture2: a widget that shows its canvas at one canvas pixel per logical
// pixel and is itself the surface the reveals draw on. What a reveal step drew goes to its
// presenter in Flush(), as the rectangles the step drew and nothing between them; the
// presenter puts it on the screen with the screen's next frame.
class PictureBox final : public QWidget, public Surface {
    Q_OBJECT

  public:
    // `route` and `frames` choose the way to the screen and its frames (by default the
    // window system's own way, at the refresh rate of the screen the box is on).
    explicit PictureBox(QWidget* parent, PresentRoute route = PresentRoute::WindowSystem,
                        std::shared_ptr<FrameClock> frames = nullptr);
    ~PictureBox() override;

    // The box takes this picture and its size.
    void SetPicture(const QImage& picture);
    // The box takes a picture that is on the screen already, put there past the backing
    // store: nothing is painted again, and the store catches up when the window system asks
    // for the window's pixels.
    void SetShownPicture(const QImage& picture);
    // The box's inner size in picture pixels; the reveals draw inside it only. Area that
    // the box gains shows the background until something is drawn there.
    void SetInnerSize(int width, int height);
    void SetFill(const QColor& colour) { fill_ = colour; }

    int Width() const override { return innerWidth_; }
    int Height() const override { return innerHeight_; }
    uint32_t* Row(int y) override {
        // QImage::scanLine() checks for sharing at every call; the rays ask for rows by the
        // thousand a step, so the box takes its own copy once and keeps its address.
        if (!writable_) TakeWritableCanvas();
        return reinterpret_cast<uint32_t*>(writable_ + y * stride_);
    }
    const uint32_t* Row(int y) const override {
        return reinterpret_cast<const uint32_t*>(canvas_.constScanLine(y));
    }
    void Damage(int x, int y, int w, int h) override { damage_.push_back(QRect(x, y, w, h)); }
    void Moved(int x, int y, int w, int h, int dx, int dy) override;
    void Flush() override;
    // Where the way to the screen has memory it sends from, the canvas goes there, at the
    // box's place, so that a step's put copies no pixel of its own.
    void ExpectScatteredSteps() override;
    void BeginSteps(const Surface& picture, int width, int height) override;
    void EndSteps() override;

    // Set when the box moved or changed size since it was last painted whole: the next
    // reveal or flush then repaints the area the box left and the box at its new place.
    void NoteGeometryChange(const QRect& before);

    // Returns once the display server has drawn everything the box has flushed, so that
    // Qt's drawing and any other client's request come after it.
    void SettleScreen();

    // Has the box's way to the screen draw the whole window, the box and the window's
    // background around it, where that way can: the window's backing store is then never
    // painted, and its memory never touched. Only for a window that shows nothing but the box.
    void DrawWindowPastStore();
    // Paints the box now, or with the next paints.
    void Redraw();
    void RedrawLater();
    // Where the window is drawn so, draws `area` of the window (its coordinates): the box's
    // area as the box, the rest in the box's fill colour; true then.
    bool DrawOnWindow(const QRegion& area);
    // Such a window's widgets are painted without a painter of Qt's, and ask for none.
    QPaintEngine* paintEngine() const override;

    int flushes() const { return flushes_; }
    // How the box's steps reach the screen.
    QString presentPath() const { return presenter_ ? presenter_->PathName() : "repaints"; }
    // The frames that went to the screen.
    int presents() const { return presenter_ ? presenter_->presents() : 0; }
    // Whether the canvas lies in the memory the puts send, so that they copy nothing.
    bool canvasInServerImage() const { return canvasShared_; }
    // The pixels that flushes put on the screen past the backing store.
    int64_t clippedPutPixels() const { return presenter_ ? presenter_->pixelsPut() : 0; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Top to bottom, and left to right within a row.
    void SortByRow(std::vector<QRect>& rects);
    // Joins rectangles that touch within a row and tells whether the sorted rectangles are
    // a region's bands as they stand: apart, and of one height in each row. Where not, the
    // rectangles still cover what they covered.
    static bool FormBands(std::vector<QRect>& rects);
    // The step's rectangles as one region of the box, overlaps counted once.
    QRegion TakeDamage();
    // The box moved from `before`: that area and the box are painted anew.
    void RepaintMoved(const QRect& before);
    // A paint of `area` (box coordinates) is on its way to the screen.
    void NotePainted(const QRegion& area);
    // Whether the window draws the box by the way to the screen: Qt gives such a window's
    // paint events to the window alone, not to the widgets in it.
    bool DrawnByWindow() const;
    // The presenter of the box's window, made once the window is on its way to the screen.
    PicturePresenter* Presenter();
    BoxPixels Pixels() const { return {canvas_, QRect(0, 0, innerWidth_, innerHeight_), fill_}; }
    // The canvas takes its pixels out of the shared image into memory of its own.
    void LeaveServerImage();
    // Sets writable_ and stride_ to the canvas's own pixels, which then lie in padded rows.
    void TakeWritableCanvas();

    QImage canvas_;
    uint8_t* writable_ = nullptr;  // the canvas's own pixels once Row() has asked for them
    qsizetype stride_ = 0;
    int innerWidth_ = 0;
    int innerHeight_ = 0;
    QColor fill_;
    std::vector<QRect> damage_;
    std::vector<QRect> sorted_;        // SortByRow's room, kept between steps
    std::vector<uint32_t> rowStarts_;  // likewise
    std::vector<PictureMove> shifts_;  // the step's moves, in their order
    bool damagedAll_ = false;
    QRect movedFrom_;
    PresentRoute route_;
    std::shared_ptr<FrameClock> frames_;
    std::unique_ptr<PicturePresenter> presenter_;
    bool canvasShared_ = false;  // the canvas lies in the presenter's memory
    int flushes_ = 0;
};

}  // namespace brisolo
