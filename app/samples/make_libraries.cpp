// Writes the two libraries shipped in the data folder, so the library is
// usable on first start: "平面图库" with one category of site symbols (a
// tree, a site gate, a site office at their size on a site: site_symbols.h)
// and "填充图库" with one category of fill patterns. The index files come
// from the index-file generator, the categories from the library's own
// writer.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include "app/samples/site_symbols.h"
#include "document/symbol_library.h"
#include "entity/circle.h"
#include "entity/group.h"
#include "entity/line.h"
#include "entity/polygon.h"
#include "entity/rectangle.h"
#include "platform/ado_table.h"

namespace {

using samples::Bgr;

template <typename T>
T* Add(CZuhe& group, std::unique_ptr<T> entity, platform::TColor pen, int width = 1, int brushStyle = kBrushStyleClear,
       platform::TColor brush = platform::kBlack)
{
    // Taken before the move below empties the unique_ptr. The group owns the entity from then on,
    // so the returned pointer is good only while the group keeps it.
    T* raw = entity.get();
    entity->penColor = pen;
    entity->penWidth = width;
    entity->brushStyle = brushStyle;
    entity->brushColor = brush;
    group.members.push_back(std::move(entity));
    return raw;
}

void AddLine(CZuhe& group, double x1, double y1, double x2, double y2, platform::TColor pen, int width = 1)
{
    Add(group, std::make_unique<CLine>(TPosition2D(x1, y1), TPosition2D(x2, y2)), pen, width);
}

std::unique_ptr<CZuhe> Block(const QString& name)
{
    auto group = std::make_unique<CZuhe>();
    group->SetName(name);
    return group;
}

// Fill patterns: one tile of each.
std::unique_ptr<CZuhe> Bricks()
{
    auto bricks = Block(QStringLiteral("砖墙"));
    const platform::TColor red = Bgr(160, 60, 40);
    AddLine(*bricks, 0, 0, 10, 0, red);
    AddLine(*bricks, 0, 2.5, 10, 2.5, red);
    // The two joints lie 5 apart, half the tile's width of 10, so the lower and upper courses are
    // staggered when tiles stand side by side.
    AddLine(*bricks, 2.5, 0, 2.5, 2.5, red);
    AddLine(*bricks, 7.5, 2.5, 7.5, 5, red);
    AddLine(*bricks, 0, 5, 10, 5, red);
    return bricks;
}

std::unique_ptr<CZuhe> Gravel()
{
    auto gravel = Block(QStringLiteral("碎石"));
    const platform::TColor grey = Bgr(90, 90, 90);
    // Two four-cornered stones and two round ones, placed so that none touch; unlike the bricks,
    // this tile has no lines along its edges.
    Add(*gravel, std::make_unique<CPolygon>(std::vector<TPosition2D>{{1.0, 1.0}, {3.0, 0.5}, {3.5, 2.0}, {1.5, 2.5}}), grey);
    Add(*gravel, std::make_unique<CPolygon>(std::vector<TPosition2D>{{5.5, 4.0}, {7.5, 3.5}, {8.0, 5.5}, {6.0, 6.0}}), grey);
    Add(*gravel, std::make_unique<CCircle>(TPosition2D(7.5, 1.0), 0.6), grey);
    Add(*gravel, std::make_unique<CCircle>(TPosition2D(2.0, 6.0), 0.5), grey);
    return gravel;
}

std::unique_ptr<CZuhe> Lawn()
{
    auto lawn = Block(QStringLiteral("草地"));
    const platform::TColor green = Bgr(40, 140, 60);
    // Each point is the foot of a tuft of three blades. From (1,1) the tips are (0.2,2.6), (1,3)
    // and (1.8,2.6); the second tuft sits 4 across and 3 up, so the two do not line up in a row.
    for (const auto& [x, y] : {std::pair{1.0, 1.0}, std::pair{5.0, 4.0}}) {
        AddLine(*lawn, x, y, x - 0.8, y + 1.6, green);
        AddLine(*lawn, x, y, x, y + 2.0, green);
        AddLine(*lawn, x, y, x + 0.8, y + 1.6, green);
    }
    return lawn;
}

// Writes the symbol file, then an empty index, then the one index row that ties the category to
// the file. An index that already exists counts as success, so a repeated run does not fail.
bool WriteLibrary(const QString& folder, const QString& indexName, const QString& category,
                  std::vector<std::unique_ptr<CZuhe>> blocks)
{
    QTextStream err(stderr);
    // A library already there is the user's: a rebuild never writes over it.
    if (QFileInfo::exists(folder + u'/' + indexName))
        return true;
    if (!QDir().mkpath(folder)) {
        err << "make-libraries: cannot create " << folder << "\n";
        return false;
    }
    const QString index = folder + u'/' + indexName;
    // Both libraries use this name without clashing, since each has its own folder.
    const QString file = QStringLiteral("Tuku0.htk");
    Ctuku symbols;
    // AddSymbol gets plain pointers; blocks owns the symbols until the function returns, so they
    // outlive the Save below.
    for (const auto& block : blocks)
        symbols.AddSymbol(block.get());
    // The order matters: when the symbol file cannot be saved no index is created, and the next
    // run tries again instead of taking the library as present.
    if (!symbols.Save(folder + u'/' + file) || !platform::CreateLibraryIndexFile(index)) {
        err << "make-libraries: cannot write " << folder << "\n";
        return false;
    }
    auto table = platform::OpenAdoTable(index, QStringLiteral("TukuList"), QString(), platform::TTableAccess::ReadWrite);
    // The row holds the bare file name, so the folder given at build time does not end up in the
    // index. A negative result from AppendRow is a failure, and Post is then not called.
    if (!table || table->AppendRow({{QStringLiteral("TukuName"), category}, {QStringLiteral("Tukufile"), file}}) < 0 ||
        !table->Post()) {
        err << "make-libraries: cannot write " << index << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    // The program's own name is the first argument, so a size of 2 means exactly one folder was
    // given.
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: make-libraries FOLDER\n";
        return 2;
    }
    std::vector<std::unique_ptr<CZuhe>> symbols;
    symbols.push_back(samples::MakeTree());
    symbols.push_back(samples::MakeGate());
    symbols.push_back(samples::MakeOffice());
    std::vector<std::unique_ptr<CZuhe>> fills;
    fills.push_back(Bricks());
    fills.push_back(Gravel());
    fills.push_back(Lawn());
    // When the first library fails the second is not attempted; when the first is already there
    // the second is still written.
    const bool ok = WriteLibrary(args[1] + QStringLiteral("/平面图库"), QStringLiteral("TukuList.mdb"),
                                 QStringLiteral("施工现场"), std::move(symbols)) &&
                    WriteLibrary(args[1] + QStringLiteral("/填充图库"), QStringLiteral("KvBrushList.mdb"),
                                 QStringLiteral("常用填充"), std::move(fills));
    // The exit code is 1 for a library that could not be written, apart from the 2 for a wrong
    // call, so a build script can tell them apart.
    return ok ? 0 : 1;
}
