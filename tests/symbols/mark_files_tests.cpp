/*
 * Checks that elevation, axis and lettered-line marks survive a trip through a drawing file and
 * through a single record. AddMarks fills a drawing with one of each; the file tests save it to a
 * temporary directory, load it into another drawing and look at entities, counts and raw bytes.
 * The refusal test patches one byte between ReadAll and WriteAll, while the clone test leaves
 * files out and hands the bytes of Save straight to Load.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "document/drawing.h"
#include "entity/entity_factory.h"
#include "platform/binary_file.h"
#include "platform/read_error.h"
#include "test_support.h"
#include "symbols/entities/axis_line.h"
#include "symbols/entities/elevation_line.h"
#include "symbols/entities/lettered_line.h"

namespace {

void AddMarks(Tpmtgra& drawing)
{
    auto level = std::make_unique<CBiaoGaoLine>(TPosition2D(0.0, 0.0), TPosition2D(40.0, 0.0));
    level->label.SetText(QStringLiteral("+1.200"));
    level->triangleHeight = -2.5;
    drawing.AddEntity(std::move(level));
    auto axis = std::make_unique<CZhouXian>(TPosition2D(0.0, 10.0), TPosition2D(60.0, 10.0));
    axis->label.SetText(QStringLiteral("A"));
    drawing.AddEntity(std::move(axis));
    auto lettered = std::make_unique<CZBreakLine>(std::vector<TPosition2D>{{0.0, 20.0}, {50.0, 20.0}, {50.0, 60.0}});
    lettered->SetText(QStringLiteral("电缆"));
    lettered->labelSpacing = 20;
    drawing.AddEntity(std::move(lettered));
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A fatal assertion leaves only this helper, so the calling test would run on. The bytes are
    // sure to be on disk once f closes at the end of the scope, before the caller loads the path.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST(MarkFiles, DrawingKeepsEveryMarkAndGivesItsBytesBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("marks.pmt"));
    Tpmtgra drawing;
    AddMarks(drawing);
    ASSERT_TRUE(drawing.SaveToFile(path));
    Tpmtgra loaded;
    ASSERT_EQ(loaded.LoadFromFile(path), 1);
    ASSERT_EQ(loaded.GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(loaded.Entities()[std::size_t(i)]->IsEqual(*drawing.Entities()[std::size_t(i)])) << i;
    EXPECT_EQ(dynamic_cast<const CZBreakLine&>(*loaded.Entities()[2]).GetText(), QStringLiteral("电缆"));
    const QString again = dir.filePath(QStringLiteral("again.pmt"));
    ASSERT_TRUE(loaded.SaveToFile(again));
    // Comparing bytes also catches a field that IsEqual leaves out or compares with a tolerance.
    EXPECT_EQ(ReadAll(again), ReadAll(path));
}

// A mark whose record carries a marker its class never wrote makes the
// whole file unreadable; the drawing that was open stays as it was.
TEST(MarkFiles, ARefusedMarkerRefusesTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("marks.pmt"));
    Tpmtgra drawing;
    AddMarks(drawing);
    ASSERT_TRUE(drawing.SaveToFile(path));
    const QByteArray good = ReadAll(path);
    for (const std::int32_t code : {std::int32_t(EtBiaoGaoLine), std::int32_t(EtZhouXian)}) {
        SCOPED_TRACE(code);
        // The type code, then the class's marker 0 and the line's -1.
        platform::BinaryWriter head;
        head.WriteInt32(code);
        head.WriteInt32(0);
        head.WriteInt32(-1);
        // Twelve bytes are searched for, since the type code alone could also turn up inside other
        // data.
        const qsizetype at = good.indexOf(head.Buffer());
        ASSERT_GE(at, 0);
        QByteArray bad = good;
        // Skips the four-byte type code and sets the low byte of the marker, turning 0 into 1.
        // Working on a copy of good keeps the other class's marker intact in each pass.
        bad[at + 4] = 1;
        WriteAll(path, bad);
        Tpmtgra open;
        // One entity makes the outcomes distinct: a count of 0 would mean the drawing was emptied,
        // more than 1 that marks were added before the throw.
        open.AddEntity(std::make_unique<CLine>(TPosition2D(1.0, 1.0), TPosition2D(2.0, 2.0)));
        EXPECT_THROW(open.LoadFromFile(path), platform::ReadError);
        EXPECT_EQ(open.GetCount(), 1);
    }
}

// A label record carrying another type code than a slanted text's: a copy
// keeps it, so a cloned mark (copy, paste, undo) saves the bytes it was
// read from.
TEST(MarkFiles, CloneKeepsTheLabelRecordAsRead)
{
    CBiaoGaoLine level(TPosition2D(0.0, 0.0), TPosition2D(40.0, 0.0));
    CZhouXian axis(TPosition2D(0.0, 10.0), TPosition2D(60.0, 10.0));
    level.label.typeId = 99;
    axis.label.typeId = 99;
    for (const CEntity* mark : {static_cast<const CEntity*>(&level), static_cast<const CEntity*>(&axis)}) {
        SCOPED_TRACE(mark->GetTypeId());
        platform::BinaryWriter out;
        mark->Save(out);
        const std::unique_ptr<CEntity> read = CreateEntityByType(mark->GetTypeId());
        ASSERT_TRUE(read);
        platform::BinaryReader in(out.Buffer());
        read->Load(in);
        platform::BinaryWriter again;
        read->Clone()->Save(again);
        EXPECT_EQ(testsupport::HexBytes(again.Buffer()), testsupport::HexBytes(out.Buffer()));
    }
}

}  // namespace
