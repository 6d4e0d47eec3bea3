#include "audit/similar/similar_evidence.h"

#include <algorithm>
#include <cassert>
#include <map>
#include <random>

#include "audit/similar/similar_tokens.h"

namespace {

// Tokens in a run of a sequence fingerprint, and the window it is chosen
// from: any run of kGram + kWindow - 1 shared tokens gives a shared print.
constexpr size_t kGram = 6;
constexpr size_t kWindow = 8;
// Statements paired with the next ones up to this distance.
constexpr size_t kPairDistance = 2;
// Places' answers paired with the next ones up to this distance, and
// taken together in runs of this many places (and all of them at once).
constexpr size_t kAnswerPairDistance = 2;
constexpr size_t kAnswerRun = 4;
// Statements shorter than this say nothing of their own (`break`, `i++`).
constexpr size_t kShortestStatement = 3;
// Code an examinee writes alike in every place belongs to no one answer:
// it is the code the exam prescribes for every answer (reading the input,
// calling the functions given), or a habit of the person's (the same
// declaration, the same way of reading or printing in every exercise). A
// statement or a part of an answer found in as many places as the
// examinee wrote answers of kLeastAroundStatements statements or more in
// (a slot's line or two holds no code around its answer), and in at least
// kLeastRepeatedPlaces, is repeated (repeatedInPlaces).
constexpr size_t kLeastRepeatedPlaces = 3;
constexpr size_t kLeastAroundStatements = 3;
// Statements repeated so, fewest, that are code around the answers.
constexpr size_t kLeastAroundRepeated = 2;

uint64_t mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

uint64_t hashText(std::string_view text, uint64_t seed = 0) {
    uint64_t hash = 0xCBF29CE484222325ull ^ seed;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001B3ull;
    }
    return mix(hash);
}

uint64_t combine(uint64_t hash, uint64_t value) { return mix(hash ^ (value + 0x632BE59BD9B4E019ull + (hash << 6))); }

constexpr uint64_t kWordsSeed = 0x1234567;
constexpr uint64_t kConstantSeed = 0x11;  // a constant kept, told apart from any word

uint64_t hashWords(WordSpan words) {
    uint64_t hash = kWordsSeed;
    for (std::string_view word : words) hash = combine(hash, hashText(word));
    return hash;
}

uint64_t keyOf(uint64_t hash, int32_t place, EvidenceKind kind) {
    return combine(combine(hash, static_cast<uint64_t>(static_cast<int64_t>(place))),
                   static_cast<uint64_t>(kind) + 1000);
}

// The statements a part of an answer is made of: from, to (indexes of a
// submission's statements, see PlacedStatement); none for other prints.
struct StatementSpan {
    uint32_t from = 1, to = 0;
};

// The fingerprints of a submission as they are made, each with the hash
// its key was made of and the statements it covers (hashes[i] and
// spans[i] are prints[i]'s).
class Prints {
public:
    Prints(std::vector<Fingerprint>* prints, std::vector<uint64_t>* hashes, std::vector<StatementSpan>* spans)
        : prints_(*prints), hashes_(*hashes), spans_(*spans) {}
    void add(uint64_t hash, int32_t place, EvidenceKind kind, int first, int last,
             uint32_t statements = 0, StatementSpan span = {}) {
        Fingerprint print{keyOf(hash, place, kind), place, first, last, 0,
                          std::min(statements, kMostStatementsCounted) & 0xFu,
                          static_cast<uint32_t>(kind) & 0xFu};
        prints_.push_back(print);
        hashes_.push_back(hash);
        spans_.push_back(span);
    }

private:
    std::vector<Fingerprint>& prints_;
    std::vector<uint64_t>& hashes_;
    std::vector<StatementSpan>& spans_;
};

// Whether what an examinee wrote in this many places (distinct) is
// repeated, where they wrote answers of kLeastAroundStatements or more in
// written places (kLeastRepeatedPlaces).
// Not in every place, it may be the answer's: a loop that two of the
// exercises need is no habit.
bool repeatedInPlaces(size_t places, size_t written) {
    return places >= kLeastRepeatedPlaces && places >= written;
}

// Whether a statement declares variables: it begins with a type.
bool declares(const Statement& statement) { return isTypeWord(statement.concrete.front()); }

