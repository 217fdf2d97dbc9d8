/*
 * Parses small card tables from strings and checks the cards, sounds, escapes and line numbers,
 * and that a bad line costs only itself. Columns are separated by "|": question, answer, then
 * optional sounds for each in that order.
 */
#include "brisolo-dia/card_table.h"

#include <gtest/gtest.h>

namespace brisolo {
namespace {

TEST(CardTable, ReadsCardsSoundsCommentsAndEscapes) {
    const CardTable table = ParseCardTable(
        "\xEF\xBB\xBF# Kopf\r\n"
        "\n"
        "  Wer das liest, |  steht zu nah.  \r\n"
        "Zeile eins \\n zwei | a\\|b und \\\\ | ton/f.wav | ton/a.mp3\n"
        "   # eingerückter Kommentar\n"
        "Nur Frageton | Antwort | f.wav\n"
        "ohne Zeilenende | am Schluss");
    EXPECT_TRUE(table.errors.empty());
    ASSERT_EQ(table.cards.size(), 4u);
    EXPECT_EQ(table.cards[0].opening, "Wer das liest,");
    EXPECT_EQ(table.cards[0].twist, "steht zu nah.");
    EXPECT_EQ(table.cards[0].line, 3);
    EXPECT_EQ(table.cards[1].opening, "Zeile eins\nzwei");
    EXPECT_EQ(table.cards[1].twist, "a|b und \\");
    EXPECT_EQ(table.cards[1].questionSound, "ton/f.wav");
    EXPECT_EQ(table.cards[1].answerSound, "ton/a.mp3");
    EXPECT_EQ(table.cards[2].questionSound, "f.wav");
    EXPECT_EQ(table.cards[2].answerSound, "");
    EXPECT_EQ(table.cards[3].twist, "am Schluss");
    EXPECT_EQ(table.cards[3].line, 7);
}

TEST(CardTable, BadLinesAreReportedWithTheirNumberAndLeftOut) {
    const CardTable table = ParseCardTable(
        "gut | gut\n"
        "nur eine Spalte\n"
        "a | b | c | d | e\n"
        " | leere Frage\n"
        "falsches \\t | Zeichen\n"
        "endet mit \\\n"
        "auch gut | gut\n");
    ASSERT_EQ(table.cards.size(), 2u);
    EXPECT_EQ(table.cards[1].opening, "auch gut");
    ASSERT_EQ(table.errors.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(table.errors[size_t(i)].rfind("Zeile " + std::to_string(i + 2) + ":", 0), 0u)
            << table.errors[size_t(i)];
}

TEST(CardTable, KeysAreSixZeroPaddedDigits) {
    EXPECT_EQ(CardKeyForNumber(1), "000001");
    EXPECT_EQ(CardKeyForNumber(100), "000100");
    EXPECT_EQ(CardKeyForNumber(999999), "999999");
}

}  // namespace
}  // namespace brisolo
