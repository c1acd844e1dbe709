// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester tests - the Qt dialogs, driven by a scripted user who
// reads what the dialog shows and answers it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/qt_window.h"

namespace kvl {
namespace {

// A home of its own for this test program, set before the application
// starts as a user's environment would be: whatever Qt writes into a user's
// configuration would appear here.
class FreshHome {
public:
    // Makes a fresh folder by having mkdtemp replace the six X's. If that fails, m_path stays
    // empty and HOME and XDG_CONFIG_HOME are left as they were; the settings test asserts a
    // non-empty path for this reason. The configuration folder is only named in the environment
    // and is not created here.
    FreshHome() {
        char folder[] = "/tmp/kvl-home-XXXXXX";
        if (!::mkdtemp(folder)) return;
        m_path = folder;
        ::setenv("HOME", m_path.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_path + "/.config").c_str(), 1);
    }
    ~FreshHome() {
        // Runs after the tests, when static objects are destroyed, and removes the whole home
        // folder with everything Qt put there. The path comes from mkdtemp, so it holds no quote
        // that would break the shell command.
        if (!m_path.empty()) std::system(("rm -rf '" + m_path + "'").c_str());
    }
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};
// A namespace-scope object, so it is constructed before main and therefore before the QApplication
// reads HOME.
const FreshHome freshHome;

// Every file and folder below a folder, as paths relative to it.
void listTree(const std::string &root, const std::string &below, std::vector<std::string> &out) {
    // A folder that cannot be opened adds nothing. This also ends the recursion for plain files,
    // since every entry is recursed into and opendir fails on a file.
    DIR *dir = ::opendir((root + below).c_str());
    if (!dir) return;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // Each path starts with "/" relative to root. For example, root "/tmp/kvl-home-ab12"
        // holding .config/x gives "/.config" and then "/.config/x", parent before child.
        out.push_back(below + "/" + name);
        listTree(root, below + "/" + name, out);
    }
    ::closedir(dir);
}

// Answers the modal dialogs that appear, one step per dialog, in order.
class ScriptedUser {
public:
    using Step = std::function<void(QWidget *dialog)>;
    // Polls every 10 ms for a modal dialog. The timer only fires while an event loop runs, which
    // here is the modal loop of the dialog under test, so steps are taken while the call that
    // opened the dialog is still blocked.
    explicit ScriptedUser(std::deque<Step> steps) : m_steps(std::move(steps)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start(10);
    }
    // True once every step has been handed out, which the tests check to know each expected dialog
    // appeared.
    bool done() const { return m_steps.empty(); }
    // Titles of dialogs that came when no step was left; each was rejected.
    std::vector<std::string> unexpected;

private:
    // m_last stops the same dialog from being answered twice on later ticks. Because only the last
    // dialog is remembered, a dialog that becomes active again after a nested box has closed
    // counts as a new appearance and takes the next step.
    void look() {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || dialog == m_last || !dialog->isVisible()) return;
        m_last = dialog;
        if (m_steps.empty()) {
            unexpected.push_back(dialog->windowTitle().toStdString());
            // An unscripted dialog is rejected so the code under test is not left waiting on it.
            // Its title is kept for tests that expect no such dialog.
            if (auto *d = qobject_cast<QDialog *>(dialog)) d->reject();
            return;
        }
        // The step is moved out of the deque and shared, so the deferred call still owns it after
        // pop_front.
        auto step = std::make_shared<Step>(std::move(m_steps.front()));
        m_steps.pop_front();
        // Outside this timer's own slot: a step that opens a nested dialog
        // must leave the timer free to see it.
        QTimer::singleShot(0, dialog, [step, dialog] { (*step)(dialog); });
    }
    std::deque<Step> m_steps;
    // Compared by address only. A later dialog placed at the same address would be ignored, which
    // is why the settings test uses one scripted user per dialog.
    QWidget *m_last = nullptr;
    QTimer m_timer;
};

