// The style bar: the two owner-drawn lists (pen style, pen width) that drop
// down at their buttons, and the colour, fill-style and font commands that
// restyle the selected entities of the active drawing.
#pragma once

#include <QComboBox>
#include <QStyledItemDelegate>

class Tmainfm;

// Entry painting of the two lists: the highlight or the list background,
// then a sample line (or "透明").
class TStyleListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum class Kind { PenStyle, PenWidth };
    static constexpr int kEntryHeight = 16;
    // 0x00BBGGRR, as the lists' colours are given.
    static constexpr unsigned kListColor = 0xF5F8FE;
    static constexpr unsigned kHighlightColor = 0x98AFF3;

    TStyleListDelegate(Kind kind, QObject* parent) : QStyledItemDelegate(parent), kind_(kind) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Kind kind_;
};

// One of the two lists: kept hidden with no height in the style bar; only
// its drop-down shows.
class TStyleList : public QComboBox {
    Q_OBJECT

public:
    static constexpr int kPenStyleEntries = 8;   // 0-4 styles, 5 "透明", two empty
    static constexpr int kPenWidthEntries = 14;  // widths 1-13, one empty (14)

    TStyleList(TStyleListDelegate::Kind kind, QWidget* parent);
    TStyleListDelegate::Kind Kind() const { return kind_; }
    // Closes, hides, puts the list at the button's left at the bar's top,
    // shows it, selects entry 0 and drops it down.
    void DropAt(const QWidget* button);

private:
    TStyleListDelegate::Kind kind_;
};

namespace app {

// The lists of the main window's style bar ("cbbpenstyle", "cbbpenwidth"),
// made on first use.
TStyleList* PenStyleList(Tmainfm& main);
TStyleList* PenWidthList(Tmainfm& main);

// The pen style / width an entry of a list stands for; -1 for an entry
// that changes nothing.
int PenStyleOfEntry(int index);
int PenWidthOfEntry(int index);

// Registers penstyle, penwidth, pencolor, brushstyle, brushcolor and font.
void RegisterStyleCommands();

}  // namespace app
