/*
 * Wraps the move, rotate and scale dialogs in plain calls that build a dialog on the stack, run it
 * modally and report whether it was accepted.
 */
#include "app/dialogs/transform_dialogs.h"

#include "app/dialogs/modal_runner.h"
#include "app/dialogs/move_dialog.h"
#include "app/dialogs/rotate_dialog.h"
#include "app/dialogs/scale_dialog.h"

namespace app {

bool RunMoveDialog(TPosition2D& offset, int& count, const QString& caption, QWidget* parent)
{
    // The dialog gets the addresses of the caller's variables, so both have to outlive the modal
    // run.
    Tmovefm dialog(&offset, &count, parent);
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    return RunModal(dialog) == QDialog::Accepted;
}

bool RunRotateDialog(double& angle, int& count, QWidget* parent)
{
    TfmRotateSet dialog(&angle, &count, parent);
    return RunModal(dialog) == QDialog::Accepted;
}

bool RunScaleDialog(double& xFactor, double& yFactor, QWidget* parent)
{
    TfmZoomOutSet dialog(&xFactor, &yFactor, parent);
    return RunModal(dialog) == QDialog::Accepted;
}

QString TranslateCopyCaption()
{
    return QStringLiteral("平移复制");
}

}  // namespace app
