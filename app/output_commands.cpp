/*
 * Takes the active drawing out of the program as a picture file, a clipboard picture, a preview or
 * a printed page. The registered handlers look up the active window and end quietly when it has no
 * drawing. Printing goes in two stages: PrintActiveDrawing settles the device through the printer
 * dialog, then PrintDrawing paints one page on it. Both stages share the main window's printer_,
 * so the second one reads whatever state the first one left there.
 */
#include "app/output_commands.h"

#include "app/dialogs/drawing_settings_dialog.h"

#include <QPainter>
#include <QPrinter>

#include "app/branding.h"
#include "app/command_table.h"
#include "app/document_window.h"
#include "app/main_window.h"
#include "app/page_setup_dialog.h"
#include "app/print_preview.h"
#include "app/printer_dialogs.h"
#include "document/drawing.h"
#include "document/printer.h"
#include "geometry/draw_mode.h"
#include "platform/canvas.h"
#include "platform/user_messages.h"
#include "support/canvas_text.h"

bool Tmainfm::PrintActiveDrawing()
{
    Tpmtfm* window = ActiveDocument();
    Tpmtgra* drawing = window ? window->GetDrawing() : nullptr;
    if (!drawing)
        return false;
    // What the printer reports back here is not stored in the drawing.
    KvPrintDevMode mode = drawing->GetPrintDevMode();
    if (!printer_->ChoosePrinter(mode, false))
        return false;
    // A PDF printer offers a file named after the drawing.
    if (QPrinter* device = printer_->Printer(); device && device->outputFormat() == QPrinter::PdfFormat)
        device->setOutputFileName(app::SuggestedPdfPath(window->windowTitle(), device->outputFileName()));
    // Any outcome but Accepted ends here with nothing printed.
    if (printer_->RunDialog(TKvPrinter::Dialog::Print, this) != TKvPrinter::DialogResult::Accepted)
        return false;
    return PrintDrawing(*drawing);
}

// Paints without asking anything, so the device must have been set up before. Both failures show a
// message and return false.
bool Tmainfm::PrintDrawing(Tpmtgra& drawing)
{
    QPrinter* device = printer_->Printer();
    int dpiX = 0, dpiY = 0, offsetX = 0, offsetY = 0;
    if (!device || !printer_->GetPrinterCaps(dpiX, dpiY, offsetX, offsetY)) {
        platform::ShowWarning(QStringLiteral("请重新选择或设置打印机！"));
        return false;
    }
    const double screenDpi = support::kScreenPixelsPerInch;
    double widthMm = 0, heightMm = 0;
    printer_->GetPaperSizeMm(drawing.GetPrintDevMode(), widthMm, heightMm);

    device->setDocName(app::ProductTitle());
    platform::PainterCanvas canvas(device, dpiX, dpiY);
    // The painter may fail to start, for instance on a PDF file that cannot be written; nothing
    // has been drawn at this point.
    if (!canvas.Painter() || !canvas.Painter()->isActive()) {
        platform::ShowWarning(QStringLiteral("打印失败！"));
        return false;
    }
    canvas.SetPrinter(true);
    const QPointF page = support::MmToPrinterPixels(canvas, widthMm, heightMm);

    TDrawMode mode;
    // Half the page in printer pixels marks the middle of the paper: a page 4960 pixels wide gives
    // 2480.
    mode.Init(&canvas, DrawNormal, 1.0, drawing.settings.ScaleInUse(), TruncateToDevice(page.x()) / 2,
              TruncateToDevice(page.y()) / 2, 0.0, 0.0);
    mode.printing = 1;
    // Widths given in screen pixels keep their size on paper.
    mode.SetPenScale(dpiX / screenDpi, dpiY / screenDpi);
    mode.SetUnitText(drawing.GetUnitText());

    canvas.SetPen(platform::Pen{});
    canvas.SetBrush(platform::Brush{platform::kWhite, platform::BrushStyle::Clear, {}});

    // Copied before DrawForOutput receives mode, so the frame and tables start from the settings
    // above. Both still draw on the same canvas.
    TDrawMode frame = mode;
    drawing.DrawForOutput(mode);
    drawing.DrawFrameAndTables(frame);
    // The job ends with the canvas.
    return true;
}

// The drawing is touched only after OK, and is then marked modified even if the same values were
// chosen.
bool Tmainfm::EditPageSettings(Tpmtgra& drawing)
{
    const KvPrintDevMode mode = drawing.GetPrintDevMode();
    TfmPrtdevSet dialog(this, mode.paperId, mode.orientation, mode.paperName, printer_.get());
    RunModal(dialog);
    if (dialog.result() != QDialog::Accepted)
        return false;
    KvPrintDevMode chosen;
    chosen.Set(dialog.PaperId(), dialog.Orientation(), dialog.PaperName());
    drawing.SetPrintDevMode(chosen);
    drawing.SetModified(true);
    return true;
}

namespace app {

namespace {

// A window returned from here has a drawing, so the callers use GetDrawing() without testing it
// again.
Tpmtfm* ActiveWindow(Tmainfm& main)
{
    Tpmtfm* window = main.ActiveDocument();
    return window && window->GetDrawing() ? window : nullptr;
}

void SavePicture(Tmainfm& main)
{
    Tpmtfm* window = ActiveWindow(main);
    if (!window)
        return;
    TFileDialogRequest request;
    request.kind = TFileDialogRequest::Save;
    request.caption = QStringLiteral("存为其它图片格式");
    request.filter = kPictureFilters;
    request.defaultSuffix = QStringLiteral("bmp");
    request.overwritePrompt = true;
    const QString path = main.RunFileDialog(request);
    // Failures have been reported by the export.
    if (!path.isEmpty())
        window->GetDrawing()->ExportPicture(path);
    // Also reached when the dialog gave no path.
    window->Repaint();
}

void Preview(Tmainfm& main)
{
    Tpmtfm* window = ActiveWindow(main);
    if (!window)
        return;
    {
        Tpreviewfm preview(main, window->GetDrawing());
        // The runner refers to preview, which itself keeps the runner, so the reference does not
        // outlive its target.
        preview.SetSettingsRunner([&main, &preview](Tpmtgra& drawing) {
            return RunDrawingSettings(&preview, drawing, TSettingsPages::All(), &main.Printer());
        });
        // The inner block destroys the dialog before AfterCommand runs on the window.
        main.RunModal(preview);
    }
    // The print scale may have changed: the content check decides.
    window->AfterCommand();
}

}  // namespace

void RegisterOutputCommands()
{
    RegisterActionHandler(QStringLiteral("saveemf"), &SavePicture);
    RegisterActionHandler(QStringLiteral("copytobmp"), [](Tmainfm& main) {
        if (Tpmtfm* window = ActiveWindow(main))
            window->GetDrawing()->CopyPictureToClipboard();
    });
    RegisterActionHandler(QStringLiteral("preview"), &Preview);
    RegisterActionHandler(QStringLiteral("print"), [](Tmainfm& main) { main.PrintActiveDrawing(); });
}

}  // namespace app