// Whether a statement declares one variable with at most a single word
// for its value ("int k;", "long t = 1;", "int x = n;"): what a copier
// inserts to hide a copy or renames, and says nothing of the answer (a
// declaration of several names comes here as one of each). A declaration
// that computes (an array, an expression) is part of the answer.
bool harmlessDeclaration(const Statement& statement) {
    if (!declares(statement)) return false;
    const WordSpan& words = statement.abstract;
    size_t i = 0;
    while (i < words.size() && isKeyword(words[i])) ++i;
    if (i >= words.size() || words[i] != "I") return false;
    ++i;
    if (i == words.size()) return true;
    if (words[i] != "=") return false;
    ++i;
    if (i < words.size() && words[i] == "-") ++i;
    return i + 1 == words.size() && (words[i] == "I" || words[i] == "N" || words[i] == "C" || words[i] == "S");
}

// A statement as whole answers are made of it: its hashes names set
// aside (constants kept) and word for word.
struct PlacedStatement {
    int32_t place;
    uint64_t whole, concrete;
    bool harmless;  ///< harmlessDeclaration
    int firstLine, lastLine;
    size_t words;  ///< its words
    /// In every place the examinee wrote in, names set aside (the examinee
    /// may choose them anew for each), constants kept; never one of fewer
    /// than kShortestStatement + 1 words (`s = 0;` is no loop's `i = 0;`).
    bool repeated = false;
};

// A place's whole answer: its hash and lines; none for a place without
// a statement.
struct WholeAnswer {
    int32_t place;
    uint64_t hash;
    uint64_t wordsHash;  ///< the same word for word
    int firstLine, lastLine;
};

// Whether a chosen name or constant says anything: 0, 1 and one-letter
// names everyone writes.
bool telling(const Token& token) {
    if (token.kind == TokenKind::kKeyword || token.kind == TokenKind::kPunctuator) return false;
    if (token.kind == TokenKind::kNumber) return token.text != "0" && token.text != "1";
    return token.text.size() >= 2;
}

// A name or constant the examinee chose, where it was first seen, and
// the order it was met in.
struct NameUse {
    std::string_view text;
    int line;
    uint32_t order;
};

}  // namespace

// The workspace's lists, kept between submissions so that their room is
// not made anew for each place.
struct EvidenceWorkspace::Lists {
    std::vector<NumberedLine> numbered;
    std::vector<Token> tokens;
    Statements statements;
    std::vector<uint64_t> abstractHashes;  ///< a statement each
    std::vector<uint64_t> sorted, sortedWords;
    std::vector<PlacedStatement> placed;  ///< every place's statements, in the order of the places
    std::vector<std::pair<uint64_t, int32_t>> spread;  ///< a hash and a place it is in (repeatedHashes)
    std::vector<uint64_t> repeated;  ///< hashes of what the examinee repeats, ascending
    std::vector<uint64_t> printHashes;  ///< what each of prints' keys is made of
    std::vector<StatementSpan> printSpans;  ///< the statements each of prints covers
    std::vector<uint32_t> wordStatements;  ///< words' statements (indexes of placed)
    std::vector<uint64_t> words;  ///< a token's abstract form each, and ";" after each statement
    std::vector<int> wordLines;
    std::vector<uint64_t> grams;
    std::vector<Fingerprint> prints;  ///< a submission's, before each key is kept once
    // A set of keys seen (firstOfEachKey): a slot is taken in a call where
    // its stamp is that call's, so that no call clears it.
    std::vector<uint64_t> seen;
    std::vector<uint32_t> stamps;
    uint32_t stamp = 0;
};

