/*
 * Turns bytes from submissions and paths into HTML for the report pages. Lines go through
 * LineWriter, which tracks the display column so that tabs reach the next tab stop, and decodes
 * the bytes as UTF-8 or GBK. Decoded text is passed to appendVisible and undecodable bytes to
 * appendBadByte. appendVisible escapes markup characters and replaces control bytes and
 * direction-steering characters with visible forms; paths are decoded first and then take the same
 * route.
 */
#include "audit/output/html_text.h"

#include <cassert>
#include <cstdio>

#include "audit/analysis/readable_text.h"
#include "audit/analysis/text_encoding.h"
#include "platform/control_pictures.h"
#include "platform/text_bytes.h"

namespace {

// A byte that is no character of the file's encoding, as \xNN in its own
// style.
void appendBadByte(std::string* html, unsigned char byte) {
    // Two hex digits with no terminator, which is why exactly two are appended.
    char digits[2];
    hexDigits(byte, digits);
    *html += "<span class=\"bad\" title=\"not a character of the file's encoding\">\\x";
    html->append(digits, 2);
    *html += "</span>";
}

// Writes a line's bytes piece by piece, expanding tabs by the column the
// line has reached.
class LineWriter {
public:
    LineWriter(std::string* html, bool utf8File) : html_(html), utf8File_(utf8File) {}

    // Bytes that begin and end at a character's edge.
    void text(std::string_view bytes) {
        // Tabs are expanded before decoding, so the column counts bytes rather than characters.
        // With tabs of eight, a tab at column 3 becomes 5 spaces and the column reaches 8.
        std::string expanded;
        for (char c : bytes) {
            size_t width = c == '\t' ? kTabWidth - column_ % kTabWidth : 1;
            if (c == '\t')
                expanded.append(width, ' ');
            else
                expanded += c;
            column_ += width;
        }
        // Both callbacks append straight into the shared html; the decoder decides which one each
        // piece of expanded goes to.
        auto shown = [&](std::string_view piece) { appendVisible(html_, piece); };
        auto bad = [&](unsigned char byte) { appendBadByte(html_, byte); };
        if (utf8File_)
            decodeUtf8(expanded, shown, bad);
        else
            decodeGbk(expanded, shown, bad);
    }

    // Blanks shown as such: the text stays spaces, the style draws them.
    void blanks(std::string_view bytes) {
        for (char c : bytes) {
            // Callers pass blanks only. Each gets its own span, so the style can draw it while the
            // text keeps its width.
            assert(isBlank(c));
            size_t width = c == '\t' ? kTabWidth - column_ % kTabWidth : 1;
            *html_ += c == '\t' ? "<span class=\"tab\" title=\"a tab\">" : "<span class=\"sp\" title=\"a blank\">";
            html_->append(width, ' ');
            *html_ += "</span>";
            column_ += width;
        }
    }

private:
    std::string* html_;
    bool utf8File_;
    // Carries across calls, so the text and blanks pieces of one line share a single column count;
    // a writer serves one line.
    size_t column_ = 0;
};

}  // namespace

void appendEscaped(std::string* html, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '&': *html += "&amp;"; break;
        case '<': *html += "&lt;"; break;
        case '>': *html += "&gt;"; break;
        case '"': *html += "&quot;"; break;
        case '\'': *html += "&#39;"; break;
        default: *html += c;
        }
    }
}

std::string escapeHtml(std::string_view utf8) {
    std::string html;
    appendEscaped(&html, utf8);
    return html;
}

