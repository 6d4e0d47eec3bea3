/*
 * Parses RFC 4180 text in one pass with an index i and a running line number, and builds one
 * record for each line that is not empty. Each record is read field by field. A quoted field may
 * span line ends and counts them; a bare field stops at a comma or a line end. A malformed
 * quotation mark stops parsing, with the message and the line where the problem begins.
 */
#include "audit/output/csv_records.h"

namespace {

// The length of the line end at text[i] (CR LF, LF or CR), 0 for none.
size_t lineEndAt(std::string_view text, size_t i) {
    // Callers keep i below text.size(); a CR LF is one line end of two bytes.
    if (text[i] == '\n') return 1;
    if (text[i] != '\r') return 0;
    return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
}

}  // namespace

bool readCsvRecords(std::string_view text, std::vector<CsvRecord>* records, std::string* error,
                    size_t* errorLine) {
    records->clear();
    size_t line = 1;
    size_t i = 0;
    while (i < text.size()) {
        const size_t end = lineEndAt(text, i);
        // A line end where a record would begin is a blank line: it is skipped and counted, and
        // gives no record.
        if (end > 0) {  // an empty line
            i += end;
            ++line;
            continue;
        }
        CsvRecord record;
        record.line = line;
        for (;;) {  // one field, then what ends it
            std::string field;
            if (text[i] == '"') {
                // Kept so that a quotation mark never closed is reported on the line where it
                // opened, not at the end of the text.
                const size_t opened = line;
                ++i;
                for (;;) {
                    if (i == text.size()) {
                        *error = "a quotation mark opened here is never closed";
                        *errorLine = opened;
                        return false;
                    }
                    if (text[i] == '"') {
                        // A doubled quotation mark inside a quoted field stands for one, so "a""b"
                        // gives a"b.
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    const size_t lineEnd = lineEndAt(text, i);
                    if (lineEnd > 0) ++line;
                    // Line ends inside quotation marks stay in the field byte for byte (a CR LF as
                    // both bytes) and still advance the line count, so later errors name the right
                    // line.
                    const size_t taken = lineEnd > 0 ? lineEnd : 1;
                    field.append(text.substr(i, taken));
                    i += taken;
                }
                if (i < text.size() && text[i] != ',' && lineEndAt(text, i) == 0) {
                    *error = "text after a closing quotation mark, before the next comma";
                    *errorLine = line;
                    return false;
                }
            } else {
                while (i < text.size() && text[i] != ',' && lineEndAt(text, i) == 0) {
                    if (text[i] == '"') {
                        *error = "a quotation mark inside a field that does not begin with one";
                        *errorLine = line;
                        return false;
                    }
                    field += text[i++];
                }
            }
            record.fields.push_back(std::move(field));
            if (i < text.size() && text[i] == ',') {
                ++i;
                // Without this, a text ending in "a," would give one field instead of two.
                if (i == text.size()) {  // a comma last: an empty field after it
                    record.fields.emplace_back();
                    break;
                }
                const size_t lineEnd = lineEndAt(text, i);
                // A comma just before a line end likewise leaves an empty last field: "a,\n" gives
                // "a" and "".
                if (lineEnd > 0) {
                    record.fields.emplace_back();
                    i += lineEnd;
                    ++line;
                    break;
                }
                continue;
            }
            // The field ended at a line end or at the end of the text; the line end is consumed so
            // that the next record begins on the next line.
            if (i < text.size()) {
                i += lineEndAt(text, i);
                ++line;
            }
            break;
        }
        records->push_back(std::move(record));
    }
    return true;
}