namespace {

using Scratch = EvidenceWorkspace::Lists;

// The bytes a vector's room takes.
template <typename T>
uint64_t roomOf(const std::vector<T>& list) {
    return static_cast<uint64_t>(list.capacity()) * sizeof(T);
}

// The fingerprints of each statement of a place, word for word and with
// names set aside, and of pairs of near statements. Each statement is
// kept in scratch.placed for the whole answers, and its words, hashed
// once, for the runs of code.
void statementPrints(int32_t place, const Statements& statements, Scratch& scratch, Prints* prints) {
    // Each word hashed once: the sequences are made of the same hashes.
    std::vector<uint64_t>& words = scratch.words;
    std::vector<int>& wordLines = scratch.wordLines;
    words.clear();
    wordLines.clear();
    scratch.wordStatements.clear();
    const uint32_t base = static_cast<uint32_t>(scratch.placed.size());
    const uint64_t semicolon = hashText(";");
    // Statements, word for word and with names set aside.
    std::vector<uint64_t>& abstractHashes = scratch.abstractHashes;
    abstractHashes.clear();
    for (const Statement& statement : statements) {
        uint64_t abstract = kWordsSeed, whole = kWordsSeed;
        for (size_t k = 0; k < statement.abstract.size(); ++k) {
            const std::string_view word = statement.abstract[k];
            const uint64_t hash = hashText(word);
            abstract = combine(abstract, hash);
            const bool constant = word == "N" || word == "S" || word == "C";
            whole = combine(whole, constant ? hashText(statement.concrete[k], kConstantSeed) : hash);
            words.push_back(hash);
            wordLines.push_back(statement.firstLine);
            scratch.wordStatements.push_back(static_cast<uint32_t>(scratch.placed.size()));
        }
        scratch.placed.push_back({place, whole, hashWords(statement.concrete), harmlessDeclaration(statement),
                                  statement.firstLine, statement.lastLine, statement.abstract.size()});
        words.push_back(semicolon);
        wordLines.push_back(statement.lastLine);
        scratch.wordStatements.push_back(static_cast<uint32_t>(scratch.placed.size() - 1));
        const uint64_t concrete = scratch.placed.back().concrete;
        abstractHashes.push_back(abstract);
        if (statement.abstract.size() < kShortestStatement) continue;
        const StatementSpan span{static_cast<uint32_t>(scratch.placed.size() - 1),
                                 static_cast<uint32_t>(scratch.placed.size() - 1)};
        prints->add(concrete, place, EvidenceKind::kStatement, statement.firstLine, statement.lastLine, 0, span);
        prints->add(abstract, place, EvidenceKind::kRenamedStatement, statement.firstLine,
                    statement.lastLine, 0, span);
    }
    // Pairs of near statements, in either order.
    for (size_t i = 0; i < statements.size(); ++i)
        for (size_t j = i + 1; j < statements.size() && j <= i + kPairDistance; ++j) {
            if (statements[i].abstract.size() + statements[j].abstract.size() < 2 * kShortestStatement)
                continue;
            uint64_t low = std::min(abstractHashes[i], abstractHashes[j]);
            uint64_t high = std::max(abstractHashes[i], abstractHashes[j]);
            prints->add(combine(low, high), place, EvidenceKind::kStatementPair,
                        std::min(statements[i].firstLine, statements[j].firstLine),
                        std::max(statements[i].lastLine, statements[j].lastLine), 0,
                        {base + static_cast<uint32_t>(i), base + static_cast<uint32_t>(j)});
        }
}

// The hashes of what the examinee wrote in many places, ascending, into
// scratch.repeated: of spread's (hash, place) pairs, those whose hash is
// in repeatedInPlaces of written places.
void repeatedHashes(size_t written, Scratch& scratch) {
    std::vector<std::pair<uint64_t, int32_t>>& spread = scratch.spread;
    std::sort(spread.begin(), spread.end());
    spread.erase(std::unique(spread.begin(), spread.end()), spread.end());
    scratch.repeated.clear();
    for (size_t i = 0; i < spread.size();) {
        size_t end = i + 1;
        while (end < spread.size() && spread[end].first == spread[i].first) ++end;
        if (repeatedInPlaces(end - i, written)) scratch.repeated.push_back(spread[i].first);
        i = end;
    }
}

bool isRepeated(const Scratch& scratch, uint64_t hash) {
    return std::binary_search(scratch.repeated.begin(), scratch.repeated.end(), hash);
}

// The fingerprints of each place's whole answer, from the statements of
// scratch.placed, kept in wholes too. The whole answer: its statements in
// any order, declarations of one variable with at most a word for its
// value aside (a harmless line inserted is most often one; a declaration
// that computes is part of the answer), and the statements the examinee
// repeats in every place aside (kLeastRepeatedPlaces: the prescribed code
// and the person's habits are no answer's own); names set aside but its
// constants kept: answers that differ in a bound or a constant are
// different answers, which honest examinees write alike far less often (a
// copy with its constants changed still shares its statements and runs of
// code). A place of nothing but such statements has no whole answer.
void wholeAnswerPrints(Scratch& scratch, Prints* prints, std::vector<WholeAnswer>* wholes) {
    const std::vector<PlacedStatement>& placed = scratch.placed;
    std::vector<uint64_t>& sorted = scratch.sorted;
    std::vector<uint64_t>& sortedWords = scratch.sortedWords;
    for (size_t i = 0; i < placed.size();) {
        const int32_t place = placed[i].place;
        sorted.clear();
        sortedWords.clear();
        int first = placed[i].firstLine, last = placed[i].lastLine;
        for (; i < placed.size() && placed[i].place == place; ++i) {
            const PlacedStatement& statement = placed[i];
            first = std::min(first, statement.firstLine);
            last = std::max(last, statement.lastLine);
            if (statement.harmless || statement.repeated) continue;
            sorted.push_back(statement.whole);
            sortedWords.push_back(statement.concrete);
        }
        if (sorted.empty()) continue;
        std::sort(sorted.begin(), sorted.end());
        uint64_t whole = 0x77;
        for (uint64_t hash : sorted) whole = combine(whole, hash);
        prints->add(whole, place, EvidenceKind::kWholeAnswer, first, last,
                    static_cast<uint32_t>(sorted.size()));
        // Word for word: a copier who kept the names shares it too.
        std::sort(sortedWords.begin(), sortedWords.end());
        uint64_t wordsHash = 0x78;
        for (uint64_t hash : sortedWords) wordsHash = combine(wordsHash, hash);
        prints->add(wordsHash, place, EvidenceKind::kWholeAnswerWords, first, last,
                    static_cast<uint32_t>(sortedWords.size()));
        wholes->push_back({place, whole, wordsHash, first, last});
    }
}

// Whether a fingerprint is of a part of a place's answer: a statement, a
// pair of them, a run of code.
bool partOfAnswer(EvidenceKind kind) {
    return kind == EvidenceKind::kStatement || kind == EvidenceKind::kRenamedStatement ||
           kind == EvidenceKind::kStatementPair || kind == EvidenceKind::kSequence;
}

// What the examinee repeats in every place (repeatedInPlaces of written
// places), where it is code around the answers (kLeastAroundRepeated
// statements or more), is the person's, not a place's: each statement so
// repeated is marked (PlacedStatement::repeated), and each part of an
// answer so repeated is keyed once, in kNamesPlace, where a pair's
// evidence counts once however many places show it. A part that joins a
// repeated statement to an answer's own code (a pair of statements, a run
// of code across both) is dropped: the answer's own code has parts of its
// own, and the repeated code's rarity would be counted again in every
// place.
void personsParts(size_t written, Scratch& scratch) {
    std::vector<PlacedStatement>& placed = scratch.placed;
    scratch.spread.clear();
    for (const PlacedStatement& statement : placed)
        if (statement.words > kShortestStatement) scratch.spread.push_back({statement.whole, statement.place});
    repeatedHashes(written, scratch);
    // One statement alone in every answer is the answers' (a loop that
    // each exercise needs): code around them is two or more. Without it,
    // nothing is the person's: to key a part once for some examinees and
    // in its place for others would make the place's key rare.
    if (scratch.repeated.size() < kLeastAroundRepeated) return;
    for (PlacedStatement& statement : placed)
        statement.repeated = statement.words > kShortestStatement && isRepeated(scratch, statement.whole);
    std::vector<Fingerprint>& prints = scratch.prints;
    std::vector<uint64_t>& hashes = scratch.printHashes;
    std::vector<StatementSpan>& spans = scratch.printSpans;
    auto partHash = [&](size_t i) { return combine(hashes[i], static_cast<uint64_t>(prints[i].kind())); };
    scratch.spread.clear();
    for (size_t i = 0; i < prints.size(); ++i)
        if (partOfAnswer(prints[i].kind())) scratch.spread.push_back({partHash(i), prints[i].place});
    repeatedHashes(written, scratch);
    size_t kept = 0;
    for (size_t i = 0; i < prints.size(); ++i) {
        Fingerprint print = prints[i];
        if (partOfAnswer(print.kind())) {
            if (isRepeated(scratch, partHash(i))) {
                print.key = keyOf(hashes[i], kNamesPlace, print.kind());
                print.place = kNamesPlace;
            } else {
                bool joinsRepeated = false;
                for (uint32_t k = spans[i].from; k <= spans[i].to && !joinsRepeated; ++k)
                    joinsRepeated = placed[k].repeated;
                if (joinsRepeated) continue;
            }
        }
        prints[kept] = print;
        hashes[kept] = hashes[i];
        spans[kept] = spans[i];
        ++kept;
    }
    prints.resize(kept);
    hashes.resize(kept);
    spans.resize(kept);
}

// The fingerprints of a place's runs of code, from its words in scratch
// (statementPrints).
void sequencePrints(int32_t place, Scratch& scratch, Prints* prints) {
    const std::vector<uint64_t>& words = scratch.words;
    const std::vector<int>& wordLines = scratch.wordLines;
    // Runs of tokens across statements, winnowed: in each window of
    // kWindow runs, the one of least hash.
    if (words.size() < kGram) return;
    std::vector<uint64_t>& grams = scratch.grams;
    grams.clear();
    for (size_t i = 0; i + kGram <= words.size(); ++i) {
        uint64_t hash = 0x51;
        for (size_t k = 0; k < kGram; ++k) hash = combine(hash, words[i + k]);
        grams.push_back(hash);
    }
    size_t lastChosen = SIZE_MAX;
    for (size_t start = 0; start < grams.size(); ++start) {
        size_t end = std::min(start + kWindow, grams.size());
        size_t least = start;
        for (size_t k = start; k < end; ++k)
            if (grams[k] <= grams[least]) least = k;  // the rightmost of equals
        if (least != lastChosen) {
            auto span = std::minmax_element(wordLines.begin() + static_cast<long>(least),
                                            wordLines.begin() + static_cast<long>(least + kGram));
            prints->add(grams[least], place, EvidenceKind::kSequence, *span.first, *span.second, 0,
                        {scratch.wordStatements[least], scratch.wordStatements[least + kGram - 1]});
            lastChosen = least;
        }
        if (end == grams.size()) break;
    }
}

// The fingerprints of one place's code: the lines of lines that are of
// place, made in scratch.
void placePrints(int32_t place, const KeptCode& code, const std::vector<const KeptCode::Line*>& lines,
                 Scratch& scratch, Prints* prints, std::vector<NameUse>* names) {
    scratch.numbered.clear();
    for (const KeptCode::Line* line : lines) scratch.numbered.push_back({line->sourceLine, code.textOf(*line)});
    tokenize(scratch.numbered, &scratch.tokens);
    for (const Token& token : scratch.tokens)
        if (telling(token)) names->push_back({token.text, token.line, static_cast<uint32_t>(names->size())});
    canonicalStatements(scratch.tokens, &scratch.statements);
    const Statements& statements = scratch.statements;
    if (statements.empty()) return;
    statementPrints(place, statements, scratch, prints);
    sequencePrints(place, scratch, prints);
}

std::string withoutBlanks(std::string_view text) {
    std::string compact;
    for (char c : text)
        if (c != ' ' && c != '\t') compact += c;
    return compact;
}

// The prints of scratch, each key's first only, in the order they were made.
void firstOfEachKey(Scratch& scratch, std::pmr::vector<Fingerprint>* first) {
    // The set of the keys seen, at most half full.
    const std::vector<Fingerprint>& prints = scratch.prints;
    std::vector<uint64_t>& seen = scratch.seen;
    std::vector<uint32_t>& stamps = scratch.stamps;
    uint32_t& stamp = scratch.stamp;
    size_t size = 64;
    while (size < 2 * prints.size()) size *= 2;
    if (stamps.size() < size) {
        seen.resize(size);
        stamps.resize(size);
    }
    if (++stamp == 0) {  // every stamp ever given is used: begin again
        std::fill(stamps.begin(), stamps.end(), 0);
        stamp = 1;
    }
    first->clear();
    first->reserve(prints.size());
    for (const Fingerprint& print : prints) {
        size_t slot = static_cast<size_t>(scatteredKey(print.key)) & (size - 1);
        while (stamps[slot] == stamp && seen[slot] != print.key) slot = (slot + 1) & (size - 1);
        if (stamps[slot] == stamp) continue;
        stamps[slot] = stamp;
        seen[slot] = print.key;
        first->push_back(print);
    }
}

SubmissionEvidence build(std::string path, const std::vector<CodeLine>& code,
                         std::vector<ChangedLine> changed, std::vector<uint64_t> changeBlocks,
                         std::vector<std::pair<int, int>> blockLines, Scratch& scratch) {
    SubmissionEvidence evidence;
    evidence.path = std::move(path);
    evidence.code.keep(code);
    evidence.changed = std::move(changed);
    // Made in the workspace's list, then kept at their size.
    scratch.prints.clear();
    scratch.printHashes.clear();
    scratch.printSpans.clear();
    scratch.placed.clear();
    Prints prints(&scratch.prints, &scratch.printHashes, &scratch.printSpans);
    // Code, place by place, in the order of the places.
    std::vector<const KeptCode::Line*> lines;
    lines.reserve(evidence.code.lines.size());
    for (const KeptCode::Line& line : evidence.code.lines) {
        lines.push_back(&line);
        evidence.places = std::max(evidence.places, line.place + 1);
    }
    auto byPlace = [](const KeptCode::Line* x, const KeptCode::Line* y) { return x->place < y->place; };
    if (!std::is_sorted(lines.begin(), lines.end(), byPlace))  // as the places follow in a file
        std::stable_sort(lines.begin(), lines.end(), byPlace);
    std::vector<NameUse> names;
    std::vector<WholeAnswer> wholes;
    std::vector<const KeptCode::Line*> placeLines;
    placeLines.reserve(lines.size());
    for (size_t i = 0; i < lines.size();) {
        placeLines.clear();
        const int32_t place = lines[i]->place;
        for (; i < lines.size() && lines[i]->place == place; ++i) placeLines.push_back(lines[i]);
        placePrints(place, evidence.code, placeLines, scratch, &prints, &names);
    }
    // The places with answers of kLeastAroundStatements or more (the code
    // around an answer is repeated in these), then what is repeated in all
    // of them.
    size_t written = 0;
    for (size_t i = 0, end = 0; i < scratch.placed.size(); i = end) {
        while (end < scratch.placed.size() && scratch.placed[end].place == scratch.placed[i].place) ++end;
        written += end - i >= kLeastAroundStatements;
    }
    personsParts(written, scratch);
    wholeAnswerPrints(scratch, &prints, &wholes);
    // Answers of two places together, each with the next: a template of
    // many places gives a few such keys per place, not one per pair. They
    // only bring a pair together: each is a key, no fingerprint.
    std::pmr::vector<uint64_t>& meetings = evidence.meetings;
    auto meet = [&](uint64_t hash) { meetings.push_back(keyOf(hash, kAnswerPairsPlace, EvidenceKind::kAnswerPair)); };
    for (size_t i = 0; i < wholes.size(); ++i)
        for (size_t j = i + 1; j < wholes.size() && j <= i + kAnswerPairDistance; ++j)
            meet(combine(combine(wholes[i].hash, static_cast<uint64_t>(wholes[i].place)),
                         combine(wholes[j].hash, static_cast<uint64_t>(wholes[j].place))));
    // Answers of runs of places together, and all of them: a copy of many
    // answers, each of which many wrote, is rare as a whole.
    auto runHash = [&](uint64_t seed, size_t from, size_t count) {
        uint64_t hash = seed + count;
        for (size_t k = from; k < from + count; ++k)
            hash = combine(hash, combine(wholes[k].hash, static_cast<uint64_t>(wholes[k].place)));
        return hash;
    };
    if (wholes.size() > kAnswerRun)
        for (size_t i = 0; i + kAnswerRun <= wholes.size(); ++i) meet(runHash(0xA11, i, kAnswerRun));
    if (!wholes.empty()) {
        evidence.allAnswers = keyOf(runHash(0xE11, 0, wholes.size()), kAnswerPairsPlace, EvidenceKind::kAnswerPair);
        uint64_t words = 0xE12 + wholes.size();
        for (const WholeAnswer& whole : wholes)
            words = combine(words, combine(whole.wordsHash, static_cast<uint64_t>(whole.place)));
        evidence.allWords = keyOf(words, kAnswerPairsPlace, EvidenceKind::kAnswerPair);
        evidence.hasAllAnswers = true;
    }
    std::sort(meetings.begin(), meetings.end());
    meetings.erase(std::unique(meetings.begin(), meetings.end()), meetings.end());
    // Each name or constant once, at its first line.
    std::sort(names.begin(), names.end(), [](const NameUse& x, const NameUse& y) {
        return x.text != y.text ? x.text < y.text : x.order < y.order;
    });
    for (size_t i = 0; i < names.size(); ++i)
        if (i == 0 || names[i].text != names[i - 1].text)
            prints.add(hashText(names[i].text), kNamesPlace, EvidenceKind::kName, names[i].line,
                       names[i].line);
    // Changes to the fixed text: each block, and each added or changed
    // line wherever it stands.
    for (size_t i = 0; i < changeBlocks.size(); ++i)
        prints.add(changeBlocks[i], kFixedTextPlace, EvidenceKind::kFixedText, blockLines[i].first,
                   blockLines[i].second);
    for (const ChangedLine& line : evidence.changed) {
        std::string compact = withoutBlanks(line.text);
        if (!compact.empty())
            prints.add(hashText(compact, 0xF1), kFixedTextPlace, EvidenceKind::kFixedText, line.line,
                       line.line);
    }
    // Each key once, at its first lines: the first made of each key.
    firstOfEachKey(scratch, &evidence.prints);
    return evidence;
}

}  // namespace

