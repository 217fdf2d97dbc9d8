#pragma once

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/decode_ahead.h"
#include "app/picture_box.h"
#include "app/streamed_picture.h"
#include "platform/picture_image.h"
#include "show/card_sequencer.h"
#include "show/show_stage.h"

class QScreen;

namespace brisolo {

class ScreenSaverInhibitor;

// What only a test or a benchmark chooses for a show window.
struct ShowWindowChoices {
    // The reveals the steps run; the effects library's when none.
    RevealPort* reveals = nullptr;
    // Whether the picture the next step expects is decoded while the slide before it stands
    // (off to measure a step that decodes).
    bool decodeAhead = true;
};

// The full-screen show window. It owns one show: its run state, the two picture boxes, the
// file list of the extraction folder and the step timer; the card sequencer decides what
// goes on the screen and when.
class ShowWindow final : public QWidget, public ShowStage {
    Q_OBJECT

  public:
    // mainWindow is made visible again when the show ends.
    ShowWindow(AppContext& app, QWidget* mainWindow, ShowWindowChoices choices = {});
    ~ShowWindow() override;

    // Runs the opening sequence on the given screen. The window comes up with the first
    // picture in place.
    void Open(const ShowOpening& opening, QScreen* screen);
    // Stops the step timer, makes the main window visible and closes this window.
    void EndTheShow();

    ShowSequencer& sequencer() { return sequencer_; }
    const QImage& Picture1() const { return picture1_; }
    const std::vector<std::string>& File1() const { return files_; }
    // Returns once no picture is being decoded ahead.
    void WaitForDecodeAhead() { ahead_.Wait(); }

    // ShowStage
    void SetBackgroundColor(uint32_t colorBgr) override;
    void ListFiles() override;
    const std::vector<std::string>& Files() const override { return files_; }
    const std::string& Folder() const override { return app_.paths.extractionFolder; }
    void ExpectLoad(const std::string& name) override;
    PixelSize LoadPicture1(const std::string& name) override;
    PixelSize LoadPicture2(const std::string& name) override;
    void AssignPicture2() override;
    void PlacePicture2(const Box& box) override;
    Surface& Picture2Surface() override { return *Picture2; }
    const Surface& Picture1Surface() override { return picture1Surface_; }
    double ScreenWidthTwips() const override;
    double ScreenHeightTwips() const override;
    double TwipsPerPixel() const override;
    void SetTimerInterval(int32_t ms) override;
    void EnableTimer() override;
    void Yield() override;
    bool ShowEnded() const override { return ended_; }
    void EndShow() override { EndTheShow(); }

  signals:
    // The window has closed; whoever opened it may now delete it.
    void closed();

  protected:
    void paintEvent(QPaintEvent* event) override;
    QPaintEngine* paintEngine() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QString PathOf(const std::string& name) const;
    // For a picture's size, the area of it that the show can put on the screen.
    JpegDecoder::VisiblePart VisiblePart() const;
    void ComeOnScreen();
    // Brings the window on the screen, if it is not, and returns once the window system shows
    // it; false when the show has ended.
    bool BeOnScreen();
    // The box's place in the window for a box of this size and place.
    static QRect BoxRect(const Box& box, double twipsPerPixel, double twipsPerLogical);
    // For a picture's size, where it goes in the window when it can go there as it decodes:
    // no reveal follows, and the box stands now where the picture would stand, centred or
    // not, so the step moves nothing. Empty when no picture can go on the window now.
    StreamedPicture::Place StreamedPlace();
    // The numbers VisiblePart() is computed from.
    DecodeAhead::Place AheadPlace() const;
    // Finds out once, on the window made, whether pictures can go to it from shared memory.
    void TryPicturePut();

    AppContext& app_;
    QPointer<QWidget> mainWindow_;
    PictureBox* Picture2 = nullptr;
    QTimer* Timer1 = nullptr;
    // Before the loader, whose pool frees its buffers through it.
    std::shared_ptr<WindowPicturePut> picturePut_;
    bool picturePutTried_ = false;
    // Made with picturePut_: it puts the bands of the pictures that go on the window.
    std::unique_ptr<BandPutter> bandPutter_;
    PictureLoader loader_;        // before the pictures, whose buffers it takes back
    DecodeAhead ahead_{loader_};  // after the loader, which its thread uses
    const bool decodeAhead_;
    // The load the first step expects, heard before the window was on the screen.
    std::optional<std::string> expectedBeforeShown_;
    // The picture that went to the screen while it decoded, and the box it went to.
    struct Streamed {
        qint64 key;
        QRect box;
    };
    std::optional<Streamed> streamed_;
    // The reveals, drawn only on the window the window system shows.
    class OnScreenReveals final : public RevealPort {
      public:
        OnScreenReveals(ShowWindow& window, RevealPort& effects)
            : window_(window), effects_(effects) {}
        void RunTransition(int16_t transitionKind, Surface& dest, const Surface& source, int width,
                           int height, int32_t budgetMs) override;
        void OutwardReveal(Surface& dest, const Surface& source, int16_t width, int16_t height,
                           int16_t step, int32_t budgetMs, int32_t limitMs, BoxShiftPort& box,
                           int16_t boxLeftStep, int16_t boxWidthStep) override;

      private:
        ShowWindow& window_;
        RevealPort& effects_;
    };
    // The sounds, opened at the first the show plays: a deck without sounds leaves the audio
    // libraries unloaded, some megabytes of the show's memory.
    class SoundsOnUse final : public ShowSoundPort {
      public:
        explicit SoundsOnUse(AppContext& app) : app_(app) {}
        void PlayCardSound(const std::string& name, const std::vector<std::string>& files,
                           const std::string& folder, ErrorReport& report) override {
            app_.Sound().cards().PlayCardSound(name, files, folder, report);
        }
        // Nothing plays before the sound is opened.
        void StopAlias() override {
            if (app_.sound) app_.sound->cards().StopAlias();
        }

      private:
        AppContext& app_;
    };
    EffectsRevealer revealer_;
    OnScreenReveals reveals_;
    SoundsOnUse sounds_{app_};
    ShowSequencer sequencer_;
    QImage picture1_;
    std::string picture1Name_;  // the file Picture1's picture came from
    ImageSurface picture1Surface_{&picture1_};
    std::vector<std::string> files_;
    QRect screenArea_;
    int32_t timerInterval_ = kTimerDesignIntervalMs;
    bool ended_ = false;
    std::unique_ptr<ScreenSaverInhibitor> inhibitor_;
    QTimer* pointerTimer_ = nullptr;  // hides the pointer a while after it last moved
    QPointF lastPointer_{-1, -1};
};

}  // namespace brisolo
