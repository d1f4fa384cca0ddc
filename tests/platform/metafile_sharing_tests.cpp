// Metafiles of equal bytes read within one budget share their decodes.
#include <gtest/gtest.h>

#include <memory>

#include "platform/canvas.h"
#include "platform/decode_budget.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_player.h"
#include "run_length_files.h"

using namespace platform;
using namespace rlefiles;

namespace {

// One STRETCHDIBITS of an empty 64 x 32 run-length bitmap of the colour.
QByteArray OneBitmapEmf(QRgb colour)
{
    return Emf(100, 100, {EmfStretchDibits(DibInfo(64, 32, 8, kRle8, {colour}), EndOfBitmap(), 64, 32,
                                           QRect(0, 0, 100, 100))});
}

QRgb PlayedColour(const Metafile& metafile)
{
    ImageCanvas canvas(20, 20);
    canvas.Image().fill(Qt::white);
    PlayMetafile(canvas, metafile, QRectF(0, 0, 20, 20));
    return canvas.Image().pixel(10, 10);
}

}  // namespace

// Equal bytes of one budget (one file) decode their bitmaps once, as copies
// of one metafile do; bytes differing in one colour, or read within another
// budget, decode their own; and the budget keeps no decode, nor itself,
// alive.
TEST(MetafileBitmaps, EqualBytesOfOneBudgetDecodeOnce)
{
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    const qint64 one = 64 * 32 * 4;
    const QByteArray redBytes = OneBitmapEmf(red);
    const QByteArray blueBytes = OneBitmapEmf(blue);
    ASSERT_EQ(redBytes.size(), blueBytes.size());

    DecodeBudgetPtr budget = DecodeBudget::ForFileBytes(1000);
    const std::weak_ptr<DecodeBudget> watch = budget;
    {
        const Metafile first = Metafile::FromBytes(redBytes, budget);
        EXPECT_EQ(PlayedColour(first), red);
        EXPECT_EQ(budget->Spent(), one);

        // Read again from bytes of their own, as each block of a file is.
        const Metafile same = Metafile::FromBytes(QByteArray(redBytes.constData(), redBytes.size()), budget);
        EXPECT_EQ(PlayedColour(same), red);
        EXPECT_EQ(budget->Spent(), one) << "equal bytes decoded again";

        const Metafile other = Metafile::FromBytes(blueBytes, budget);
        EXPECT_EQ(PlayedColour(other), blue);
        EXPECT_EQ(budget->Spent(), 2 * one);

        const DecodeBudgetPtr elsewhere = DecodeBudget::ForFileBytes(1000);
        const Metafile read = Metafile::FromBytes(redBytes, elsewhere);
        EXPECT_EQ(PlayedColour(read), red);
        EXPECT_EQ(elsewhere->Spent(), one);
        EXPECT_EQ(budget->Spent(), 2 * one);
        budget.reset();
    }
    EXPECT_TRUE(watch.expired());
}

// A metafile kept from a read (a clone on the clipboard) keeps the budget:
// the bytes of the read's other metafiles, once gone, go with them.
TEST(MetafileBitmaps, ABudgetKeepsNoBytesOfMetafilesGone)
{
    const DecodeBudgetPtr budget = DecodeBudget::ForFileBytes(1000);
    const Metafile kept = Metafile::FromBytes(OneBitmapEmf(qRgb(255, 0, 0)), budget);
    QByteArray goneBytes = OneBitmapEmf(qRgb(0, 0, 255));
    ASSERT_TRUE(goneBytes.isDetached());
    {
        const Metafile gone = Metafile::FromBytes(goneBytes, budget);
        EXPECT_EQ(PlayedColour(gone), qRgb(0, 0, 255));
        EXPECT_FALSE(goneBytes.isDetached());
    }
    EXPECT_TRUE(goneBytes.isDetached()) << "the budget holds the bytes of a metafile gone";
    EXPECT_EQ(PlayedColour(kept), qRgb(255, 0, 0));
}