const char* evidenceKindName(EvidenceKind kind) {
    switch (kind) {
    case EvidenceKind::kStatement: return "statement";
    case EvidenceKind::kRenamedStatement: return "renamed-statement";
    case EvidenceKind::kStatementPair: return "statement-pair";
    case EvidenceKind::kSequence: return "sequence";
    case EvidenceKind::kWholeAnswer: return "whole-answer";
    case EvidenceKind::kWholeAnswerWords: return "whole-answer-words";
    case EvidenceKind::kAnswerPair: return "answer-pair";
    case EvidenceKind::kFixedText: return "fixed-text";
    case EvidenceKind::kName: return "name";
    }
    return "?";
}

void KeptCode::keep(const std::vector<CodeLine>& code) {
    text.clear();
    lines.clear();
    size_t bytes = 0;
    for (const CodeLine& line : code) bytes += line.text.size();
    assert(bytes < UINT32_MAX);  // code is kept up to 256 KiB
    text.reserve(bytes);
    lines.reserve(code.size());
    for (const CodeLine& line : code) {
        lines.push_back({line.place, line.sourceLine, static_cast<uint32_t>(text.size()),
                         static_cast<uint32_t>(line.text.size())});
        text += line.text;
    }
}

SubmissionEvidence keptIn(SubmissionEvidence&& evidence, std::pmr::memory_resource* memory) {
    SubmissionEvidence kept(memory);
    kept.path = std::move(evidence.path);
    kept.utf8 = evidence.utf8;
    kept.codeCut = evidence.codeCut;
    kept.code.text.assign(evidence.code.text);
    kept.code.lines.assign(evidence.code.lines.begin(), evidence.code.lines.end());
    kept.changed = std::move(evidence.changed);
    kept.prints.assign(evidence.prints.begin(), evidence.prints.end());
    kept.meetings.assign(evidence.meetings.begin(), evidence.meetings.end());
    kept.allAnswers = evidence.allAnswers;
    kept.allWords = evidence.allWords;
    kept.hasAllAnswers = evidence.hasAllAnswers;
    kept.digest = evidence.digest;
    kept.audit = std::move(evidence.audit);
    kept.places = evidence.places;
    return kept;
}

