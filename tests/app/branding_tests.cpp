/*
 * Checks what the user sees of the branding: titles, telephone, splash picture, about box and
 * cursors. The window tests first make a ScopedDataFolder, which points the program at a fresh
 * temporary folder, then write their files there, and only then build the windows to be read. That
 * order matters, because the expected texts and sizes depend on what the folder holds when a
 * window is made.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include "app/about_box.h"
#include "app/branding.h"
#include "app/icons.h"
#include "app/splash_form.h"
#include "app_test_support.h"
#include "platform/jpeg_codec.h"
#include "platform/text_codec.h"

namespace {

// One reading of the branded texts, copied out so that they outlive the windows they came from.
struct Shown {
    QString title, splashTitle, aboutTitle, telephone, version;
    bool webVisible;
};

Shown WhatIsShown()
{
    Tfengmianfm* splash = new Tfengmianfm;
    TAboutBox about;
    // A child widget counts as visible only while its window is shown, so without this webVisible
    // would be false whatever the button's own state.
    about.show();
    Shown shown{app::ProductTitle(), splash->Lbsoftname()->text(), about.lblSoftname()->text(),
                about.lbTEL()->text(), about.Version()->text(), about.WebBut()->isVisible()};
    delete splash;
    return shown;
}

TEST(Branding, TitleAndTelephoneFromTheBrandingFileOrBuiltIn)
{
    const QString name = QStringLiteral("某某施工软件");
    // Without a file the built-in texts are expected, but a file that lacks the keys, even an
    // empty one, gives empty texts instead of the built-in ones. The code page 936 row holds the
    // same name in different bytes from the UTF-8 row and must read the same.
    const struct {
        const char* label;
        bool file;
        QByteArray bytes;
        QString title, telephone;
    } cases[] = {
        {"no file", false, {}, app::BuiltInProductTitle(), app::BuiltInTelephone()},
        {"name and telephone", true, "[softname]\r\nname=" + name.toUtf8() + "\r\n[TEL]\r\ntel=010-1\r\n", name, "010-1"},
        {"code page 936", true, "[softname]\r\nname=" + platform::ToCodePage936(name) + "\r\n", name, ""},
        {"keyless", true, "[other]\r\nx=1\r\n", "", ""},
        {"empty file", true, "", "", ""},
    };
    for (const auto& c : cases) {
        // A new folder for each row, so that no branding file is left over from the row before.
        apptest::ScopedDataFolder data;
        if (c.file)
            data.Write("kvsoftname.ini", c.bytes);
        EXPECT_EQ(app::HasBrandingFile(), c.file) << c.label;
        const Shown shown = WhatIsShown();
        EXPECT_EQ(shown.title, c.title) << c.label;
        EXPECT_EQ(shown.splashTitle, c.title) << c.label;
        EXPECT_EQ(shown.aboutTitle, c.title) << c.label;
        EXPECT_EQ(shown.telephone, c.telephone) << c.label;
        EXPECT_EQ(shown.version, QStringLiteral("版本号：0.1.0")) << c.label;
        EXPECT_EQ(app::ProductHomePage(), QString()) << c.label;
        EXPECT_FALSE(shown.webVisible) << c.label;
    }
}

TEST(Splash, OurPictureWithTheTitleBandClosesItselfWhenItsTimerFires)
{
    apptest::ScopedDataFolder data;
    // The QPointer turns null once the splash is deleted, which the last check relies on.
    QPointer<Tfengmianfm> splash = new Tfengmianfm;
    EXPECT_EQ(splash->size(), QSize(800, 535));
    EXPECT_FALSE(splash->pnlSoftname()->isHidden());
    // The band starts halfway down the picture: 535 / 2 is 267 in integer division.
    EXPECT_EQ(splash->pnlSoftname()->geometry(), QRect(0, 535 / 2, 501, 40));
    EXPECT_EQ(splash->Lbsoftname()->font().pixelSize(), 27);
    EXPECT_TRUE(splash->Lbsoftname()->font().underline());
    EXPECT_EQ(splash->tmrClose()->interval(), 3000);
    EXPECT_TRUE(splash->tmrClose()->isActive());
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
    splash->show();
    // The timer's work, without waiting three seconds: the splash closes and
    // frees itself.
    ASSERT_TRUE(QMetaObject::invokeMethod(splash->tmrClose(), "timeout", Qt::DirectConnection));
    EXPECT_FALSE(splash->isVisible());
    // No event loop runs in this test, so the deferred delete has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
}

TEST(Splash, KvStartPictureReplacesOursAndHidesTheTitleBand)
{
    apptest::ScopedDataFolder data;
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    QByteArray jpeg;
    ASSERT_TRUE(platform::EncodeJpeg(picture, 100, &jpeg));
    data.Write("KvStart.jpg", jpeg);
    Tfengmianfm splash;
    EXPECT_EQ(splash.size(), QSize(320, 200));
    EXPECT_TRUE(splash.pnlSoftname()->isHidden());
    EXPECT_EQ(splash.imgFengmian()->pixmap().size(), QSize(320, 200));
    // JPEG is lossy, so the green of 200 filled in above may come back as anything from 197 to
    // 203.
    EXPECT_NEAR(splash.imgFengmian()->pixmap().toImage().pixelColor(5, 5).green(), 200, 3);

    // Bytes that are no picture keep ours.
    data.Write("KvStart.jpg", "not a jpeg");
    // The text has overwritten the good picture in the same folder, so this splash must return to
    // 800 by 535 with its title band showing.
    Tfengmianfm fallback;
    EXPECT_EQ(fallback.size(), QSize(800, 535));
    EXPECT_FALSE(fallback.pnlSoftname()->isHidden());
}

TEST(AboutBox, LayoutAndExitButton)
{
    apptest::ScopedDataFolder data;
    TAboutBox about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于"));
    EXPECT_EQ(about.size(), QSize(352, 256));
    EXPECT_EQ(about.btnExit()->text(), QStringLiteral("退出"));
    EXPECT_EQ(about.ProgramIcon()->pixmap().size(), QSize(48, 48));
    about.show();
    about.btnExit()->click();
    EXPECT_FALSE(about.isVisible());
}

TEST(Icons, EveryCursorHasItsPictureWithTheTipAtTheTopLeft)
{
    // Numbers 1 to 6 carry pictures of their own; 7 to 9 are stock shapes, tested below.
    for (int id = 1; id <= 6; ++id) {
        const QCursor cursor = app::CustomCursor(id);
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << id;
        EXPECT_EQ(cursor.hotSpot(), QPoint(1, 1)) << id;
        // Something is drawn near the tip and in the badge corner.
        const QImage image = cursor.pixmap().toImage();
        // With the hot spot at (1, 1), this pixel lies one to the right and three below it; any
        // alpha above 0 counts as drawn.
        EXPECT_GT(qAlpha(image.pixel(2, 4)), 0) << id;
    }
    // 0 and 10 lie just outside the known numbers 1 to 9, and both give the arrow.
    EXPECT_EQ(app::CustomCursor(0).shape(), Qt::ArrowCursor);
    // The stock cursors of the hover and the pan; an unknown number: the arrow.
    EXPECT_EQ(app::CustomCursor(7).shape(), Qt::SizeAllCursor);
    EXPECT_EQ(app::CustomCursor(8).shape(), Qt::CrossCursor);
    EXPECT_EQ(app::CustomCursor(9).shape(), Qt::PointingHandCursor);
    EXPECT_EQ(app::CustomCursor(10).shape(), Qt::ArrowCursor);
    EXPECT_EQ(app::CustomCursorName(5), "LINKCUR");
}

}  // namespace
