// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the window's list: a table of text cells under
// column titles.
#include <QHeaderView>
#include <QTableWidget>

#include "platform/qt/qt_controls.h"
#include "platform/qt/qt_controls_impl.h"

namespace kvl {

using qt_controls::Control;
using qt_controls::Kind;

namespace {

// Tables made here are read-only, select one whole row at a time and have fixed rows of this
// height. createList parents a table to the client area and registers it under its id.
// addListColumn and addListRow then append to it in call order, so columns must exist before rows
// are added or the rows stay empty. A call on an id that is not a list does nothing.
constexpr int listRowHeight = 18;

// Gives a table only for an existing control of kind List; any other id gives nullptr, and the
// callers return without a change.
QTableWidget *tableOf(const Control *c) {
    return c && c->kind == Kind::List ? static_cast<QTableWidget *>(c->widget) : nullptr;
}

}  // namespace

void QtControls::createList(int id, Rect r, Rgb front, Rgb back) {
    // Without a window no table is made, so later column and row calls on this id find nothing.
    if (!d->window) return;
    auto *table = new QTableWidget(d->client);
    table->setColumnCount(0);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(true);
    table->setSortingEnabled(false);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(listRowHeight);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setSectionsClickable(false);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setStretchLastSection(false);
    QPalette palette = table->palette();
    palette.setColor(QPalette::Base, toQColor(back));
    palette.setColor(QPalette::AlternateBase, toQColor(back));
    palette.setColor(QPalette::Text, toQColor(front));
    table->setPalette(palette);
    // add deletes any control already held under this id, then sets the geometry and puts the
    // table behind earlier controls.
    d->add(id, Kind::List, table, r);
}

void QtControls::addListColumn(int id, const std::string &title, int width) {
    QTableWidget *table = tableOf(d->find(id));
    if (!table) return;
    // The new column goes at the end: a table with two columns gets its third at index 2.
    const int column = table->columnCount();
    table->setColumnCount(column + 1);
    table->setHorizontalHeaderItem(column, new QTableWidgetItem(QString::fromStdString(title)));
    table->setColumnWidth(column, width);
}

void QtControls::addListRow(int id, const std::vector<std::string> &cells) {
    QTableWidget *table = tableOf(d->find(id));
    if (!table) return;
    const int row = table->rowCount();
    table->insertRow(row);
    // Extra cells are dropped and missing ones stay empty: five cells in three columns give three
    // items.
    const int columns = std::min(static_cast<int>(cells.size()), table->columnCount());
    for (int column = 0; column < columns; ++column)
        table->setItem(row, column, new QTableWidgetItem(QString::fromStdString(cells[column])));
}

}  // namespace kvl
