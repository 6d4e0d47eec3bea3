// Fields of the CSV reports.
#pragma once

#include <string>

// A field as RFC 4180 wants it: quoted where it holds a comma, a quotation
// mark or a line end, quotation marks doubled; and one that a spreadsheet
// would take for a formula (beginning with = + - @, a tab or a CR) opened
// by a ', unless it is a plain number.
std::string csvField(const std::string& field);

// A cell of a CSV report as a spreadsheet gives it back: the ' that
// csvField put before a formula-like field taken off again.
std::string csvFieldText(const std::string& cell);
