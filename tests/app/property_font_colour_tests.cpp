// The text colour chosen through a property dialog's "字体" button, driven
// through the real main window and document window: the popup's "属性",
// the font dialog's colour list, the drawn text and "撤消".
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

#include "pixel_probes.h"
#include "app/dialogs/font_dialog.h"
#include "app/dialogs/modal_runner.h"
#include "app/dialogs/property_dialog.h"
#include "command_window_fixture.h"
#include "symbols/entities/axis_line.h"
#include "symbols/entities/flow_chart.h"

namespace {

constexpr platform::TColor kGreen = 0x008000;  // the text's colour at the start
constexpr platform::TColor kRed = 0x0000FF;

platform::FontValue GreenFont()
{
    platform::FontValue font;
    font.name = QStringLiteral("DejaVu Sans");
    font.SetSize(28);
    font.style = platform::FontStyleBold;
    font.color = kGreen;
    return font;
}

// One kind of entity with a text and the font button of its property tab.
struct FontColourCase {
    const char* name;
    std::function<std::unique_ptr<CEntity>()> make;
    const char* fontButton;
    const char* textField;  // the field that shows the text in its font; none for the dialog-font tab
    std::function<const platform::FontValue*(const CEntity&)> font;  // the text's font
};

void PrintTo(const FontColourCase& c, std::ostream* os)
{
    *os << c.name;
}

const FontColourCase kCases[] = {
    {"flowchart box",
     [] {
         return std::make_unique<CFlowChart>(CRectangle(TPosition2D(-60, 30), TPosition2D(60, -30)), 0,
                                             QStringList{QStringLiteral("WWW")}, GreenFont());
     },
     "mtextfontbut", nullptr, [](const CEntity& e) { return e.GetFont(); }},
    {"axis mark",
     [] {
         auto axis = std::make_unique<CZhouXian>(TPosition2D(-60, 0), TPosition2D(60, 0));
         axis->SetText(QStringLiteral("W"));
         platform::FontValue font = GreenFont();
         axis->SetFont(&font);
         return axis;
     },
     "btnZhouXianFont", "edtZhouXianBianhao",
     // The mark's own font query gives none; the label holds the font.
     [](const CEntity& e) -> const platform::FontValue* {
         auto* axis = dynamic_cast<const CZhouXian*>(&e);
         return axis ? axis->label.font.get() : nullptr;
     }},
};

// How the font dialog is answered: red chosen, then OK or Cancel.
enum class FontAnswer { Red, RedThenCancel };

class PropertyFontColour : public CommandWindowTest, public testing::WithParamInterface<FontColourCase> {
protected:
    // The entity of the case alone in the drawing, selected and rendered so.
    CEntity* AddSelected()
    {
        CEntity* entity = Add(GetParam().make());
        Drawing().AddToSelection(entity);
        Window()->AfterCommand();
        return entity;
    }
    // The font of the drawing's one entity (after an undo, a new object).
    const platform::FontValue* TextFont() const
    {
        EXPECT_EQ(Drawing().GetCount(), 1);
        return Drawing().GetCount() == 1 ? GetParam().font(*Drawing().Entities()[0]) : nullptr;
    }
    int Drawn(platform::TColor colour) const
    {
        return pixelprobes::CountColour(Window()->BackBuffer(), pixelprobes::Rgb(colour));
    }

