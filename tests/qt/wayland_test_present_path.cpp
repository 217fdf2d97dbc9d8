// The show's own Wayland surface on a real compositor (run_wayland_test.sh starts a headless
// weston): a reveal's steps go out at most once per frame callback, those between two
// callbacks as one commit, the final step at once, and a frame in which nothing changed
// commits nothing. What went to the compositor is read from libwayland's own protocol log.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QWidget>
#include <QtTest>
#include <cstdio>
#include <cstdlib>

#include "platform/picture_presenter.h"

using namespace brisolo;

namespace {

// The protocol log goes to stderr, which the test sends to this file.
QString g_logPath;

void Mark(const char* name) {
    std::fprintf(stderr, "@@ %s\n", name);
    std::fflush(stderr);
}

// What the log says of the show's surface between two marks.
struct Commits {
    int count = 0;
    // Commits made while the callback asked with the commit before was still unanswered.
    int early = 0;
    int subsurfaces = 0;  // made between the marks
};

// Counts the commits on the show's surface (the latest one a subsurface was made for)
// between the marks, the last one before `to` excepted from the pacing where it is the
// reveal's final step.
Commits CommitsBetween(const QString& from, const QString& to, bool lastGoesAtOnce) {
    QFile file(g_logPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    static const QRegularExpression made(
        R"(get_subsurface\(new id wl_subsurface@\d+, (wl_surface@\d+),)");
    static const QRegularExpression frame(
        R"(-> (wl_surface@\d+)\.frame\(new id (wl_callback@\d+)\))");
    static const QRegularExpression done(R"(\] (wl_callback@\d+)\.done\()");
    QString surface;
    bool inside = false;
    QString asked, waitedFor;  // the callback asked for the next commit, and the last commit's
    bool answered = true;
    std::vector<bool> paced;
    int subsurfaces = 0;
    for (const QString& line : lines) {
        if (line == "@@ " + from) inside = true;
        if (line == "@@ " + to) break;
        if (const auto m = made.match(line); m.hasMatch()) {
            surface = m.captured(1);
            subsurfaces += inside;
        }
        if (const auto m = frame.match(line); m.hasMatch() && m.captured(1) == surface)
            asked = m.captured(2);
        if (const auto m = done.match(line); m.hasMatch() && m.captured(1) == waitedFor)
            answered = true;
        if (line.endsWith("-> " + surface + ".commit()")) {
            if (inside) paced.push_back(answered);
            waitedFor = asked;
            answered = false;
        }
    }
    Commits c;
    c.count = static_cast<int>(paced.size());
    c.subsurfaces = subsurfaces;
    // The first commit of the reveal follows the last one before it, which may be long gone.
    for (size_t i = 1; i < paced.size(); ++i)
        if (!paced[i] && !(lastGoesAtOnce && i + 1 == paced.size())) ++c.early;
    return c;
}

}  // namespace

class TestWaylandPresentPath : public QObject {
    Q_OBJECT

  private slots:
    void stepsBetweenFrameCallbacksGoOutAsOneCommit();
    void aWindowShownAgainGetsTheSurfaceAnew();
};

void TestWaylandPresentPath::stepsBetweenFrameCallbacksGoOutAsOneCommit() {
    QWidget window;
    window.setGeometry(0, 0, 400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    PicturePresenter presenter(window, PresentRoute::WindowSystem, nullptr);
    QVERIFY2(presenter.PathName().startsWith("Wayland"), qPrintable(presenter.PathName()));
    QImage canvas(200, 150, QImage::Format_RGB32);
    canvas.fill(Qt::red);
    const BoxPixels box{canvas, canvas.rect(), Qt::black};

    Mark("reveal");
    presenter.BeginFrames(box, QImage(), QPoint(20, 10));
    QElapsedTimer clock;
    clock.start();
    int steps = 0;
    // A step every millisecond for 400 ms, as a fast reveal makes them.
    while (clock.elapsed() < 400) {
        const int i = steps++ % 150;
        canvas.setPixel(i, i, 0xff10e010);
        presenter.Step(box, QRect(i, i, 1, 1), {}, QPoint(20, 10));
        QTest::qSleep(1);
    }
    presenter.EndFrames(box);
    Mark("ended");
    // Frames in which nothing changed: the compositor's callbacks keep coming, nothing goes.
    QTest::qWait(200);
    Mark("idle");

    const Commits reveal = CommitsBetween("reveal", "ended", true);
    QVERIFY2(reveal.count >= 3, qPrintable(QString::number(reveal.count)));
    QVERIFY2(reveal.count <= steps / 8,
             qPrintable(QString("%1 commits for %2 steps").arg(reveal.count).arg(steps)));
    QCOMPARE(reveal.early, 0);
    QCOMPARE(CommitsBetween("ended", "idle", false).count, 0);
}

void TestWaylandPresentPath::aWindowShownAgainGetsTheSurfaceAnew() {
    // Qt destroys a window's surface when it is hidden: ours must go first and come back on
    // the new one, without a protocol error (which would end the test's connection).
    auto* window = new QWidget;
    window->setGeometry(0, 0, 300, 200);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QImage canvas(100, 80, QImage::Format_RGB32);
    canvas.fill(Qt::red);
    const BoxPixels box{canvas, canvas.rect(), Qt::black};
    auto presenter =
        std::make_unique<PicturePresenter>(*window, PresentRoute::WindowSystem, nullptr);
    presenter->Step(box, QRect(0, 0, 10, 10), {}, QPoint(5, 5));
    window->hide();
    QTest::qWait(50);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    Mark("shown again");
    presenter->Step(box, QRect(10, 0, 10, 10), {}, QPoint(5, 5));
    Mark("put");
    QTest::qWait(50);
    // The window, and Qt's surface with it, may go before the presenter does.
    delete window;
    presenter.reset();
    QTest::qWait(50);
    const Commits again = CommitsBetween("shown again", "put", false);
    QCOMPARE(again.subsurfaces, 1);
    QCOMPARE(again.count, 1);
}

int main(int argc, char** argv) {
    // libwayland logs every request and event when told so as the connection opens.
    qputenv("WAYLAND_DEBUG", "client");
    g_logPath = QDir::temp().filePath(QString("wayland_test_%1.log").arg(getpid()));
    const int log = open(g_logPath.toLocal8Bit().constData(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    if (log < 0 || dup2(log, STDERR_FILENO) < 0) return 2;
    close(log);
    QApplication app(argc, argv);
    TestWaylandPresentPath test;
    const int status = QTest::qExec(&test, argc, argv);
    QFile::remove(g_logPath);
    return status;
}

#include "wayland_test_present_path.moc"