// Collects only the visible buttons, in the order findChildren returns them. Tests that compare
// exact texts sort them first.
std::vector<QString> buttonTexts(QWidget *dialog) {
    std::vector<QString> texts;
    for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
        if (b->isVisible()) texts.push_back(b->text());
    return texts;
}

// The dialog's own accept button, as the user presses it.
void pressAccept(QWidget *dialog) {
    // The ASSERT macros return from this helper only, not from the calling step or test. A failure
    // is recorded and the dialog is left open.
    auto *box = dialog->findChild<QDialogButtonBox *>();
    ASSERT_NE(box, nullptr);
    for (QAbstractButton *b : box->buttons())
        if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) {
            // Requires the button to be usable, as a user can only press an enabled button; a file
            // dialog with no usable name would fail here. The first button with the accept role is
            // the one clicked.
            ASSERT_TRUE(b->isEnabled());
            b->click();
            return;
        }
    FAIL() << "no accept button";
}

// Members are built in the order declared: the store first, then the controls that take it, then
// the dialogs that take the controls. They are destroyed in reverse.
class QtDialogsTest : public ::testing::Test {
protected:
    MemoryPictureStore store;
    QtControls controls{store};
    QtDialogs dialogs{controls};
};

// No window is created in this test, so the message box must work without a parent window.
TEST_F(QtDialogsTest, MessageBoxShowsTitleTextAndOneOkButtonAlsoWithoutAWindow) {
    QString title, text;
    std::vector<QString> buttons;
    ScriptedUser user({[&](QWidget *d) {
        auto *box = qobject_cast<QMessageBox *>(d);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        buttons = buttonTexts(box);
        box->button(QMessageBox::Ok)->click();
    }});
    dialogs.messageBox("Keine Prüfung möglich !", "nsi ist offen oder nicht angeschlossen");
    EXPECT_TRUE(user.done());
    EXPECT_EQ(title.toStdString(), "Keine Prüfung möglich !");
    EXPECT_EQ(text.toStdString(), "nsi ist offen oder nicht angeschlossen");
    // Only the count of buttons is checked; their texts depend on the installed translation.
    EXPECT_EQ(buttons.size(), 1u);
}

// The question before a file is replaced: the user reads it, and a key
// pressed without looking (Enter, Escape) must not say yes.
TEST_F(QtDialogsTest, QuestionBoxAsksWithYesAndNoAndAnswersNoUnlessYesIsChosen) {
    // The expected German button texts are only checked when Qt's German translation file is
    // installed.
    const bool german =
        QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm");
    struct Case {
        const char *action;
        bool answer;
    };
    // Enter and Escape are modelled by clicking the box's default and escape buttons. The cases
    // presume the box has both buttons set and that neither gives a yes.
    for (const Case &c :
         {Case{"yes", true}, Case{"no", false}, Case{"enter", false}, Case{"escape", false}}) {
        SCOPED_TRACE(c.action);
        QString title, text;
        std::vector<QString> buttons;
        ScriptedUser user({[&](QWidget *d) {
            auto *box = qobject_cast<QMessageBox *>(d);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            buttons = buttonTexts(box);
            const std::string action = c.action;
            if (action == "yes") box->button(QMessageBox::Yes)->click();
            if (action == "no") box->button(QMessageBox::No)->click();
            if (action == "enter") box->defaultButton()->click();
            if (action == "escape") box->escapeButton()->click();
        }});
        EXPECT_EQ(dialogs.questionBox("Datei ersetzen ?", "Die Datei „a.bmp“ gibt es schon."),
                  c.answer);
        EXPECT_TRUE(user.done());
        EXPECT_EQ(title.toStdString(), "Datei ersetzen ?");
        EXPECT_EQ(text.toStdString(), "Die Datei „a.bmp“ gibt es schon.");
        ASSERT_EQ(buttons.size(), 2u);
        if (german) {
            std::sort(buttons.begin(), buttons.end());
            // Sorted because the order of the buttons in the box is not fixed by this test.
            EXPECT_EQ(buttons, (std::vector<QString>{"&Ja", "&Nein"}));
        }
    }
}

