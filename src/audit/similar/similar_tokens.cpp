#include "audit/similar/similar_tokens.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <vector>

namespace {

// The length of the punctuator at the start of rest, longest match:
// <<= >>= ... ->* <=>, the two-byte operators (++ -- += -= *= /= %= &=
// |= ^= && || == != <= >= << >> ->, :: .* ##), else one byte.
size_t punctuatorLength(std::string_view rest) {
    assert(!rest.empty());
    const char a = rest[0];
    const char b = rest.size() > 1 ? rest[1] : '\0';
    const char c = rest.size() > 2 ? rest[2] : '\0';
    switch (a) {
    case '<':
        if ((b == '<' && c == '=') || (b == '=' && c == '>')) return 3;
        return b == '<' || b == '=' ? 2 : 1;
    case '>':
        if (b == '>' && c == '=') return 3;
        return b == '>' || b == '=' ? 2 : 1;
    case '.':
        if (b == '.' && c == '.') return 3;
        return b == '*' ? 2 : 1;
    case '-':
        if (b == '>' && c == '*') return 3;
        return b == '-' || b == '=' || b == '>' ? 2 : 1;
    case '+': return b == '+' || b == '=' ? 2 : 1;
    case '&': return b == '&' || b == '=' ? 2 : 1;
    case '|': return b == '|' || b == '=' ? 2 : 1;
    case '*':
    case '/':
    case '%':
    case '^':
    case '!':
    case '=': return b == '=' ? 2 : 1;
    case ':': return b == ':' ? 2 : 1;
    case '#': return b == '#' ? 2 : 1;
    default: return 1;
    }
}

constexpr std::string_view kKeywords[] = {
    "alignas", "alignof", "asm", "auto", "bool", "break", "case", "catch", "char", "class",
    "const", "constexpr", "const_cast", "continue", "decltype", "default", "delete", "do",
    "double", "dynamic_cast", "else", "enum", "explicit", "extern", "false", "float", "for",
    "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept",
    "nullptr", "operator", "private", "protected", "public", "register", "reinterpret_cast",
    "restrict", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast",
    "struct", "switch", "template", "this", "throw", "true", "try", "typedef", "typeid",
    "typename", "union", "unsigned", "using", "virtual", "void", "volatile", "while",
    "_Bool", "NULL"};

bool isWordStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool isWordByte(unsigned char c) { return isWordStart(c) || isDigit(c); }

// White space between tokens of C code; wider than the blanks the
// comparison folds (platform/text_bytes.h).
bool isSpaceInCode(unsigned char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r'; }

// A cursor over the lines taken as one text: a line end between lines.
class Cursor {
public:
    explicit Cursor(const std::vector<NumberedLine>& lines) : lines_(lines) {}

    bool atEnd() const { return index_ >= lines_.size(); }
    int line() const { return lines_[index_].line; }
    std::string_view rest() const { return lines_[index_].text.substr(offset_); }
    const char* here() const { return lines_[index_].text.data() + offset_; }
    // The current byte; '\n' at a line's end.
    unsigned char peek(size_t ahead = 0) const {
        std::string_view text = lines_[index_].text;
        if (offset_ + ahead < text.size()) return static_cast<unsigned char>(text[offset_ + ahead]);
        return offset_ + ahead == text.size() ? '\n' : 0;
    }
    bool atLineEnd() const { return offset_ >= lines_[index_].text.size(); }
    // Moves on by one byte within the line, or to the next line from its end.
    void advance(size_t count = 1) {
        if (atLineEnd()) {
            toNextLine();
            return;
        }
        offset_ = std::min(offset_ + count, lines_[index_].text.size());
    }
    size_t offset() const { return offset_; }
    // The end of the current line's bytes.
    const char* lineEnd() const { return lines_[index_].text.data() + lines_[index_].text.size(); }
    // Moves to a byte of the current line, or to its end.
    void moveTo(const char* position) {
        assert(position >= lines_[index_].text.data() && position <= lineEnd());
        offset_ = static_cast<size_t>(position - lines_[index_].text.data());
    }
    size_t index() const { return index_; }

    void toNextLine() {
        ++index_;
        offset_ = 0;
    }

private:
    const std::vector<NumberedLine>& lines_;
    size_t index_ = 0;
    size_t offset_ = 0;
};

// Skips a character: two bytes for a byte from 0x81 up with another after
// it on the line.
void skipCharacter(Cursor* cursor) {
    unsigned char c = cursor->peek();
    if (c >= 0x81 && c != 0xFF && cursor->peek(1) != '\n' && cursor->peek(1) != 0)
        cursor->advance(2);
    else
        cursor->advance();
}

// Skips a quoted literal from its opening quote; an escape takes the next
// character along; a line end without a splice ends it (an editor would
// show it unterminated there too).
void skipQuoted(Cursor* cursor, unsigned char quote) {
    cursor->advance();
    while (!cursor->atEnd()) {
        unsigned char c = cursor->peek();
        if (c == '\n') return;  // the literal ends with its line
        if (c == quote) {
            cursor->advance();
            return;
        }
        if (c == '\\') {
            cursor->advance();
            if (cursor->atEnd()) return;
            if (cursor->peek() == '\n') {
                cursor->advance();  // a splice: the literal goes on
                continue;
            }
        }
        skipCharacter(cursor);
    }
}

}  // namespace

bool isTypeWord(std::string_view word) {
    static constexpr std::string_view kTypeWords[] = {"int",    "long",     "short",  "char",  "float",
                                                      "double", "bool",     "unsigned", "signed", "const",
                                                      "static", "auto",     "_Bool",  "register", "volatile"};
    for (std::string_view type : kTypeWords)
        if (word == type) return true;
    return false;
}

bool isKeyword(std::string_view word) {
    // Every keyword is of lower-case letters and _, but _Bool and NULL:
    // they are looked for among those of the same first letter.
    if (word.size() < 2 || word.size() > 16) return false;
    static const std::array<std::vector<std::string_view>, 256> kByFirstByte = [] {
        std::array<std::vector<std::string_view>, 256> table;
        for (std::string_view keyword : kKeywords)
            table[static_cast<unsigned char>(keyword[0])].push_back(keyword);
        return table;
    }();
    for (std::string_view keyword : kByFirstByte[static_cast<unsigned char>(word[0])])
        if (word == keyword) return true;
    return false;
}

std::vector<Token> tokenize(const std::vector<NumberedLine>& lines) {
    std::vector<Token> tokens;
    tokenize(lines, &tokens);
    return tokens;
}

namespace {

// Moves the cursor past what is no token where it stands: a newline,
// blanks and NUL bytes, a splice, a comment. False where a token begins
// there.
bool skipNonToken(Cursor* cursorPointer) {
    Cursor& cursor = *cursorPointer;
    const unsigned char c = cursor.peek();
    if (c == '\n') {
        cursor.advance();
        return true;
    }
    if (isSpaceInCode(c) || c == 0) {
        const char* p = cursor.here();
        const char* end = cursor.lineEnd();
        while (p < end && (isSpaceInCode(static_cast<unsigned char>(*p)) || *p == 0)) ++p;
        cursor.moveTo(p);
        return true;
    }
    if (c == '\\' && cursor.peek(1) == '\n') {  // a splice
        cursor.advance();
        cursor.advance();
        return true;
    }
    if (c == '/' && cursor.peek(1) == '/') {
        // To the line's end, and on where it ends in a splice. A lone CR
        // ends a line for a compiler: what follows it is code.
        const size_t carriageReturn = cursor.rest().find('\r');
        if (carriageReturn != std::string_view::npos) {
            cursor.moveTo(cursor.here() + carriageReturn);
            return true;
        }
        for (;;) {
            std::string_view rest = cursor.rest();
            bool spliced = !rest.empty() && rest.back() == '\\';
            cursor.toNextLine();
            if (!spliced || cursor.atEnd()) break;
        }
        return true;
    }
    if (c == '/' && cursor.peek(1) == '*') {
        cursor.advance(2);
        while (!cursor.atEnd() && !(cursor.peek() == '*' && cursor.peek(1) == '/')) cursor.advance();
        if (!cursor.atEnd()) cursor.advance(2);
        return true;
    }
    return false;
}

// Moves the cursor past a number: digits, letters, dots, digit separators
// and exponent signs.
void skipNumber(Cursor* cursor) {
    unsigned char previous = 0;
    while (!cursor->atLineEnd()) {
        unsigned char d = cursor->peek();
        bool sign = (d == '+' || d == '-') &&
                    (previous == 'e' || previous == 'E' || previous == 'p' || previous == 'P');
        if (!(isWordByte(d) || d == '.' || d == '\'' || sign)) break;
        previous = d;
        cursor->advance();
    }
}

// Moves the cursor past a word that begins at start, where it stands: an
// identifier or a keyword (bytes of other characters, a Chinese name,
// belong to it), or the encoding prefix of a literal with the literal.
TokenKind readWord(Cursor* cursor, const char* start) {
    // As skipCharacter would, byte by byte, on the line's bytes.
    const char* p = start;
    const char* end = cursor->lineEnd();
    while (p < end) {
        const unsigned char d = static_cast<unsigned char>(*p);
        if (!isWordByte(d) && d < 0x81) break;
        const bool pair = d >= 0x81 && d != 0xFF && p + 1 < end && p[1] != '\n' && p[1] != 0;
        p += pair ? 2 : 1;
    }
    cursor->moveTo(p);
    std::string_view word(start, static_cast<size_t>(cursor->here() - start));
    // An encoding prefix before a literal: u8"..", L'x', R"(..)".
    unsigned char next = cursor->atLineEnd() ? 0 : cursor->peek();
    if ((next == '"' || next == '\'') &&
        (word == "L" || word == "u" || word == "U" || word == "u8" || word == "R" || word == "LR" ||
         word == "uR" || word == "UR" || word == "u8R")) {
        skipQuoted(cursor, next);
        return next == '"' ? TokenKind::kString : TokenKind::kCharacter;
    }
    return isKeyword(word) ? TokenKind::kKeyword : TokenKind::kIdentifier;
}

// Moves the cursor past the token that begins where it stands, and says
// what kind it is.
TokenKind readToken(Cursor* cursor) {
    const unsigned char c = cursor->peek();
    if (c == '"' || c == '\'') {
        skipQuoted(cursor, c);
        return c == '"' ? TokenKind::kString : TokenKind::kCharacter;
    }
    if (isDigit(c) || (c == '.' && isDigit(cursor->peek(1)))) {
        skipNumber(cursor);
        return TokenKind::kNumber;
    }
    if (isWordStart(c) || c >= 0x81) return readWord(cursor, cursor->here());
    cursor->advance(punctuatorLength(cursor->rest()));
    return TokenKind::kPunctuator;
}

}  // namespace

void tokenize(const std::vector<NumberedLine>& lines, std::vector<Token>* tokensPointer) {
    std::vector<Token>& tokens = *tokensPointer;
    tokens.clear();
    size_t bytes = 0;
    for (const NumberedLine& line : lines) bytes += line.text.size();
    tokens.reserve(bytes / 3 + 4);  // code of short words and blanks holds about so many
    Cursor cursor(lines);
    while (!cursor.atEnd()) {
        if (skipNonToken(&cursor)) continue;
        const int line = cursor.line();
        const size_t index = cursor.index();
        const char* start = cursor.here();
        const TokenKind kind = readToken(&cursor);
        // A token that ran on past its line (a spliced literal) keeps its
        // first line's part: enough to tell it by.
        std::string_view startLine = lines[index].text;
        size_t length = !cursor.atEnd() && cursor.index() == index
                            ? static_cast<size_t>(cursor.here() - start)
                            : static_cast<size_t>(startLine.data() + startLine.size() - start);
        tokens.push_back({kind, line, std::string_view(start, length)});
    }
}

namespace {

std::string_view abstractOf(const Token& token) {
    switch (token.kind) {
    case TokenKind::kIdentifier: return "I";
    case TokenKind::kNumber: return "N";
    case TokenKind::kString: return "S";
    case TokenKind::kCharacter: return "C";
    case TokenKind::kKeyword:
    case TokenKind::kPunctuator: return token.text;
    }
    return token.text;
}

// A token of a statement under construction: both views and its line.
struct Piece {
    std::string_view concrete;
    std::string_view abstract;
    int line;
    bool atom;  ///< an identifier or a literal
};

Piece pieceOf(const Token& token) {
    bool atom = token.kind != TokenKind::kKeyword && token.kind != TokenKind::kPunctuator;
    if (token.kind == TokenKind::kKeyword && (token.text == "true" || token.text == "false" ||
                                              token.text == "NULL" || token.text == "nullptr"))
        atom = true;
    return {token.text, abstractOf(token), token.line, atom};
}

Piece marker(std::string_view word, int line) { return {word, word, line, false}; }

// How tightly a binary operator binds: 10 for * / %, down to 1 for ||;
// 0 for a token that is no binary operator.
int binaryPrecedence(std::string_view op) {
    if (op == "*" || op == "/" || op == "%") return 10;
    if (op == "+" || op == "-") return 9;
    if (op == "<<" || op == ">>") return 8;
    if (op == "<" || op == ">" || op == "<=" || op == ">=") return 7;
    if (op == "==" || op == "!=") return 6;
    if (op == "&") return 5;
    if (op == "^") return 4;
    if (op == "|") return 3;
    if (op == "&&") return 2;
    if (op == "||") return 1;
    return 0;
}

bool isBinaryArithmetic(std::string_view op) {
    return op == "+" || op == "-" || op == "*" || op == "/" || op == "%" || op == "&" ||
           op == "|" || op == "^" || op == "<<" || op == ">>";
}

std::string_view compoundOf(std::string_view op) {
    static const std::string_view kCompound[][2] = {
        {"+", "+="}, {"-", "-="}, {"*", "*="}, {"/", "/="}, {"%", "%="},
        {"&", "&="}, {"|", "|="}, {"^", "^="}, {"<<", "<<="}, {">>", ">>="}};
    for (const auto& pair : kCompound)
        if (pair[0] == op) return pair[1];
    return op;
}

bool samePieces(const std::vector<Piece>& pieces, size_t a, size_t b, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (pieces[a + i].concrete != pieces[b + i].concrete) return false;
    return true;
}

// x++, ++x, x-- and --x as a whole statement; x = x OP y.
void canonicalIncrement(std::vector<Piece>* pieces) {
    std::vector<Piece>& p = *pieces;
    if (p.size() >= 2) {
        std::string_view first = p.front().concrete, last = p.back().concrete;
        bool prefix = first == "++" || first == "--";
        bool postfix = last == "++" || last == "--";
        if (prefix != postfix) {
            std::string_view op = prefix ? first : last;
            int line = prefix ? p.front().line : p.back().line;
            if (prefix)
                p.erase(p.begin());
            else
                p.pop_back();
            p.push_back(marker(op == "++" ? "+=" : "-=", line));
            p.push_back({"1", "N", line, true});
            return;
        }
    }
    // The first = at the top level.
    size_t assign = 0;
    int depth = 0;
    for (; assign < p.size(); ++assign) {
        std::string_view text = p[assign].concrete;
        if (text == "(" || text == "[") ++depth;
        if (text == ")" || text == "]") --depth;
        if (depth == 0 && text == "=") break;
    }
    if (assign == 0 || assign >= p.size()) return;
    size_t left = assign;  // the target's length
    if (assign + 1 + left + 1 >= p.size()) return;
    if (!samePieces(p, 0, assign + 1, left)) return;
    std::string_view op = p[assign + 1 + left].concrete;
    if (!isBinaryArithmetic(op)) return;
    // The rest must be one operand of op: x = x + y * z reads x += y * z,
    // but x = x * y % z and x = x - y + z stay as they are.
    int level = 0;
    bool operandExpected = true;  // a sign or * there is unary
    for (size_t i = assign + 2 + left; i < p.size(); ++i) {
        std::string_view text = p[i].concrete;
        if (text == "(" || text == "[") {
            ++level;
            operandExpected = true;
            continue;
        }
        if (text == ")" || text == "]") {
            --level;
            operandExpected = false;
            continue;
        }
        if (p[i].atom) {
            operandExpected = false;
            continue;
        }
        if (level == 0 && !operandExpected && binaryPrecedence(text) > 0 &&
            binaryPrecedence(text) <= binaryPrecedence(op))
            return;
        if (level == 0 && (text == "?" || text == "," || text == "=")) return;
        operandExpected = binaryPrecedence(text) > 0 || text == "!" || text == "~";
    }
    std::vector<Piece> rewritten(p.begin(), p.begin() + static_cast<long>(left));
    rewritten.push_back(marker(compoundOf(op), p[assign].line));
    rewritten.insert(rewritten.end(), p.begin() + static_cast<long>(assign + 2 + left), p.end());
    p.swap(rewritten);
}

bool isComparison(std::string_view op) {
    return op == "<" || op == ">" || op == "<=" || op == ">=" || op == "==" || op == "!=";
}

// Whether a token ends an operand of a comparison: an operator that binds
// less tightly than a comparison (another comparison too), an assignment,
// a separator, or a word that begins a statement's condition.
bool endsOperand(const Piece& piece) {
    if (piece.atom) return false;
    const std::string_view text = piece.concrete;
    const int precedence = binaryPrecedence(text);
    if (precedence > 0 && precedence <= binaryPrecedence("<")) return true;
    if (text.size() >= 2 && text.back() == '=' && text != "==" && text != "!=" && text != "<=" &&
        text != ">=")
        return true;  // = += -= <<= ...
    return text == "=" || text == "," || text == "?" || text == ":" || text == ";" || text == "loop" ||
           text == "if" || text == "return" || text == "switch";
}

// The first piece of the operand that ends just before end (a comparison
// at end), within [from, end): back to an unmatched ( or [ or a piece
// that ends an operand, brackets taken whole. end where there is none.
size_t operandStart(const std::vector<Piece>& p, size_t from, size_t end) {
    int depth = 0;
    size_t k = end;
    while (k > from) {
        const std::string_view text = p[k - 1].concrete;
        if (text == ")" || text == "]") {
            ++depth;
        } else if (text == "(" || text == "[") {
            if (depth == 0) break;
            --depth;
        } else if (depth == 0 && endsOperand(p[k - 1])) {
            break;
        }
        --k;
    }
    return depth == 0 ? k : end;
}

// One past the last piece of the operand that begins at begin (after a
// comparison), within [begin, to): up to an unmatched ) or ] or a piece
// that ends an operand. begin where there is none.
size_t operandEnd(const std::vector<Piece>& p, size_t begin, size_t to) {
    int depth = 0;
    size_t k = begin;
    for (; k < to; ++k) {
        const std::string_view text = p[k].concrete;
        if (text == "(" || text == "[") {
            ++depth;
        } else if (text == ")" || text == "]") {
            if (depth == 0) break;
            --depth;
        } else if (depth == 0 && endsOperand(p[k])) {
            break;
        }
    }
    return depth == 0 ? k : begin;
}

// Whether an operand is a single literal: a number, string or character.
bool literalOperand(const std::vector<Piece>& p, size_t begin, size_t end) {
    return end == begin + 1 && p[begin].atom && p[begin].abstract != "I";
}

// The comparisons of p[from, to) at its own level, the brackets' contents
// first: each reads with < or <= rather than > or >=, and == and != with
// a literal second, whatever its operands (a[i] > ii reads ii < a[i]).
// depth bounds the brackets followed, so that no nesting exhausts the stack.
void orderComparisons(std::vector<Piece>* pieces, size_t from, size_t to, int depth) {
    std::vector<Piece>& p = *pieces;
    constexpr int kDeepest = 64;
    for (size_t k = from; k < to && depth < kDeepest; ++k) {
        const std::string_view text = p[k].concrete;
        if (text != "(" && text != "[") continue;
        int level = 0;
        size_t close = k;
        for (; close < to; ++close) {
            const std::string_view inner = p[close].concrete;
            if (inner == "(" || inner == "[") ++level;
            if ((inner == ")" || inner == "]") && --level == 0) break;
        }
        orderComparisons(pieces, k + 1, close, depth + 1);
        k = close;
    }
    std::vector<Piece> swapped;
    int level = 0;
    for (size_t k = from; k < to; ++k) {
        const std::string_view op = p[k].concrete;
        if (op == "(" || op == "[") ++level;
        if (op == ")" || op == "]") --level;
        if (level != 0 || !isComparison(op) || p[k].atom) continue;
        const size_t begin = operandStart(p, from, k);
        const size_t end = operandEnd(p, k + 1, to);
        if (begin == k || end == k + 1) continue;  // a side missing: no comparison to turn
        bool swap = false;
        std::string_view flipped = op;
        if (op == ">") {
            swap = true;
            flipped = "<";
        } else if (op == ">=") {
            swap = true;
            flipped = "<=";
        } else if (op == "==" || op == "!=") {
            swap = literalOperand(p, begin, k) && !literalOperand(p, k + 1, end);
        }
        if (!swap) continue;
        // right, the comparison, left: as long as before.
        swapped.assign(p.begin() + static_cast<long>(k + 1), p.begin() + static_cast<long>(end));
        Piece comparison = p[k];
        comparison.concrete = flipped;
        comparison.abstract = flipped;
        swapped.push_back(comparison);
        swapped.insert(swapped.end(), p.begin() + static_cast<long>(begin), p.begin() + static_cast<long>(k));
        std::copy(swapped.begin(), swapped.end(), p.begin() + static_cast<long>(begin));
        k = begin + (end - k - 1);  // at the comparison, now after the right side
    }
}

// Orders the two sides of each comparison of a statement.
void canonicalComparisons(std::vector<Piece>* pieces) { orderComparisons(pieces, 0, pieces->size(), 0); }

// Builds the statements one at a time into flat arrays of words; the
// spans are set once every word is in place.
class StatementBuilder {
public:
    explicit StatementBuilder(Statements* out) : out_(*out) {}

