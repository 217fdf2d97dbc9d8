#include "brisolo-dia/card_table.h"

#include <cstdio>

#include "brisolo-dia/dia_texts.h"

namespace brisolo {

namespace {

// Only blanks and tabs go, so a carriage return has to be removed before. A text of nothing but
// blanks gives an empty string.
std::string Trim(std::string_view s) {
    const char* ws = " \t";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    const size_t e = s.find_last_not_of(ws);
    return std::string(s.substr(b, e - b + 1));
}

// Splits one line at unescaped bars and resolves the escapes; false on a dangling or
// unknown escape, so a typo does not silently end up on a card.
bool SplitFields(std::string_view line, std::vector<std::string>& fields, std::string& bad) {
    // The caller reuses the vector, so the last line's fields are dropped here. One empty field
    // stays, so back() is valid from the first character on.
    fields.assign(1, {});
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '|') {
            fields.emplace_back();
        } else if (c == '\\') {
            if (i + 1 == line.size()) {
                // A fill, not a literal: GCC 12 at -O3 warns falsely on assigning a literal here.
                bad.assign(1, '\\');
                return false;
            }
            // Stepping past the escaped character keeps it from the bar test above: a\|b|c gives
            // the two fields "a|b" and "c".
            const char n = line[++i];
            if (n == 'n')
                fields.back() += '\n';
            else if (n == '|' || n == '\\')
                fields.back() += n;
            else {
                bad = std::string("\\") + n;
                return false;
            }
        } else {
            fields.back() += c;
        }
    }
    for (auto& f : fields) {
        // Trim around each line break too, so "a \n b" reads as two clean lines.
        std::string clean, part;
        size_t start = 0;
        while (true) {
            const size_t nl = f.find('\n', start);
            // For the last part nl is npos and is passed as the length, which makes substr take
            // the rest.
            part =
                Trim(std::string_view(f).substr(start, nl == std::string::npos ? nl : nl - start));
            clean += part;
            if (nl == std::string::npos) break;
            clean += '\n';
            start = nl + 1;
        }
        f = clean;
    }
    return true;
}

}  // namespace

// The width is a minimum: 42 gives "000042", while 1000000 would give seven digits and break the
// sort order.
std::string CardKeyForNumber(int number) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06d", number);
    return buf;
}

CardTable ParseCardTable(std::string_view text) {
    CardTable table;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    int lineNo = 0;
    size_t start = 0;
    std::vector<std::string> fields;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed.front() == '#') continue;

        const std::string where = dia_texts::kOnTableLine + std::to_string(lineNo) + ": ";
        std::string bad;
        if (!SplitFields(trimmed, fields, bad)) {
            table.errors.push_back(where + dia_texts::kUnknownEscapeBefore + bad +
                                   dia_texts::kUnknownEscapeAfter);
            continue;
        }
        if (fields.size() < 2 || fields.size() > 4) {
            table.errors.push_back(where + dia_texts::kWrongFieldCount);
            continue;
        }
        CardText card;
        card.opening = fields[0];
        card.twist = fields[1];
        if (fields.size() > 2) card.questionSound = fields[2];
        if (fields.size() > 3) card.answerSound = fields[3];
        card.line = lineNo;
        if (card.opening.empty() || card.twist.empty()) {
            table.errors.push_back(where + dia_texts::kEmptyField);
            continue;
        }
        if (static_cast<int>(table.cards.size()) == kMaxTableCards) {
            table.errors.push_back(where + dia_texts::kTooManyCards);
            break;
        }
        table.cards.push_back(std::move(card));
    }
    return table;
}

}  // namespace brisolo