TEST_F(QtDialogsTest, InputBoxReturnsTheAnswerOrEmptyWhenCancelled) {
    // A shown window is present here, unlike the message box test.
    controls.createWindow(300, 200, "Probe", 999);
    controls.showWindow();
    struct Case {
        const char *typed;  // nullptr: cancel
        std::string expected;
    };
    // Three cases: typed text comes back unchanged, a cancel gives "", and an accepted empty field
    // also gives "", so a caller cannot tell these last two apart.
    for (const Case &c : {Case{"7 ms", "7 ms"}, Case{nullptr, ""}, Case{"", ""}}) {
        QString title, prompt, proposed;
        ScriptedUser user({[&](QWidget *d) {
            auto *box = qobject_cast<QInputDialog *>(d);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            prompt = box->labelText();
            proposed = box->findChild<QLineEdit *>()->text();
            if (!c.typed) {
                box->reject();
                return;
            }
            box->findChild<QLineEdit *>()->setText(QString::fromUtf8(c.typed));
            box->accept();
        }});
        const std::string got =
            dialogs.inputBox("Vorsicht !  Nur zur Fehlereigrenzung ändern !",
                             "1ms ist Norm, 2-10 möglich (ungenaue Gesamtprüfung!)", "1");
        EXPECT_TRUE(user.done());
        EXPECT_EQ(got, c.expected) << (c.typed ? c.typed : "(cancelled)");
        EXPECT_EQ(title.toStdString(), "Vorsicht !  Nur zur Fehlereigrenzung ändern !");
        EXPECT_EQ(prompt.toStdString(), "1ms ist Norm, 2-10 möglich (ungenaue Gesamtprüfung!)");
        // The third argument of inputBox must be what the field shows before the user types.
        EXPECT_EQ(proposed.toStdString(), "1");
    }
}

const std::vector<FilePattern> imagePatterns = {{"Image (*.bmp)", "*.bmp"},
                                                {"Image (*.jpg)", "*.jpg"}};

TEST_F(QtDialogsTest, SaveDialogOpensInTheFolderWithTheNameAndReturnsPathAndPattern) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Built with a trailing "/" so each expected path is start followed by a bare name.
    const std::string start = QDir(folder.path()).absolutePath().toStdString() + "/";
    QFile existing(folder.path() + "/alt.bmp");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    const QString cwd = QDir::currentPath();

    struct Case {
        int preselected;
        const char *typed;  // nullptr: keep the proposed name
        int choose;         // pattern the user picks, -1: leave it
        std::string expectedName;
        int expectedIndex;
    };
    // Case 1 keeps "NS-Prüfstreifen" with pattern 0 and gets it back without ".bmp". Case 2 types
    // "eigener" and picks pattern 1. Case 3 starts on pattern 1, types the existing "alt.bmp" and
    // picks pattern 0; it must be returned without an overwrite question.
    for (const Case &c :
         {Case{0, nullptr, -1, "NS-Prüfstreifen", 0}, Case{0, "eigener", 1, "eigener", 1},
          Case{1, "alt.bmp", 0, "alt.bmp", 0}}) {
        QString directory, proposed, selectedFilter;
        QStringList filters;
        ScriptedUser user({[&](QWidget *d) {
            auto *dialog = qobject_cast<QFileDialog *>(d);
            ASSERT_NE(dialog, nullptr);
            directory = dialog->directory().absolutePath();
            // The field is found by its object name, as the scripted user has no other handle on
            // the name the user types.
            proposed = dialog->findChild<QLineEdit *>("fileNameEdit")->text();
            filters = dialog->nameFilters();
            selectedFilter = dialog->selectedNameFilter();
            if (c.typed) dialog->findChild<QLineEdit *>("fileNameEdit")->setText(c.typed);
            if (c.choose >= 0) dialog->selectNameFilter(filters[c.choose]);
            pressAccept(dialog);
        }});
        const SaveChoice choice =
            dialogs.saveDialog("Bitte Dateiname und Format wählen", start + "NS-Prüfstreifen",
                               imagePatterns, c.preselected);
        EXPECT_TRUE(user.done());
        EXPECT_EQ(directory, QDir(folder.path()).absolutePath());
        EXPECT_EQ(proposed.toStdString(), "NS-Prüfstreifen");
        EXPECT_EQ(filters, (QStringList{"Image (*.bmp)", "Image (*.jpg)"}));
        // The filter shown first must be the one at the preselected index.
        EXPECT_EQ(selectedFilter, filters.value(c.preselected));
        EXPECT_EQ(choice.path, start + c.expectedName) << "no extension added";
        EXPECT_EQ(choice.patternIndex, c.expectedIndex);
        EXPECT_TRUE(user.unexpected.empty()) << "no question before replacing a file";
        // Using the dialog must not change the process's working folder.
        EXPECT_EQ(QDir::currentPath(), cwd);
    }
}

