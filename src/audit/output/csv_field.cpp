#include "audit/output/csv_field.h"

namespace {

// Whether text is a plain number, which a spreadsheet may take as one.
bool isPlainNumber(const std::string& text) {
    size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            digits = true;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits;
}

// Whether a spreadsheet would run text as a formula.
bool looksLikeFormula(const std::string& text) {
    return !text.empty() && std::string("=+-@\t\r").find(text[0]) != std::string::npos &&
           !isPlainNumber(text);
}

}  // namespace

std::string csvField(const std::string& field) {
    std::string text = field;
    if (looksLikeFormula(text)) text = "'" + text;
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string csvFieldText(const std::string& cell) {
    if (cell.size() > 1 && cell[0] == '\'' && looksLikeFormula(cell.substr(1))) return cell.substr(1);
    return cell;
}
