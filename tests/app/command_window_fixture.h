// A main window with one new drawing open, its file dialogs and modal
// dialogs answered by the test, over a printer wrapper the test chooses.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "app/document_window.h"
#include "app/main_window.h"
#include "app_test_support.h"
#include "document/drawing.h"
#include "platform/user_messages.h"

class CommandWindowTest : public ::testing::Test {
protected:
    void SetUp() override { Build(); }
    void TearDown() override
    {
        messages_.SetAnswer(platform::MessageResult::No);
        main_.reset();
    }

    // A fresh main window over the printer (null: one that never answers)
    // with one new drawing open.
    void Build(std::unique_ptr<TKvPrinter> printer = nullptr)
    {
        main_.reset();
        if (!printer)
            printer = std::make_unique<TKvPrinter>(nullptr);
        main_ = std::make_unique<Tmainfm>(nullptr, std::move(printer));
        apptest::AnswerFileDialogs(*main_, requests_, answers_);
        main_->SetModalRunner([this](QDialog& dialog) {
            if (modal_)
                modal_(dialog);
            else
                dialog.reject();
        });
        main_->resize(1000, 700);
        main_->show();
        // What the start says once the window is up (this data folder has
        // no symbol library) is not the test's.
        QCoreApplication::processEvents();
        messages_.Clear();
        main_->FileNew1Execute();
        ASSERT_NE(Window(), nullptr);
    }

    Tpmtfm* Window() const { return main_->ActiveDocument(); }
    Tpmtgra& Drawing() const { return *Window()->GetDrawing(); }
    QWidget* Box() const { return Window()->PaintBox(); }
    // The drawing area's pixel of a drawing point, in the view of now.
    QPoint PixelOf(const TPosition2D& p) const
    {
        const TPosition2D d = Window()->ViewMode(DrawNormal).DocToDevice(p);
        return QPoint(int(std::lround(d.x)), int(std::lround(d.y)));
    }
    // A user's double click at p: a click, the second press, its release,
    // then the pointer moves on.
    void DoubleClickAt(const QPoint& p)
    {
        QTest::mouseMove(Box(), p);
        QTest::mouseClick(Box(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseDClick(Box(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(Box(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseMove(Box(), p + QPoint(1, 0));
    }

    // The item of the main menu "top" with this caption; null when missing.
    QAction* MenuItem(const QString& top, const QString& caption) const
    {
        for (QAction* menu : main_->menuBar()->actions()) {
            if (menu->text() != top || !menu->menu())
                continue;
            for (QAction* item : menu->menu()->actions())
                if (item->text() == caption)
                    return item;
        }
        return nullptr;
    }

    // Appends the entity and returns it, unselected.
    template <class T>
    T* Add(std::unique_ptr<T> entity)
    {
        T* raw = entity.get();
        Drawing().AddEntity(std::move(entity));
        return raw;
    }

    apptest::ScopedDataFolder data_;
    QTemporaryDir files_;
    platform::MessageRecorder messages_{platform::MessageResult::No};
    std::deque<QString> answers_;
    std::vector<TFileDialogRequest> requests_;
    // Answers the main window's own modal dialogs (page setup, preview);
    // without it they are cancelled.
    std::function<void(QDialog&)> modal_;
    std::unique_ptr<Tmainfm> main_;
};