TEST_F(QtDialogsTest, SaveDialogKeepsNoHistoryAndWritesNoSettings) {
    // Guards the check at the end: an empty path would make listTree look at the real root.
    ASSERT_FALSE(freshHome.path().empty());
    ASSERT_EQ(qgetenv("HOME").toStdString(), freshHome.path());
    QTemporaryDir first, second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    // The user goes elsewhere in the first dialog; the second still opens in
    // the folder it is given.
    // (One scripted user per dialog: the second dialog may stand where the
    // first stood in memory.)
    const std::string start = QDir(first.path()).absolutePath().toStdString() + "/";
    {
        ScriptedUser user({[&](QWidget *d) {
            auto *dialog = qobject_cast<QFileDialog *>(d);
            ASSERT_NE(dialog, nullptr);
            // The user moves to the second folder before accepting, so any folder history would
            // point there.
            dialog->setDirectory(second.path());
            dialog->findChild<QLineEdit *>("fileNameEdit")->setText("woanders");
            pressAccept(dialog);
        }});
        const SaveChoice chosen =
            dialogs.saveDialog("Titel", start + "NS-Prüfstreifen", imagePatterns, 0);
        EXPECT_TRUE(user.done());
        EXPECT_EQ(chosen.path, QDir(second.path()).absolutePath().toStdString() + "/woanders");
    }
    QString secondOpenedIn;
    ScriptedUser user({[&](QWidget *d) {
        auto *dialog = qobject_cast<QFileDialog *>(d);
        ASSERT_NE(dialog, nullptr);
        secondOpenedIn = dialog->directory().absolutePath();
        dialog->reject();
    }});
    dialogs.saveDialog("Titel", start + "NS-Prüfstreifen", imagePatterns, 0);
    EXPECT_TRUE(user.done());
    // The second dialog must open where the caller says, not where the first one ended.
    EXPECT_EQ(secondOpenedIn, QDir(first.path()).absolutePath());

    std::vector<std::string> written;
    // Any file or folder created under the fresh home, such as a Qt settings or recent-places
    // file, fails the test.
    listTree(freshHome.path(), "", written);
    EXPECT_TRUE(written.empty()) << "written into the home folder: " << written.front();
}

