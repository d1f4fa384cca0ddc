/*
 * Maps entity type codes to the functions that create their classes, and reads and writes entities
 * with such a code in front. Registrars fill a table indexed by code, and CreateEntityByType looks
 * the creator up there. ReadEntityWithType takes the code, creates the empty object and lets it
 * load its own record; WriteEntityWithType is its mirror image. A per-thread depth counter bounds
 * how far entities may contain one another while loading.
 */
#include "entity/entity_factory.h"

#include <QtGlobal>

#include <string>

#include "entity/entity.h"

namespace {

// Constant-initialised, so registrars running in any order find it ready.
constinit EntityCreator g_creators[kEntityTypeCodeEnd] = {};

// Per thread, so files loaded on different threads do not add to each other's depth.
thread_local int t_nestingDepth = 0;

}  // namespace

QString EntityCaption(int code)
{
    // Independent of the creator table: a code has its caption even when no class is registered
    // for it. Other codes give a null string.
    switch (code) {
    case EtLine: return QStringLiteral("直线");
    case EtRectangle: return QStringLiteral("矩形");
    case EtCircle: return QStringLiteral("圆");
    case EtArc: return QStringLiteral("圆弧");
    case EtChord: return QStringLiteral("弧型");
    case EtPie: return QStringLiteral("扇型");
    case EtEllipse: return QStringLiteral("椭圆");
    case EtBreakLine: return QStringLiteral("折线");
    case EtZBreakLine: return QStringLiteral("字线");
    case EtBezierLine: return QStringLiteral("曲线");
    case EtRoudRect: return QStringLiteral("圆矩");
    case EtPolygon: return QStringLiteral("多边形");
    case EtMText: return QStringLiteral("多行文本");
    case EtRText: return QStringLiteral("斜文本");
    case EtArrowLine: return QStringLiteral("标称线");
    case EtTadiao: return QStringLiteral("塔吊");
    case EtGraphic: return QStringLiteral("图块");
    case EtTuli: return QStringLiteral("图例");
    case EtPicture: return QStringLiteral("图片");
    case EtZuhe: return QStringLiteral("组合");
    case EtDBbreakLine: return QStringLiteral("平行线");
    case EtCurveline: return QStringLiteral("样条曲线");
    case EtAllEntity: return QStringLiteral("多段线");
    case EtBYBreakLine: return QStringLiteral("边缘线");
    case EtMenjia: return QStringLiteral("门架");
    case EtLiang: return QStringLiteral("梁");
    case EtJianDaoCheng: return QStringLiteral("剪刀撑");
    case EtZheDuanLine: return QStringLiteral("折断线");
    case EtGangjin: return QStringLiteral("钢筋");
    case EtCircleGangjin: return QStringLiteral("圆箍筋");
    case EtRectangleGangjin: return QStringLiteral("矩形箍筋");
    case EtLGangjin: return QStringLiteral("L形箍筋");
    case EtZhouXian: return QStringLiteral("轴线");
    case EtBiaoGaoLine: return QStringLiteral("标高线");
    case EtTielu: return QStringLiteral("铁路");
    case EtArrowDBLine: return QStringLiteral("箭头");
    case EtDBLineArc: return QStringLiteral("道路线");
    case EtDBCross: return QStringLiteral("十字路口");
    case EtDBThreefork: return QStringLiteral("三岔路口");
    case EtFlowChart: return QStringLiteral("流程图");
    case EtFlowLine: return QStringLiteral("连接线");
    default: return QString();
    }
}

std::unique_ptr<CEntity> CreateEntityByType(int code)
{
    // Unsigned compare: negative codes fall out with the large ones.
    if (static_cast<unsigned>(code) >= unsigned(kEntityTypeCodeEnd))
        return nullptr;
    // A code in range that nobody registered has a null slot and gives the same null result as a
    // code out of range.
    const EntityCreator creator = g_creators[code];
    return creator ? creator() : nullptr;
}

EntityRegistrar::EntityRegistrar(int code, EntityCreator creator)
{
    if (!IsFactoryTypeCode(code) || !creator)
        qFatal("entity registration for type code %d names no class", code);
    // Stops the program rather than letting the later one win, since the order of static
    // initialisation across source files is not fixed and the winner could change from build to
    // build.
    if (g_creators[code])
        qFatal("entity type code %d is registered twice", code);
    g_creators[code] = creator;
}

ScopedEntityCreator::ScopedEntityCreator(int code, EntityCreator creator) : code_(code), previous_(nullptr)
{
    // Unlike EntityRegistrar, this accepts a null creator, which makes the code unknown for the
    // object's lifetime, and it replaces an existing entry.
    if (!IsFactoryTypeCode(code))
        qFatal("entity registration for type code %d names no class", code);
    previous_ = g_creators[code];
    g_creators[code] = creator;
}

ScopedEntityCreator::~ScopedEntityCreator()
{
    // Objects for the same code must end in reverse order of creation, or an older creator is put
    // back over a newer one.
    g_creators[code_] = previous_;
}

EntityNestingGuard::EntityNestingGuard(platform::BinaryReader& in)
{
    // Tested before the counter goes up: if Fail throws, the destructor of this unfinished guard
    // never runs, and an earlier increment would stay for good.
    if (t_nestingDepth >= kMaxEntityNesting)
        in.Fail("entities nested too deeply");
    ++t_nestingDepth;
}

EntityNestingGuard::~EntityNestingGuard()
{
    --t_nestingDepth;
}

int EntityNestingGuard::Depth()
{
    return t_nestingDepth;
}

qint64 CheckEntityCount(platform::BinaryReader& in, qint64 count, const char* what)
{
    return in.CheckCount(count, kMinTypedEntityBytes, kMaxEntityListCount, what);
}

void WriteEntityWithType(platform::BinaryWriter& out, const CEntity& entity)
{
    // The class's code, not the stored typeId: the reader makes the class
    // from this code.
    out.WriteInt32(entity.ClassTypeCode());
    // Save writes the stored typeId again inside the record, so the two codes can differ.
    entity.Save(out);
}

std::unique_ptr<CEntity> ReadEntityWithType(platform::BinaryReader& in)
{
    // Taken before the read, so the error names the byte where the code starts, not the one after
    // it.
    const qint64 at = in.Position();
    const std::int32_t code = in.ReadInt32();
    std::unique_ptr<CEntity> entity = CreateEntityByType(code);
    // The record carries no length, so an unknown one cannot be skipped and reading has to end
    // here.
    if (!entity)
        throw platform::ReadError("unknown entity type code " + std::to_string(code) + " at byte " +
                                  std::to_string(at));
    // Lives until the return, so an entity whose Load calls this function again goes one level
    // deeper. If Load throws, unwinding lowers the depth and deletes the half-read entity.
    const EntityNestingGuard level(in);
    entity->Load(in);
    return entity;
}
