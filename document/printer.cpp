#include "document/printer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <optional>

#include "platform/user_messages.h"

namespace {

// The name the PDF printer goes by where it stands in for a print queue.
const QString kPdfPrinterName = QStringLiteral("PDF");

// Paper names live in fixed 64-unit slots with their terminator.
constexpr int kPaperNameUnits = 63;

struct FallbackPaper {
    const char* name;
    double width;
    double height;
};

constexpr FallbackPaper kFallbackPapers[] = {
    {"A0", 841, 1189}, {"A1", 594, 841}, {"A2", 420, 594},
    {"A3", 297, 420},  {"A4", 210, 297}, {"A5", 148, 210},
    {"A6", 105, 148},  {"B4", 250, 354}, {"B5", 182, 257},
};

// The common papers as the platform's own page sizes. Its print dialog
// knows a paper by id and name and puts its default back for any other, so
// a size built under our name would not survive it. B5 is the table's
// 182 x 257 mm (the JIS size); B4 is the ISO size its paper number gives.
struct CommonPaper {
    const char* name;
    QPageSize::PageSizeId id;
};

constexpr CommonPaper kCommonPapers[] = {
    {"A0", QPageSize::A0}, {"A1", QPageSize::A1}, {"A2", QPageSize::A2},
    {"A3", QPageSize::A3}, {"A4", QPageSize::A4}, {"A5", QPageSize::A5},
    {"A6", QPageSize::A6}, {"B4", QPageSize::B4}, {"B5", QPageSize::JisB5},
};

// Trims blanks and control characters on both ends, nothing else.
QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= ' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

// The papers a printer offers, in its own order. A PDF printer can take any
// standard size; only those with a Windows paper number are listed.
QList<QPageSize> PrinterPapers(const QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        QList<QPageSize> sizes;
        for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
            const auto sizeId = QPageSize::PageSizeId(id);
            if (sizeId != QPageSize::Custom && QPageSize::windowsId(sizeId) > 0)
                sizes.append(QPageSize(sizeId));
        }
        return sizes;
    }
    return QPrinterInfo(printer).supportedPageSizes();
}

const CommonPaper* CommonPaperNamed(const QString& name)
{
    for (const CommonPaper& paper : kCommonPapers) {
        if (name == QLatin1String(paper.name))
            return &paper;
    }
    return nullptr;
}

// The paper a name stands for on this printer, when it takes one by that
// name. A PDF printer takes any size: the common papers, then Qt's own paper
// names. A print queue takes the papers it lists.
std::optional<QPageSize> PaperByName(const QPrinter& printer, const QString& name)
{
    if (printer.outputFormat() != QPrinter::PdfFormat)
        return QueuePaperByName(QPrinterInfo(printer).supportedPageSizes(), name);
    const QString wanted = TrimBlanks(name);
    if (wanted.isEmpty())
        return std::nullopt;
    if (const CommonPaper* common = CommonPaperNamed(wanted))
        return QPageSize(common->id);
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        const auto sizeId = QPageSize::PageSizeId(id);
        if (sizeId != QPageSize::Custom && QPageSize::name(sizeId) == wanted)
            return QPageSize(sizeId);
    }
    return std::nullopt;
}

int PaperIdOf(const QPageSize& size)
{
    const int id = size.windowsId();
    return id > 0 ? id : -1;
}

}  // namespace

TKvPrinter::TKvPrinter(QPrinter* printer) : printer_(printer) {}

TKvPrinter::~TKvPrinter() = default;

void TKvPrinter::GetPrinter()
{
    printer_ = &SharedPrinter();
}

bool TKvPrinter::Answers() const
{
    if (!printer_ || !printer_->isValid())
        return false;
    switch (printer_->outputFormat()) {
    case QPrinter::NativeFormat:
        return !printer_->printerName().isEmpty();
    case QPrinter::PdfFormat:
        // Its file is chosen in the print dialog.
        return true;
    }
    return false;
}

bool TKvPrinter::GetPrinterCaps(int& dpiX, int& dpiY, int& offsetX, int& offsetY) const
{
    if (!Answers())
        return false;
    const int x = printer_->logicalDpiX();
    const int y = printer_->logicalDpiY();
    if (x <= 0 || y <= 0)
        return false;
    const QRectF page = printer_->pageRect(QPrinter::DevicePixel);
    dpiX = x;
    dpiY = y;
    offsetX = int(page.left());
    offsetY = int(page.top());
    return true;
}

QStringList TKvPrinter::InstalledPrinters() const
{
    return QPrinterInfo::availablePrinterNames();
}