TEST_F(QtDialogsTest, SaveDialogOpensInAStartFolderWhoseNameIsNotUtf8) {
    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    // "Prüfung" in Latin-1, as an older system or a memory card names it.
    const std::string folder = QFile::encodeName(parent.path()).toStdString() +
                               "/Pr\xfc"
                               "fung";
    // Made with the raw bytes, because Qt's own functions may not produce this name.
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    // The folder is identified by device and inode rather than by name, since its name may not
    // survive a round trip through QString.
    struct stat wanted {};
    ASSERT_EQ(::stat(folder.c_str(), &wanted), 0);

    // Whatever folder the dialog saw last must not count.
    {
        // Opens and rejects a dialog in the temp folder first, so a dialog that ignored its start
        // folder would show the wrong place.
        ScriptedUser user({[](QWidget *d) { static_cast<QDialog *>(d)->reject(); }});
        dialogs.saveDialog("Titel", QDir::tempPath().toStdString() + "/NS-Prüfstreifen",
                           imagePatterns, 0);
        EXPECT_TRUE(user.done());
    }
    ScriptedUser user({[&](QWidget *d) {
        auto *dialog = qobject_cast<QFileDialog *>(d);
        ASSERT_NE(dialog, nullptr);
        struct stat shown {};
        // encodeName turns the shown path back into bytes for stat. If the dialog shows a mangled
        // name, stat fails or finds another folder.
        const QByteArray path = QFile::encodeName(dialog->directory().absolutePath());
        EXPECT_EQ(::stat(path.constData(), &shown), 0) << path.constData();
        EXPECT_TRUE(shown.st_dev == wanted.st_dev && shown.st_ino == wanted.st_ino)
            << "opened in " << path.constData();
        EXPECT_EQ(dialog->findChild<QLineEdit *>("fileNameEdit")->text(),
                  QString("NS-Prüfstreifen"));
        pressAccept(dialog);
    }});
    const SaveChoice choice =
        dialogs.saveDialog("Titel", folder + "/NS-Prüfstreifen", imagePatterns, 1);
    EXPECT_TRUE(user.done());
    // The returned path must keep the folder's original bytes, not a re-encoded version of them.
    EXPECT_EQ(choice.path, folder + "/NS-Prüfstreifen") << "the folder's real name comes back";
    EXPECT_EQ(choice.patternIndex, 1);
    // Qt cannot name the folder to remove it.
    ::rmdir(folder.c_str());
}

TEST_F(QtDialogsTest, SaveDialogCancelledGivesAnEmptyPath) {
    ScriptedUser user({[](QWidget *d) { static_cast<QDialog *>(d)->reject(); }});
    const SaveChoice choice =
        dialogs.saveDialog("Titel", QDir::tempPath().toStdString() + "/x", imagePatterns, 0);
    EXPECT_TRUE(user.done());
    EXPECT_EQ(choice.path, "");
}

// Three steps in order: the file dialog is given a path in a missing folder, the warning box is
// read and accepted, then the same file dialog comes back and is rejected.
TEST_F(QtDialogsTest, SaveDialogStaysOpenForAFolderThatDoesNotExist) {
    QTemporaryDir folder;
    const QString missing = folder.path() + "/fehlt/datei";
    QString warning;
    bool stillOpen = false;
    ScriptedUser user({[&](QWidget *d) {
                           auto *dialog = qobject_cast<QFileDialog *>(d);
                           ASSERT_NE(dialog, nullptr);
                           dialog->findChild<QLineEdit *>("fileNameEdit")->setText(missing);
                           // Deferred once more so this step returns before pressing accept opens
                           // the warning box and its own modal loop.
                           QTimer::singleShot(0, dialog, [dialog] { pressAccept(dialog); });
                       },
                       [&](QWidget *d) {
                           auto *box = qobject_cast<QMessageBox *>(d);
                           ASSERT_NE(box, nullptr);
                           warning = box->text();
                           box->accept();
                       },
                       [&](QWidget *d) {
                           // The third dialog to appear must again be the file dialog, showing it
                           // stayed open after the warning.
                           stillOpen = qobject_cast<QFileDialog *>(d) != nullptr;
                           static_cast<QDialog *>(d)->reject();
                       }});
    const SaveChoice choice = dialogs.saveDialog(
        "Titel", folder.path().toStdString() + "/NS-Prüfstreifen", imagePatterns, 0);
    EXPECT_TRUE(user.done());
    // The warning must name the missing folder.
    EXPECT_TRUE(warning.contains(folder.path() + "/fehlt")) << warning.toStdString();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(choice.path, "");
}

