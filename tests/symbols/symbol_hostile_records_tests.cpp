// Records and values of the symbols that a damaged or crafted file can
// hold: each case once broke a promise of the readers or the drawing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "platform/binary_file.h"
#include "platform/read_error.h"
#include "symbols/entities/axis_line.h"
#include "symbols/entities/elevation_line.h"
#include "symbols/entities/lettered_line.h"

namespace {

QByteArray Record(const CEntity& entity)
{
    platform::BinaryWriter out;
    WriteEntityWithType(out, entity);
    return out.TakeBuffer();
}

std::unique_ptr<CEntity> Read(const QByteArray& bytes)
{
    platform::BinaryReader in(bytes);
    return ReadEntityWithType(in);
}

struct TLabelledSymbol {
    const char* name;
    std::function<std::unique_ptr<CEntity>(int labelTypeId)> make;
};

// The label is a whole text record inside the symbol's record, with a type
// code of its own; a file may store any value there.
const TLabelledSymbol kLabelled[] = {
    {"axis",
     [](int code) {
         auto axis = std::make_unique<CZhouXian>(TPosition2D(-80, 0), TPosition2D(60, 0));
         axis->SetText(QStringLiteral("A"));
         axis->label.typeId = code;
         return std::unique_ptr<CEntity>(std::move(axis));
     }},
    {"elevation",
     [](int code) {
         auto level = std::make_unique<CBiaoGaoLine>(TPosition2D(-50, 10), TPosition2D(60, 10));
         level->SetText(QStringLiteral("±0.000"));
         level->label.typeId = code;
         return std::unique_ptr<CEntity>(std::move(level));
     }},
    {"lettered",
     [](int code) {
         auto fence = std::make_unique<CZBreakLine>(std::vector<TPosition2D>{{-90, -20}, {0, -20}, {40, 30}});
         fence->SetText(QStringLiteral("围墙"));
         fence->label.typeId = code;
         return std::unique_ptr<CEntity>(std::move(fence));
     }},
};

TEST(SymbolHostileRecords, LabelTypeCodeOfTheFileSurvivesCopies)
{
    for (const TLabelledSymbol& c : kLabelled) {
        for (int code : {0, 112, -7}) {
            SCOPED_TRACE(std::string(c.name) + " label type " + std::to_string(code));
            const QByteArray bytes = Record(*c.make(code));
            const std::unique_ptr<CEntity> read = Read(bytes);
            ASSERT_TRUE(read);
            EXPECT_EQ(Record(*read).toHex(), bytes.toHex());
            // Copies save what was read: a drawing saved after copy and
            // paste or undo gives the file's bytes back.
            EXPECT_EQ(Record(*read->Clone()).toHex(), bytes.toHex());
            EXPECT_EQ(Record(*read->Clone()->Clone()).toHex(), bytes.toHex());
        }
    }
}

}  // namespace