    // The popup's "属性" on the selection: the font button, the font dialog
    // answered as asked, then the property dialog closed with OK or Cancel.
    void EditFontThroughProperties(FontAnswer answer, bool confirmProperties)
    {
        const FontColourCase& c = GetParam();
        int fontDialogs = 0;
        int propertyDialogs = 0;
        app::ScopedModalRunner runner([&](QDialog& dialog) {
            if (auto* fonts = qobject_cast<TFontColorDialog*>(&dialog)) {
                ++fontDialogs;
                EXPECT_EQ(fonts->objectName(), QStringLiteral("fontdlg"));
                // Primed with the entity's font, its colour included.
                EXPECT_EQ(fonts->FontPanel()->currentFont().pointSize(), 28);
                EXPECT_EQ(fonts->ColorList()->currentText(), QStringLiteral("绿色"));
                fonts->ColorList()->setCurrentIndex(fonts->ColorList()->findText(QStringLiteral("红色")));
                ShotOnce(*fonts);
                const char* button = answer == FontAnswer::Red ? "okbut" : "cancelbut";
                QTest::mouseClick(fonts->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
                return fonts->result();
            }
            auto* properties = qobject_cast<Tshuxingfm*>(&dialog);
            if (!properties) {
                ADD_FAILURE() << "unexpected dialog " << dialog.metaObject()->className();
                return int(QDialog::Rejected);
            }
            ++propertyDialogs;
            dialog.show();
            auto* fontButton = properties->findChild<QPushButton*>(QLatin1String(c.fontButton));
            EXPECT_NE(fontButton, nullptr);
            if (fontButton)
                QTest::mouseClick(fontButton, Qt::LeftButton);
            if (c.textField) {
                // The tab's text field shows the chosen colour at once.
                auto* field = properties->findChild<QLineEdit*>(QLatin1String(c.textField));
                EXPECT_NE(field, nullptr);
                if (field) {
                    EXPECT_EQ(field->palette().color(QPalette::Text),
                              platform::ToQColor(answer == FontAnswer::Red ? kRed : kGreen));
                }
            }
            QTest::mouseClick(confirmProperties ? properties->okbut() : properties->cancelbut(), Qt::LeftButton);
            return dialog.result();
        });
        Window()->PopupMenu()->findChild<QAction*>(QStringLiteral("EntityShuxingpopm"))->trigger();
        EXPECT_EQ(propertyDialogs, 1);
        // A bare font dialog without a colour list does not count.
        EXPECT_EQ(fontDialogs, 1);
    }

    // The property dialog's font dialog, for a look under Xvfb.
    static void ShotOnce(QDialog& dialog)
    {
        const QByteArray folder = qgetenv("SPE_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        dialog.show();
        QApplication::processEvents();
        dialog.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("property_font_dialog.png")));
    }
};

TEST_P(PropertyFontColour, RedChosenThroughPropertiesDrawsTheTextRedAndUndoBringsTheOldColourBack)
{
    AddSelected();
    // The text is drawn in its colour, and nothing else in the sheet is red.
    ASSERT_GT(Drawn(kGreen), 20);
    ASSERT_EQ(Drawn(kRed), 0);

    EditFontThroughProperties(FontAnswer::Red, true);
    const platform::FontValue* font = TextFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->color, kRed);
    // The rest of the font goes with it unchanged.
    EXPECT_EQ(font->Size(), 28);
    EXPECT_EQ(font->name, QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(font->Bold());
    EXPECT_GT(Drawn(kRed), 20);
    EXPECT_EQ(Drawn(kGreen), 0);

    QAction* undo = MenuItem(QStringLiteral("编辑"), QStringLiteral("撤消"));
    ASSERT_NE(undo, nullptr);
    undo->trigger();
    font = TextFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->color, kGreen);
    EXPECT_GT(Drawn(kGreen), 20);
    EXPECT_EQ(Drawn(kRed), 0);
}

TEST_P(PropertyFontColour, CancellingTheFontDialogOrThePropertyDialogChangesNothing)
{
    AddSelected();
    const QImage before = Window()->BackBuffer().copy();
    ASSERT_GT(Drawn(kGreen), 20);
    const int snapshots = Window()->UndoRing().Count();
    for (bool cancelFontDialog : {true, false}) {
        SCOPED_TRACE(cancelFontDialog);
        if (cancelFontDialog)
            EditFontThroughProperties(FontAnswer::RedThenCancel, true);
        else
            EditFontThroughProperties(FontAnswer::Red, false);
        const platform::FontValue* font = TextFont();
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->color, kGreen);
        EXPECT_TRUE(Window()->BackBuffer() == before);
        EXPECT_EQ(Window()->UndoRing().Count(), snapshots);
    }
}

INSTANTIATE_TEST_SUITE_P(FontButtons, PropertyFontColour, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FontColourCase>& info) {
                             return info.index == 0 ? std::string("FlowchartBox") : std::string("AxisMark");
                         });

}  // namespace
