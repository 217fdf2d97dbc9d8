// The presenter puts a reveal's steps on the screen at most once a frame: steps between two
// frames go out together as the union of what they changed, a frame in which nothing changed
// sends nothing, and the reveal's final step is its last frame. Driven by a frame clock of
// the test's own, or by the word of a window system that says when a frame is shown.
#include <QApplication>
#include <QBackingStore>
#include <QtTest>

#include "app/picture_box.h"
#include "effects/transition.h"
#include "platform/picture_presenter.h"
#include "support/base_fakes.h"

using namespace brisolo;

class TestFramePacing : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void stepsBetweenTwoFramesGoOutAsOneUnion();
    void aStepsMovesGoAsMovesOnlyInAFrameOfItsOwn();
    void theLastStepGoesOutAtOnce();
    void outsideARevealEveryFlushGoesOut();
    void aPathThatHearsFramesIsPacedByThemNotByTheClock();
    void whatQtPaintsBeneathACoveringPathGoesOnTopUntilTheStoreIsCurrent();
    void aPresentSlowerThanAFrameLeavesFramesOut();
    void aRevealInTheShowWindowKeepsItsSpanAndEndsOnItsPicture_data();
    void aRevealInTheShowWindowKeepsItsSpanAndEndsOnItsPicture();
    void aPartOfANewPictureShownLeavesTheRestToTheNextStep();

  private:
    QWidget* window_ = nullptr;
};

namespace {

constexpr int64_t kFrameUs = 16'667;  // 60 frames a second

// The effects' clock and the screen's frames in one: time moves only while someone waits.
class TestClock final : public Clock, public FrameClock {
  public:
    int64_t NowUs() override { return now_; }
    int64_t FrameUs() override { return kFrameUs; }
    void SleepUntilUs(int64_t us) override {
        if (us > now_) now_ = us;
    }
    int64_t now_ = 0;
};

// Keeps what each present asked the window system for.
class RecordingPath final : public PresentPath {
  public:
    struct Put {
        QRegion region;
        std::vector<PictureMove> moves;
        int64_t atUs;
    };
    // Each put takes `putUs` of the clock's time.
    explicit RecordingPath(TestClock& clock, int64_t putUs = 0) : clock_(clock), putUs_(putUs) {}
    const char* Name() const override { return "recording"; }
    bool Put(const BoxPixels&, const QRegion& region, QPoint,
             const std::vector<PictureMove>& moves) override {
        puts.push_back({region, moves, clock_.now_});
        clock_.now_ += putUs_;
        // A window system that says when a frame is shown has not shown this one yet.
        frameDone = false;
        return true;
    }
    bool HearsFrames() const override { return hearsFrames; }
    bool FrameDone() override { return frameDone; }
    bool Covers() const override { return covers; }
    void Withdraw() override { ++withdrawals; }
    std::vector<struct Put> puts;
    bool hearsFrames = false;
    bool frameDone = true;  // the window system's word, as the test gives it
    bool covers = false;
    int withdrawals = 0;

  private:
    TestClock& clock_;
    int64_t putUs_;
};

// A presenter over a recording path on a 200 x 150 canvas, its clock the test's.
struct PresenterRig {
    explicit PresenterRig(QWidget& window, int64_t putUs = 0)
        : clock(std::make_shared<TestClock>()),
          path(new RecordingPath(*clock, putUs)),
          presenter(window, std::unique_ptr<PresentPath>(path), clock) {}
    std::shared_ptr<TestClock> clock;
    RecordingPath* path;  // owned by the presenter
    PicturePresenter presenter;
    const QImage canvas{200, 150, QImage::Format_RGB32};
    const BoxPixels box{canvas, canvas.rect(), Qt::black};
};

}  // namespace

void TestFramePacing::init() {
    window_ = new QWidget;
    window_->setGeometry(0, 0, 200, 150);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
}

void TestFramePacing::cleanup() {
    delete window_;
    window_ = nullptr;
}