bool TKvPrinter::Fail(Failure failure, const QString& text)
{
    failure_ = failure;
    error_ = text;
    return false;
}

void TKvPrinter::ClearFailure()
{
    failure_ = Failure::None;
    error_.clear();
}

QStringList TKvPrinter::AvailablePrinters() const
{
    QStringList names = InstalledPrinters();
    if (names.isEmpty() && printer_ && printer_->outputFormat() == QPrinter::PdfFormat)
        names.append(kPdfPrinterName);
    return names;
}

bool TKvPrinter::HasPrinter()
{
    if (AvailablePrinters().isEmpty()) {
        platform::ShowWarning(QStringLiteral("未安装打印机！"));
        return Fail(Failure::NoPrinterInstalled, QStringLiteral("no printer is installed"));
    }
    int dpiX, dpiY, offsetX, offsetY;
    if (!GetPrinterCaps(dpiX, dpiY, offsetX, offsetY))
        return Fail(Failure::PrinterNotAnswering, QStringLiteral("the printer does not answer"));
    return true;
}

bool TKvPrinter::PreparePrinter(KvPrintDevMode& mode)
{
    ClearFailure();
    if (!HasPrinter())
        return false;
    // A paper the printer cannot take leaves it on its own paper; asking for
    // a printer again would not change that. LastFailure() keeps the reason.
    ApplyDevMode(mode);
    return true;
}

bool TKvPrinter::ChoosePrinter(KvPrintDevMode& mode, bool showSetup)
{
    if (PreparePrinter(mode)) {
        if (!showSetup)
            return true;
        if (RunDialog(Dialog::PageSetup) != DialogResult::Accepted)
            return false;
        ReadDevMode(mode);
        return true;
    }
    switch (RunDialog(Dialog::Print)) {
    case DialogResult::Accepted:
        ReadDevMode(mode);
        ClearFailure();
        return true;
    case DialogResult::Cancelled:
        return false;
    case DialogResult::Failed:
        break;
    }
    platform::ShowWarning(QStringLiteral("请重新选择或设置打印机！"));
    return false;
}

void TKvPrinter::ReadDevMode(KvPrintDevMode& mode) const
{
    if (!printer_)
        return;
    const QPageLayout layout = printer_->pageLayout();
    mode.orientation = layout.orientation() == QPageLayout::Landscape ? 1 : 0;
    mode.paperId = PaperIdOf(layout.pageSize());
    mode.paperName = layout.pageSize().name();
}

bool TKvPrinter::ApplyDevMode(KvPrintDevMode& mode)
{
    ClearFailure();
    if (!printer_)
        return Fail(Failure::PrinterNotAnswering, QStringLiteral("no printer is bound"));
    if (mode.orientation == 0 || mode.orientation == 1) {
        const auto orientation =
            mode.orientation == 0 ? QPageLayout::Portrait : QPageLayout::Landscape;
        if (!printer_->setPageOrientation(orientation))
            return Fail(Failure::OrientationRejected,
                        QStringLiteral("the printer refused the orientation"));
    }
    // A file has no unprintable border: the whole paper is the page.
    if (printer_->outputFormat() == QPrinter::PdfFormat)
        printer_->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    if (mode.paperId == -1) {
        // Papers without a Windows number (A0, A1, B5 here) still have a name.
        const std::optional<QPageSize> paper = PaperByName(*printer_, mode.paperName);
        if (!paper)
            return Fail(Failure::NoPaper,
                        QStringLiteral("the printer has no paper \"%1\"").arg(mode.paperName));
        if (!printer_->setPageSize(*paper))
            return Fail(Failure::PaperRejected,
                        QStringLiteral("the printer refused paper \"%1\"").arg(mode.paperName));
        return true;
    }
    const QPageSize::PageSizeId sizeId = QPageSize::id(mode.paperId);
    if (sizeId == QPageSize::Custom)
        return Fail(Failure::UnknownPaper,
                    QStringLiteral("paper id %1 (\"%2\") is not a known paper")
                        .arg(mode.paperId)
                        .arg(mode.paperName));
    if (!printer_->setPageSize(QPageSize(sizeId)))
        return Fail(Failure::PaperRejected,
                    QStringLiteral("the printer refused paper \"%1\"").arg(mode.paperName));
    return true;
}

void TKvPrinter::GetPaperSizeMm(KvPrintDevMode mode, double& width, double& height) const
{
    int dpiX, dpiY, offsetX, offsetY;
    if (GetPrinterCaps(dpiX, dpiY, offsetX, offsetY)) {
        // The printable area in millimetres as the layout defines it: its
        // pixel size comes from the paper in whole points (A3 would be
        // 420.16 mm wide). The printer's orientation is already in it.
        const QRectF area = printer_->pageLayout().paintRect(QPageLayout::Millimeter);
        width = area.width();
        height = area.height();
        return;
    }
    paperSizeFallback(mode.paperName, width, height);
    if (mode.orientation == 1)
        std::swap(width, height);
}

