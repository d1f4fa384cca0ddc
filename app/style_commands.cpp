/*
 * Applies pen style, pen width, colours, fill and font to the entities selected in the active
 * drawing. Each command first asks for a window with a selection and otherwise does nothing; the
 * colour, fill and font commands then run a dialog seeded from the first selected entity. The two
 * pen commands instead drop a list under their button and return, and the change is made later,
 * when the user picks an entry. The entries carry no text: their row number alone decides what the
 * delegate paints and which value is applied, so painting and the two entry functions must agree.
 */
#include "app/style_commands.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QToolButton>

#include <memory>

#include "app/command_table.h"
#include "app/dialogs/font_dialog.h"
#include "app/dialogs/property_dialog.h"
#include "app/dialogs/style_chooser.h"
#include "app/document_window.h"
#include "app/main_window.h"
#include "document/drawing.h"
#include "entity/custom_brush.h"
#include "entity/entity.h"
#include "platform/canvas.h"
#include "platform/colour.h"
#include "platform/font_value.h"

// ---------------------------------------------------------------------------
// The lists

void TStyleListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(r, platform::ToQColor(selected ? kHighlightColor : kListColor));
    const int row = index.row();
    // Measured from the row's own top, because the sample below is a separate image starting at 0.
    // A row with top 40 and bottom 59 gives (40 + 59 + 1) / 2 - 40 = 10.
    const int middle = (r.top() + r.bottom() + 1) / 2 - r.top();
    if (kind_ == Kind::PenStyle && row >= 0 && row <= 4) {
        // Through our canvas, so the dashes are those of the drawing.
        platform::ImageCanvas sample(std::max(1, r.width()), std::max(1, r.height()),
                                     selected ? kHighlightColor : kListColor);
        platform::Pen pen;
        // Rows 0 to 4 are cast straight to the pen style, so the order of the entries is the order
        // of that enumeration.
        pen.style = platform::PenStyle(row);
        sample.SetPen(pen);
        sample.MoveTo(0, middle);
        sample.LineTo(r.width(), middle);
        painter->drawImage(r.topLeft(), sample.Image());
    } else if (kind_ == Kind::PenStyle && row == 5) {
        // Row 5 has no line to show, so its word is centred in the row instead.
        QFont font(QStringLiteral("宋体"));
        font.setPointSize(9);
        painter->setFont(font);
        painter->setPen(Qt::black);
        const QString text = QStringLiteral("透明");
        const QFontMetrics metrics(font);
        const int w = metrics.horizontalAdvance(text);
        const int h = metrics.height();
        const int x = (r.left() + r.right() + 1 - w) / 2;
        const int y = (r.top() + r.bottom() + 1 - h) / 2;
        painter->drawText(QRect(x, y, w, h), Qt::AlignLeft | Qt::AlignTop, text);
    } else if (kind_ == Kind::PenWidth && row >= 0) {
        QPen pen(Qt::black);
        // The same row + 1 that PenWidthOfEntry answers, so the sample is as thick as the width it
        // stands for: row 2 draws 3.
        pen.setWidth(row + 1);
        pen.setCapStyle(Qt::FlatCap);
        painter->setPen(pen);
        const int y = (r.top() + r.bottom() + 1) / 2;
        // QRect's right() is left + width - 1; the 1 added here takes the flat-capped line to the
        // row's edge.
        painter->drawLine(r.left(), y, r.right() + 1, y);
    }
    painter->restore();
}

QSize TStyleListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kEntryHeight);
}

TStyleList::TStyleList(TStyleListDelegate::Kind kind, QWidget* parent) : QComboBox(parent), kind_(kind)
{
    const bool style = kind == TStyleListDelegate::Kind::PenStyle;
    setObjectName(style ? QStringLiteral("cbbpenstyle") : QStringLiteral("cbbpenwidth"));
    setEditable(false);
    setItemDelegate(new TStyleListDelegate(kind, this));
    const int entries = style ? kPenStyleEntries : kPenWidthEntries;
    // Empty entries are enough, as the delegate paints from the row number.
    for (int i = 0; i < entries; ++i)
        addItem(QString());
    setMaxVisibleItems(13);
    // A plain drop-down below the list (above it when the screen ends),
    // not a list laid over it: it opens at its button.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    hide();
}

void TStyleList::DropAt(const QWidget* button)
{
    // A list still open from an earlier click is closed before it is placed again.
    hidePopup();
    hide();
    const int left = button ? button->x() : 0;
    setGeometry(left, 0, 80, 0);
    view()->setMinimumWidth(80);
    show();
    // Going back to the first entry applies nothing: the handler in ListOf listens to activated,
    // which Qt sends for a user's choice and not for an index set by code.
    setCurrentIndex(0);
    setFocus();
    showPopup();
}