void appendVisible(std::string* html, std::string_view utf8) {
    size_t start = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        unsigned long codePoint = 0;
        // A nonzero result is the byte length of a direction-steering character starting here;
        // codePoint receives its value for the escape.
        size_t steering =
            c >= 0x80 ? steeringCharacterLength(utf8.data() + i, utf8.size() - i, &codePoint) : 0;
        // Ordinary bytes stay in the run that begins at start and are escaped in one go when a
        // special byte, or the end, is reached.
        if (steering == 0 && !isControlByte(c) && c != '\t' && c != '\n') continue;
        appendEscaped(html, utf8.substr(start, i - start));
        *html += "<span class=\"control\">";
        if (steering > 0) {
            // All six bytes of the buffer are appended. Skipping steering - 1 bytes lets the
            // loop's ++i land just after the character.
            char escape[6];
            steeringEscape(codePoint, escape);
            html->append(escape, sizeof escape);
            i += steering - 1;
        } else {
            // A control picture is one character of three UTF-8 bytes.
            char picture[3];
            controlPicture(c, picture);
            html->append(picture, sizeof picture);
        }
        *html += "</span>";
        start = i + 1;
    }
    appendEscaped(html, utf8.substr(start));
}

std::string lineAsHtml(std::string_view bytes, bool utf8File) {
    // An empty change list makes markedLineAsHtml write the whole line unmarked; the tag only
    // satisfies its check.
    return markedLineAsHtml(bytes, utf8File, {}, "ins");
}

std::string codeLineAsHtml(std::string_view bytes, bool utf8File) {
    std::string html;
    LineWriter writer(&html, utf8File);
    // Each tab is cut out and given alone to blanks, so it becomes a tab span, while the run
    // before it goes through text. The writer's column keeps every tab's width right.
    for (size_t at = 0; at < bytes.size();) {
        size_t tab = bytes.find('\t', at);
        if (tab == std::string_view::npos) tab = bytes.size();
        writer.text(bytes.substr(at, tab - at));
        if (tab < bytes.size()) writer.blanks(bytes.substr(tab, 1));
        at = tab + 1;
    }
    return html;
}

std::string markedLineAsHtml(std::string_view bytes, bool utf8File,
                             const std::vector<ByteRange>& changed, const char* tag) {
    assert(std::string_view(tag) == "del" || std::string_view(tag) == "ins");
    std::string html;
    LineWriter writer(&html, utf8File);
    size_t at = 0;
    for (const ByteRange& range : changed) {
        // Ranges must come in order, must not overlap or be empty, and must lie within the line;
        // the bytes between ranges are written unmarked.
        assert(range.begin >= at && range.begin < range.end && range.end <= bytes.size());
        writer.text(bytes.substr(at, range.begin - at));
        std::string_view stretch = bytes.substr(range.begin, range.end - range.begin);
        // Splits the stretch into leading blanks, a middle and trailing blanks. For a stretch of
        // blanks alone, lead reaches the end and trail stays there, so all of it goes to blanks.
        size_t lead = 0, trail = stretch.size();
        while (lead < stretch.size() && isBlank(stretch[lead])) ++lead;
        while (trail > lead && isBlank(stretch[trail - 1])) --trail;
        html += "<";
        html += tag;
        html += ">";
        writer.blanks(stretch.substr(0, lead));
        writer.text(stretch.substr(lead, trail - lead));
        writer.blanks(stretch.substr(trail));
        html += "</";
        html += tag;
        html += ">";
        at = range.end;
    }
    // What follows the last range, or the whole line when there is no range.
    writer.text(bytes.substr(at));
    return html;
}

std::string pathAsHtml(const std::string& path) {
    std::string html;
    // decodedPath's result is read as UTF-8; bytes that still do not decode are shown as \xNN.
    decodeUtf8(
        decodedPath(path), [&](std::string_view text) { appendVisible(&html, text); },
        [&](unsigned char byte) { appendBadByte(&html, byte); });
    return html;
}

std::string pathAsPlainText(const std::string& path) {
    std::string text;
    // readablePath's result is copied byte by byte, only control bytes, tab and newline being
    // replaced; the escaping is done once, at the end.
    std::string readable = readablePath(path);
    for (char c : readable) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (isControlByte(byte) || c == '\t' || c == '\n') {
            char picture[3];
            controlPicture(byte, picture);
            text.append(picture, sizeof picture);
        } else {
            text += c;
        }
    }
    return escapeHtml(text);
}
