// Cost of rendering shipped cards: per card (wall, three pictures, JPEG encoding) and a
// whole deck at one and at several threads, with the pictures' mean size. No display needed:
//   build/bin/bench_ui_card_render data/decks/graffiti/graffiti.txt
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "brisolo-dia/card_renderer.h"
#include "brisolo-dia/card_table.h"
#include "brisolo-dia/deck_authoring.h"

using namespace brisolo;

namespace {
// The vector comes in by value, so sorting leaves the caller's samples in their order. An even
// count gives the upper of the two middle values: 30 samples yield v[15], the 16th smallest. An
// empty vector gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while the application object is built, so this has to come
    // first. A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TABLE\n", argv[0]);
        return 2;
    }
    QFile file(argv[1]);
    if (!file.open(QIODevice::ReadOnly)) return 2;
    const QByteArray text = file.readAll();
    const CardTable table = ParseCardTable(std::string_view(text.constData(), size_t(text.size())));
    // Past this point the sample holds at least one card, which the division by sample below
    // relies on.
    if (table.cards.empty()) return 2;

    std::vector<double> wall, pictures, encode;
    double bytes = 0;
    const size_t sample = std::min<size_t>(table.cards.size(), 30);
    for (size_t i = 0; i < sample; ++i) {
        const CardText& card = table.cards[i];
        QElapsedTimer t;
        t.start();
        RenderWall(CardSeed(card));
        wall.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        // The time includes turning both texts into QStrings.
        const CardPictures p =
            RenderCardPictures(QString::fromStdString(card.opening),
                               QString::fromStdString(card.twist), CardSeed(card));
        pictures.push_back(t.nsecsElapsed() / 1e6);
        // One entry covers all three encodings of a card, while bytes adds up over the whole
        // sample. With 30 cards and 9,216,000 bytes the mean is 9,216,000 / 30 / 3 / 1024 = 100
        // KB.
        t.restart();
        for (const QImage* img : {&p.question, &p.answer, &p.combined})
            bytes += double(EncodeJpeg(*img).size());
        encode.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf(
        "per card (median of %zu): wall %.1f ms, three pictures %.1f ms, "
        "three JPEGs %.1f ms; mean JPEG %.0f KB\n",
        sample, Median(wall), Median(pictures), Median(encode), bytes / sample / 3 / 1024);

    QTemporaryDir dir;
    // The turns share one output path; the temporary folder goes when main returns.
    for (int jobs : {1, 4, 8}) {
        QElapsedTimer t;
        t.start();
        QString error;
        if (!MakeDeck(table, dir.path(), dir.filePath("deck.dia"), jobs, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::printf("whole deck of %zu cards, %d thread(s): %.2f s, %.1f MB\n", table.cards.size(),
                    jobs, t.nsecsElapsed() / 1e9, QFile(dir.filePath("deck.dia")).size() / 1e6);
    }
    return 0;
}