AuditFindings findingsOf(const SubmissionResult& result) {
    AuditFindings findings;
    findings.status = result.status;
    findings.flags = result.flags;
    findings.violationCount = result.violations.size();
    const size_t kept = std::min(result.violations.size(), kMostViolationsKept);
    findings.violations.assign(result.violations.begin(), result.violations.begin() + long(kept));
    return findings;
}

std::vector<std::pair<std::string, uint64_t>> tellingNamesOf(std::string_view line) {
    std::vector<std::pair<std::string, uint64_t>> names;
    for (const Token& token : tokenize({{1, line}}))
        if (telling(token))
            names.push_back({std::string(token.text), keyOf(hashText(token.text), kNamesPlace, EvidenceKind::kName)});
    return names;
}

uint64_t SubmissionEvidence::bytes() const {
    uint64_t total = sizeof(*this) + path.size() + prints.capacity() * sizeof(Fingerprint) +
                     meetings.capacity() * sizeof(uint64_t) +
                     code.text.capacity() + code.lines.capacity() * sizeof(KeptCode::Line) +
                     changed.capacity() * sizeof(ChangedLine);
    for (const ChangedLine& line : changed) total += line.text.capacity();
    total += audit.flags.capacity() * sizeof(Flag) + audit.violations.capacity() * sizeof(ReportedViolation);
    for (const ReportedViolation& violation : audit.violations)
        total += violation.message.capacity() + violation.lineText.capacity();
    return total;
}

