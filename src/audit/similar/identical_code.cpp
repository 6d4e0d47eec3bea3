/*
 * Turns a submission's kept code into one byte string that is equal for two submissions exactly
 * when their token streams match, place by place; sameCode builds both strings and compares them.
 * Lines are grouped by place, each place is tokenized on its own, and every place and token is
 * framed by fixed-width numbers.
 */
#include "audit/similar/identical_code.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "audit/similar/similar_tokens.h"

std::string codeTokens(const SubmissionEvidence& evidence) {
    // The lines of each place together, places ascending, each in file order.
    std::vector<const KeptCode::Line*> lines;
    lines.reserve(evidence.code.lines.size());
    for (const KeptCode::Line& line : evidence.code.lines) lines.push_back(&line);
    // A stable sort orders only by place, so each place's lines keep their order in code.lines.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const KeptCode::Line* x, const KeptCode::Line* y) { return x->place < y->place; });
    std::string text;
    std::vector<NumberedLine> placeLines;
    std::vector<Token> tokens;
    auto append = [&](uint32_t number) {
        // Four bytes, least significant first: 300 gives 0x2C, 0x01, 0, 0. The fixed width keeps a
        // length from being read as token text.
        for (int shift = 0; shift < 32; shift += 8) text += static_cast<char>((number >> shift) & 0xFF);
    };
    for (size_t i = 0; i < lines.size();) {
        const int32_t place = lines[i]->place;
        placeLines.clear();
        for (; i < lines.size() && lines[i]->place == place; ++i)
            placeLines.push_back({lines[i]->sourceLine, evidence.code.textOf(*lines[i])});
        tokenize(placeLines, &tokens);
        // The place number and token count head each place, so a token moved into the next place
        // changes the string.
        text += 'P';
        append(static_cast<uint32_t>(place));
        append(static_cast<uint32_t>(tokens.size()));
        for (const Token& token : tokens) {
            append(static_cast<uint32_t>(token.text.size()));
            text.append(token.text.data(), token.text.size());
        }
    }
    return text;
}

bool sameCode(const SubmissionEvidence& a, const SubmissionEvidence& b) {
    return codeTokens(a) == codeTokens(b);
}