    void add(const Piece& piece) { current_.push_back(piece); }

    // Ends the statement being built, if it holds anything: a declaration
    // of several names as one declaration each (int k, p = 0; reads
    // int k; int p = 0;).
    void end() {
        if (current_.empty()) return;
        size_t type = 0;  // the words of the type, before the first name
        while (type < current_.size() && isTypeWord(current_[type].concrete)) ++type;
        if (type == 0 || type == current_.size() || !splitsDeclaration(type)) {
            emit();
            return;
        }
        whole_.swap(current_);
        size_t from = type;
        int depth = 0;
        for (size_t k = type; k <= whole_.size(); ++k) {
            if (k < whole_.size()) {
                const std::string_view text = whole_[k].concrete;
                if (text == "(" || text == "[") ++depth;
                if (text == ")" || text == "]") --depth;
                if (depth != 0 || text != ",") continue;
            }
            current_.assign(whole_.begin(), whole_.begin() + static_cast<long>(type));
            current_.insert(current_.end(), whole_.begin() + static_cast<long>(from),
                            whole_.begin() + static_cast<long>(k));
            emit();
            from = k + 1;
        }
        whole_.clear();
    }

    // Points every statement's spans at its words.
    void finish() {
        end();
        for (Statement& statement : out_.list) {
            size_t first = statement.abstract.count;
            size_t count = statement.concrete.count;
            statement.concrete = {out_.concreteWords.data() + first, count};
            statement.abstract = {out_.abstractWords.data() + first, count};
        }
    }

private:
    // Whether the statement being built, of type words up to type, names
    // several variables: a comma outside brackets after a name.
    bool splitsDeclaration(size_t type) const {
        if (current_[type].abstract != "I" && current_[type].concrete != "*") return false;
        int depth = 0;
        for (size_t k = type; k < current_.size(); ++k) {
            const std::string_view text = current_[k].concrete;
            if (text == "(" || text == "[") ++depth;
            if (text == ")" || text == "]") --depth;
            if (depth == 0 && text == ",") return true;
        }
        return false;
    }