uint64_t scatteredKey(uint64_t key) {
    // Drawn once a run: keys come from the examinees' own text, and a key
    // chosen to land in one slot must not be a way to slow the tables down.
    static const uint64_t salt = [] {
        std::random_device device;
        return (static_cast<uint64_t>(device()) << 32) ^ device();
    }();
    return mix(key ^ salt);
}

EvidenceWorkspace::EvidenceWorkspace() : lists_(new Lists) {}

EvidenceWorkspace::~EvidenceWorkspace() = default;

uint64_t EvidenceWorkspace::bytes() const {
    const Lists& l = *lists_;
    return roomOf(l.numbered) + roomOf(l.tokens) + roomOf(l.statements.concreteWords) +
           roomOf(l.statements.abstractWords) + roomOf(l.statements.list) +
           roomOf(l.abstractHashes) + roomOf(l.sorted) + roomOf(l.sortedWords) +
           roomOf(l.placed) + roomOf(l.spread) + roomOf(l.repeated) + roomOf(l.printHashes) +
           roomOf(l.printSpans) + roomOf(l.wordStatements) +
           roomOf(l.words) + roomOf(l.wordLines) + roomOf(l.grams) + roomOf(l.prints) + roomOf(l.seen) +
           roomOf(l.stamps);
}

