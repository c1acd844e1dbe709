// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester - modal dialogs with Qt.
#include "platform/qt/qt_dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>
#include <QTranslator>

#ifdef __linux__
#include <fcntl.h>
#include <unistd.h>
#endif

#include "platform/qt/qt_pdf_job.h"
#include "platform/qt/qt_print_job.h"
#include "platform/qt/qt_protocol_window.h"

namespace kvl {

namespace {

QString qs(const std::string &text) {
    return QString::fromStdString(text);
}

// "Image (*.bmp)" shown as it is; a description without the pattern gets it
// appended, as the file dialog filters by the text in parentheses.
QString filterText(const FilePattern &p) {
    const QString description = qs(p.description);
    if (description.contains(QLatin1Char('(')) || p.pattern.empty()) return description;
    return description + QStringLiteral(" (") + qs(p.pattern) + QLatin1Char(')');
}

// The window speaks German; so should "Abbrechen", "Speichern" and the file
// and print dialogs. Installed once, for the life of the application.
void installGermanDialogTexts() {
    static bool installed = false;
    if (installed || !QCoreApplication::instance()) return;
    installed = true;
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

// The program stores nothing between runs, but Qt's file dialog keeps its
// last folder, history and layout in a settings file of the organisation
// "QtProject" and would open in that folder next time. Settings of any scope
// and format go nowhere: /dev/null is never a folder, so nothing can be
// written under it and nothing is read.
void keepNoSettings() {
    const QString nowhere = QStringLiteral("/dev/null");
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, nowhere);
}

// A folder given to the file dialog, which names files by Unicode text.
// Qt cannot name a folder whose name is not valid UTF-8; the dialog then gets
// it through a descriptor of this program (/proc/self/fd/N), and the paths
// it returns are given back under the folder's real name.
class DialogFolder {
public:
    explicit DialogFolder(const std::string &folder) : m_bytes(folder) {
        m_name = QFile::decodeName(QByteArray::fromStdString(folder));
#ifdef __linux__
        if (QFile::encodeName(m_name).toStdString() == folder) return;
        m_fd = ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (m_fd >= 0) m_name = QStringLiteral("/proc/self/fd/") + QString::number(m_fd);
#endif
    }
    ~DialogFolder() {
#ifdef __linux__
        if (m_fd >= 0) ::close(m_fd);
#endif
    }
    DialogFolder(const DialogFolder &) = delete;
    DialogFolder &operator=(const DialogFolder &) = delete;

    const QString &name() const {
        return m_name;
    }
    // The file system's name of a path the dialog returned.
    std::string realPath(const QString &path) const {
        std::string bytes = QFile::encodeName(path).toStdString();
        if (m_fd < 0) return bytes;
        const std::string proxy = QFile::encodeName(m_name).toStdString();
        if (bytes.compare(0, proxy.size(), proxy) != 0) return bytes;
        if (bytes.size() > proxy.size() && bytes[proxy.size()] != '/') return bytes;
        std::string folder = m_bytes;
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        return folder + bytes.substr(proxy.size());
    }

private:
    std::string m_bytes;
    QString m_name;
    int m_fd = -1;
};

}  // namespace

QtDialogs::QtDialogs(QtControls &controls) : m_controls(controls) {
    installGermanDialogTexts();
    keepNoSettings();
}

void QtDialogs::messageBox(const std::string &title, const std::string &text) {
    // Before the main window exists the box stands on its own.
    QMessageBox box(QMessageBox::NoIcon, qs(title), qs(text), QMessageBox::Ok, m_controls.window());
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

bool QtDialogs::questionBox(const std::string &title, const std::string &text) {
    QMessageBox box(QMessageBox::NoIcon, qs(title), qs(text), QMessageBox::Yes | QMessageBox::No,
                    m_controls.window());
    box.setTextFormat(Qt::PlainText);
    // A key pressed by mistake must not replace a file.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec() == QMessageBox::Yes;
}

std::string QtDialogs::inputBox(const std::string &title, const std::string &prompt,
                                const std::string &defaultText) {
    QInputDialog box(m_controls.window());
    box.setWindowTitle(qs(title));
    box.setLabelText(qs(prompt));
    box.setInputMode(QInputDialog::TextInput);
    box.setTextValue(qs(defaultText));
    box.setWindowModality(Qt::ApplicationModal);
    if (box.exec() != QDialog::Accepted) return {};
    return box.textValue().toStdString();
}

SaveChoice QtDialogs::saveDialog(const std::string &title, const std::string &defaultPath,
                                 const std::vector<FilePattern> &patterns, int preselected) {
    // The folder and the proposed name are split as bytes: the folder's name
    // need not be valid UTF-8.
    const std::string::size_type slash = defaultPath.find_last_of('/');
    const std::string folderPart =
        slash == std::string::npos ? std::string(".") : defaultPath.substr(0, slash + 1);
    const QString proposedName = QFile::decodeName(QByteArray::fromStdString(
        slash == std::string::npos ? defaultPath : defaultPath.substr(slash + 1)));
    const DialogFolder folder(folderPart);

    QFileDialog dialog(m_controls.window(), qs(title));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The caller appends the extension of the chosen pattern and decides on
    // replacing; the dialog must neither ask nor add a suffix of its own.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setDefaultSuffix(QString());
    // Always the folder given, never one the dialog remembers.
    dialog.setHistory({});
    dialog.setDirectory(folder.name());
    QStringList filters;
    for (const FilePattern &p : patterns) filters << filterText(p);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        if (preselected >= 0 && preselected < filters.size())
            dialog.selectNameFilter(filters[preselected]);
    }
    if (!proposedName.isEmpty()) dialog.selectFile(proposedName);
    dialog.setWindowModality(Qt::ApplicationModal);

    SaveChoice choice;
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString path = dialog.selectedFiles().first();
        // A name in a folder that does not exist could only fail to save;
        // the dialog stays until a usable folder is chosen or it is cancelled.
        if (!QFileInfo(path).absoluteDir().exists()) {
            QMessageBox::warning(
                &dialog, qs(title),
                QStringLiteral("Den Ordner gibt es nicht:\n") + QFileInfo(path).absolutePath());
            continue;
        }
        choice.path = folder.realPath(path);
        break;
    }
    choice.patternIndex = std::max<int>(0, filters.indexOf(dialog.selectedNameFilter()));
    return choice;
}

std::unique_ptr<PrintJob> QtDialogs::printDialog() {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setCopyCount(1);
    QPrintDialog dialog(printer.get(), m_controls.window());
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    return std::make_unique<QtPrintJob>(std::move(printer));
}

std::unique_ptr<ProtocolWindow> QtDialogs::protocolWindow() {
    return std::make_unique<QtProtocolWindow>(m_controls.window());
}

std::unique_ptr<PdfJob> QtDialogs::pdfJob() {
    return std::make_unique<QtPdfJob>();
}

}  // namespace kvl
