// Reading back a CSV file as a spreadsheet saves it: RFC 4180 records,
// quoted fields holding commas, quotation marks and line breaks, and line
// ends of any system (CR LF, LF, or the lone CR of old Mac spreadsheets).
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct CsvRecord {
    size_t line;                      ///< the line it begins on, from 1
    std::vector<std::string> fields;  ///< as the spreadsheet's cells hold them
};

// Splits text (already UTF-8, no byte-order mark) into records; a line
// with nothing on it is no record. Returns false, with *error saying what
// and *errorLine where (from 1), at a quotation mark left open at the end,
// text between a closing quotation mark and the next comma, or a
// quotation mark inside a field that did not begin with one.
bool readCsvRecords(std::string_view text, std::vector<CsvRecord>* records, std::string* error,
                    size_t* errorLine);