void EvidenceWorkspace::release() {
    lists_.reset(new Lists);
}

SubmissionEvidence evidenceOf(const SubmissionResult& result, std::vector<CodeLine> code,
                              EvidenceWorkspace* workspace) {
    std::vector<ChangedLine> changed;
    std::vector<uint64_t> blocks;
    std::vector<std::pair<int, int>> blockLines;
    for (const ReportedBlock& block : result.differences) {
        if (block.encodingOnly) continue;
        // The lines of the change, without the common lines around it.
        auto inner = [&](const std::vector<ReportedLine>& lines, size_t* from, size_t* to) {
            *from = block.contextBefore && !lines.empty() ? 1 : 0;
            *to = lines.size();
            if (block.contextAfter && *to > *from) --*to;
        };
        size_t templateFrom, templateTo, from, to;
        inner(block.templateLines, &templateFrom, &templateTo);
        inner(block.submissionLines, &from, &to);
        uint64_t hash = hashText("block");
        for (size_t i = templateFrom; i < templateTo; ++i)
            hash = combine(hash, hashText(withoutBlanks(block.templateLines[i].text), 1));
        hash = combine(hash, 0xB10C);
        int first = 0, last = 0;
        for (size_t i = from; i < to; ++i) {
            const ReportedLine& line = block.submissionLines[i];
            hash = combine(hash, hashText(withoutBlanks(line.text), 2));
            changed.push_back({line.sourceLine, line.text});
            if (line.sourceLine > 0) {
                if (first == 0) first = line.sourceLine;
                last = line.sourceLine;
            }
        }
        // A deletion: the submission's lines around it.
        if (first == 0 && !block.submissionLines.empty()) {
            first = block.submissionLines.front().sourceLine;
            last = block.submissionLines.back().sourceLine;
        }
        blocks.push_back(hash);
        blockLines.push_back({first, last});
    }
    // Code in a place the template does not have is part of a change to the
    // fixed text: the submission added the place.
    std::vector<CodeLine> inPlaces;
    inPlaces.reserve(code.size());
    for (CodeLine& line : code) {
        if (line.place == kNotAPlace)
            changed.push_back({line.sourceLine, std::move(line.text)});
        else
            inPlaces.push_back(std::move(line));
    }
    SubmissionEvidence evidence = build(result.path, inPlaces, std::move(changed),
                                        std::move(blocks), std::move(blockLines), workspace->lists());
    evidence.utf8 = result.utf8;
    evidence.codeCut = result.codeCut;
    evidence.digest = result.digest;
    return evidence;
}

SubmissionEvidence evidenceOf(std::string path, std::vector<CodeLine> code,
                              std::vector<ChangedLine> changed) {
    std::vector<uint64_t> blocks;
    std::vector<std::pair<int, int>> blockLines;
    EvidenceWorkspace workspace;
    return build(std::move(path), code, std::move(changed), std::move(blocks),
                 std::move(blockLines), workspace.lists());
}
