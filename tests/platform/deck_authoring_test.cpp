#include "brisolo-dia/deck_authoring.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "brisolo-dia/card_renderer.h"
#include "brisolo-dia/picture_fit.h"
#include "brisolo-dia/zip_inventory.h"
#include "brisolo-dia/zip_writer.h"
#include "support/picture_fixtures.h"

namespace brisolo {
namespace {

// Rendering needs fonts, and fonts need a QGuiApplication (offscreen in the test run).
class DeckAuthoring : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            // QGuiApplication holds a reference to argc and uses argv as long as it lives, so
            // these must outlast this function. The object is not deleted and stays until the
            // process ends.
            static char name[] = "deck_authoring_test";
            static char* argv[] = {name, nullptr};
            new QGuiApplication(argc, argv);
        }
    }
    void SetUp() override {
        // The cast gives null for a plain QCoreApplication too, which cannot serve fonts.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
            GTEST_SKIP() << "another test made a non-GUI application object first";
        ASSERT_TRUE(dir_.isValid());
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // A failed ASSERT leaves just this helper; the calling test runs on.
    void WriteFile(const QString& name, const QByteArray& data) const {
        QDir().mkpath(QFileInfo(Path(name)).absolutePath());
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // A file that cannot be opened gives the same empty array as an empty file.
    QByteArray ReadFile(const QString& name) const {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    DeckAudit Check(const QString& deck) const {
        std::vector<DeckEntry> entries;
        QString error;
        // EXPECT, because a fatal assertion cannot stand in a function that returns a value. After
        // a failed read the audit still runs, on whatever entries holds.
        EXPECT_TRUE(ReadZipInventory(deck, entries, error)) << error.toStdString();
        return AuditDeck(entries);
    }
    QTemporaryDir dir_;
};

TEST_F(DeckAuthoring, MadeDeckChecksCleanAndHoldsRealPicturesAndTheSounds) {
    WriteFile("ton/eins.WAV", "RIFF-test-wave");
    WriteFile("ton/zwei.mp3", "ID3-test-mp3");
    // The fields are question, answer, question sound, answer sound. The empty third field in the
    // second row moves its sound to the answer; the third row has no sound. The doubled backslash
    // puts a literal \n into the card text, so that row stays one line of the table.
    const CardTable table = ParseCardTable(
        "Wer das liest, | steht zu nah an der Wand. | ton/eins.WAV\n"
        "Früher war\\nalles anders. | Sogar früher. || ton/zwei.mp3\n"
        "Drei | Vier\n");
    ASSERT_TRUE(table.errors.empty());
    QString error;
    // Both decks get this one time; stamps taken from the clock could differ and spoil the byte
    // comparison below.
    const QDateTime stamp(QDate(2026, 5, 1), QTime(12, 0));
    ASSERT_TRUE(MakeDeck(table, dir_.path(), Path("neu.dia"), 3, error, stamp))
        << error.toStdString();
    // Cards rendered side by side come out exactly as cards rendered one after another.
    ASSERT_TRUE(MakeDeck(table, dir_.path(), Path("einzeln.dia"), 1, error, stamp));
    EXPECT_EQ(ReadFile("neu.dia"), ReadFile("einzeln.dia"));

    const DeckAudit audit = Check(Path("neu.dia"));
    for (const Finding& f : audit.findings) ADD_FAILURE() << f.name << ": " << f.text;
    ASSERT_EQ(audit.cards.size(), 3u);
    EXPECT_EQ(audit.counts.questions, 3);
    EXPECT_EQ(audit.counts.answers, 3);
    EXPECT_EQ(audit.counts.combined, 3);
    // The sound gets its card's part name, its ending in lower case.
    EXPECT_EQ(audit.cards[0].questionSounds, std::vector<std::string>{"000001__Frage.wav"});
    EXPECT_EQ(audit.cards[1].answerSounds, std::vector<std::string>{"000002_Antwort.mp3"});

    // Unpack with an independent reader and look at the pictures themselves.
    QTemporaryDir out;
    // Needs the unzip command on the search path; exit status 0 also means that it found no fault
    // in the archive.
    ASSERT_EQ(QProcess::execute("unzip", {"-q", Path("neu.dia"), "-d", out.path()}), 0);
    QFile wave(out.filePath("000001__Frage.wav"));
    ASSERT_TRUE(wave.open(QIODevice::ReadOnly));
    EXPECT_EQ(wave.readAll(), QByteArray("RIFF-test-wave"));
    QImage question(out.filePath("000001__Frage.jpg"));
    QImage answer(out.filePath("000001_Antwort.jpg"));
    QImage combined(out.filePath("000001_Beidseitig.jpg"));
    ASSERT_FALSE(question.isNull());
    EXPECT_EQ(question.size(), QSize(800, 600));
    EXPECT_EQ(combined.size(), QSize(800, 600));
    EXPECT_NE(question, answer);
    EXPECT_NE(question, combined);
}

TEST_F(DeckAuthoring, RenderingIsRepeatableAndPaintsTheText) {
    // The 42 must match the one given to RenderWall below, so that a card and the bare wall differ
    // by the writing alone.
    const CardPictures a = RenderCardPictures("Kurz", "Bündig", 42);
    const CardPictures b = RenderCardPictures("Kurz", "Bündig", 42);
    EXPECT_EQ(a.question, b.question);
    EXPECT_EQ(a.combined, b.combined);
    // Writing differs from the bare wall over a good part of the picture, and the question
    // and answer put their text in different places.
    const QImage wall = RenderWall(42);
    // Share of the picture that differs from the wall. One pixel in every 4 by 4 block is sampled,
    // so each hit counts for 16: on 800 by 600, 1500 hits of 30000 samples give 1500 * 16 / 480000
    // = 0.05.
    auto changed = [&](const QImage& img) {
        int n = 0;
        for (int y = 0; y < wall.height(); y += 4)
            for (int x = 0; x < wall.width(); x += 4) n += img.pixel(x, y) != wall.pixel(x, y);
        return n * 16.0 / (wall.width() * wall.height());
    };
    EXPECT_GT(changed(a.question), 0.05);
    EXPECT_GT(changed(a.answer), 0.05);
    EXPECT_GT(changed(a.combined), changed(a.question));
    EXPECT_NE(RenderWall(43), wall);
    EXPECT_FALSE(EncodeJpeg(a.question).isEmpty());
}

// A painted-over patch reads as paint on that wall: near the wall's own colour, and with an
// edge that wanders and fades instead of a straight step at the patch's side.
TEST_F(DeckAuthoring, PaintedOverPatchesMatchTheWallAndHaveSoftEdges) {
    int looked = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        const QImage wall = RenderWall(seed);
        for (const QRect& r : WallPatches(seed)) {
            const int top = std::max(r.top() + 40, 0), bottom = std::min(r.bottom() - 40, 599);
            if (r.left() < 30 || r.left() > 770 || bottom - top < 60) continue;
            SCOPED_TRACE(::testing::Message() << "seed " << seed << ", left " << r.left());
            ++looked;
            // The mean colour a few pixels inside the side against a band just outside it.
            auto mean = [&](int x0, int x1) {
                double sum[3] = {0, 0, 0};
                int n = 0;
                for (int y = top; y <= bottom; ++y)
                    for (int x = x0; x < x1; ++x, ++n) {
                        const QRgb c = wall.pixel(x, y);
                        sum[0] += qRed(c), sum[1] += qGreen(c), sum[2] += qBlue(c);
                    }
                return std::array<double, 3>{sum[0] / n, sum[1] / n, sum[2] / n};
            };
            const auto in = mean(r.left() + 20, std::min(r.left() + 40, 799));
            const auto out = mean(std::max(r.left() - 30, 0), r.left() - 10);
            EXPECT_LT(std::hypot(in[0] - out[0], in[1] - out[1], in[2] - out[2]), 40.0);
            // Down the side, the step from one column to the next is no sharper at the
            // patch's nominal edge than anywhere near it.
            auto step = [&](int x) {
                double d = 0;
                for (int y = top; y <= bottom; ++y) {
                    const QRgb a = wall.pixel(x - 1, y), b = wall.pixel(x, y);
                    d += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                         std::abs(qBlue(a) - qBlue(b));
                }
                return d / (bottom - top + 1);
            };
            double around = 0;
            for (int dx = -25; dx <= 25; dx += 5)
                if (dx != 0) around = std::max(around, step(std::clamp(r.left() + dx, 1, 799)));
            EXPECT_LT(step(r.left()), around + 4.0);
        }
    }
    EXPECT_GT(looked, 5) << "too few walls with a patch to judge";
}

TEST_F(DeckAuthoring, CheckFindsAMissingAnswerAndAnUpperCaseEnding) {
    ZipWriter zip(Path("fehler.dia"));
    for (const char* name : {"000001__Frage.jpg", "000001_Antwort.jpg", "000002__Frage.jpg",
                             "000003__Frage.JPG", "000003_Antwort.jpg"})
        ASSERT_TRUE(zip.AddFile(name, "x"));
    ASSERT_TRUE(zip.Finish()) << zip.ErrorText().toStdString();

    const DeckAudit audit = Check(Path("fehler.dia"));
    EXPECT_TRUE(audit.HasErrors());
    bool missingAnswer = false, upperCase = false;
    for (const Finding& f : audit.findings) {
        // Found flags are gathered with |=, so neither the order of the findings nor extra ones
        // matter. The missing answer is reported under the card's number, the bad ending under the
        // file's name.
        missingAnswer |= f.name == "000002" && f.severity == Severity::Warning &&
                         f.text.find("000002_Antwort.jpg") != std::string::npos;
        upperCase |= f.name == "000003__Frage.JPG" && f.severity == Severity::Error;
    }
    EXPECT_TRUE(missingAnswer);
    EXPECT_TRUE(upperCase);
    EXPECT_EQ(audit.counts.questions, 3);  // the upper-case one still counts
}

TEST_F(DeckAuthoring, DamagedArchivesAreNotReadAsDecks) {
    ZipWriter zip(Path("gut.dia"));
    QByteArray data;
    // Repeatable noise: v runs modulo 2^32 and its top byte is taken, the first being 1103527590
    // >> 24 = 65. Noise hardly shrinks when packed, so offset 100 is sure to lie inside the
    // member's data.
    for (uint32_t i = 0, v = 1; i < 4000; ++i) data += char((v = v * 1103515245u + 12345u) >> 24);
    ASSERT_TRUE(zip.AddFile("000001__Frage.jpg", data));
    ASSERT_TRUE(zip.Finish());
    const QByteArray good = ReadFile("gut.dia");

    // The member's data start after the local header, its name and its extra field.
    auto u16 = [&](int at) { return int(uchar(good[at])) | int(uchar(good[at + 1])) << 8; };
    // A ZIP local header has 30 fixed bytes, with the name's length at 26 and the extra field's at
    // 28, both little-endian. The 17-character name and no extra field would give 47.
    const int dataStart = 30 + u16(26) + u16(28);
    QByteArray flipped = good;
    // XOR with a non-zero value is sure to change the byte. Headers and file length stay right, so
    // the damage shows up only when the data themselves are checked.
    flipped[dataStart + 100] = char(flipped[dataStart + 100] ^ 0x55);
    WriteFile("kippt.dia", flipped);
    // The end record of a ZIP takes at least 22 bytes, so cutting 30 removes it.
    WriteFile("kurz.dia", good.left(good.size() - 30));
    WriteFile("text.dia", "kein Archiv");
    for (const char* name : {"kippt.dia", "kurz.dia", "text.dia"}) {
        std::vector<DeckEntry> entries;
        QString error;
        EXPECT_FALSE(ReadZipInventory(Path(name), entries, error)) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
    }
}

TEST_F(DeckAuthoring, PackTakesOnlyWhatTheProgramUses) {
    WriteFile("ordner/000001__Frage.jpg", "q");
    WriteFile("ordner/000001_Antwort.jpg", "a");
    WriteFile("ordner/000001_Antwort.mp3", "s");
    WriteFile("ordner/liesmich.txt", "t");
    WriteFile("ordner/.versteckt.jpg", "h");
    WriteFile("ordner/alt/000002__Frage.jpg", "o");
    // The name would suit a question picture, but the entry is a link: the audit calls it an
    // error, and packing still succeeds without it.
    ASSERT_TRUE(QFile::link(Path("ordner/000001__Frage.jpg"), Path("ordner/000003__Frage.jpg")));

    const DeckAudit before = AuditDeck(ListFolderEntries(Path("ordner")));
    EXPECT_TRUE(before.HasErrors());  // the link
    QString error;
    ASSERT_TRUE(PackFolder(Path("ordner"), before, Path("p.dia"), error)) << error.toStdString();

    std::vector<DeckEntry> entries;
    ASSERT_TRUE(ReadZipInventory(Path("p.dia"), entries, error));
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.path);
    EXPECT_EQ(names, (std::vector<std::string>{"000001__Frage.jpg", "000001_Antwort.jpg",
                                               "000001_Antwort.mp3"}));
}

