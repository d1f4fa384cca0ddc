/*
 * Saves a drawing of two dimension lines and a crane to a temporary file, loads it into a second
 * drawing and compares the entities pair by pair in their order. It then cuts the same bytes
 * inside the last record and checks that loading them throws and leaves a filled drawing with its
 * three entities. Both halves use one fill function, so the counts agree.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "document/drawing.h"
#include "platform/read_error.h"
#include "symbols/entities/dimension_line.h"
#include "symbols/entities/tower_crane.h"

namespace {

void Populate(Tpmtgra& drawing)
{
    auto aligned = std::make_unique<CArrowLine>(TPosition2D(20.0, 20.0), TPosition2D(120.0, 60.0),
                                                TPosition2D(60.0, 80.0), DimensionAligned);
    // Fields are set before the move, since the pointer is empty afterwards.
    aligned->arrowPosition = 2;
    drawing.AddEntity(std::move(aligned));
    auto vertical = std::make_unique<CArrowLine>(TPosition2D(150.0, 20.0), TPosition2D(170.0, 120.0),
                                                 TPosition2D(190.0, 0.0), DimensionVertical);
    vertical->SetLabelPosition(1);
    vertical->showTicks = true;
    drawing.AddEntity(std::move(vertical));
    auto crane = std::make_unique<CTadiao>(TPosition2D(80.0, 160.0), TPosition2D(140.0, 200.0), 1.0);
    crane->SetPenColor(0x0000FF);
    drawing.AddEntity(std::move(crane));
}

TEST(SymbolDrawingFile, DimensionsAndCranesComeBackFromTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("site.pmt"));
    Tpmtgra drawing;
    Populate(drawing);
    ASSERT_TRUE(drawing.SaveToFile(path));
    Tpmtgra read;
    ASSERT_EQ(read.LoadFromFile(path), 1);
    ASSERT_EQ(read.GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(read.Entities()[i]->IsEqual(*drawing.Entities()[i])) << i;

    // A file cut inside the crane's record is refused as a whole, and the
    // drawing reading it keeps what it had.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    platform::BinaryWriter countProbe;
    drawing.Entities()[2]->Save(countProbe);
    const QString cutPath = dir.filePath(QStringLiteral("cut.pmt"));
    QFile cut(cutPath);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The crane's own saved bytes serve to find where its record begins in the file.
    const qsizetype at = bytes.indexOf(countProbe.Buffer().left(64));
    ASSERT_GT(at, 0);
    cut.write(bytes.left(at + 100));
    cut.close();
    Tpmtgra kept;
    // Filled beforehand: two intact records precede the cut, so a partial load would show as
    // another count.
    Populate(kept);
    EXPECT_THROW(kept.LoadFromFile(cutPath), platform::ReadError);
    EXPECT_EQ(kept.GetCount(), 3);
}

}  // namespace
