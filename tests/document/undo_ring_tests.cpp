/*
 * Drives TUndoRing with edited Tpmtgra drawings and checks what pushing, undoing and redoing leave
 * behind. Equality is judged by bytes: RecordOf() serialises a drawing, and the result is set
 * against an earlier record or against FileBytes() of the snapshot in the ring. Position 0 is the
 * newest snapshot and higher positions are older, so an undo raises the position and a redo lowers
 * it. Undo() and Redo() work on the caller's unique_ptr and can put another drawing into it, so
 * pointers into the drawing have to be fetched again after a step. How much two snapshots share is
 * measured by comparing the addresses of their pages.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/drawing.h"
#include "document/undo_ring.h"
#include "entity/line.h"
#include "entity/multiline_text.h"
#include "entity/picture.h"
#include "entity/rectangle.h"
#include "platform/binary_file.h"
#include "platform/font_value.h"
#include "platform/image_files.h"

namespace {

// Two drawings give equal bytes when everything that goes into the file record agrees. State
// outside the record, such as the selection, the modified mark or the path, does not show in this
// comparison.
QByteArray RecordOf(const Tpmtgra& drawing)
{
    platform::BinaryWriter out;
    drawing.WriteFileRecord(out);
    return out.TakeBuffer();
}

void AddLine(Tpmtgra& d, double x)
{
    d.AddEntity(std::make_unique<CLine>(TPosition2D(x, 0.0), TPosition2D(x + 1, 2.0)));
}

// A picture whose record is large enough to have a page of its own.
std::unique_ptr<CPicture> BigPicture(QRgb colour)
{
    // One flat colour would shrink to very little in a compressed format. As a bitmap, 160 x 160
    // pixels stay at tens of kilobytes, which is what makes the record large.
    QImage image(160, 160, QImage::Format_RGB32);
    image.fill(colour);
    const platform::PictureFile file = platform::PictureFile::FromImage(image, platform::PictureKind::Bmp);
    return std::make_unique<CPicture>(TPosition2D(0, 0), TPosition2D(40, -40), TBlockPicture(file),
                                      QStringLiteral(".bmp"));
}

// Lines, texts and rectangles enough for many pages, with two pictures.
void FillLarge(Tpmtgra& d, int count)
{
    platform::FontValue font;
    // The kinds repeat every three entities, x grows by 0.5 per entity and each text carries its
    // own number, so records differ from one another and a changed entity can be told from its
    // neighbours.
    for (int i = 0; i < count; ++i) {
        const TPosition2D a(i * 0.5, double(i % 17));
        const TPosition2D b(a.x + 3, a.y + 2);
        switch (i % 3) {
        case 0: d.AddEntity(std::make_unique<CLine>(a, b)); break;
        case 1:
            d.AddEntity(std::make_unique<CMText>(CRectangle(a, b), QStringList{QStringLiteral("第%1号").arg(i)}, font));
            break;
        default: d.AddEntity(std::make_unique<CRectangle>(a, b)); break;
        }
        // The pictures go in behind entities count / 3 and 2 * count / 3, which shifts the indices
        // after them. With 3000 the pictures sit at list indices 1001 and 2002 and the list ends
        // up with 3002 entries.
        if (i == count / 3)
            d.AddEntity(BigPicture(qRgb(200, 10, 10)));
        if (i == 2 * count / 3)
            d.AddEntity(BigPicture(qRgb(10, 10, 200)));
    }
    // Leaves the drawing unmodified whatever the additions did to the mark, so that a test can
    // tell a mark set later from one set while filling.
    d.modified = false;
}

void MoveEntity(Tpmtgra& d, int index, double dx)
{
    // Kind 2 shifts the whole entity by the difference of the two points, so the grab point need
    // not lie on it and a default mode will do. The entity is edited directly, without a call on
    // the drawing, so the ring has to find the change by comparing content.
    TDrawMode mode;
    d.Entities()[std::size_t(index)]->MoveGrip(mode, TPosition2D(0, 0), TPosition2D(dx, 0.0), 2);
}

// Pages of `after` that `before` does not hold.
int NewPages(const TDrawingSnapshot& before, const TDrawingSnapshot& after)
{
    // Matching goes by address: a page with the same bytes in its own allocation counts as new.
    // That is the point of the measure, since equal content held twice would save no memory.
    std::set<const TSnapshotPage*> old;
    for (const auto& page : before.Pages())
        old.insert(page.get());
    int fresh = 0;
    for (const auto& page : after.Pages())
        fresh += old.count(page.get()) == 0 ? 1 : 0;
    return fresh;
}

// Each step: 'p' changes the drawing and pushes, 'u' undo, 'r' redo. The
// drawing holds `k` lines after the k-th push, so its line count names the
// snapshot it was made from.
TEST(UndoRing, PositionsThroughPushUndoAndRedo)
{
    // Example "undo twice then push": five pushes put 5, 4, 3, 2 and 1 lines at positions 0 to 4.
    // Two undos lead to position 2 with three lines. The push drops the two newer states and adds
    // one with four lines, which leaves 4 snapshots, position 0 and 4 lines.
    const struct {
        const char* name;
        // Adjacent literals are joined by the compiler, so the gaps in the step strings just group
        // them for the reader.
        std::string steps;
        std::vector<bool> results;  // of the undo and redo steps, in order
        int count;
        int position;
        int lines;
    } cases[] = {
        {"one push", "p", {}, 1, 0, 1},
        {"nothing to undo or redo with one", "pur", {false, false}, 1, 0, 1},
        {"eleven pushes leave ten", "ppppppppppp", {}, 10, 0, 11},
        {"the first of eleven is gone", "ppppppppppp" "uuuuuuuuu" "u",
         {true, true, true, true, true, true, true, true, true, false}, 10, 9, 2},
        {"undo twice then push", "ppppp" "uu" "p", {true, true}, 4, 0, 4},
        // The dropped redo states make room: the oldest stays.
        {"full ring, undo twice then push", "pppppppppp" "uu" "p", {true, true}, 9, 0, 9},
        {"redo after the push does nothing", "ppppp" "uu" "p" "r", {true, true, false}, 4, 0, 4},
        {"redo at the newest", "ppp" "r", {false}, 3, 0, 3},
        {"undo then redo", "ppp" "u" "r", {true, true}, 3, 0, 3},
        {"redo stops at the newest", "ppp" "uu" "rrr", {true, true, true, true, false}, 3, 0, 3},
        {"undo stops at the oldest", "ppp" "uuu", {true, true, false}, 3, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TUndoRing ring;
        auto drawing = std::make_unique<Tpmtgra>();
        std::vector<QByteArray> states;  // bytes of each pushed state
        std::vector<bool> results;
        for (char step : c.steps) {
            if (step == 'p') {
                // The count is read from the drawing as it stands after any undo, so the k-th line
                // starts at x = k - 1 however the state was reached.
                AddLine(*drawing, double(drawing->GetCount()));
                states.push_back(RecordOf(*drawing));
                ring.Push(*drawing);
                continue;
            }
            // A refused step must leave the very same object in the pointer, not an equal copy, so
            // both the address and the bytes are kept for comparison.
            Tpmtgra* before = drawing.get();
            const QByteArray beforeBytes = RecordOf(*drawing);
            const bool done = step == 'u' ? ring.Undo(drawing) : ring.Redo(drawing);
            results.push_back(done);
            if (!done) {
                EXPECT_EQ(drawing.get(), before);
                EXPECT_EQ(RecordOf(*drawing), beforeBytes);
            }
        }
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(ring.Count(), c.count);
        EXPECT_EQ(ring.Position(), c.position);
        EXPECT_EQ(drawing->GetCount(), c.lines);
        // Positions run from 0 to Count() - 1, so an older state exists while position + 1 is
        // below the count. Ten snapshots at position 9 give 10 < 10, and undo is off.
        EXPECT_EQ(ring.CanUndo(), c.position + 1 < c.count);
        EXPECT_EQ(ring.CanRedo(), c.position > 0);
        EXPECT_EQ(RecordOf(*drawing), ring.At(ring.Position()).FileBytes());
    }
}

// The cases share one drawing and one ring, so each starts from the content that the one before
// left. This holds together because after every case the newest snapshot matches the drawing
// again, pushed or not.
TEST(UndoRing, ContentCheckPushesOnlyChanges)
{
    Tpmtgra drawing;
    FillLarge(drawing, 30);
    TUndoRing ring;
    ring.Push(drawing);
    ASSERT_FALSE(drawing.modified);

    const struct {
        const char* name;
        void (*change)(Tpmtgra&);
        bool pushes;
    } cases[] = {
        {"nothing", [](Tpmtgra&) {}, false},
        {"a selection", [](Tpmtgra& d) { d.AddToSelection(d.Entities()[3].get()); }, false},
        {"the modified mark alone", [](Tpmtgra& d) { d.modified = true; }, false},
        {"the path", [](Tpmtgra& d) { d.filePath = QStringLiteral("/x.pmt"); }, false},
        {"a move in place", [](Tpmtgra& d) { MoveEntity(d, 5, 1.0); }, true},
        {"a style in place", [](Tpmtgra& d) { d.Entities()[7]->SetPenColor(0x0000FF); }, true},
        {"a deletion", [](Tpmtgra& d) { d.DeleteEntity(d.Entities()[0].get()); }, true},
        {"the settings", [](Tpmtgra& d) { d.settings.gridX = 7.0; }, true},
        {"a layer", [](Tpmtgra& d) { d.layers.push_back({QStringLiteral("隐藏"), 4}); }, true},
        {"the title block", [](Tpmtgra& d) { d.titleBlock.AddRow(4.0); }, true},
        {"the page settings", [](Tpmtgra& d) { d.SetPrintDevMode(KvPrintDevMode{8, 0, QStringLiteral("A3")}); }, true},
        {"a reorder", [](Tpmtgra& d) { d.BringToFront(d.Entities()[0].get()); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so that a mark seen afterwards comes from this change or from the ring
        // and not from an earlier push.
        drawing.modified = false;
        const int count = ring.Count();
        c.change(drawing);
        // Taken after the change and before the ring looks at the drawing. PushIfChanged() sets
        // the mark when it pushes but must not clear one that is already there: "the modified mark
        // alone" gives no push and still ends with the mark set.
        const bool wasModified = drawing.modified;
        EXPECT_EQ(ring.HasChanged(drawing), c.pushes);
        EXPECT_EQ(ring.PushIfChanged(drawing), c.pushes);
        EXPECT_EQ(ring.Count(), count + (c.pushes ? 1 : 0));
        EXPECT_EQ(drawing.modified, c.pushes || wasModified);
        EXPECT_EQ(ring.At(0).FileBytes(), RecordOf(drawing));
    }
}

TEST(UndoRing, PureCheckLeavesTheRedoHistory)
{
    auto drawing = std::make_unique<Tpmtgra>();
    TUndoRing ring;
    for (int i = 0; i < 3; ++i) {
        AddLine(*drawing, i);
        ring.Push(*drawing);
    }
    // Three pushes and one undo: position 1, two lines on screen, and the state with three lines
    // still ahead for the redo.
    ASSERT_TRUE(ring.Undo(drawing));
    // Compared with the snapshot on screen, not the newest.
    drawing->AddToSelection(drawing->Entities()[0].get());
    // Measured against the newest snapshot, the drawing would lack a line and count as changed.
    // The push would then drop the redo state, and the Redo() below would fail.
    EXPECT_FALSE(ring.PushIfChanged(*drawing));
    EXPECT_EQ(ring.Position(), 1);
    EXPECT_TRUE(ring.Redo(drawing));
    EXPECT_EQ(drawing->GetCount(), 3);
}

TEST(UndoRing, UndoAndRedoGiveBackTheExactBytesOfEachState)
{
    auto drawing = std::make_unique<Tpmtgra>();
    FillLarge(*drawing, 3000);
    TUndoRing ring;
    std::vector<QByteArray> states;
    auto push = [&] {
        ASSERT_TRUE(ring.PushIfChanged(*drawing));
        // New states go to the front, so states[i] belongs to ring.At(i). This holds as long as
        // the ring drops nothing, and six pushes stay below its ten.
        states.insert(states.begin(), RecordOf(*drawing));
    };
    push();
    const struct {
        const char* name;
        void (*change)(Tpmtgra&);
    } changes[] = {
        {"move one in the middle", [](Tpmtgra& d) { MoveEntity(d, 1500, 2.0); }},
        {"insert at the front", [](Tpmtgra& d) {
             // The new line is appended, and SendToBack() then takes it to the head of the list,
             // so every other entity moves up by one index.
             AddLine(d, -5);
             d.SendToBack(d.Entities().back().get());
         }},
        {"delete one near the end", [](Tpmtgra& d) { d.DeleteEntity(d.Entities()[2900].get()); }},
        {"move a picture", [](Tpmtgra& d) {
             for (const auto& e : d.Entities())
                 if (e->GetTypeId() == 20) {
                     TDrawMode mode;
                     e->MoveGrip(mode, TPosition2D(0, 0), TPosition2D(3, 3), 2);
                     break;
                 }
         }},
        {"a layer and a move", [](Tpmtgra& d) {
             d.layers.push_back({QStringLiteral("只显示"), 2});
             MoveEntity(d, 10, -1.0);
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        c.change(*drawing);
        push();
    }
    // Set after the last push and not part of any record, so a step has to carry both over from
    // the drawing it replaces. The checks after the loops would otherwise find an empty path.
    drawing->filePath = QStringLiteral("/drawings/site.pmt");
    drawing->hasFile = true;

    // One first push and five changes make six snapshots, so last is 5. The undo loop visits
    // states 1 to 5 and the redo loop goes back through 4 to 0.
    const int last = ring.Count() - 1;
    for (int i = 1; i <= last; ++i) {
        ASSERT_TRUE(ring.Undo(drawing));
        EXPECT_EQ(RecordOf(*drawing), states[std::size_t(i)]) << "undo " << i;
    }
    for (int i = last - 1; i >= 0; --i) {
        ASSERT_TRUE(ring.Redo(drawing));
        EXPECT_EQ(RecordOf(*drawing), states[std::size_t(i)]) << "redo " << i;
    }
    EXPECT_EQ(drawing->filePath, QStringLiteral("/drawings/site.pmt"));
    EXPECT_TRUE(drawing->hasFile);
    EXPECT_EQ(drawing->GetSelectedCount(), 0);
}

TEST(UndoRing, UnchangedPagesAreShared)
{
    Tpmtgra drawing;
    FillLarge(drawing, 12000);
    TUndoRing ring;
    ring.Push(drawing);
    const int pages = int(ring.At(0).Pages().size());
    // With few pages the bounds of one or two new pages below would say little about sharing.
    ASSERT_GT(pages, 10);

    const struct {
        const char* name;
        void (*change)(Tpmtgra&);
        // An upper bound. If pages were cut at fixed entity counts, one line at the front would
        // shift the content of every page behind it; a bound of 2 demands that the cuts fall back
        // into step close to the edit.
        int maxNewPages;
    } cases[] = {
        {"one move", [](Tpmtgra& d) { MoveEntity(d, 3000, 1.0); }, 1},
        {"one insertion at the front", [](Tpmtgra& d) {
             AddLine(d, -1);
             d.SendToBack(d.Entities().back().get());
         }, 2},
        {"one deletion", [](Tpmtgra& d) { d.DeleteEntity(d.Entities()[4000].get()); }, 2},
        {"a setting only", [](Tpmtgra& d) { d.settings.gridY = 3.0; }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(drawing);
        ASSERT_TRUE(ring.PushIfChanged(drawing));
        EXPECT_LE(NewPages(ring.At(1), ring.At(0)), c.maxNewPages);
    }
    // Each further single move costs one page, not a drawing.
    for (int i = 0; i < 10; ++i) {
        // Five snapshots are held at this point, so from the sixth of these moves on the ring is
        // full and a push also drops the oldest.
        const qint64 before = ring.HeldBytes();
        MoveEntity(drawing, 100 + i * 500, 1.0);
        ASSERT_TRUE(ring.PushIfChanged(drawing));
        EXPECT_EQ(NewPages(ring.At(1), ring.At(0)), 1);
        EXPECT_LT(ring.HeldBytes() - before, before / 4);
    }
}

TEST(UndoRing, SavedMarkDecidesModifiedAfterAStep)
{
    auto drawing = std::make_unique<Tpmtgra>();
    TUndoRing ring;
    ring.Push(*drawing);
    // The mark belongs to the snapshot that is current at this call. Stepping onto it clears the
    // drawing's modified flag and stepping to another one sets it, which the undo and redo below
    // show in both directions.
    ring.MarkSaved();  // opened from its file
    AddLine(*drawing, 0);
    ASSERT_TRUE(ring.PushIfChanged(*drawing));
    EXPECT_TRUE(drawing->modified);

    ASSERT_TRUE(ring.Undo(drawing));
    EXPECT_FALSE(drawing->modified);
    ASSERT_TRUE(ring.Redo(drawing));
    EXPECT_TRUE(drawing->modified);

    // Saved at the newest: stepping back away from it is a change.
    drawing->modified = false;
    // MarkSaved() is given no drawing, which is why the flag on the drawing is cleared separately
    // just before.
    ring.MarkSaved();
    ASSERT_TRUE(ring.Undo(drawing));
    EXPECT_TRUE(drawing->modified);
    ASSERT_TRUE(ring.Redo(drawing));
    EXPECT_FALSE(drawing->modified);
}

TEST(UndoRing, StepTakesUnchangedEntitiesAndLeavesTheRest)
{
    auto drawing = std::make_unique<Tpmtgra>();
    FillLarge(*drawing, 3000);
    TUndoRing ring;
    ring.Push(*drawing);
    MoveEntity(*drawing, 10, 1.0);
    ASSERT_TRUE(ring.PushIfChanged(*drawing));

    // After the undo these two serve as addresses for comparison and must not be followed: the
    // object behind `moved` may be gone by then.
    const CEntity* far = drawing->Entities()[2500].get();
    const CEntity* moved = drawing->Entities()[10].get();
    ASSERT_TRUE(ring.Undo(drawing));
    // The far entity's record did not change: the same object serves.
    EXPECT_EQ(drawing->Entities()[2500].get(), far);
    EXPECT_NE(drawing->Entities()[10].get(), moved);
    EXPECT_EQ(RecordOf(*drawing), ring.At(1).FileBytes());
}

TEST(UndoRing, SnapshotWritesTheDrawingsFileWithoutTouchingIt)
{
    Tpmtgra drawing;
    FillLarge(drawing, 200);
    // Set before the write, so that a snapshot write that cleared the mark, as saving the drawing
    // itself might, would show in the check below.
    drawing.modified = true;
    TUndoRing ring;
    ring.Push(drawing);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copy.pmt"));
    ASSERT_TRUE(ring.At(0).WriteFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), RecordOf(drawing));
    EXPECT_TRUE(drawing.modified);
    EXPECT_FALSE(drawing.hasFile);
    EXPECT_TRUE(drawing.filePath.isEmpty());

    // A full disk: refused, and nothing half-written takes the name.
    const QString failed = dir.filePath(QStringLiteral("full.pmt"));
    // The failure is in force for one turn of the loop, first while writing and then while
    // committing. A count of one shows that the injected failure was reached and that the write
    // was not tried again.
    for (const auto step : {platform::AtomicWriteStep::Write, platform::AtomicWriteStep::Commit}) {
        const platform::ScopedAtomicWriteFailure full(step);
        EXPECT_FALSE(ring.At(0).WriteFile(failed));
        EXPECT_EQ(full.Failures(), 1);
        EXPECT_FALSE(QFile::exists(failed));
    }
}

TEST(UndoRing, SnapshotThatCannotBeReadLeavesTheDrawing)
{
    auto drawing = std::make_unique<Tpmtgra>();
    TUndoRing ring;
    AddLine(*drawing, 0);
    ring.Push(*drawing);
    // A record under a list code that has no class: written, but never read
    // back.
    struct COrphanLine : CLine {
        using CLine::CLine;
        int ClassTypeCode() const override { return 1; }
    };
    auto orphan = std::make_unique<COrphanLine>(TPosition2D(1.0, 1.0), TPosition2D(2.0, 2.0));
    // The drawing takes ownership in AddEntity(), so the address is kept for the deletion below.
    CEntity* raw = orphan.get();
    drawing->AddEntity(std::move(orphan));
    ASSERT_TRUE(ring.PushIfChanged(*drawing));
    // With the orphan taken out again, the newest snapshot is readable and the unreadable one lies
    // right behind it. The undo aims at that one, must fail, and must leave drawing, bytes and
    // position as they were.
    drawing->DeleteEntity(raw);
    ASSERT_TRUE(ring.PushIfChanged(*drawing));

    Tpmtgra* before = drawing.get();
    const QByteArray bytes = RecordOf(*drawing);
    EXPECT_FALSE(ring.Undo(drawing));
    EXPECT_EQ(drawing.get(), before);
    EXPECT_EQ(RecordOf(*drawing), bytes);
    EXPECT_EQ(ring.Position(), 0);
}

}  // namespace

TEST(UndoRing, PickingAfterAStepAnswersAsAScanOfTheRestoredList)
{
    auto drawing = std::make_unique<Tpmtgra>();
    FillLarge(*drawing, 600);
    TDrawMode view;
    // Build the index over the first list before any step.
    (void)drawing->FindEntityAt(view, TPosition2D(0.5, 1.0));
    TUndoRing ring;
    ring.Push(*drawing);
    // Entity 10 starts at x = 10 * 0.5 = 5 and goes to 45, then the undo brings it back. An index
    // kept from before the step would look for it, or for entities that no longer exist, in the
    // wrong place.
    MoveEntity(*drawing, 10, 40.0);
    ASSERT_TRUE(ring.PushIfChanged(*drawing));
    ASSERT_TRUE(ring.Undo(drawing));

    // Every seventh entity is tried. Seven and the cycle of three kinds have no common factor, so
    // lines, texts and rectangles all get their turn.
    for (int i = 0; i < drawing->GetCount(); i += 7) {
        TBox2D box;
        drawing->Entities()[std::size_t(i)]->GetExtent(box);
        const TPosition2D p(box.minX, box.minY);
        CEntity* indexed = drawing->FindEntityAt(view, p);
        drawing->SetSpatialIndexEnabled(false);
        CEntity* scanned = drawing->FindEntityAt(view, p);
        drawing->SetSpatialIndexEnabled(true);
        // The hit need not be entity i, because neighbours overlap. What counts is that the index
        // and the plain scan name the same object.
        EXPECT_EQ(indexed, scanned) << "entity " << i;
    }
}