// Left half red, right half blue: a scaled copy still shows which side is which.
QByteArray TwoColourJpeg(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
    return EncodeJpeg(image);
}

TEST_F(DeckAuthoring, PackWithAFitScalesDownOnlyLargerPicturesAndLeavesTheFolderAlone) {
    const QByteArray wide = TwoColourJpeg(4000, 3000), tall = TwoColourJpeg(1000, 2000),
                     small = TwoColourJpeg(100, 80), exact = TwoColourJpeg(1920, 1080);
    WriteFile("ordner/000001__Frage.jpg", wide);
    WriteFile("ordner/000001_Antwort.jpg", tall);
    WriteFile("ordner/000002__Frage.jpg", small);
    WriteFile("ordner/000002_Antwort.jpg", exact);
    WriteFile("ordner/000002_Antwort.wav", "RIFF");
    const DeckAudit audit = AuditDeck(ListFolderEntries(Path("ordner")));
    QString error;
    FitCounts fitted{-1, -1};
    ASSERT_TRUE(PackFolder(Path("ordner"), audit, Path("p.dia"), error, QSize(1920, 1080), &fitted))
        << error.toStdString();
    EXPECT_EQ(fitted.scaled, 2);
    EXPECT_EQ(fitted.turned, 0);

    const auto facts = ArchivePictureFacts(Path("p.dia"), audit.pictures);
    EXPECT_EQ(facts.at("000001__Frage.jpg").upright, QSize(1440, 1080));
    EXPECT_EQ(facts.at("000001_Antwort.jpg").upright, QSize(540, 1080));
    EXPECT_EQ(facts.at("000002__Frage.jpg").upright, QSize(100, 80));
    EXPECT_EQ(facts.at("000002_Antwort.jpg").upright, QSize(1920, 1080));
    // Names and order as without the fit.
    std::vector<DeckEntry> entries;
    ASSERT_TRUE(ReadZipInventory(Path("p.dia"), entries, error));
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.path);
    EXPECT_EQ(names, audit.Usable());

    FitOutcome outcome{true, true};
    EXPECT_EQ(FitPicture(small, QSize(1920, 1080), outcome), small);
    EXPECT_FALSE(outcome.scaled || outcome.turned);
    const QImage down = QImage::fromData(FitPicture(wide, QSize(1920, 1080), outcome), "JPG");
    EXPECT_TRUE(outcome.scaled);
    EXPECT_GT(qRed(down.pixel(300, 500)), 200);
    EXPECT_GT(qBlue(down.pixel(1100, 500)), 200);
    EXPECT_EQ(ReadFile("ordner/000001__Frage.jpg"), wide);
    EXPECT_EQ(ReadFile("ordner/000001_Antwort.jpg"), tall);
    EXPECT_EQ(FolderPictureFacts(Path("ordner"), audit.pictures).at("000001__Frage.jpg").upright,
              QSize(4000, 3000));
}

