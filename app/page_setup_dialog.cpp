/*
 * Edits a drawing's paper and orientation in a small fixed-size dialog. The kept values paperId_,
 * orientation_ and paperName_ are the state; ShowKeptValues copies them into the controls, and
 * Confirm copies the controls back on OK. OtherPaper is the second way in: it takes the values
 * from the printer's own page setup and shows them at once. Since that happens before OK, a caller
 * must look at the dialog's result before using the values.
 */
#include "app/page_setup_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>

#include "document/printer.h"

namespace {

// Confirm passes the chosen text to FindPaperId, so these strings are lookup keys as well as
// captions.
const char* const kCommonPapers[] = {"A0", "A1", "A2", "A3", "A4", "A5", "A6", "B4", "B5"};

// A small printer: paper in the feed, body, output tray.
QIcon PrinterIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawRect(9, 2, 14, 10);
    p.setBrush(QColor(150, 150, 160));
    p.drawRect(3, 11, 26, 12);
    p.setBrush(Qt::white);
    p.drawRect(8, 19, 16, 10);
    p.setBrush(QColor(40, 180, 60));
    p.drawRect(24, 14, 2, 2);
    // Painting has to end before the pixmap is copied into the icon. The drawn picture is only the
    // fallback for a desktop theme without a document-print icon.
    p.end();
    return QIcon::fromTheme(QStringLiteral("document-print"), QIcon(pixmap));
}

}  // namespace

