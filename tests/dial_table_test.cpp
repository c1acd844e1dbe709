// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the table of known dials.
#include <gtest/gtest.h>

#include "app/fill_dial_table.h"
#include "platform/catalogue.h"
#include "reference/dial_table.h"
#include "tests/support/fake_platform.h"

namespace kvl {
namespace {

using Row = std::vector<std::string>;

// What the list must show, cell by cell, as a user reads it.
const std::vector<Row> expectedRows = {
    {"", "", "", "", "", "", ""},
    {"W48/W49", "", "ge", "-", "ws", "br+gn", ""},
    {"W58/W61/W62/W63a", "FWN", "ws", "-", "gn", "br", ""},
    {"T65s", "Tesla", "ge", "-", "ws", "gn", "br frei lassen"},
    {"Variant", "FWN", "br", "-", "gn", "ws", "NS hat keinen nsr"},
    {"W38", "", "ge", "-", "ws", "br+gn", ""},
    {"W28", "", "ge", "-", "ws", "gn", ""},
    {"ZB/SA19", "", "gn", "-", "bl", "rt", ""},
};

// A fixture that builds the dial list before each test: the list control is created, given one
// column for each entry of dialColumns in that order, and only then filled by fillDialTable, so
// every test reads the rows it left and cell indices line up with column indices.
class DialTable : public ::testing::Test {
protected:
    void SetUp() override {
        // The list must exist with its columns before fillDialTable adds rows to it; the rectangle
        // and the two colours only set the look and no test checks them.
        fake.controls.createList(ctl::dialTable, Rect{10, 225, 1200, 205}, Rgb{2, 2, 242},
                                 Rgb{215, 215, 226});
        for (const DialColumn &column : dialColumns)
            fake.controls.addListColumn(ctl::dialTable, std::string(column.title), column.width);
        fillDialTable(fake.controls);
    }
    // The cell as the list holds it; empty where it has none.
    std::string cell(int row, int column) {
        const auto &rows = fake.controls.at(ctl::dialTable).rows;
        // A row outside the list gives an empty string instead of throwing, so a missing row shows
        // up as mismatching cells in the EXPECTs and does not stop the run.
        if (row < 0 || row >= static_cast<int>(rows.size())) return {};
        const auto &cells = rows[row];
        // The same holds for columns: a row holding five cells reads "" for columns 5 and 6.
        return column >= 0 && column < static_cast<int>(cells.size()) ? cells[column] : "";
    }
    test::FakePlatform fake;
};

TEST_F(DialTable, ShowsEightRowsCellByCell) {
    // The row count is asserted first, so the loop below only walks rows the list really holds;
    // row 0 is the all-empty row.
    ASSERT_EQ(fake.controls.listRowCount(ctl::dialTable), dialRowLast + 1);
    for (int row = 0; row <= dialRowLast; ++row)
        for (int column = 0; column < 7; ++column)
            EXPECT_EQ(cell(row, column), expectedRows[row][column])
                << "row " << row << ", column " << column;
}

TEST_F(DialTable, EveryRowHasExactlyOneCellPerColumn) {
    // splitDialRow keeps surplus cells, so a data row with too many lines fails here instead of
    // being cut silently.
    for (const auto &row : fake.controls.at(ctl::dialTable).rows)
        EXPECT_EQ(row.size(), dialColumns.size());
}

TEST_F(DialTable, RemarksOnlyForT65sAndVariant) {
    std::vector<std::string> remarked;
    // Collects the first-column names of the rows whose remarks column (6) is filled.
    for (int row = 0; row <= dialRowLast; ++row)
        if (!cell(row, 6).empty()) remarked.push_back(cell(row, 0));
    EXPECT_EQ(remarked, (std::vector<std::string>{"T65s", "Variant"}));
}

TEST_F(DialTable, NsrReadsDashInEveryFilledRow) {
    // Starts at row 1 because row 0 is the empty row.
    for (int row = 1; row <= dialRowLast; ++row) EXPECT_EQ(cell(row, 3), "-") << "row " << row;
}

TEST(DialColumns, TitlesAndWidths) {
    // Seven columns in display order; the widths add up to 1180.
    const std::vector<std::pair<std::string, int>> expected = {
        {"Fernsprechapparat/Nummernschalter", 300},
        {"Hersteller", 200},
        {"nsi", 50},
        {"nsr", 50},
        {"nsa", 50},
        {"RTS", 100},
        {"Bemerkungen und Besonderheiten", 430},
    };
    ASSERT_EQ(dialColumns.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(std::string(dialColumns[i].title), expected[i].first) << "column " << i;
        EXPECT_EQ(dialColumns[i].width, expected[i].second) << "column " << i;
    }
}

TEST(SplitDialRow, KeepsEmptyCellsAndGivesOnePerColumn) {
    const struct {
        const char *text;
        Row cells;
    } cases[] = {
        {"", {"", "", "", "", "", "", ""}},
        {"a\nb", {"a", "b", "", "", "", "", ""}},
        {"a\n\nc\n", {"a", "", "c", "", "", "", ""}},
        {"1\n2\n3\n4\n5\n6\n7", {"1", "2", "3", "4", "5", "6", "7"}},
        // more cells than columns are kept, not cut: a data fault must stay visible
        {"1\n2\n3\n4\n5\n6\n7\n8", {"1", "2", "3", "4", "5", "6", "7", "8"}},
    };
    // Cells are split at each newline and padded with empty cells up to seven, so "a\n\nc\n" keeps
    // its empty middle cell and its trailing newline adds no extra cell.
    for (const auto &c : cases) EXPECT_EQ(splitDialRow(c.text), c.cells) << "\"" << c.text << "\"";
}

}  // namespace
}  // namespace kvl