// Quadrants red, green above blue, yellow: each turn and mirror puts them somewhere else.
QImage Quadrants(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    const QRgb colours[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colours[(y >= height / 2) * 2 + (x >= width / 2)]);
    return image;
}

bool Near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) < 48 && std::abs(qGreen(a) - qGreen(b)) < 48 &&
           std::abs(qBlue(a) - qBlue(b)) < 48;
}

TEST_F(DeckAuthoring, PackWithAFitStoresEveryOrientationUprightAndWithoutItsTag) {
    const QImage stored = Quadrants(96, 64);
    // The upright picture of each EXIF orientation, by the turns and mirrors EXIF names.
    const QImage cw = stored.transformed(QTransform().rotate(90));
    const QImage upright[9] = {QImage(),
                               stored,
                               stored.mirrored(true, false),
                               stored.mirrored(true, true),
                               stored.mirrored(false, true),
                               cw.mirrored(true, false),
                               cw,
                               cw.mirrored(false, true),
                               stored.transformed(QTransform().rotate(270))};
    auto name = [](int card) {
        return QStringLiteral("%1__Frage.jpg").arg(card, 6, 10, QChar('0'));
    };
    for (int o = 1; o <= 8; ++o)
        WriteFile("ordner/" + name(o), testing::WithOrientation(EncodeJpeg(stored, 95), o));
    // Already small enough, but on its side: it is turned all the same.
    WriteFile("ordner/" + name(9), testing::WithOrientation(EncodeJpeg(Quadrants(24, 16), 95), 6));

    const DeckAudit audit = AuditDeck(ListFolderEntries(Path("ordner")));
    const auto facts = FolderPictureFacts(Path("ordner"), audit.pictures);
    for (int o = 1; o <= 8; ++o) {
        EXPECT_EQ(facts.at(name(o).toStdString()).orientation, o);
        EXPECT_EQ(facts.at(name(o).toStdString()).upright, upright[o].size());
    }
    QString error;
    FitCounts fitted;
    // A square box: only the upright shape decides whether the fit is 48 x 32 or 32 x 48.
    ASSERT_TRUE(PackFolder(Path("ordner"), audit, Path("p.dia"), error, QSize(48, 48), &fitted))
        << error.toStdString();
    EXPECT_EQ(fitted.scaled, 8);
    EXPECT_EQ(fitted.turned, 8);

    QTemporaryDir out;
    ASSERT_EQ(QProcess::execute("unzip", {"-q", Path("p.dia"), "-d", out.path()}), 0);
    for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE(o);
        QImageReader reader(out.filePath(name(o)));
        EXPECT_EQ(reader.transformation(), QImageIOHandler::TransformationNone);
        const QImage fit = reader.read();
        ASSERT_EQ(fit.size(), upright[o].size() / 2);
        for (const QPoint& centre : {QPoint(1, 1), QPoint(3, 1), QPoint(1, 3), QPoint(3, 3)}) {
            const QRgb want = upright[o].pixel(centre.x() * upright[o].width() / 4,
                                               centre.y() * upright[o].height() / 4);
            const QRgb got = fit.pixel(centre.x() * fit.width() / 4, centre.y() * fit.height() / 4);
            EXPECT_TRUE(Near(got, want)) << std::hex << got << " for " << want;
        }
    }
    QImageReader small(out.filePath(name(9)));
    EXPECT_EQ(small.transformation(), QImageIOHandler::TransformationNone);
    EXPECT_EQ(small.size(), QSize(16, 24));
    EXPECT_TRUE(Near(small.read().pixel(12, 4), qRgb(255, 0, 0)));  // top right after the turn
}

