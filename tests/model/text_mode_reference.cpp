/*
 * Reproduces the tool's reading of a file in three stages: translateTextMode keeps the bytes
 * before the first Ctrl-Z and turns each CR LF into LF, splitAfterNewlines cuts that text after
 * each newline, and passLines cuts each line into pieces of at most 998 bytes, ends each piece at
 * its first NUL, strips the blanks at its end and records where its text begins.
 */
#include "text_mode_reference.h"

namespace {

// A 2000-byte line with its newline gives pieces of 998, 998 and 4 bytes, each trimmed on its own.
constexpr size_t kPieceLimit = 998;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string translateTextMode(const std::string& bytes) {
    std::string data = bytes.substr(0, bytes.find('\x1a'));
    std::string text;
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') continue;
        text += data[i];
    }
    return text;
}

std::vector<std::string> splitAfterNewlines(const std::string& text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < text.size()) {
        size_t newline = text.find('\n', start);
        size_t end = newline == std::string::npos ? text.size() : newline + 1;
        pieces.push_back(text.substr(start, end - start));
        start = end;
    }
    return pieces;
}

std::vector<PassLine> passLines(const std::string& bytes) {
    std::vector<PassLine> lines;
    for (const std::string& whole : splitAfterNewlines(translateTextMode(bytes))) {
        for (size_t at = 0; at < whole.size(); at += kPieceLimit) {
            std::string piece = whole.substr(at, kPieceLimit);
            piece = piece.substr(0, piece.find('\0'));
            bool newline = !piece.empty() && piece.back() == '\n';
            if (newline) piece.pop_back();
            while (!piece.empty() && isBlank(piece.back())) piece.pop_back();
            if (newline) piece += '\n';
            size_t textStart = 0;
            while (textStart < piece.size() && isBlank(piece[textStart])) ++textStart;
            lines.push_back({piece, textStart});
        }
    }
    return lines;
}
