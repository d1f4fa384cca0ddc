// What the main window says once it is up: data files a full disk kept
// from a fresh data folder, and a symbol library without its index; said
// once, never from the show itself, never again on a rebuild of the panel.
// The next start completes the folder and says nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

#include "app/library_panel.h"
#include "app/main_window.h"
#include "app_test_support.h"
#include "document/library_test_support.h"
#include "document/symbol_library.h"
#include "platform/binary_file.h"
#include "platform/data_folder.h"
#include "platform/user_messages.h"

namespace {

using namespace librarytest;

QStringList Texts(const platform::MessageRecorder& messages)
{
    QStringList texts;
    for (const auto& message : messages.Messages())
        texts << message.text;
    return texts;
}

TEST(StartMessages, AFullDiskAtTheFirstStartIsSaidOnceTheWindowIsUpAndTheNextStartCompletesTheLibrary)
{
    // The copy beside the program: one category and a real index.
    TLibraryFolder shipped(TIndexKind::File);
    shipped.WriteIndex({{QStringLiteral("施工现场"), QStringLiteral("Tuku0.htk")}});
    WriteBytes(shipped.Folder() + QStringLiteral("Tuku0.htk"), CategoryBytes({1, 2}));
    apptest::ScopedDataFolder data;
    const platform::ScopedShippedDataFolder program(shipped.Outside());
    platform::ForgetDataFolder();
    {
        // Room for the category file, not for the index.
        platform::ScopedAtomicWriteFailure full(platform::AtomicWriteStep::Write, 1);
        ASSERT_EQ(platform::DataFolder(), QDir::cleanPath(data.Folder()));
    }
    const QString index = data.Path(QStringLiteral("平面图库/TukuList.mdb"));
    ASSERT_TRUE(QFile::exists(data.Path(QStringLiteral("平面图库/Tuku0.htk"))));
    ASSERT_FALSE(QFile::exists(index));
    ASSERT_EQ(SymbolLibraryPath(), index);

    platform::MessageRecorder messages;
    {
        Tmainfm main;
        main.show();
        EXPECT_TRUE(messages.Messages().empty());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        QApplication::processEvents();
        const QStringList texts = Texts(messages);
        ASSERT_EQ(texts.size(), 2) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts[0].contains(QDir::toNativeSeparators(index))) << texts[0].toStdString();
        EXPECT_TRUE(texts[0].contains(QStringLiteral("下次启动时再试")));
        EXPECT_EQ(texts[1], QStringLiteral("没有找到图库文件！") + QDir::toNativeSeparators(index));
        for (const auto& message : messages.Messages()) {
            EXPECT_EQ(message.caption, QStringLiteral("警告"));
            EXPECT_EQ(message.icon, platform::MessageIcon::Warning);
        }
        EXPECT_TRUE(main.LibraryPanel()->CategoryPanels().isEmpty());

        // A rebuild of the panel, or the window shown again, says nothing.
        messages.Clear();
        app::LibraryManagerClosed(SymbolLibraryPath());
        main.hide();
        main.show();
        QApplication::processEvents();
        EXPECT_TRUE(messages.Messages().empty()) << Texts(messages).join(u'|').toStdString();
    }

    // The next start completes the library and says nothing.
    platform::ForgetDataFolder();
    messages.Clear();
    Tmainfm main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QApplication::processEvents();
    EXPECT_TRUE(messages.Messages().empty()) << Texts(messages).join(u'|').toStdString();
    EXPECT_EQ(ReadBytes(index), ReadBytes(shipped.Index()));
    ASSERT_EQ(main.LibraryPanel()->CategoryPanels().size(), 1);
    EXPECT_EQ(qobject_cast<QLabel*>(main.LibraryPanel()->CategoryPanels()[0])->text(), QStringLiteral("施工现场"));
    EXPECT_EQ(main.LibraryPanel()->Library().Count(), 2);
}

}  // namespace
