// Entity type codes, the factory that turns a stored code into a new entity,
// and the one reader and writer of a type-coded entity inside any list.
//
// The factory is a registry: each entity class registers its creator where
// the class is defined, with a static EntityRegistrar in its .cpp (the entity
// libraries are linked whole-archive so these objects are never dropped):
//
//     static const EntityRegistrar registrar(EtLine, &MakeDefaultEntity<CLine>);
//
// The table is a plain array indexed by code and zero-initialised before any
// registrar runs, so registration order does not matter and a lookup is one
// bounds test and one load.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

#include "platform/binary_file.h"

class CEntity;

// Codes stored in front of each entity record of a list, and in typeId.
enum EntityTypeCode : std::int32_t {
    EtLine = 2,
    EtRectangle = 3,
    EtCircle = 4,
    EtArc = 5,
    EtChord = 6,
    EtPie = 7,
    EtEllipse = 8,
    EtBreakLine = 9,
    EtZBreakLine = 10,
    EtBezierLine = 11,
    EtRoudRect = 12,
    EtPolygon = 13,
    EtMText = 14,
    EtRText = 15,
    EtArrowLine = 16,
    EtTadiao = 17,
    EtGraphic = 18,
    EtTuli = 19,
    EtPicture = 20,
    EtZuhe = 21,
    EtDBbreakLine = 22,
    EtCurveline = 23,
    EtAllEntity = 24,
    EtBYBreakLine = 25,
    // Table cell and table: stored only inside their own records, never made
    // by the factory.
    EtPmtCell = 27,
    EtPmtGrid = 28,
    EtMenjia = 29,
    EtLiang = 30,
    EtJianDaoCheng = 31,
    EtZheDuanLine = 32,
    EtGangjin = 33,
    EtCircleGangjin = 34,
    EtRectangleGangjin = 35,
    EtLGangjin = 36,
    EtZhouXian = 37,
    EtBiaoGaoLine = 38,
    EtTielu = 39,
    EtArrowDBLine = 40,
    EtDBLineArc = 41,
    EtDBCross = 42,
    EtDBThreefork = 43,
    EtFlowChart = 44,
    EtFlowLine = 45,
};

// One past the highest code.
inline constexpr int kEntityTypeCodeEnd = 46;

// True for the codes the factory makes a class for: 2..25 and 29..45.
constexpr bool IsFactoryTypeCode(int code)
{
    return code >= EtLine && code <= EtFlowLine && code != 26 && code != EtPmtCell && code != EtPmtGrid;
}

// The class caption (initial name) of a code; empty for codes without one.
QString EntityCaption(int code);

using EntityCreator = std::unique_ptr<CEntity> (*)();

template <class T>
std::unique_ptr<CEntity> MakeDefaultEntity()
{
    return std::make_unique<T>();
}

// A new default entity of the class registered for the code, owned by the
// caller; null for codes without a class (0, 1, 26, 27, 28, negative, above
// 45) and for classes not linked into the program.
std::unique_ptr<CEntity> CreateEntityByType(int code);

// Registers a class at program start. A code that names no class, or one
// already taken, is a programming error and aborts at start-up.
class EntityRegistrar {
public:
    EntityRegistrar(int code, EntityCreator creator);
};

// Replaces the creator of a code while it lives and puts the previous one
// back afterwards (null for none). For tests with their own entity classes.
class ScopedEntityCreator {
public:
    ScopedEntityCreator(int code, EntityCreator creator);
    ~ScopedEntityCreator();
    ScopedEntityCreator(const ScopedEntityCreator&) = delete;
    ScopedEntityCreator& operator=(const ScopedEntityCreator&) = delete;

private:
    int code_;
    EntityCreator previous_;
};

// Lists of entities nest: a group holds groups, a pattern entity carries a
// custom brush whose pattern holds entities. Every type-coded read goes
// through ReadEntityWithType, which counts the levels on the reading thread
// with an EntityNestingGuard; the outermost list's entities are level 1, and
// an entity deeper than kMaxEntityNesting is a ReadError. The counter lives
// in a thread_local because Load takes only the reader; the guard unwinds it
// on every exit, exceptions included.
inline constexpr int kMaxEntityNesting = 64;

class EntityNestingGuard {
public:
    explicit EntityNestingGuard(platform::BinaryReader& in);
    ~EntityNestingGuard();
    EntityNestingGuard(const EntityNestingGuard&) = delete;
    EntityNestingGuard& operator=(const EntityNestingGuard&) = delete;

    // Levels entered on this thread and not yet left.
    static int Depth();
};

// Smallest type-coded entry of a list: the code and the oldest base record
// (an empty narrow name and seven int32 fields).
inline constexpr qint64 kMinTypedEntityBytes = 4 + 4 + 7 * 4;
// Largest entity count any list reader accepts.
inline constexpr qint64 kMaxEntityListCount = 16 * 1024 * 1024;

// Checks a stored entity count against the bytes left before anything is
// allocated; a negative or impossible count is a ReadError naming `what`.
qint64 CheckEntityCount(platform::BinaryReader& in, qint64 count, const char* what);

// int32 type code, then the entity's own record. The code is the entity's
// ClassTypeCode, so what was read under a code is written under it again
// whatever the record's own typeId says.
void WriteEntityWithType(platform::BinaryWriter& out, const CEntity& entity);
// Reads the type code, makes the entity and lets it read its record. A code
// the factory does not know is a ReadError: records carry no length, so the
// list cannot go on.
std::unique_ptr<CEntity> ReadEntityWithType(platform::BinaryReader& in);
