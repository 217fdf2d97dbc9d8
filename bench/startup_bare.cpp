// The reference for Brisolo's start-up: the plainest Qt Widgets program with a window of the
// main window's size. It links Qt Widgets alone, so it loads only what any Qt program loads.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle("bare");
    w.resize(778, 456);
    w.show();
    return QApplication::exec();
}
