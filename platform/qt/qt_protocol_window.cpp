// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - the window of the test protocol with Qt.
#include "platform/qt/qt_protocol_window.h"

#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kvl {
namespace {

// Room for the cycle table without scrolling on the smallest screen the
// program asks for (1280 x 600), below its title bar.
constexpr int windowWidth = 1240;
constexpr int windowHeight = 560;
// Rows as close as their text allows, so that the ten cycles and the
// four rows over them fit without scrolling.
constexpr int rowHeight = 18;
// The verdict in the colours of the strips: red outside, dark green in norm.
const QColor passColour(0, 128, 0);
const QColor failColour(255, 0, 0);

QString qs(const std::string &text) {
    return QString::fromStdString(text);
}

// Puts a newline between the lines and none after the last, so an empty list gives an empty text
// and one line gives that line alone.
QString joined(const std::vector<std::string> &lines) {
    QStringList list;
    for (const std::string &line : lines) list << qs(line);
    return list.join(QLatin1Char('\n'));
}

// Shows plain text only, so characters that look like markup in a sheet appear as written; the
// mouse may select the text but not edit it. The object name is what a test finds the label by.
QLabel *textLabel(const char *name) {
    auto *label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A read-only table without selection or row numbers; every row is rowHeight high, columns fit
// their contents and the last one takes the remaining width.
QTableWidget *table(const char *name) {
    auto *t = new QTableWidget;
    t->setObjectName(QLatin1String(name));
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->verticalHeader()->setVisible(false);
    t->verticalHeader()->setDefaultSectionSize(rowHeight);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Rebuilds the table from nothing: clear drops the old items and header labels, then the column
// count comes from the titles and the row count from the rows. A row shorter than the titles
// leaves its last cells empty, and texts beyond the titles are dropped: with 3 titles, a row of 2
// texts fills cells 0 and 1 only.
void fill(QTableWidget *t, const TextTable &content) {
    t->clear();
    t->setColumnCount(static_cast<int>(content.titles.size()));
    t->setRowCount(static_cast<int>(content.rows.size()));
    QStringList titles;
    for (const std::string &title : content.titles) titles << qs(title);
    t->setHorizontalHeaderLabels(titles);
    for (int r = 0; r < t->rowCount(); ++r) {
        const auto &row = content.rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < t->columnCount() && c < static_cast<int>(row.size()); ++c) {
            auto *item = new QTableWidgetItem(qs(row[static_cast<std::size_t>(c)]));
            // The first column is left aligned and every later one right aligned, so numbers in a
            // column line up on their last digit.
            item->setTextAlignment(c == 0 ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter)
                                          : Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
            t->setItem(r, c, item);
        }
    }
}

// With autoDefault off, a button does not become the dialog's default just by taking the focus, so
// Enter does not press it.
QPushButton *button(const char *name, const char *text) {
    auto *b = new QPushButton(QString::fromUtf8(text));
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// The widgets are made without a parent; the layouts built in the constructor hand them to the
// dialog, which then owns and deletes them. The dialog is declared first, so it exists before they
// are made.
struct QtProtocolWindow::Impl {
    QDialog dialog;
    QLabel *title = textLabel("title");
    QLabel *facts = textLabel("facts");
    QComboBox *norm = new QComboBox;
    QLabel *normLines = textLabel("normLines");
    QTableWidget *cycles = table("cycles");
    QTableWidget *pulses = table("pulses");
    QLabel *verdict = textLabel("verdict");
    QLabel *marks = textLabel("marks");
    QPushButton *savePdf = button("savePdf", "Als PDF speichern");
    QPushButton *print = button("print", "Drucken");
    QPushButton *closeButton = button("close", "Schließen");
    // Set by the user's command; the loop of show() ends on it.
    ProtocolChoice choice;
    // Points at the loop of a show() in progress and is null otherwise, so an answer that comes
    // between two calls sets choice but ends nothing.
    QEventLoop *waiting = nullptr;

    explicit Impl(QWidget *parent) : dialog(parent) {}

    // normIndex only means something for ChooseNorm. A second answer before the loop returns
    // overwrites the first.
    void answer(ProtocolCommand command, int normIndex = 0) {
        choice = {command, normIndex};
        if (waiting) waiting->quit();
    }
};

// Layout from top to bottom: the title; the facts beside the norm choice and its lines; the cycle
// table; the pulse table beside the verdict and marks; the buttons at the right.
QtProtocolWindow::QtProtocolWindow(QWidget *parent) : d(std::make_unique<Impl>(parent)) {
    QDialog &dialog = d->dialog;
    dialog.setWindowTitle(QStringLiteral("Prüfprotokoll"));
    // While the dialog is shown, the program's other windows take no input.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.resize(windowWidth, windowHeight);
    d->norm->setObjectName(QStringLiteral("norm"));
    QFont titleFont = d->title->font();
    titleFont.setBold(true);
    // 1.3 times the default size, e.g. 9 pt becomes 11.7 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    d->title->setFont(titleFont);
    QFont bold = d->verdict->font();
    bold.setBold(true);
    d->verdict->setFont(bold);

    auto *normRow = new QHBoxLayout;
    auto *normLabel = new QLabel(QStringLiteral("Norm:"));
    normLabel->setBuddy(d->norm);
    normRow->addWidget(normLabel);
    normRow->addWidget(d->norm);
    normRow->addStretch();
    auto *normColumn = new QVBoxLayout;
    normColumn->addLayout(normRow);
    normColumn->addWidget(d->normLines);
    auto *top = new QHBoxLayout;
    // The facts take two sevenths of the row's width and the norm column five sevenths.
    top->addWidget(d->facts, 2);
    top->addLayout(normColumn, 5);

    auto *judged = new QVBoxLayout;
    judged->addWidget(d->verdict);
    judged->addWidget(d->marks);
    judged->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(d->pulses, 2);
    bottom->addLayout(judged, 3);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(d->savePdf);
    buttons->addWidget(d->print);
    buttons->addWidget(d->closeButton);

    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(d->title);
    layout->addLayout(top);
    // The cycle table and the bottom row share the spare height 5 to 3.
    layout->addWidget(d->cycles, 5);
    layout->addLayout(bottom, 3);
    layout->addLayout(buttons);

    QObject::connect(d->savePdf, &QPushButton::clicked,
                     [this] { d->answer(ProtocolCommand::SavePdf); });
    QObject::connect(d->print, &QPushButton::clicked,
                     [this] { d->answer(ProtocolCommand::Print); });
    QObject::connect(d->closeButton, &QPushButton::clicked,
                     [this] { d->answer(ProtocolCommand::Close); });
    // The close box and Escape reject the dialog.
    QObject::connect(&dialog, &QDialog::rejected, [this] { d->answer(ProtocolCommand::Close); });
    // A norm chosen by the user ends show() with ChooseNorm and the new index. The dialog stays
    // open, so the caller can call show again with the sheet for that norm.
    QObject::connect(d->norm, &QComboBox::currentIndexChanged,
                     [this](int index) { d->answer(ProtocolCommand::ChooseNorm, index); });
}

QtProtocolWindow::~QtProtocolWindow() = default;

// Fills every part from the sheet and shows the dialog if it is hidden. It then waits in a local
// event loop for the user's answer and returns it. The dialog is still open on return, so calls
// that follow redraw the same window.
ProtocolChoice QtProtocolWindow::show(const ProtocolSheet &sheet) {
    {
        // Filling the choice is not the user's choosing.
        const QSignalBlocker blocker(d->norm);
        d->norm->clear();
        for (const std::string &name : sheet.normNames) d->norm->addItem(qs(name));
        d->norm->setCurrentIndex(sheet.norm);
    }
    d->title->setText(qs(sheet.title));
    d->facts->setText(joined(sheet.facts));
    d->normLines->setText(joined(sheet.normLines));
    fill(d->cycles, sheet.cycles);
    fill(d->pulses, sheet.pulses);
    d->verdict->setText(joined(sheet.verdict));
    QPalette palette = d->verdict->palette();
    // The verdict reads green when the sheet passes and red when it does not.
    palette.setColor(QPalette::WindowText, sheet.passes ? passColour : failColour);
    d->verdict->setPalette(palette);
    d->marks->setText(QStringLiteral("Auffälligkeiten:\n") + joined(sheet.marks));

    if (!d->dialog.isVisible()) d->dialog.show();
    // Cleared before the wait, so an answer given before this call does not count.
    d->choice = {};
    QEventLoop loop;
    d->waiting = &loop;
    // Blocks the caller but goes on handling events, so the buttons and the norm choice still
    // work; only answer() ends the loop.
    loop.exec();
    d->waiting = nullptr;
    return d->choice;
}

void QtProtocolWindow::close() {
    // Hides the dialog rather than destroying it, so the next show reuses it. Hiding does not emit
    // rejected, so no Close answer follows.
    d->dialog.hide();
}

QWidget *QtProtocolWindow::widget() const {
    return &d->dialog;
}

}  // namespace kvl