void TKvPrinter::PaperSizeForSettingsMm(const KvPrintDevMode& mode, double& width, double& height)
{
    int dpiX, dpiY, offsetX, offsetY;
    if (!GetPrinterCaps(dpiX, dpiY, offsetX, offsetY)) {
        GetPaperSizeMm(mode, width, height);
        return;
    }
    const QPageLayout before = printer_->pageLayout();
    const Failure failure = failure_;
    const QString error = error_;
    KvPrintDevMode wanted = mode;
    ApplyDevMode(wanted);
    GetPaperSizeMm(mode, width, height);
    // A print queue takes a whole layout only on a paper it lists; it may
    // hold another (set by name or size), which goes back piece by piece.
    printer_->setPageLayout(before);
    const QPageLayout now = printer_->pageLayout();
    if (!now.isEquivalentTo(before) || !now.pageSize().isEquivalentTo(before.pageSize())) {
        printer_->setPageSize(before.pageSize());
        printer_->setPageOrientation(before.orientation());
        printer_->setPageMargins(before.margins(), before.units());
    }
    failure_ = failure;
    error_ = error;
}

int TKvPrinter::GetPaperCount() const
{
    return int(GetPaperNames().size());
}

QStringList TKvPrinter::GetPaperNames() const
{
    QStringList names;
    if (!Answers())
        return names;
    for (const QPageSize& size : PrinterPapers(*printer_))
        names.append(size.name().left(kPaperNameUnits));
    return names;
}

std::vector<int> TKvPrinter::GetPaperIds() const
{
    std::vector<int> ids;
    if (!Answers())
        return ids;
    for (const QPageSize& size : PrinterPapers(*printer_))
        ids.push_back(PaperIdOf(size));
    return ids;
}

int TKvPrinter::FindPaperId(const QString& name) const
{
    const QStringList names = GetPaperNames();
    const std::vector<int> ids = GetPaperIds();
    const QString wanted = TrimBlanks(name);
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (TrimBlanks(names.at(i)) == wanted)
            return i < qsizetype(ids.size()) ? ids[size_t(i)] : -1;
    }
    return -1;
}

namespace {

TKvPrinter::DialogRunner& InstalledDialogRunner()
{
    static TKvPrinter::DialogRunner runner;
    return runner;
}

}  // namespace

TKvPrinter::DialogRunner TKvPrinter::SetDialogRunner(DialogRunner runner)
{
    DialogRunner previous = std::move(InstalledDialogRunner());
    InstalledDialogRunner() = std::move(runner);
    return previous;
}

TKvPrinter::DialogResult TKvPrinter::RunDialog(Dialog dialog, QWidget* parent)
{
    const DialogRunner& runner = InstalledDialogRunner();
    if (!printer_ || !runner)
        return DialogResult::Failed;
    return runner(*printer_, dialog, parent);
}

std::optional<QPageSize> QueuePaperByName(const QList<QPageSize>& papers, const QString& name)
{
    const QString wanted = TrimBlanks(name);
    if (wanted.isEmpty())
        return std::nullopt;
    // A queue names papers its own way (B5 is "JIS B5", and its "B5" may be
    // the ISO size): a common paper is the queue's paper of that size.
    if (const CommonPaper* common = CommonPaperNamed(wanted)) {
        for (const QPageSize& size : papers) {
            if (size.id() == common->id)
                return size;
        }
    }
    for (const QPageSize& size : papers) {
        if (TrimBlanks(size.name()) == wanted)
            return size;
    }
    return std::nullopt;
}

void paperSizeFallback(const QString& paperName, double& width, double& height)
{
    for (const FallbackPaper& paper : kFallbackPapers) {
        if (paperName == QLatin1String(paper.name)) {
            width = paper.width;
            height = paper.height;
            return;
        }
    }
    width = 210;
    height = 297;
}

QPrinter& SharedPrinter()
{
    // Never destroyed: it must not outlive the application object's teardown.
    static QPrinter* printer = [] {
        auto* made = new QPrinter(QPrinter::HighResolution);
        if (made->outputFormat() == QPrinter::PdfFormat)
            made->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        return made;
    }();
    return *printer;
}

TKvPrinter& KvPrinter()
{
    static TKvPrinter printer(&SharedPrinter());
    return printer;
}
