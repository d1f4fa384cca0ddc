/*
 * Drives the modal move, rotate and scale dialogs through the adapters in app and checks what
 * reaches the caller's variables. An adapter does not return until its dialog closes, so each test
 * first queues the user's typing and clicks with WhenShown and then calls the adapter. Afterwards
 * it compares the returned bool and the variables passed by reference: OK writes them, Cancel
 * leaves them as they were.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <numbers>

#include "app/dialogs/move_dialog.h"
#include "app/dialogs/rotate_dialog.h"
#include "app/dialogs/scale_dialog.h"
#include "app/dialogs/transform_dialogs.h"
#include "dialog_test_support.h"

using namespace dialogtest;

namespace {

// Acts on the modal dialog once its loop runs: the adapters show their
// dialogs with exec().
template <class Dialog>
void WhenShown(std::function<void(Dialog&)> act)
{
    // A zero timer fires only when an event loop runs, here the dialog's own. The lambda holds a
    // copy of act because the parameter is gone by then.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        act(*dialog);
        // A refused OK leaves it open; never leave the test hanging.
        if (dialog->isVisible())
            dialog->reject();
    });
}

TEST(TransformDialogs, MoveWritesOnOkOnlyAndTakesTheCaption)
{
    struct Case {
        const char* what;
        QString caption;
        QString shownCaption;
        bool ok;
    };
    const Case cases[] = {
        {"own caption", QString(), QStringLiteral("移动图元"), true},
        {"translate copy", app::TranslateCopyCaption(), QStringLiteral("平移复制"), true},
        {"cancelled", QString(), QStringLiteral("移动图元"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPosition2D offset(1.0, 2.0);
        int count = 3;
        QString seen;
        WhenShown<Tmovefm>([&](Tmovefm& dialog) {
            seen = dialog.windowTitle();
            TypeInto(dialog.edtX(), QStringLiteral("-5"));
            TypeInto(dialog.edtCopynumber(), QStringLiteral("0"));
            (c.ok ? dialog.okbut() : dialog.Button2())->click();
        });
        EXPECT_EQ(app::RunMoveDialog(offset, count, c.caption), c.ok);
        EXPECT_EQ(seen, c.shownCaption);
        // The typed -5 reaches offset.x only after OK; a cancelled run keeps 1 and 3. Nothing is
        // typed for y, so it stays 2 either way.
        EXPECT_EQ(offset.x, c.ok ? -5 : 1);
        EXPECT_EQ(offset.y, 2);
        EXPECT_EQ(count, c.ok ? 0 : 3);
    }
}

TEST(TransformDialogs, RotateAndScale)
{
    double angle = 0;
    int count = 0;
    WhenShown<TfmRotateSet>([](TfmRotateSet& dialog) {
        TypeInto(dialog.edtAngle(), QStringLiteral("90"));
        TypeInto(dialog.edtNumber(), QStringLiteral("6"));
        dialog.btnOk()->click();
    });
    EXPECT_TRUE(app::RunRotateDialog(angle, count));
    // The field takes degrees and the caller gets radians: 90 becomes pi / 2.
    EXPECT_DOUBLE_EQ(angle, std::numbers::pi / 2);
    EXPECT_EQ(count, 6);

    WhenShown<TfmRotateSet>([](TfmRotateSet& dialog) { dialog.btnCancel()->click(); });
    // Cleared after the accepted run, so that a write by the cancelled one would show.
    angle = 0;
    count = 0;
    EXPECT_FALSE(app::RunRotateDialog(angle, count));
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(count, 0);

    double x = 1, y = 1;
    WhenShown<TfmZoomOutSet>([](TfmZoomOutSet& dialog) {
        // Cleared before typing so that the two factors can differ, here 2 and 0.5.
        dialog.chkZoom()->setChecked(false);
        TypeInto(dialog.edtBili_x(), QStringLiteral("2"));
        TypeInto(dialog.edtBili_y(), QStringLiteral("0.5"));
        dialog.btnOk()->click();
    });
    EXPECT_TRUE(app::RunScaleDialog(x, y));
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 0.5);
}

// A refused count keeps the modal dialog open; the caller hears Cancel
// only when the user gives up.
TEST(TransformDialogs, RefusedCountKeepsTheDialogOpen)
{
    platform::MessageRecorder recorder;
    TPosition2D offset;
    int count = 1;
    bool stillOpen = false;
    WhenShown<Tmovefm>([&](Tmovefm& dialog) {
        TypeInto(dialog.edtCopynumber(), QStringLiteral("-2"));
        dialog.okbut()->click();
        // Must be read inside the action: WhenShown rejects a dialog that is still visible right
        // after it, and that rejection is what makes RunMoveDialog return false.
        stillOpen = dialog.isVisible();
    });
    EXPECT_FALSE(app::RunMoveDialog(offset, count, QString()));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(Texts(recorder), QStringList{kCopyRange});
    EXPECT_EQ(count, 1);
}

}  // namespace