void TestFramePacing::stepsBetweenTwoFramesGoOutAsOneUnion() {
    PresenterRig rig(*window_);
    auto& clock = rig.clock;
    RecordingPath& puts = *rig.path;
    PicturePresenter& presenter = rig.presenter;
    const BoxPixels& box = rig.box;
    presenter.BeginFrames(box, QImage(), QPoint());
    clock->now_ = 1'000;
    presenter.Step(box, QRect(0, 0, 10, 10), {}, QPoint());  // the first frame's
    clock->now_ = 3'000;
    presenter.Step(box, QRect(20, 0, 10, 10), {}, QPoint());
    clock->now_ = 9'000;
    presenter.Step(box, QRect(40, 5, 10, 10), {}, QPoint());
    QCOMPARE(puts.puts.size(), size_t{1});
    clock->now_ = kFrameUs + 500;  // the next frame
    presenter.Step(box, QRect(60, 0, 5, 5), {}, QPoint());
    QCOMPARE(puts.puts.size(), size_t{2});
    QCOMPARE(puts.puts[1].region,
             QRegion(QRect(20, 0, 10, 10)) + QRect(40, 5, 10, 10) + QRect(60, 0, 5, 5));
    // Frames in which nothing changed send nothing, nor does the end of the reveal.
    clock->now_ = 3 * kFrameUs + 10;
    presenter.Step(box, QRegion(), {}, QPoint());
    clock->now_ = 5 * kFrameUs + 10;
    presenter.EndFrames(box);
    QCOMPARE(puts.puts.size(), size_t{2});
    QCOMPARE(presenter.presents(), 2);
}

void TestFramePacing::aStepsMovesGoAsMovesOnlyInAFrameOfItsOwn() {
    PresenterRig rig(*window_);
    auto& clock = rig.clock;
    RecordingPath& puts = *rig.path;
    PicturePresenter& presenter = rig.presenter;
    const BoxPixels& box = rig.box;
    const PictureMove slide{QRect(10, 0, 90, 150), QPoint(-2, 0)};
    presenter.BeginFrames(box, QImage(), QPoint());
    presenter.Step(box, QRect(100, 0, 2, 150), {slide}, QPoint());
    QCOMPARE(puts.puts.size(), size_t{1});
    QCOMPARE(puts.puts[0].moves.size(), size_t{1});
    QCOMPARE(puts.puts[0].region, QRegion(QRect(100, 0, 2, 150)));
    // A frame's first step goes with its moves.
    clock->now_ = kFrameUs;
    presenter.Step(box, QRect(98, 0, 2, 150), {slide}, QPoint());
    QCOMPARE(puts.puts.size(), size_t{2});
    QCOMPARE(puts.puts[1].moves.size(), size_t{1});
    // Two steps wait for one frame: the second would move pixels the screen was not sent.
    clock->now_ = kFrameUs + 1'000;
    presenter.Step(box, QRect(96, 0, 2, 150), {slide}, QPoint());
    clock->now_ = kFrameUs + 2'000;
    presenter.Step(box, QRect(94, 0, 2, 150), {slide}, QPoint());
    presenter.EndFrames(box);
    QCOMPARE(puts.puts.size(), size_t{3});
    QCOMPARE(puts.puts[2].moves.size(), size_t{0});
    QCOMPARE(puts.puts[2].region, QRegion(QRect(94, 0, 4, 150)) + slide.to);
}

