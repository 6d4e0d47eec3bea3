// The examinee's code as C/C++ tokens, and those tokens in statements
// brought to one canonical form, so that two copies of one answer read
// alike whatever their spacing, comments, brace style, increments, loop
// kind or comparison order. The code is untrusted bytes (GBK, UTF-8 or
// anything): every input gives some tokens, none is refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class TokenKind : uint8_t {
    kIdentifier,
    kKeyword,
    kNumber,
    kString,
    kCharacter,
    kPunctuator,  ///< an operator or separator, longest match ("<<=", "++", "->")
};

struct Token {
    TokenKind kind;
    int line;               ///< the line of the file it begins on
    std::string_view text;  ///< into the code given to tokenize
};

// One line of code and its line in the file.
struct NumberedLine {
    int line;
    std::string_view text;
};

// The tokens of lines of code taken as one text (a comment or a string
// may run on across lines). Blanks, line ends, comments (// and /* */)
// and backslash-newline splices are dropped (a lone CR ends a // comment,
// as it ends a line for a compiler); a preprocessor line's #
// is a punctuator. A byte from 0x81 up begins a two-byte character
// (GBK; a UTF-8 sequence is never split where it matters), so that a
// trail byte equal to '\' or '"' never ends a string. An unterminated
// string, character or comment runs to the end; any other byte is a
// punctuator of its own. The views point into the texts of lines, which
// must outlive the tokens.
std::vector<Token> tokenize(const std::vector<NumberedLine>& lines);
// The same into tokens, whose room is used again.
void tokenize(const std::vector<NumberedLine>& lines, std::vector<Token>* tokens);

// Whether an identifier-like word is a C or C++ keyword or a built-in type.
bool isKeyword(std::string_view word);

// Whether a word begins a declaration of variables: a built-in type or a
// word that qualifies one (int, unsigned, const, static ...).
bool isTypeWord(std::string_view word);

// Words of a statement, held by the Statements they belong to.
struct WordSpan {
    const std::string_view* data = nullptr;
    size_t count = 0;
    const std::string_view* begin() const { return data; }
    const std::string_view* end() const { return data + count; }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    std::string_view front() const { return data[0]; }
    std::string_view operator[](size_t i) const { return data[i]; }
};

// A statement in canonical form: each token as its text (concrete) and as
// its class (abstract: identifiers "I", numbers "N", strings "S",
// characters "C"; keywords and punctuators as they are), and the lines it
// spans.
struct Statement {
    WordSpan concrete;
    WordSpan abstract;
    int firstLine = 0;
    int lastLine = 0;
};

// The statements of some code, their words in two arrays of their own (a
// statement's spans point into them: move the whole, never copy it).
class Statements {
public:
    Statements() = default;
    Statements(const Statements&) = delete;
    Statements& operator=(const Statements&) = delete;
    Statements(Statements&&) = default;
    Statements& operator=(Statements&&) = default;

    const Statement* begin() const { return list.data(); }
    const Statement* end() const { return list.data() + list.size(); }
    size_t size() const { return list.size(); }
    bool empty() const { return list.empty(); }
    const Statement& operator[](size_t i) const { return list[i]; }
    const Statement& front() const { return list.front(); }
    const Statement& back() const { return list.back(); }

    // Filled by canonicalStatements.
    std::vector<std::string_view> concreteWords;
    std::vector<std::string_view> abstractWords;
    std::vector<Statement> list;
};

// The tokens split into statements at ; { } and the headers of control
// statements, each brought to one form:
// - for (A; B; C) body gives the statements A, "loop B", the body's and
//   then C, as the while loop A; while (B) { body C; } does; while (B) and
//   do ... while (B) give "loop B"; if (B) gives "if B"; else and braces
//   vanish, so that brace style and for/while do not matter;
// - x++, ++x, x += 1 and x = x + 1 all read "x += 1" (likewise --, and
//   x = x OP y reads x OP= y);
// - a declaration of several names gives one declaration each, in their
//   order: int k, p = 0; reads int k; int p = 0;
// - a comparison reads with < or <= rather than > or >=, and == and !=
//   with a literal second, whatever its two sides (each up to what binds
//   less tightly than the comparison: n - 1 > i reads i < n - 1).
Statements canonicalStatements(const std::vector<Token>& tokens);
// The same into statements, whose room is used again.
void canonicalStatements(const std::vector<Token>& tokens, Statements* statements);