namespace app {

namespace {

// Finds the list by its object name and makes it on the first call. The names must match those set
// in TStyleList's constructor, or each call would make another list.
TStyleList* ListOf(Tmainfm& main, TStyleListDelegate::Kind kind)
{
    const QString name = kind == TStyleListDelegate::Kind::PenStyle ? QStringLiteral("cbbpenstyle")
                                                                    : QStringLiteral("cbbpenwidth");
    if (auto* list = main.findChild<TStyleList*>(name))
        return list;
    auto* bar = main.findChild<QWidget*>(QStringLiteral("pnlBotset"));
    auto* list = new TStyleList(kind, bar ? bar : static_cast<QWidget*>(&main));
    // The signal also comes when the current entry is picked again, so entry 0 works although
    // DropAt has just made it current.
    QObject::connect(list, &QComboBox::activated, &main, [&main, list](int index) {
        list->hidePopup();
        list->hide();
        // Looked up anew at the moment of choice: the window or selection seen when the list
        // dropped may be gone by now.
        Tpmtfm* window = main.ActiveDocument();
        Tpmtgra* drawing = window ? window->GetDrawing() : nullptr;
        if (!drawing || drawing->Selection().empty())
            return;
        const bool style = list->Kind() == TStyleListDelegate::Kind::PenStyle;
        const int value = style ? PenStyleOfEntry(index) : PenWidthOfEntry(index);
        if (value < 0)
            return;
        for (CEntity* entity : drawing->Selection()) {
            if (style)
                entity->SetPenStyle(value);
            else
                entity->SetPenWidth(value);
        }
        // Once for the whole selection, after its last entity has changed.
        window->AfterCommand();
    });
    return list;
}

// The active drawing with a selection, or null (the command then does
// nothing).
Tpmtfm* WindowWithSelection(Tmainfm& main)
{
    Tpmtfm* window = main.ActiveDocument();
    if (!window || !window->GetDrawing() || window->GetDrawing()->Selection().empty())
        return nullptr;
    return window;
}

void DropList(Tmainfm& main, TStyleListDelegate::Kind kind, const char* buttonName)
{
    if (!WindowWithSelection(main))
        return;
    TStyleList* list = ListOf(main, kind);
    // Without a button of that name DropAt gets null and puts the list at the left edge.
    list->DropAt(main.findChild<QToolButton*>(QString::fromLatin1(buttonName)));
}

void PenColor(Tmainfm& main)
{
    Tpmtfm* window = WindowWithSelection(main);
    if (!window)
        return;
    Tpmtgra& drawing = *window->GetDrawing();
    // front() is valid because WindowWithSelection has ruled out an empty selection.
    platform::TColor colour = drawing.Selection().front()->penColor;
    if (!ChooseColour(colour, &main))
        return;
    for (CEntity* entity : drawing.Selection())
        entity->SetPenColor(colour);
    window->AfterCommand();
}

void BrushColor(Tmainfm& main)
{
    Tpmtfm* window = WindowWithSelection(main);
    if (!window)
        return;
    Tpmtgra& drawing = *window->GetDrawing();
    platform::TColor colour = drawing.Selection().front()->brushColor;
    if (!ChooseColour(colour, &main))
        return;
    for (CEntity* entity : drawing.Selection())
        entity->SetBrushColor(colour);
    window->AfterCommand();
}

void BrushStyle(Tmainfm& main)
{
    Tpmtfm* window = WindowWithSelection(main);
    if (!window)
        return;
    Tpmtgra& drawing = *window->GetDrawing();
    int style = drawing.Selection().front()->brushStyle;
    // Handed on even when it is still null after the choice, so SetCustomBrush must accept null.
    std::unique_ptr<TKvCusBrush> pattern;
    if (ChooseFillStyle(style, pattern, &main, TStyleChooserUse::MainFill)) {
        for (CEntity* entity : drawing.Selection()) {
            // The entities keep copies; the chosen pattern goes with this scope.
            entity->SetCustomBrush(pattern.get());
            entity->SetBrushStyle(style);
        }
    }
    window->AfterCommand();
}

void FontCommand(Tmainfm& main)
{
    Tpmtfm* window = WindowWithSelection(main);
    if (!window)
        return;
    Tpmtgra& drawing = *window->GetDrawing();
    // Stays at its default when the first entity has no font, and the dialog starts from that.
    platform::FontValue font;
    if (const platform::FontValue* first = drawing.Selection().front()->GetFont())
        font = *first;
    if (!ChooseFont(font, &main, "dlgFont"))
        return;
    // Entities without text ignore it.
    for (CEntity* entity : drawing.Selection())
        entity->SetFont(&font);
    window->AfterCommand();
}

}  // namespace

TStyleList* PenStyleList(Tmainfm& main)
{
    return ListOf(main, TStyleListDelegate::Kind::PenStyle);
}

TStyleList* PenWidthList(Tmainfm& main)
{
    return ListOf(main, TStyleListDelegate::Kind::PenWidth);
}

// Entries 0 to 5 are their own style, 5 being the one painted as a word; -1, which a combo box
// uses for no entry, and 6 or more give -1, and the caller then changes nothing.
int PenStyleOfEntry(int index)
{
    return index >= 0 && index <= 5 ? index : -1;
}

// Widths start at 1: entry 0 gives 1 and entry 4 gives 5, while an index outside the list gives
// -1.
int PenWidthOfEntry(int index)
{
    return index >= 0 && index < TStyleList::kPenWidthEntries ? index + 1 : -1;
}

// Ties the action names to the commands above; the pen entries also name the tool button their
// list drops from.
void RegisterStyleCommands()
{
    RegisterActionHandler(QStringLiteral("penstyle"), [](Tmainfm& main) {
        DropList(main, TStyleListDelegate::Kind::PenStyle, "btnpenstyle");
    });
    RegisterActionHandler(QStringLiteral("penwidth"), [](Tmainfm& main) {
        DropList(main, TStyleListDelegate::Kind::PenWidth, "btnpenwidth");
    });
    RegisterActionHandler(QStringLiteral("pencolor"), &PenColor);
    RegisterActionHandler(QStringLiteral("brushcolor"), &BrushColor);
    RegisterActionHandler(QStringLiteral("brushstyle"), &BrushStyle);
    RegisterActionHandler(QStringLiteral("font"), &FontCommand);
}

}  // namespace app