    // Ends the statement being built as it is.
    void emit() {
        if (current_.empty()) return;
        canonicalIncrement(&current_);
        canonicalComparisons(&current_);
        Statement statement;
        statement.firstLine = current_.front().line;
        statement.lastLine = current_.front().line;
        // The offset of its first word, until the spans are set.
        statement.concrete.count = current_.size();
        statement.abstract.count = out_.concreteWords.size();
        for (const Piece& piece : current_) {
            out_.concreteWords.push_back(piece.concrete);
            out_.abstractWords.push_back(piece.abstract);
            statement.firstLine = std::min(statement.firstLine, piece.line);
            statement.lastLine = std::max(statement.lastLine, piece.line);
        }
        out_.list.push_back(statement);
        current_.clear();
    }

    Statements& out_;
    std::vector<Piece> current_;  ///< the statement being built; its room used again for the next
    std::vector<Piece> whole_;    ///< a declaration of several names, while it is split
};

// The index of the ) that closes the ( at open, or tokens.size().
size_t closing(const std::vector<Token>& tokens, size_t open) {
    int depth = 0;
    for (size_t i = open; i < tokens.size(); ++i) {
        if (tokens[i].kind != TokenKind::kPunctuator) continue;
        if (tokens[i].text == "(") ++depth;
        if (tokens[i].text == ")" && --depth == 0) return i;
    }
    return tokens.size();
}

bool isPunctuator(const Token& token, std::string_view text) {
    return token.kind == TokenKind::kPunctuator && token.text == text;
}

bool isKeywordToken(const Token& token, std::string_view text) {
    return token.kind == TokenKind::kKeyword && token.text == text;
}

// The index of the last token of the statement that begins at first (a
// block, a control statement with its body, or a simple statement up to
// its ;), as far as the tokens go: tokens.size() - 1 where it runs to
// their end. Control statements nested deeper than kDeepest are taken to
// end at their next ; so that no nesting exhausts the stack.
// braces: for each {, the index of the } that closes it (tokens.size()
// where none does), found once for all (bracesClosing), so that nested
// blocks cost no more than their tokens.
size_t statementEnd(const std::vector<Token>& tokens, const std::vector<size_t>& braces, size_t first,
                    int depth = 0) {
    constexpr int kDeepest = 64;
    const size_t last = tokens.size() - 1;
    if (first >= tokens.size()) return last;
    const Token& token = tokens[first];
    if (isPunctuator(token, "{")) return std::min(braces[first], last);
    const bool header = token.kind == TokenKind::kKeyword &&
                        (token.text == "for" || token.text == "while" || token.text == "if" ||
                         token.text == "switch") &&
                        first + 1 < tokens.size() && isPunctuator(tokens[first + 1], "(");
    if (header && depth < kDeepest) {
        const size_t close = closing(tokens, first + 1);
        if (close >= last) return last;
        size_t end = statementEnd(tokens, braces, close + 1, depth + 1);
        if (token.text == "if" && end < last && isKeywordToken(tokens[end + 1], "else"))
            end = statementEnd(tokens, braces, end + 2, depth + 1);
        return end;
    }
    if (isKeywordToken(token, "do") && depth < kDeepest) {
        const size_t body = statementEnd(tokens, braces, first + 1, depth + 1);
        // while ( ... ) ;
        if (body + 2 > last || !isKeywordToken(tokens[body + 1], "while")) return body;
        const size_t close = closing(tokens, body + 2);
        return close < last && isPunctuator(tokens[close + 1], ";") ? close + 1 : std::min(close, last);
    }
    // A simple statement: to its ; outside brackets and braces, or before
    // a } that closes the block it stands in; no further than
    // kLongestStatement tokens, so that code without a ; costs each loop
    // before it no more than that.
    constexpr size_t kLongestStatement = 1024;
    int level = 0;
    for (size_t k = first; k < tokens.size() && k - first < kLongestStatement; ++k) {
        if (tokens[k].kind != TokenKind::kPunctuator) continue;
        const std::string_view text = tokens[k].text;
        if (text == "(" || text == "[" || text == "{") ++level;
        if (text == ")" || text == "]") --level;
        if (text == "}" && --level < 0) return k > first ? k - 1 : first;
        if (text == ";" && level <= 0) return k;
    }
    return std::min(first + kLongestStatement - 1, last);
}

// For each { of tokens, the index of the } that closes it, or
// tokens.size(); other tokens' entries are unused.
void bracesClosing(const std::vector<Token>& tokens, std::vector<size_t>* braces) {
    braces->assign(tokens.size(), tokens.size());
    std::vector<size_t> open;
    for (size_t k = 0; k < tokens.size(); ++k) {
        if (isPunctuator(tokens[k], "{")) open.push_back(k);
        if (isPunctuator(tokens[k], "}") && !open.empty()) {
            (*braces)[open.back()] = k;
            open.pop_back();
        }
    }
}

// A for loop's step, its tokens [from, to) in the header, to be read after
// the loop's body, which ends at token bodyEnd: so that a for loop reads as
// the while loop that steps at the end of its body.
struct PendingStep {
    size_t bodyEnd;
    size_t from, to;
    int line;
};

}  // namespace

Statements canonicalStatements(const std::vector<Token>& tokens) {
    Statements statements;
    canonicalStatements(tokens, &statements);
    return statements;
}

void canonicalStatements(const std::vector<Token>& tokens, Statements* statementsPointer) {
    Statements& statements = *statementsPointer;
    statements.concreteWords.clear();
    statements.abstractWords.clear();
    statements.list.clear();
    // A word a token, and a few more for the markers.
    statements.concreteWords.reserve(tokens.size() + 8);
    statements.abstractWords.reserve(tokens.size() + 8);
    statements.list.reserve(tokens.size() / 4 + 4);  // a statement of a few tokens each, most often
    StatementBuilder builder(&statements);
    // For loops' steps, the innermost last: bodies nest, so that the last
    // pending ends first.
    std::vector<PendingStep> steps;
    std::vector<size_t> braces;  // made at the first for loop
    bool bracesMade = false;
    auto stepsEndingBefore = [&](size_t index) {
        while (!steps.empty() && steps.back().bodyEnd < index) {
            const PendingStep step = steps.back();
            steps.pop_back();
            builder.end();
            for (size_t k = step.from; k < step.to; ++k) {
                if (isPunctuator(tokens[k], ";"))
                    builder.end();
                else
                    builder.add(pieceOf(tokens[k]));
            }
            builder.end();
        }
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        stepsEndingBefore(i);
        const Token& token = tokens[i];
        const bool punctuator = token.kind == TokenKind::kPunctuator;
        if (punctuator && (token.text == ";" || token.text == "{" || token.text == "}")) {
            builder.end();
            continue;
        }
        if (token.kind == TokenKind::kKeyword && token.text == "else") {
            builder.end();
            continue;
        }
        if (token.kind == TokenKind::kKeyword && token.text == "do") {
            builder.end();
            continue;
        }
        const bool header = token.kind == TokenKind::kKeyword &&
                            (token.text == "for" || token.text == "while" || token.text == "if" ||
                             token.text == "switch");
        if (!header || i + 1 >= tokens.size() || tokens[i + 1].text != "(") {
            builder.add(pieceOf(token));
            continue;
        }
        builder.end();
        size_t close = closing(tokens, i + 1);
        std::string_view word = token.text == "if" ? "if" : token.text == "switch" ? "switch" : "loop";
        if (token.text == "for") {
            // Its three parts, split at the semicolons of its own level.
            std::vector<size_t> cuts = {i + 1};
            int depth = 0;
            for (size_t k = i + 1; k < close; ++k) {
                if (tokens[k].text == "(") ++depth;
                if (tokens[k].text == ")") --depth;
                if (depth == 1 && tokens[k].text == ";" && tokens[k].kind == TokenKind::kPunctuator)
                    cuts.push_back(k);
            }
            cuts.push_back(close);
            for (size_t part = 0; part + 1 < cuts.size(); ++part) {
                if (part == 1) builder.add(marker(word, token.line));
                // The step (and anything after it) once the body is read.
                if (part == 2 && close + 1 < tokens.size()) {
                    if (!bracesMade) bracesClosing(tokens, &braces);
                    bracesMade = true;
                    steps.push_back({statementEnd(tokens, braces, close + 1), cuts[part] + 1, close, token.line});
                    break;
                }
                for (size_t k = cuts[part] + 1; k < cuts[part + 1]; ++k) builder.add(pieceOf(tokens[k]));
                builder.end();
            }
        } else {
            builder.add(marker(word, token.line));
            for (size_t k = i + 2; k < close; ++k) builder.add(pieceOf(tokens[k]));
            builder.end();
        }
        i = close;  // the loop moves past the )
    }
    stepsEndingBefore(SIZE_MAX);
    builder.finish();
}