TEST(PictureFit, FitSizeTakesWidthByHeight) {
    const struct {
        const char* text;
        // A default QSize is invalid (-1 by -1) and stands for refused text.
        QSize size;
    } cases[] = {{"1920x1080", QSize(1920, 1080)},
                 {"800X600", QSize(800, 600)},
                 {"1024×768", QSize(1024, 768)},
                 {"0x600", QSize()},
                 {"1920", QSize()},
                 {"x1080", QSize()},
                 {"-5x4", QSize()},
                 {"1920x1080x3", QSize()}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseFitSize(QString::fromUtf8(c.text)), c.size) << c.text;
}

TEST_F(DeckAuthoring, MakeReportsEveryCardOnceInOrder) {
    const CardTable table = ParseCardTable("a | b\nc | d\ne | f\ng | h\ni | j\n");
    std::vector<std::pair<size_t, size_t>> calls;
    QString error;
    // With three cards in work at once they may finish in any order, yet the count must rise from
    // 1 to 5. The callback appends without a lock, so its calls must not overlap.
    ASSERT_TRUE(MakeDeck(table, dir_.path(), Path("m.dia"), 3, error, {},
                         [&](size_t done, size_t total) { calls.emplace_back(done, total); }));
    ASSERT_EQ(calls.size(), 5u);
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i], std::make_pair(i + 1, size_t(5)));
}

TEST_F(DeckAuthoring, AFailedWriteLeavesNoFile) {
    {
        // The folder "fehlt" does not exist, so the archive cannot be created; the failure must
        // still be reported by Finish.
        ZipWriter zip(Path("fehlt/da.dia"));
        EXPECT_FALSE(zip.AddFile("000001__Frage.jpg", "x"));
        EXPECT_FALSE(zip.Finish());
        EXPECT_FALSE(zip.ErrorText().isEmpty());
    }
    {
        // The inner block makes the destructor run before the file is looked for.
        ZipWriter zip(Path("abgebrochen.dia"));
        ASSERT_TRUE(zip.AddFile("000001__Frage.jpg", "x"));
        // destroyed without Finish()
    }
    EXPECT_FALSE(QFile::exists(Path("abgebrochen.dia")));
    QString error;
    // The sound named in the table does not exist; the error must name the table line, and no
    // half-made deck may remain.
    EXPECT_FALSE(
        MakeDeck(ParseCardTable("a | b | fehlt.wav"), dir_.path(), Path("x.dia"), 1, error));
    EXPECT_TRUE(error.contains("Zeile 1")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(Path("x.dia")));
}

}  // namespace
}  // namespace brisolo