void TestFramePacing::theLastStepGoesOutAtOnce() {
    PresenterRig rig(*window_);
    auto& clock = rig.clock;
    RecordingPath& puts = *rig.path;
    PicturePresenter& presenter = rig.presenter;
    const BoxPixels& box = rig.box;
    presenter.BeginFrames(box, QImage(), QPoint());
    clock->now_ = 2'000;
    presenter.Step(box, QRect(0, 0, 5, 5), {}, QPoint());
    clock->now_ = 4'000;
    presenter.Step(box, QRect(5, 0, 5, 5), {}, QPoint());
    clock->now_ = 6'000;
    presenter.Step(box, QRect(10, 0, 5, 5), {}, QPoint());
    presenter.EndFrames(box);
    QCOMPARE(puts.puts.size(), size_t{2});
    QCOMPARE(puts.puts[1].atUs, int64_t{6'000});
    QCOMPARE(puts.puts[1].region, QRegion(QRect(5, 0, 10, 5)));
}

void TestFramePacing::outsideARevealEveryFlushGoesOut() {
    PresenterRig rig(*window_);
    for (int i = 0; i < 3; ++i) rig.presenter.Step(rig.box, QRect(i * 10, 0, 5, 5), {}, QPoint());
    QCOMPARE(rig.path->puts.size(), size_t{3});
}

void TestFramePacing::aPathThatHearsFramesIsPacedByThemNotByTheClock() {
    PresenterRig rig(*window_);
    rig.path->hearsFrames = true;
    rig.presenter.BeginFrames(rig.box, QImage(), QPoint());
    rig.presenter.Step(rig.box, QRect(0, 0, 5, 5), {}, QPoint());
    QCOMPARE(rig.path->puts.size(), size_t{1});
    // Frames of the clock pass, but the window system has not shown the put: the steps wait.
    rig.clock->now_ = 3 * kFrameUs;
    rig.presenter.Step(rig.box, QRect(10, 0, 5, 5), {}, QPoint());
    rig.clock->now_ = 4 * kFrameUs;
    rig.presenter.Step(rig.box, QRect(20, 0, 5, 5), {}, QPoint());
    QCOMPARE(rig.path->puts.size(), size_t{1});
    // Its word comes: the next step takes the waiting ones along.
    rig.path->frameDone = true;
    rig.clock->now_ = 4 * kFrameUs + 100;
    rig.presenter.Step(rig.box, QRect(30, 0, 5, 5), {}, QPoint());
    QCOMPARE(rig.path->puts.size(), size_t{2});
    QCOMPARE(rig.path->puts[1].region,
             QRegion(QRect(10, 0, 5, 5)) + QRect(20, 0, 5, 5) + QRect(30, 0, 5, 5));
    // Shown again before the clock's next frame: the next step goes, where the clock would wait.
    rig.path->frameDone = true;
    rig.clock->now_ = 4 * kFrameUs + 5'000;
    rig.presenter.Step(rig.box, QRect(35, 0, 5, 5), {}, QPoint());
    QCOMPARE(rig.path->puts.size(), size_t{3});
    // A shown frame with nothing changed puts nothing; the final step goes without waiting.
    rig.path->frameDone = true;
    rig.presenter.Step(rig.box, QRegion(), {}, QPoint());
    QCOMPARE(rig.path->puts.size(), size_t{3});
    rig.path->frameDone = false;
    rig.presenter.Step(rig.box, QRect(40, 0, 5, 5), {}, QPoint());
    rig.presenter.EndFrames(rig.box);
    QCOMPARE(rig.path->puts.size(), size_t{4});
    QCOMPARE(rig.path->puts[3].region, QRegion(QRect(40, 0, 5, 5)));
}

void TestFramePacing::whatQtPaintsBeneathACoveringPathGoesOnTopUntilTheStoreIsCurrent() {
    PresenterRig rig(*window_);
    rig.path->covers = true;
    // A step shown above the backing store, which has not seen it.
    rig.presenter.Step(rig.box, QRect(0, 0, 100, 100), {}, QPoint());
    QCOMPARE(rig.path->puts.size(), size_t{1});
    // Qt paints a corner of it: the covering surface must show that too, and stays.
    rig.presenter.Painted(rig.box, QRect(0, 0, 50, 50), QPoint());
    QCOMPARE(rig.path->puts.size(), size_t{2});
    QCOMPARE(rig.path->puts[1].region, QRegion(QRect(0, 0, 50, 50)));
    QCOMPARE(rig.path->withdrawals, 0);
    // Once Qt has painted all that went past it, the store alone may be seen.
    rig.presenter.Painted(rig.box, QRect(0, 0, 200, 150), QPoint());
    QCOMPARE(rig.path->puts.size(), size_t{2});
    QCOMPARE(rig.path->withdrawals, 1);
}

void TestFramePacing::aPresentSlowerThanAFrameLeavesFramesOut() {
    PresenterRig rig(*window_, 20'000);
    auto& clock = rig.clock;
    RecordingPath& puts = *rig.path;
    PicturePresenter& presenter = rig.presenter;
    const BoxPixels& box = rig.box;
    presenter.BeginFrames(box, QImage(), QPoint());
    // A step every 2 ms for 200 ms; each present takes 20 ms of it.
    for (int i = 0; i < 100; ++i) {
        clock->now_ = std::max<int64_t>(clock->now_, i * 2'000);
        presenter.Step(box, QRect(i % 100, 0, 1, 1), {}, QPoint());
    }
    presenter.EndFrames(box);
    // The steps get as long as the presents: a present starts 40 ms after the one before at
    // the earliest (not with each 16.7 ms frame), and the last step goes at the end.
    QVERIFY2(puts.puts.size() >= 3 && puts.puts.size() <= 200'000 / 40'000 + 2,
             qPrintable(QString::number(puts.puts.size())));
    for (size_t i = 1; i + 1 < puts.puts.size(); ++i)
        QVERIFY(puts.puts[i].atUs - puts.puts[i - 1].atUs >= 40'000);
}

void TestFramePacing::aRevealInTheShowWindowKeepsItsSpanAndEndsOnItsPicture_data() {
    QTest::addColumn<int>("kind");
    // Those with a schedule; the circle draws as fast as it can until its limit.
    for (const TransitionInfo& effect : kTransitionTable)
        if (effect.kind != TransitionKind::Circle)
            QTest::newRow(effect.caption) << static_cast<int>(effect.kind);
}

void TestFramePacing::aRevealInTheShowWindowKeepsItsSpanAndEndsOnItsPicture() {
    QFETCH(int, kind);
    const int w = 200, h = 150;
    QImage oldPicture(w, h, QImage::Format_RGB32), newPicture(w, h, QImage::Format_RGB32);
    oldPicture.fill(0xffe01010);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) newPicture.setPixel(x, y, 0xff000000u | (x * 251 + y * 13));
    PixelSurface source(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) source.Set(x, y, newPicture.pixel(x, y));

    // The span on a clock of its own, as the effect's schedule gives it.
    PixelSurface scratch(w, h);
    FakeClock spanClock;
    Xoshiro256Random spanRandom(3);
    EffectEnv spanEnv{spanClock, spanRandom, nullptr, 0, 0};
    RunTransition(static_cast<int16_t>(kind), scratch, source, w, h, 1000, spanEnv);
    const int64_t spanUs = spanClock.NowUs();
    QVERIFY(spanUs > 10 * kFrameUs);

    auto clock = std::make_shared<TestClock>();
    auto* box = new PictureBox(window_, PresentRoute::BackingStore, clock);
    box->setGeometry(0, 0, w, h);
    box->SetPicture(oldPicture);
    box->show();
    QCoreApplication::processEvents();
    // The times at which frames went out, read whenever the effect waits.
    struct Watch final : Clock {
        TestClock& frames;
        PictureBox& box;
        int seen = 0;
        std::vector<int64_t> at;
        Watch(TestClock& f, PictureBox& b) : frames(f), box(b), seen(b.presents()) {}
        int64_t NowUs() override { return frames.NowUs(); }
        void SleepUntilUs(int64_t us) override {
            Note();
            frames.SleepUntilUs(us);
        }
        void Note() {
            for (; seen < box.presents(); ++seen) at.push_back(frames.NowUs());
        }
    } watch(*clock, *box);
    Xoshiro256Random random(3);
    EffectEnv env{watch, random, nullptr, 0, 0};
    const int flushes0 = box->flushes();
    RunTransition(static_cast<int16_t>(kind), *box, source, w, h, 1000, env);
    watch.Note();
    const int flushes = box->flushes() - flushes0;

    QVERIFY(watch.at.size() >= 2);
    // At most one frame per frame of the screen (the final step goes when it is drawn), and
    // fewer than the steps where they are faster.
    for (size_t i = 1; i + 1 < watch.at.size(); ++i)
        QVERIFY2(watch.at[i] / kFrameUs > watch.at[i - 1] / kFrameUs,
                 qPrintable(
                     QString("two frames at %1 and %2 us").arg(watch.at[i - 1]).arg(watch.at[i])));
    QVERIFY(static_cast<int>(watch.at.size()) <= flushes);
    const int64_t shown = watch.at.back() - watch.at.front();
    QVERIFY2(shown <= spanUs * 105 / 100,
             qPrintable(QString("frames %1 us apart, span %2 us").arg(shown).arg(spanUs)));
    // The last frame is the new picture whole.
    const auto* store = dynamic_cast<const QImage*>(window_->backingStore()->paintDevice());
    QVERIFY(store);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (store->pixel(x, y) != newPicture.pixel(x, y))
                QFAIL(qPrintable(QString("at %1,%2 the window shows %3, not the new picture's %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(store->pixel(x, y), 8, 16)
                                     .arg(newPicture.pixel(x, y), 8, 16)));
}

void TestFramePacing::aPartOfANewPictureShownLeavesTheRestToTheNextStep() {
    const int w = 200, h = 150;
    QImage red(w, h, QImage::Format_RGB32), green(w, h, QImage::Format_RGB32);
    red.fill(0xffe01010);
    green.fill(0xff10e010);
    auto* box = new PictureBox(window_, PresentRoute::BackingStore);
    box->setGeometry(0, 0, w, h);
    box->SetPicture(red);
    box->show();
    box->repaint();
    // A new picture, of which the window paints a corner only (something passed over it);
    // the next step must still bring the rest of it, not only the pixel it drew.
    box->SetPicture(green);
    box->repaint(QRect(0, 0, 10, 10));
    box->Damage(100, 100, 1, 1);
    box->Flush();
    const auto* store = dynamic_cast<const QImage*>(window_->backingStore()->paintDevice());
    QVERIFY(store);
    QCOMPARE(store->pixel(50, 50), green.pixel(50, 50));
    QCOMPARE(store->pixel(w - 1, h - 1), green.pixel(w - 1, h - 1));
}

QTEST_MAIN(TestFramePacing)
#include "test_frame_pacing.moc"