TEST_F(QtDialogsTest, DialogButtonsSpeakGermanWhereTheSystemHasTheTranslation) {
    // Skipped outright, since without the translation file there is no German text to check.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm"))
        GTEST_SKIP() << "Qt's German translation (qt6-translations-l10n) is not installed";
    std::vector<QString> buttons;
    ScriptedUser user({[&](QWidget *d) {
        buttons = buttonTexts(d);
        static_cast<QDialog *>(d)->reject();
    }});
    dialogs.inputBox("Titel", "Frage", "1");
    EXPECT_TRUE(user.done());
    // Only the presence of the German cancel text is checked, not the other buttons.
    EXPECT_NE(std::find(buttons.begin(), buttons.end(), QString("Abbrechen")), buttons.end());
}

TEST_F(QtDialogsTest, PrintDialogIsPresetToOneCopyAndGivesAJobOnlyWhenAccepted) {
    // Rejecting must give no job; accepting must give one.
    for (bool accept : {false, true}) {
        int copies = -1;
        ScriptedUser user({[&](QWidget *d) {
            auto *dialog = qobject_cast<QPrintDialog *>(d);
            ASSERT_NE(dialog, nullptr);
            copies = dialog->printer()->copyCount();
            if (accept) {
                // Sends output to a file, so accepting starts no real print.
                dialog->printer()->setOutputFileName(QDir::tempPath() + "/kvl-dialog-test.pdf");
                dialog->accept();
            } else {
                dialog->reject();
            }
        }});
        std::unique_ptr<PrintJob> job = dialogs.printDialog();
        EXPECT_TRUE(user.done());
        // Checked before the user changes anything, so it is the count the dialog was preset with.
        EXPECT_EQ(copies, 1);
        EXPECT_EQ(job != nullptr, accept);
    }
}

TEST_F(QtDialogsTest, PrintDialogSpeaksGermanAndItsJobPrintsToWhatTheUserChose) {
    const bool german =
        QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm");
    QTemporaryDir folder;
    const QString chosen = folder.path() + "/seite.pdf";
    QString title;
    std::vector<QString> buttons;
    ScriptedUser user({[&](QWidget *d) {
        auto *dialog = qobject_cast<QPrintDialog *>(d);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        buttons = buttonTexts(dialog);
        // Printing to a file, as the user chooses it: the name typed into the
        // dialog's own field is what the printer gets on accepting.
        auto *fileName = dialog->findChild<QLineEdit *>("filename");
        ASSERT_NE(fileName, nullptr);
        fileName->setText(chosen);
        dialog->accept();
    }});
    std::unique_ptr<PrintJob> job = dialogs.printDialog();
    EXPECT_TRUE(user.done());
    ASSERT_NE(job, nullptr);
    // Titles and button texts are only compared when the German translation exists.
    if (german) {
        EXPECT_EQ(title, "Drucken");
        EXPECT_NE(std::find(buttons.begin(), buttons.end(), QString("&Drucken")), buttons.end());
        EXPECT_NE(std::find(buttons.begin(), buttons.end(), QString("Abbrechen")), buttons.end());
    }

    // The job goes to the printer the dialog was closed with.
    ASSERT_TRUE(job->start("Korvalin"));
    // Drawing follows the order start, beginDrawing, draw, endDrawing, endPageAndJob. The page
    // must exist once the job has started.
    PageSurface *page = job->beginDrawing();
    ASSERT_NE(page, nullptr);
    page->drawPictureScaled(Picture(2, 2), 100, 100, 400, 400);
    job->endDrawing();
    job->endPageAndJob();
    // The PDF must appear at the name typed into the dialog's field, proving the job used the
    // printer the dialog was closed with.
    QFile pdf(chosen);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << "nothing printed to the chosen file";
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    // Marked skipped only after the printing checks have run, so a system without German still
    // tests the job but reports the German part as untested.
    if (!german) GTEST_SKIP() << "Qt's German translation (qt6-translations-l10n) is not installed";
}

}  // namespace
}  // namespace kvl
