// A drawing opened from the autosave ring after a crash: it is saved only
// under a new name in the user's folder (保存 and the close question ask),
// the recent-file list never points into the ring, and the ring never
// removes a file an open window shows, also while the window is being made.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopeGuard>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <deque>
#include <memory>
#include <vector>

#include "app/document_window.h"
#include "app/main_window.h"
#include "app_test_support.h"
#include "document/autosave.h"
#include "document/drawing.h"
#include "entity/line.h"
#include "platform/user_messages.h"
#include "support/ini_file.h"

namespace {

using platform::MessageResult;

class RecoveredDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(RingFolder()));
        Build();
    }
    void TearDown() override
    {
        messages_.SetAnswer(MessageResult::No);
        main_.reset();
    }
    void Build()
    {
        main_.reset();
        main_ = std::make_unique<Tmainfm>();
        apptest::AnswerFileDialogs(*main_, requests_, answers_);
        main_->SetModalRunner([](QDialog& dialog) { dialog.reject(); });
        main_->show();
    }

    QString RingFolder() const { return data_.Path(QStringLiteral("自动保存文件")); }
    QString Ring(int n) const { return RingFolder() + QStringLiteral("/pmtbaktmp%1.pmt").arg(n); }
    // Ring files as a crash leaves them: each a drawing of n lines.
    void FillRing(std::initializer_list<int> numbers) const
    {
        for (int n : numbers) {
            Tpmtgra drawing;
            for (int i = 0; i < n; ++i)
                drawing.AddEntity(std::make_unique<CLine>(TPosition2D(0, i), TPosition2D(10, i)));
            ASSERT_TRUE(drawing.SaveAs(Ring(n)));
        }
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    int RingCount() const { return int(QDir(RingFolder()).entryList({QStringLiteral("*.pmt")}, QDir::Files).size()); }
    // 打开自动保存文件 on a ring file.
    Tpmtfm* OpenFromRing(int n)
    {
        answers_.push_back(Ring(n));
        main_->RunCommand(QStringLiteral("openautosave"));
        Tpmtfm* window = main_->ActiveDocument();
        return window && window->DocumentPath() == Ring(n) ? window : nullptr;
    }
    // A change that the window takes in as one undo snapshot.
    static void Change(Tpmtfm& window)
    {
        const double y = -1.0 - window.GetDrawing()->GetCount();
        window.GetDrawing()->AddEntity(std::make_unique<CLine>(TPosition2D(0.0, y), TPosition2D(10.0, y)));
        window.AfterCommand();
    }
    std::vector<QString> Recent() const
    {
        return {main_->RecentFiles().Paths().begin(), main_->RecentFiles().Paths().end()};
    }

    apptest::ScopedDataFolder data_;
    QTemporaryDir files_;
    platform::MessageRecorder messages_{MessageResult::No};
    std::deque<QString> answers_;
    std::vector<TFileDialogRequest> requests_;
    std::unique_ptr<Tmainfm> main_;
};

TEST_F(RecoveredDrawingTest, SaveAsksForANameInTheUsersFolderAndTheRingFileStaysAsItWas)
{
    FillRing({1, 2, 3});
    const QByteArray ringBytes = Bytes(Ring(2));
    Tpmtfm* window = OpenFromRing(2);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(Recent().empty());
    Change(*window);

    // Cancelled: nothing written anywhere.
    main_->RunCommand(QStringLiteral("filesave"));
    ASSERT_EQ(requests_.size(), 2u);
    EXPECT_EQ(requests_[1].kind, TFileDialogRequest::Save);
    EXPECT_EQ(requests_[1].folder, Tmainfm::DefaultDrawingFolder());
    EXPECT_EQ(requests_[1].selected, QDir(Tmainfm::DefaultDrawingFolder()).filePath(QStringLiteral("pmtbaktmp2.pmt")));
    EXPECT_EQ(Bytes(Ring(2)), ringBytes);
    EXPECT_EQ(window->DocumentPath(), Ring(2));

    // A name of the user's: the drawing goes there, the ring file stays.
    const QString mine = files_.filePath(QStringLiteral("recovered.pmt"));
    answers_.push_back(mine);
    main_->RunCommand(QStringLiteral("filesave"));
    ASSERT_EQ(requests_.size(), 3u);
    EXPECT_EQ(window->DocumentPath(), mine);
    Tpmtgra reread;
    ASSERT_EQ(reread.LoadFromFile(mine), 1);
    EXPECT_EQ(reread.GetCount(), 3);
    EXPECT_EQ(Bytes(Ring(2)), ringBytes);
    EXPECT_EQ(Recent(), std::vector<QString>({mine}));
    // From now on 保存 writes its own file without asking.
    Change(*window);
    main_->RunCommand(QStringLiteral("filesave"));
    EXPECT_EQ(requests_.size(), 3u);
    ASSERT_EQ(reread.LoadFromFile(mine), 1);
    EXPECT_EQ(reread.GetCount(), 4);
    EXPECT_TRUE(messages_.Messages().empty());
}

