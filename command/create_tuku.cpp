#include "command/create_tuku.h"

#include "command/create_mtext.h"
#include "document/drawing.h"
#include "document/symbol_library.h"
#include "entity/group.h"
#include "entity/multiline_text.h"
#include "entity/rectangle.h"
#include "platform/user_messages.h"

CCreatetuku::CCreatetuku(const Ctuku* library) : library_(library)
{
    clickCount = 0;
}

CCreatetuku::~CCreatetuku() = default;

int CCreatetuku::LButtonDown(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point)
{
    TDrawMode copy = view;
    std::unique_ptr<CEntity> box = BuildEntity(copy, drawing, modifier, point);
    auto* corners = dynamic_cast<CRectangle*>(box.get());
    if (!corners)
        return 0;
    clickCount = 0;
    finished = true;
    const CZuhe* block = library_ ? library_->GetSelectedSymbol() : nullptr;
    // An empty block (a damaged or hand-made category) has nothing to place.
    if (!block || block->members.empty() || !drawing)
        return 0;

    // Top-left and bottom-right, whatever the direction of the drag.
    const TPosition2D a = corners->p1;
    TPosition2D b = corners->p2;
    if (a.DistanceTo(b) < 1e-4) {
        // Its own size in this view, frame margin included.
        CRectangle frame;
        EntityFrameRectangle(*block, frame, copy);
        b = TPosition2D(a.x + (frame.p2.x - frame.p1.x), a.y - (frame.p1.y - frame.p2.y));
    }
    auto placed = std::make_unique<CZuhe>(copy, a, b, *block);
    // The group's own fill only; its members keep theirs.
    placed->brushStyle = 1;
    TDrawMode normal = copy;
    normal.drawKind = DrawNormal;
    placed->Draw(normal);
    CZuhe* group = placed.get();
    drawing->AddEntity(std::move(placed));

    platform::MessageRequest question;
    question.caption = QStringLiteral("提示");
    question.text = QStringLiteral("需要显示该图块的名称吗?");
    question.icon = platform::MessageIcon::Question;
    question.buttons = platform::MessageButtons::YesNo;
    if (platform::ShowMessage(question) == platform::MessageResult::Yes) {
        CRectangle frame;
        EntityFrameRectangle(*group, frame, copy);
        // A box of no height along the bottom edge: the text stands below it.
        const CRectangle along(frame.p3, frame.p2, frame.p3, frame.p2);
        drawing->AddEntity(std::make_unique<CMText>(along, QStringList{group->name}, DefaultTextFont(10)));
    }

    drawing->ClearSelection();
    drawing->AddToSelection(group);
    drawing->SetModified(true);
    if (group->members.size() == 1) {
        // A one-entity block goes in as that entity.
        drawing->Ungroup(group);
        drawing->DeleteEntity(group);
    }
    return 0;
}
