/*
 * Pins down the stored bytes of an entity record and the factory that turns a type code into an
 * object. The record tests build bytes by hand or by saving, run them through CEntity::Load or
 * ReadEntityWithType, and compare the fields, the bytes left over or a second save. The factory
 * tests rest on the typed form, a 32-bit code in front of the record, where the code and not the
 * stored typeId picks the class. Tests that create probe classes by code keep a ProbeRegistration
 * alive for their whole body.
 */
#include <gtest/gtest.h>

#include <climits>
#include <typeinfo>

#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "platform/binary_file.h"
#include "probe_entities.h"
#include "test_support.h"

using probe::ProbeMarked;
using probe::ProbeShape;
using testsupport::BytesFromHex;
using testsupport::HexBytes;

namespace {

// Attributes after the name, as stored: typeId 9, pen colour 0x0000FF, pen
// style 1, width 3, brush style 0, brush colour 0x00FF00, layer 7.
const char* const kFields = "09000000 ff000000 01000000 03000000 00000000 00ff0000 07000000";

// These values are kFields decoded by hand, so the two must change together. Integers are stored
// low byte first: "ff000000" reads as 0x000000FF and "00ff0000" as 0x0000FF00.
void ExpectFields(const CEntity& e)
{
    EXPECT_EQ(e.GetTypeId(), 9);
    EXPECT_EQ(e.penColor, 0x0000FFu);
    EXPECT_EQ(e.penStyle, 1);
    EXPECT_EQ(e.penWidth, 3);
    EXPECT_EQ(e.brushStyle, 0);
    EXPECT_EQ(e.brushColor, 0x00FF00u);
    EXPECT_EQ(e.layer, 7);
}

// The Latin-1 temporary lives until the call returns, so the pointer passed on stays valid. The
// text must be plain ASCII; spaces just group the digits.
QByteArray Hex(const QString& hex)
{
    return BytesFromHex(hex.toLatin1().constData());
}

// The expected bytes are, in order, the marker -2, the name length 1 in UTF-16 units, the unit
// 0x0041, a zero unit, seven attributes and the brush flag. The typeId is not set here, so the 2
// in that place is the one ProbeShape starts with.
TEST(EntityRecord, BaseRecordIsLayoutMinusTwo)
{
    ProbeShape shape;
    shape.SetName(QStringLiteral("A"));
    shape.SetPenColor(0x0000FF);
    shape.SetPenStyle(1);
    shape.SetPenWidth(3);
    shape.SetBrushStyle(0);
    shape.SetBrushColor(0x00FF00);
    shape.SetLayer(7);

    platform::BinaryWriter out;
    // The qualified call bypasses virtual dispatch, so the output is the base part alone whatever
    // the probe class adds to it.
    shape.CEntity::Save(out);
    EXPECT_EQ(HexBytes(out.Buffer()), HexBytes(BytesFromHex("feffffff 01000000 4100 0000 02000000 ff000000 "
                                                            "01000000 03000000 00000000 00ff0000 07000000 "
                                                            "00000000")));

    // With a brush the flag is non-zero and the brush record follows.
    shape.SetCustomBrush(std::make_unique<TKvCusBrush>().get());
    platform::BinaryWriter withBrush;
    shape.CEntity::Save(withBrush);
    // The tail is the 4-byte flag followed by the 16 bytes of a default brush. The flag is
    // compared with zero alone, which leaves its exact value open.
    const QByteArray tail = withBrush.Buffer().right(20);
    EXPECT_NE(tail.left(4), BytesFromHex("00000000"));
    EXPECT_EQ(HexBytes(tail.mid(4)), "00 00 00 00 00 00 00 00 ff ff ff 00 00 00 00 00");
}

// The first 32-bit value selects the layout. At -2 or below, a count of UTF-16 units, the units
// and a zero unit follow. At -1 a byte count and a code page 936 name follow. At zero or above the
// value is itself the byte count of a narrow name, and no brush flag ends the record.
TEST(EntityRecord, ReadsEveryLayout)
{
    struct Case {
        const char* what;
        QString bytes;
        QString name;
    };
    const QString fields = QString::fromLatin1(kFields);
    // In the first row "f476 bf7e" gives the units U+76F4 and U+7EBF. In the third, a count of 8
    // covers four characters of two bytes each.
    const Case cases[] = {
        {"layout -2", "feffffff 02000000 f476 bf7e 0000 " + fields + " 00000000", QStringLiteral("直线")},
        {"marker below -2", "fdffffff 01000000 4100 0000 " + fields + " 00000000", QStringLiteral("A")},
        {"layout -1, code page 936 name", "ffffffff 08000000 d6b1cfdf b2e2cad4 " + fields + " 00000000",
         QStringLiteral("直线测试")},
        {"layout -1, empty name", "ffffffff 00000000 " + fields + " 00000000", QString()},
        {"oldest, empty name", "00000000 " + fields, QString()},
        {"oldest, narrow name", "04000000 d6b1cfdf " + fields, QStringLiteral("直线")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One foreign byte follows the record. Exactly that byte must remain after the load, so
        // reading too far and stopping short both show up.
        platform::BinaryReader in(Hex(c.bytes) + BytesFromHex("5a"));
        ProbeShape shape;
        shape.CEntity::Load(in);
        // The constructor gives a new shape a caption, so the empty-name rows also prove that Load
        // overwrites the name and does not skip it.
        EXPECT_EQ(shape.name, c.name);
        ExpectFields(shape);
        EXPECT_EQ(shape.GetCustomBrush(), nullptr);
        EXPECT_EQ(in.Remaining(), 1);
    }
}

// The flag counts as set when the whole 32-bit value is non-zero. "0000ff7f" is 0x7FFF0000, whose
// low 16 bits are zero: a reader that looked at the first byte or short would miss the brush and
// leave its bytes unread.
TEST(EntityRecord, AnyNonZeroFlagBringsTheBrush)
{
    platform::BinaryWriter brush;
    probe::MakeBrush(0, 0, 0x0000FF, 0x00FF00)->Save(brush);
    const probe::ProbeRegistration registered;
    for (const char* flag : {"01000000", "ffffffff", "0000ff7f", "02000000"}) {
        SCOPED_TRACE(flag);
        const QByteArray bytes = Hex(QStringLiteral("feffffff 00000000 ") + QString::fromLatin1(kFields) + " " +
                                     QString::fromLatin1(flag)) +
                                 brush.Buffer();
        platform::BinaryReader in(bytes);
        ProbeShape shape;
        shape.CEntity::Load(in);
        EXPECT_TRUE(in.AtEnd());
        ASSERT_NE(shape.GetCustomBrush(), nullptr);
        EXPECT_EQ(shape.GetCustomBrush()->background, 0x00FF00u);
        EXPECT_EQ(shape.GetCustomBrush()->pattern.size(), 1u);
    }
}

// Both shapes start out with a brush, so the difference lies in the record. In the -2 layout a
// zero flag means "no brush", and Load has to remove the one already there.
TEST(EntityRecord, OnlyMarkedLayoutsReplaceTheBrush)
{
    const auto brush = probe::MakeBrush(0, 0, 0, 0xFFFFFF);
    const QString fields = QString::fromLatin1(kFields);

    ProbeShape marked;
    marked.SetCustomBrush(brush.get());
    platform::BinaryReader current(Hex("feffffff 00000000 " + fields + " 00000000"));
    marked.CEntity::Load(current);
    EXPECT_EQ(marked.GetCustomBrush(), nullptr);

    // The oldest layout has no brush field and leaves the brush as it was.
    ProbeShape oldest;
    oldest.SetCustomBrush(brush.get());
    platform::BinaryReader old(Hex("00000000 " + fields));
    oldest.CEntity::Load(old);
    EXPECT_NE(oldest.GetCustomBrush(), nullptr);
}

// The names cover lengths of 0, 2, 5, 32, 33, 500 and 4 units. These all differ, so the size in
// the trace is enough to identify a failing name. The last one has three characters but four
// units, because U+1F600 is stored as a surrogate pair.
TEST(EntityRecord, NamesSurviveTheRoundTrip)
{
    const QString names[] = {
        QString(),
        QStringLiteral("探针"),  // the caption the constructor already set
        QStringLiteral("Probe"),
        QString(32, QChar(0x6D4B)),
        QString(33, QLatin1Char('x')),
        QString(500, QChar(0x4E2D)),
        QStringLiteral("a\U0001F600b"),
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.size());
        ProbeShape shape;
        shape.SetName(name);
        platform::BinaryWriter out;
        shape.CEntity::Save(out);
        ProbeShape read;
        platform::BinaryReader in(out.Buffer());
        read.CEntity::Load(in);
        EXPECT_EQ(read.name, name);
        EXPECT_TRUE(read.IsEqual(shape));
        EXPECT_TRUE(in.AtEnd());
    }
}

// The stored count still decides how many bytes are consumed, even when the name ends earlier. The
// first record counts 3 units, 'a', 'b' and zero, and the second counts 0x28 = 40 with a zero at
// index 2; both give a name of size 2. Stopping at the zero would shift the attributes, which
// ExpectFields would notice.
TEST(EntityRecord, StoredNameEndsAtItsFirstZeroUnit)
{
    const QString fields = QString::fromLatin1(kFields);
    QString longUnits;
    for (int i = 0; i < 40; ++i)
        longUnits += i == 2 ? QStringLiteral("0000 ") : QStringLiteral("4100 ");
    const QString records[] = {
        "feffffff 03000000 6100 6200 0000 0000 " + fields + " 00000000",
        "feffffff 28000000 " + longUnits + "0000 " + fields + " 00000000",
    };
    for (const QString& record : records) {
        platform::BinaryReader in(Hex(record));
        ProbeShape shape;
        shape.CEntity::Load(in);
        EXPECT_EQ(shape.name.size(), 2);
        ExpectFields(shape);
        EXPECT_TRUE(in.AtEnd());
    }
}

TEST(EntityRecord, TypedRecordRoundTripsWithNestedBrush)
{
    const probe::ProbeRegistration registered;
    ProbeMarked marked;
    marked.SetName(QStringLiteral("探针 B"));
    marked.SetPenColor(0x336699);
    // A negative layer checks that the sign survives, and the coordinates below are exact in
    // binary, so the later comparison meets no rounding.
    marked.SetLayer(-2);
    marked.weight = 11;
    marked.point = TPosition2D(1.5, -2.5);
    marked.SetCustomBrush(probe::MakeBrush(4, 5, 0x0000FF, 0x00FF00).get());

    platform::BinaryWriter out;
    WriteEntityWithType(out, marked);
    // Type code 3 comes first. The record of ProbeMarked then opens with -1, not with the -2 that
    // starts a base record.
    EXPECT_EQ(out.Buffer().left(8), BytesFromHex("03000000 ffffffff"));

    platform::BinaryReader in(out.Buffer());
    const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
    EXPECT_TRUE(in.AtEnd());
    ASSERT_NE(dynamic_cast<ProbeMarked*>(read.get()), nullptr);
    EXPECT_TRUE(read->IsEqual(marked));
    EXPECT_EQ(read->GetCustomBrush()->background, 0x00FF00u);
}

// Cuts the typed record at each length from 0 to one byte short of complete. Even the empty input
// has to raise ReadError and must not yield a half-filled entity.
TEST(EntityRecord, EveryCutIsAReadError)
{
    const probe::ProbeRegistration registered;
    ProbeMarked marked;
    marked.SetCustomBrush(probe::MakeBrush(4, 5, 0, 0).get());
    platform::BinaryWriter out;
    WriteEntityWithType(out, marked);
    const QByteArray full = out.Buffer();

    for (qsizetype cut = 0; cut < full.size(); ++cut) {
        SCOPED_TRACE(cut);
        platform::BinaryReader in(full.left(cut));
        EXPECT_THROW(ReadEntityWithType(in), platform::ReadError);
    }
    // The nesting count has to unwind with the exceptions too; a level left behind would count
    // against the limit in later reads.
    EXPECT_EQ(EntityNestingGuard::Depth(), 0);
}

// A record whose own typeId differs from the code in front of it is read as
// the code's class; written again it goes under that code with the record
// unchanged, so the list stays readable and keeps its bytes.
TEST(EntityFactory, EveryClassIsWrittenUnderItsOwnCode)
{
    int classes = 0;
    for (int code = 0; code < kEntityTypeCodeEnd; ++code) {
        const std::unique_ptr<CEntity> made = CreateEntityByType(code);
        // Codes without a creator are skipped, so the count at the end is needed to prove that the
        // loop tested something.
        if (!made)
            continue;
        ++classes;
        SCOPED_TRACE(code);
        EXPECT_EQ(made->ClassTypeCode(), code);
        // EtLine is swapped for EtRectangle when the class under test is the line itself, so the
        // first stored id differs from the code in each round. The values 0, 26, -7 and 1000 name
        // no class at all and must still be kept as they are.
        for (const int stored : {code == EtLine ? int(EtRectangle) : int(EtLine), int(EtZuhe), 0, 26, -7, 1000}) {
            SCOPED_TRACE(stored);
            made->SetTypeId(stored);
            platform::BinaryWriter record;
            // The reference record is put together by hand from the code and Save. It shows that
            // WriteEntityWithType takes the code from the object's class, since the typeId says
            // something else.
            record.WriteInt32(code);
            made->Save(record);

            platform::BinaryReader in(record.Buffer());
            const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
            EXPECT_TRUE(in.AtEnd());
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(typeid(*read), typeid(*made));
            EXPECT_EQ(read->GetTypeId(), stored);

            platform::BinaryWriter again;
            WriteEntityWithType(again, *read);
            EXPECT_EQ(HexBytes(again.Buffer()), HexBytes(record.Buffer()));
            // A copy is the same record.
            platform::BinaryWriter copied;
            WriteEntityWithType(copied, *read->Clone());
            EXPECT_EQ(HexBytes(copied.Buffer()), HexBytes(record.Buffer()));
        }
    }
    EXPECT_GE(classes, 18);
}

TEST(EntityFactory, CodesWithoutAClassMakeNothing)
{
    const probe::ProbeRegistration registered;
    platform::BinaryWriter record;
    // A complete, readable record follows each bad code, so the error can come from the code and
    // not from missing bytes.
    ProbeShape().Save(record);

    for (int code : {0, 1, 26, 27, 28, 46, -1, 100, INT_MIN}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(IsFactoryTypeCode(code));
        EXPECT_EQ(CreateEntityByType(code), nullptr);

        platform::BinaryWriter typed;
        typed.WriteInt32(code);
        platform::BinaryReader in(typed.Buffer() + record.Buffer());
        try {
            ReadEntityWithType(in);
            ADD_FAILURE() << "read an entity of code " << code;
        } catch (const platform::ReadError& e) {
            // The message has to name the rejected code, negative ones included, for example
            // "unknown entity type code -1".
            EXPECT_NE(std::string(e.what()).find("unknown entity type code " + std::to_string(code)),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST(EntityFactory, RegisteredClassesAreMadeWithTheirDefaults)
{
    const probe::ProbeRegistration registered;
    const std::unique_ptr<CEntity> shape = CreateEntityByType(probe::kShapeCode);
    ASSERT_NE(dynamic_cast<ProbeShape*>(shape.get()), nullptr);
    // Creating by code must give the same state as constructing the class directly.
    EXPECT_TRUE(shape->IsEqual(ProbeShape()));
    const std::unique_ptr<CEntity> marked = CreateEntityByType(probe::kMarkedCode);
    ASSERT_NE(dynamic_cast<ProbeMarked*>(marked.get()), nullptr);
    EXPECT_EQ(marked->GetTypeId(), probe::kMarkedCode);
}

TEST(EntityFactory, ScopedCreatorsPutThePreviousOneBack)
{
    // EtTielu may or may not have a creator of its own in this program, so the starting state is
    // noted and compared at the end.
    const bool before = CreateEntityByType(EtTielu) != nullptr;
    {
        const ScopedEntityCreator outer(EtTielu, &MakeDefaultEntity<ProbeShape>);
        {
            const ScopedEntityCreator inner(EtTielu, &MakeDefaultEntity<ProbeMarked>);
            EXPECT_NE(dynamic_cast<ProbeMarked*>(CreateEntityByType(EtTielu).get()), nullptr);
        }
        // With the inner scope closed the outer creator must answer again: an object is made, and
        // it is no ProbeMarked.
        const std::unique_ptr<CEntity> made = CreateEntityByType(EtTielu);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(dynamic_cast<ProbeMarked*>(made.get()), nullptr);
    }
    EXPECT_EQ(CreateEntityByType(EtTielu) != nullptr, before);
}

TEST(EntityFactory, CaptionsAndCodes)
{
    EXPECT_EQ(EntityCaption(EtLine), QStringLiteral("直线"));
    EXPECT_EQ(EntityCaption(EtBYBreakLine), QStringLiteral("边缘线"));
    EXPECT_EQ(EntityCaption(EtLGangjin), QStringLiteral("L形箍筋"));
    EXPECT_EQ(EntityCaption(EtFlowLine), QStringLiteral("连接线"));
    for (int code : {0, 1, 26, 27, 28, 46})
        EXPECT_TRUE(EntityCaption(code).isEmpty()) << code;
    int classes = 0;
    // The range starts below zero and runs past the last code, so both functions are also compared
    // outside the table. A code belongs to the factory exactly when it has a caption; adding a
    // type changes the total of 41 below.
    for (int code = -5; code < 60; ++code) {
        EXPECT_EQ(IsFactoryTypeCode(code), !EntityCaption(code).isEmpty()) << code;
        classes += IsFactoryTypeCode(code);
    }
    EXPECT_EQ(classes, 41);
}

// A chain of entities, each carrying a brush whose pattern holds the next.
std::unique_ptr<CEntity> NestedChain(int levels)
{
    // Builds from the inside out, each new shape taking ownership of the chain so far. The
    // innermost shape counts as a level, so the loop runs levels - 1 times and a value of 1 gives
    // a plain shape without a brush.
    std::unique_ptr<CEntity> inner = std::make_unique<ProbeShape>();
    for (int i = 1; i < levels; ++i) {
        auto outer = std::make_unique<ProbeShape>();
        outer->customBrush = std::make_unique<TKvCusBrush>();
        outer->customBrush->pattern.push_back(std::move(inner));
        inner = std::move(outer);
    }
    return inner;
}

TEST(EntityFactory, NestingIsLimitedToSixtyFourLevels)
{
    const probe::ProbeRegistration registered;
    for (int levels : {kMaxEntityNesting, kMaxEntityNesting + 1}) {
        SCOPED_TRACE(levels);
        const std::unique_ptr<CEntity> chain = NestedChain(levels);
        platform::BinaryWriter out;
        // Writing has no limit of its own here: the chain that is one level too deep is saved
        // without error, and it is the reader that refuses it.
        WriteEntityWithType(out, *chain);
        platform::BinaryReader in(out.Buffer());
        if (levels <= kMaxEntityNesting) {
            const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
            EXPECT_TRUE(read->IsEqual(*chain));
            EXPECT_TRUE(in.AtEnd());
        } else {
            EXPECT_THROW(ReadEntityWithType(in), platform::ReadError);
        }
        EXPECT_EQ(EntityNestingGuard::Depth(), 0);
    }
}

}  // namespace

// Narrow names are saved again as text records, whose reader ends at the
// first zero unit: the name must end there from the first load, or a load,
// save, load and save of an old record gives other bytes each time.
TEST(EntityRecord, NarrowNameEndsAtItsFirstZeroByte)
{
    // Both records count 5 bytes, 41 42 00 43 44, in the -1 layout and in the oldest one. The name
    // becomes "AB", yet all five bytes are consumed, or the attributes would be read from the
    // wrong place.
    const QString fields = QString::fromLatin1(kFields);
    const QString records[] = {
        "ffffffff 05000000 41420043 44 " + fields + " 00000000",
        "05000000 41420043 44 " + fields,
    };
    for (const QString& record : records) {
        SCOPED_TRACE(record.toStdString());
        platform::BinaryReader in(Hex(record));
        ProbeShape shape;
        shape.CEntity::Load(in);
        EXPECT_EQ(shape.name, QStringLiteral("AB"));
        ExpectFields(shape);

        platform::BinaryWriter saved;
        shape.CEntity::Save(saved);
        platform::BinaryReader back(saved.Buffer());
        ProbeShape again;
        again.CEntity::Load(back);
        platform::BinaryWriter savedAgain;
        again.CEntity::Save(savedAgain);
        EXPECT_EQ(HexBytes(savedAgain.Buffer()), HexBytes(saved.Buffer()));
    }
}
