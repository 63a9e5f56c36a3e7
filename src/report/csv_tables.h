#pragma once
// The report's two tables as CSV for a spreadsheet (RFC 4180, UTF-8): a heading row, then a row per student
// or per item, each ended by CR LF.
#include <string>
#include <string_view>
#include <vector>

#include "report/class_figures.h"

namespace manyfold {

// A field as CSV writes it: quoted, with its quotes doubled, when it holds a comma, a quote, a CR or an LF.
// A text that a spreadsheet would take for a formula (it starts with =, +, -, @, a tab or a CR) gets a "'"
// in front, so that a typed answer can never run as one; numbers are written as they are.
std::string csvField(std::string_view text);

std::string studentsCsv(const std::vector<StudentRow>& students);
std::string itemsCsv(const std::vector<ItemRow>& items);

}  // namespace manyfold