TEST_F(RecoveredDrawingTest, TheCloseQuestionsYesAsksForANameToo)
{
    FillRing({1, 2, 3});
    const QByteArray ringBytes = Bytes(Ring(3));
    Tpmtfm* window = OpenFromRing(3);
    ASSERT_NE(window, nullptr);
    Change(*window);

    // 是, then the save dialog cancelled: nothing written, the window stays.
    messages_.SetAnswer(MessageResult::Yes);
    main_->RunCommand(QStringLiteral("fileclose"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(requests_.size(), 2u);
    EXPECT_EQ(requests_[1].kind, TFileDialogRequest::Save);
    EXPECT_EQ(requests_[1].folder, Tmainfm::DefaultDrawingFolder());
    EXPECT_EQ(main_->Documents().size(), 1);
    EXPECT_EQ(Bytes(Ring(3)), ringBytes);

    // Again with a name: saved there, and the window closes.
    const QString mine = files_.filePath(QStringLiteral("kept.pmt"));
    answers_.push_back(mine);
    main_->RunCommand(QStringLiteral("fileclose"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(requests_.size(), 3u);
    EXPECT_TRUE(main_->Documents().isEmpty());
    EXPECT_EQ(Bytes(Ring(3)), ringBytes);
    Tpmtgra reread;
    ASSERT_EQ(reread.LoadFromFile(mine), 1);
    EXPECT_EQ(reread.GetCount(), 4);
}

TEST_F(RecoveredDrawingTest, WithARingFileOpenSixteenAutosavesLeaveItInPlace)
{
    // The ring after a crash: 1 to 14 and a gap at 15.
    FillRing({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
    const QByteArray ringBytes = Bytes(Ring(5));
    Tpmtfm* window = OpenFromRing(5);
    ASSERT_NE(window, nullptr);
    for (int i = 1; i <= 16; ++i) {
        SCOPED_TRACE(i);
        main_->AutoSaveGate()->Open();
        Change(*window);
        EXPECT_FALSE(main_->AutoSaveGate()->IsOpen());
        EXPECT_EQ(Bytes(Ring(5)), ringBytes);
        EXPECT_LE(RingCount(), 14);
    }
    // The window still names it, and 另存为 is the way out.
    EXPECT_EQ(window->DocumentPath(), Ring(5));
    const QString mine = files_.filePath(QStringLiteral("site.pmt"));
    answers_.push_back(mine);
    main_->RunCommand(QStringLiteral("filesaveas"));
    EXPECT_EQ(window->DocumentPath(), mine);
    EXPECT_EQ(Recent(), std::vector<QString>({mine}));
}

TEST_F(RecoveredDrawingTest, TheFileBeingOpenedIsKeptWhenItsFirstSnapshotAutosaves)
{
    // The gap is at 4: the next autosave writes 4 and would remove 5, the
    // very file being opened, before its window is listed.
    FillRing({1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    const QByteArray ringBytes = Bytes(Ring(5));
    main_->AutoSaveGate()->Open();
    Tpmtfm* window = OpenFromRing(5);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(main_->AutoSaveGate()->IsOpen());
    EXPECT_TRUE(QFile::exists(Ring(4)));
    EXPECT_EQ(Bytes(Ring(5)), ringBytes);
    EXPECT_FALSE(QFile::exists(Ring(6)));
}

TEST_F(RecoveredDrawingTest, RingFilesListedByAnEarlierRunAreNotOffered)
{
    FillRing({1});
    const QString mine = files_.filePath(QStringLiteral("plan.pmt"));
    ASSERT_TRUE(Tpmtgra().SaveAs(mine));
    support::IniFile ini;
    ini.WriteString(QStringLiteral("menuname"), QStringLiteral("0"), Ring(1));
    ini.WriteString(QStringLiteral("menuname"), QStringLiteral("1"), mine);
    ini.WriteString(QStringLiteral("menuname"), QStringLiteral("2"), QStringLiteral("-1"));
    ASSERT_TRUE(ini.Save(data_.Path(QStringLiteral("kvpmtIniFile.INI"))));
    Build();
    EXPECT_EQ(Recent(), std::vector<QString>({mine}));
    QStringList items;
    for (QAction* action : main_->FileMenu()->actions())
        items << action->text();
    EXPECT_FALSE(items.contains(Ring(1)));
    EXPECT_TRUE(items.contains(mine));
}

// The user's road with the platform's own save dialog in its nested loop:
// it opens in the user's drawing folder (here a home of the test's own)
// offering the ring file's name; the user types a name and presses 保存.
TEST_F(RecoveredDrawingTest, TheRealSaveDialogOfARecoveredDrawingOpensInTheUsersFolder)
{
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", files_.path().toUtf8());
    const auto restore = qScopeGuard([&home] { qputenv("HOME", home); });
    const QString users = Tmainfm::DefaultDrawingFolder();
    ASSERT_TRUE(users.startsWith(files_.path()));
    FillRing({1, 2});
    Tpmtfm* window = OpenFromRing(2);
    ASSERT_NE(window, nullptr);
    Change(*window);
    main_->SetFileDialogRunner({});
    main_->SetModalRunner({});
    QString folder;
    QStringList offered;
    QTimer watch;
    int ticks = 0;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (++ticks > 1) {
            // Still up after the user's answer: let the test end.
            dialog->reject();
            return;
        }
        folder = dialog->directory().absolutePath();
        offered = dialog->selectedFiles();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        if (!name || !buttons || !buttons->button(QDialogButtonBox::Save))
            return;
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("recovered"));
        QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
    });
    watch.start(20);
    main_->RunCommand(QStringLiteral("filesave"));
    watch.stop();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(QDir(folder).canonicalPath(), QDir(users).canonicalPath());
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0], QDir(users).filePath(QStringLiteral("pmtbaktmp2.pmt")));
    const QString mine = QDir(users).filePath(QStringLiteral("recovered.pmt"));
    EXPECT_EQ(window->DocumentPath(), mine);
    Tpmtgra reread;
    ASSERT_EQ(reread.LoadFromFile(mine), 1);
    EXPECT_EQ(reread.GetCount(), 3);
    EXPECT_EQ(QDir(RingFolder()).entryList({QStringLiteral("recovered*")}), QStringList());
}

}  // namespace