// The printer is borrowed, not owned, and may be null: the two printer buttons then do nothing and
// Confirm sets the paper id to -1.
TfmPrtdevSet::TfmPrtdevSet(QWidget* owner, int paperId, int orientation,
                           const QString& paperName, TKvPrinter* printer)
    : QDialog(owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                  Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      printer_(printer),
      paperId_(paperId),
      orientation_(orientation),
      paperName_(paperName)
{
    setObjectName(QStringLiteral("fmPrtdevSet"));
    setWindowTitle(QStringLiteral("打印设置"));
    setFixedSize(340, 190);

    auto* label = new QLabel(QStringLiteral("常用纸张："), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setGeometry(16, 18, 72, 24);

    // Editable only so that any paper name of the printer can be shown; the
    // user picks from the list, typing is swallowed.
    cbbPageSize_ = new QComboBox(this);
    cbbPageSize_->setObjectName(QStringLiteral("cbbPageSize"));
    cbbPageSize_->setEditable(true);
    cbbPageSize_->setInsertPolicy(QComboBox::NoInsert);
    cbbPageSize_->lineEdit()->setReadOnly(true);
    for (const char* paper : kCommonPapers)
        cbbPageSize_->addItem(QString::fromLatin1(paper));
    cbbPageSize_->setGeometry(90, 18, 124, 24);
    // Key presses can arrive at the combo box or at its line edit, so both are filtered.
    cbbPageSize_->installEventFilter(this);
    cbbPageSize_->lineEdit()->installEventFilter(this);
    label->setBuddy(cbbPageSize_);

    btnPrtSet_ = new QPushButton(QStringLiteral("其它纸张"), this);
    btnPrtSet_->setObjectName(QStringLiteral("btnPrtSet"));
    btnPrtSet_->setGeometry(228, 17, 96, 26);

    rgPagefx_ = new QGroupBox(QStringLiteral("纸张方向："), this);
    rgPagefx_->setObjectName(QStringLiteral("rgPagefx"));
    rgPagefx_->setGeometry(16, 56, 198, 66);
    orientationGroup_ = new QButtonGroup(this);
    auto* portrait = new QRadioButton(QStringLiteral("纵向"), rgPagefx_);
    portrait->setObjectName(QStringLiteral("rbPortrait"));
    portrait->setGeometry(16, 30, 80, 22);
    auto* landscape = new QRadioButton(QStringLiteral("横向"), rgPagefx_);
    landscape->setObjectName(QStringLiteral("rbLandscape"));
    landscape->setGeometry(106, 30, 80, 22);
    // The button ids are the orientation values themselves, 0 for portrait and 1 for landscape, so
    // checkedId() can be stored without conversion.
    orientationGroup_->addButton(portrait, 0);
    orientationGroup_->addButton(landscape, 1);

    btnPrtSel_ = new QToolButton(this);
    btnPrtSel_->setObjectName(QStringLiteral("btnPrtSel"));
    btnPrtSel_->setText(QStringLiteral("选择打印机"));
    btnPrtSel_->setIcon(PrinterIcon());
    btnPrtSel_->setIconSize(QSize(32, 32));
    btnPrtSel_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btnPrtSel_->setGeometry(228, 56, 96, 66);

    btnOk_ = new QPushButton(QStringLiteral("确定"), this);
    btnOk_->setObjectName(QStringLiteral("btnOk"));
    btnOk_->setGeometry(148, 144, 80, 28);
    btnOk_->setDefault(true);

    btnCancel_ = new QPushButton(QStringLiteral("取消"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setGeometry(244, 144, 80, 28);

    connect(btnPrtSel_, &QToolButton::clicked, this, &TfmPrtdevSet::ChoosePrinter);
    connect(btnPrtSet_, &QPushButton::clicked, this, &TfmPrtdevSet::OtherPaper);
    connect(btnOk_, &QPushButton::clicked, this, &TfmPrtdevSet::Confirm);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    ShowKeptValues();
}

KvPrintDevMode TfmPrtdevSet::Settings() const
{
    KvPrintDevMode mode;
    mode.Set(paperId_, orientation_, paperName_);
    return mode;
}

// Each show starts again from the kept values, dropping control changes that were not confirmed.
// The dialog is then centred: on a free area of 1920 x 1040 at 0,0 the centre 959,519 less the
// dialog's own 169,94 puts it at 790,425.
void TfmPrtdevSet::showEvent(QShowEvent* event)
{
    ShowKeptValues();
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

// Every key press on the combo box is swallowed, including arrows, Enter and Tab, not just
// letters.
bool TfmPrtdevSet::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        (watched == cbbPageSize_ || watched == cbbPageSize_->lineEdit()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TfmPrtdevSet::ShowKeptValues()
{
    // On an editable combo box this sets the shown text, so a paper name outside the list appears
    // without being added to it.
    cbbPageSize_->setCurrentText(paperName_);
    SetRadioIndex(orientation_);
}

// Gives -1 when neither button is on.
int TfmPrtdevSet::RadioIndex() const
{
    return orientationGroup_->checkedId();
}

// An exclusive group does not let its checked button be switched off, so exclusiveness is lifted
// while both are cleared and then restored.
void TfmPrtdevSet::SetRadioIndex(int index)
{
    if (QAbstractButton* button = orientationGroup_->button(index)) {
        button->setChecked(true);
        return;
    }
    // An orientation outside the two: neither button is on.
    orientationGroup_->setExclusive(false);
    for (QAbstractButton* button : orientationGroup_->buttons())
        button->setChecked(false);
    orientationGroup_->setExclusive(true);
}

void TfmPrtdevSet::ChoosePrinter()
{
    // Only picks the printer; the settings stay as they are.
    if (printer_)
        printer_->RunDialog(TKvPrinter::Dialog::Print, this);
}

// The orientation on screen is handed to the printer first, so that its page setup opens with it;
// with neither button on, the printer keeps its own. Cancelling there leaves the kept values
// alone, while accepting replaces them and also overwrites an unconfirmed choice in the controls.
void TfmPrtdevSet::OtherPaper()
{
    if (!printer_ || !printer_->Printer())
        return;
    const int index = RadioIndex();
    if (index == 0 || index == 1)
        printer_->Printer()->setPageOrientation(index == 0 ? QPageLayout::Portrait
                                                           : QPageLayout::Landscape);
    if (printer_->RunDialog(TKvPrinter::Dialog::PageSetup, this) !=
        TKvPrinter::DialogResult::Accepted)
        return;
    // Starts from the kept values, so a field that ReadDevMode does not fill keeps what it had.
    KvPrintDevMode mode = Settings();
    printer_->ReadDevMode(mode);
    paperId_ = mode.paperId;
    orientation_ = mode.orientation;
    paperName_ = mode.paperName;
    ShowKeptValues();
}

// The id is looked up from the name, so the two are renewed together. An orientation with neither
// button on is stored as -1.
void TfmPrtdevSet::Confirm()
{
    orientation_ = RadioIndex();
    paperName_ = cbbPageSize_->currentText();
    paperId_ = printer_ ? printer_->FindPaperId(paperName_) : -1;
    accept();
}
