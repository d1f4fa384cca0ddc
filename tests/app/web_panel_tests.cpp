/*
 * Checks how the web panel loads pages, first on a panel alone and then on the two panels inside
 * the main window, and which settings values count as a site address. Most tests register replies
 * on a local web server, attach signal spies, call Navigate and then wait for a signal or a
 * visible effect, because loading runs through the event loop. Replies and spies have to be in
 * place before Navigate, or an early signal would be missed. The main window tests share a fixture
 * whose settings file is written before the window that should use it is built.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/main_window.h"
#include "app/web_access.h"
#include "app/web_panel.h"
#include "app_test_support.h"
#include "local_web_server.h"
#include "platform/user_messages.h"

namespace {

using apptest::WaitFor;

// Encodes a solid 40 x 40 picture in memory, so a picture drawn at full size gives 1600 pixels of
// exactly this colour.
QByteArray Png(QColor colour)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Renders the widget into an image and counts exact colour matches. The mask drops the top byte,
// so alpha plays no part; blended edge pixels do not count.
int CountPixels(QWidget& widget, QRgb colour)
{
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return count;
}

TEST(WebPanel, ShowsThePageWithPicturesOfItsHostOnly)
{
    apptest::LocalWebServer server;
    QTemporaryDir folder;
    const QString red = folder.filePath(QStringLiteral("red.png"));
    {
        QFile file(red);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Png(Qt::red));
    }
    // The same picture under a relative name in the working folder.
    const QString previous = QDir::currentPath();
    // With the working folder moved here, a panel that looked up "red.png" on disk by its relative
    // name would find it and show red. No ASSERT follows this one, so the last line of the test is
    // reached and puts the folder back for later tests.
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    server.Serve(QStringLiteral("blue.png"), Png(Qt::blue), "image/png");
    server.Serve(QStringLiteral("green.png"), Png(Qt::green), "image/png");
    // Only blue.png belongs to the page's own host. Red is offered twice, by file address and by
    // relative name, and green comes from the same port under the host name localhost, which
    // counts as another host.
    const QByteArray page = "<html><body><p>横幅文字</p>"
                            "<img src=\"blue.png\" width=\"40\" height=\"40\">"
                            "<img src=\"" + QUrl::fromLocalFile(red).toEncoded() + "\" width=\"40\" height=\"40\">"
                            "<img src=\"red.png\" width=\"40\" height=\"40\">"
                            "<img src=\"http://localhost:" + QByteArray::number(QUrl(server.Base()).port()) +
                            "/green.png\" width=\"40\" height=\"40\">"
                            "</body></html>";
    server.Serve(QStringLiteral("page.html"), page, "text/html; charset=utf-8");

    TWebPanel panel;
    panel.resize(400, 80);
    panel.show();
    QSignalSpy complete(&panel, &TWebPanel::NavigationComplete);
    QSignalSpy failed(&panel, &TWebPanel::NavigationError);
    panel.Navigate(server.Url(QStringLiteral("page.html")));
    EXPECT_TRUE(WaitFor([&] { return complete.count() == 1; }));
    EXPECT_TRUE(panel.toPlainText().contains(QStringLiteral("横幅文字")));
    // Waited for apart from the page, since a picture may be drawn after the navigation is
    // complete. More than 1000 of the 1600 pixels means that most of the picture is painted.
    EXPECT_TRUE(WaitFor([&] { return CountPixels(panel, qRgb(0, 0, 255)) > 1000; }));
    // Read only once blue is on the screen, so a panel that has not drawn its pictures yet cannot
    // pass.
    EXPECT_EQ(CountPixels(panel, qRgb(255, 0, 0)), 0);
    EXPECT_EQ(CountPixels(panel, qRgb(0, 255, 0)), 0);
    // The request itself must not be sent; a picture fetched and then left out would fail here.
    // The refused pictures also leave the navigation without an error.
    EXPECT_EQ(server.Count(QStringLiteral("green.png")), 0);
    EXPECT_EQ(failed.count(), 0);
    QDir::setCurrent(previous);
}

TEST(WebPanel, ReadsPagesInUtf8AndCodePage936)
{
    apptest::LocalWebServer server;
    // "横幅" in code page 936, once declared and once not.
    server.Serve(QStringLiteral("gb.html"),
                 "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"></head>"
                 "<body>\xBA\xE1\xB7\xF9</body></html>",
                 "text/html");
    // Nothing declares a charset here or in the next page, so the panel has to tell them apart by
    // their bytes: BA cannot start a character in UTF-8, which leaves code page 936.
    server.Serve(QStringLiteral("plain-gb.html"), "<p>\xBA\xE1\xB7\xF9</p>", "text/html");
    server.Serve(QStringLiteral("utf8.html"), QStringLiteral("<p>横幅</p>").toUtf8(), "text/html");
    for (const QString& page : {QStringLiteral("gb.html"), QStringLiteral("plain-gb.html"), QStringLiteral("utf8.html")}) {
        // A new panel for each page keeps the signal count at one and leaves no text of the page
        // before.
        TWebPanel panel;
        QSignalSpy complete(&panel, &TWebPanel::NavigationComplete);
        panel.Navigate(server.Url(page));
        EXPECT_TRUE(WaitFor([&] { return complete.count() == 1; })) << page.toStdString();
        EXPECT_EQ(panel.toPlainText().trimmed(), QStringLiteral("横幅")) << page.toStdString();
    }
}

TEST(WebPanel, FollowsARedirectWithinItsHost)
{
    apptest::LocalWebServer server;
    apptest::LocalWebServer::Reply moved;
    moved.status = 301;
    // A path without a host, to be resolved against the address that was asked for.
    moved.location = "/news/today.html";
    server.Serve(QStringLiteral("webTj/kvsgpmtZS.asp"), moved);
    server.Serve(QStringLiteral("news/today.html"), "<p>today</p>", "text/html");
    TWebPanel panel;
    QSignalSpy complete(&panel, &TWebPanel::NavigationComplete);
    // The banner address is built with a doubled slash after webTj, yet the reply registered with
    // a single slash answers it.
    panel.Navigate(app::BannerAddress(server.Base()));
    EXPECT_TRUE(WaitFor([&] { return complete.count() == 1; }));
    EXPECT_EQ(panel.toPlainText().trimmed(), QStringLiteral("today"));
}

TEST(WebPanel, FailuresAreNavigationErrors)
{
    apptest::LocalWebServer server;
    QByteArray large = "<html><body>";
    // The loop ends on the first size above the limit, so the page is too large by less than one
    // paragraph.
    while (large.size() <= app::kWebReplyLimit)
        large += "<p>a banner page that has grown far too large</p>";
    server.Serve(QStringLiteral("large.html"), large, "text/html");
    server.Stall(QStringLiteral("stalled.html"));
    apptest::LocalWebServer::Reply elsewhere;
    elsewhere.status = 302;
    // The target exists on this same server and is served below. Following the redirect would
    // therefore succeed, and only the change of host name can make this case fail.
    elsewhere.location = "http://localhost:" + QByteArray::number(QUrl(server.Base()).port()) + "/page.html";
    server.Serve(QStringLiteral("moved.html"), elsewhere);
    server.Serve(QStringLiteral("page.html"), "<p>moved here</p>", "text/html");

    const std::vector<std::pair<const char*, QString>> cases = {
        {"missing", server.Url(QStringLiteral("missing.html"))},
        {"too large", server.Url(QStringLiteral("large.html"))},
        {"stalled", server.Url(QStringLiteral("stalled.html"))},
        {"redirected to another host", server.Url(QStringLiteral("moved.html"))},
        {"a file", QUrl::fromLocalFile(QDir::tempPath()).toString()},
        {"not an address", QStringLiteral("kvsgpmtZS.asp")},
    };
    for (const auto& [label, address] : cases) {
        TWebPanel panel;
        // Keeps the stalled page from holding up the test: its failure has to come from this
        // limit.
        panel.SetTimeout(300);
        QSignalSpy failed(&panel, &TWebPanel::NavigationError);
        QSignalSpy complete(&panel, &TWebPanel::NavigationComplete);
        // Some addresses can be refused before any request is made, so the error may come during
        // this call; the spies above are already listening.
        panel.Navigate(address);
        EXPECT_TRUE(WaitFor([&] { return failed.count() == 1; })) << label;
        EXPECT_EQ(complete.count(), 0) << label;
        EXPECT_TRUE(panel.toPlainText().isEmpty()) << label;
    }
}

TEST(WebPanel, LinksOpenOnlyWebAddresses)
{
    TWebPanel panel;
    QStringList opened;
    // Takes the place of the real opener, so the test starts no browser and records the addresses
    // in order.
    panel.SetOpener([&](const QString& address) {
        opened << address;
        return true;
    });
    // The outcome of this load does not matter. It gives the panel an address against which the
    // relative link is resolved.
    panel.Navigate(QStringLiteral("http://127.0.0.1:1/webTj//kvsgpmtZS.asp"));
    // The signal is emitted directly in place of a mouse click, and the opener is expected to have
    // run by the time emit returns.
    emit panel.anchorClicked(QUrl(QStringLiteral("news.html")));
    emit panel.anchorClicked(QUrl(QStringLiteral("file:///usr/bin/xterm")));
    emit panel.anchorClicked(QUrl(QStringLiteral("https://other.test/a")));
    // The file link is dropped, while the link to another host is opened: the host rule for
    // pictures and redirects does not hold for links. "news.html" replaces the last part of the
    // address and keeps the doubled slash.
    EXPECT_EQ(opened, QStringList({QStringLiteral("http://127.0.0.1:1/webTj//news.html"),
                                   QStringLiteral("https://other.test/a")}));
}

// The main window's banner in the cool bar and the bottom panel.
class BannerTest : public ::testing::Test {
protected:
    void Configure(const QString& base)
    {
        data_.Write(QStringLiteral("kvpmtIniFile.INI"), QStringLiteral("[update]\r\naddress=%1\r\n").arg(base).toUtf8());
    }
    std::unique_ptr<Tmainfm> Show()
    {
        auto main = std::make_unique<Tmainfm>();
        main->show();
        return main;
    }

    // The window is a local of the test body, so it is destroyed before the data folder, the
    // server and the recorder.
    apptest::ScopedDataFolder data_;
    apptest::LocalWebServer server_;
    platform::MessageRecorder messages_{platform::MessageResult::No};
};

TEST_F(BannerTest, ShowsTheSitesBannerPage)
{
    server_.Serve(QStringLiteral("webTj/kvsgpmtZS.asp"), "<p>新版本发布</p>", "text/html; charset=utf-8");
    Configure(server_.Base());
    auto main = Show();
    TWebPanel* banner = main->webMainGg();
    ASSERT_EQ(banner, main->findChild<TWebPanel*>(QStringLiteral("webMainGg")));
    EXPECT_TRUE(WaitFor([&] { return banner->toPlainText().contains(QStringLiteral("新版本发布")); }));
    EXPECT_GT(banner->height(), 0);
    EXPECT_EQ(banner->Address().toString(), server_.Base() + QStringLiteral("/webTj//kvsgpmtZS.asp"));
    EXPECT_FALSE(main->webPmtGg()->isVisibleTo(main.get()));
    // Exactly one request: the banner is loaded once and the hidden bottom panel asks for nothing.
    // The server lists a single slash although the panel's address keeps two.
    EXPECT_EQ(server_.Requests(), QStringList({QStringLiteral("/webTj/kvsgpmtZS.asp")}));
}

TEST_F(BannerTest, AFailingPageCollapsesItsPanel)
{
    Configure(server_.Base());  // the page is missing: 404
    auto main = Show();
    EXPECT_TRUE(WaitFor([&] { return main->webMainGg()->height() == 0; }));

    QSignalSpy failed(main->webPmtGg(), &TWebPanel::NavigationError);
    main->webPmtGg()->Navigate(server_.Url(QStringLiteral("missing.asp")));
    EXPECT_TRUE(WaitFor([&] { return failed.count() == 1; }));
    // The bottom panel collapses in width, the banner in height. The width is read without a
    // further wait, so it must be zero by the time the error has been seen.
    EXPECT_EQ(main->webPmtGg()->width(), 0);
}

TEST_F(BannerTest, NoSiteAddressCollapsesTheBannerAndTheBrandingFileSkipsIt)
{
    {
        // The scope destroys this window before the settings are written, so the second window
        // starts afresh.
        auto main = Show();
        EXPECT_EQ(main->webMainGg()->height(), 0);
        EXPECT_TRUE(main->webMainGg()->Address().isEmpty());
    }
    Configure(server_.Base());
    data_.Write(QStringLiteral("kvsoftname.ini"), "[softname]\r\nname=x\r\n");
    auto main = Show();
    EXPECT_TRUE(main->webMainGg()->Address().isEmpty());
    // With the branding file the banner keeps its height though it loads nothing, unlike the case
    // without a site address.
    EXPECT_GT(main->webMainGg()->height(), 0);
    // Lets a request that is already queued go out, so that the empty list means more than not
    // having waited.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server_.Requests().isEmpty());
}

TEST(SiteAddress, OnlyAnHttpRootFromTheSettingsFileCounts)
{
    apptest::ScopedDataFolder data;
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("http://site.test"), QStringLiteral("http://site.test/")},
        {QStringLiteral("https://site.test/soft/"), QStringLiteral("https://site.test/soft/")},
        {QStringLiteral(""), QString()},
        {QStringLiteral("site.test"), QString()},
        {QStringLiteral("file:///srv/site/"), QString()},
        {QStringLiteral("ftp://site.test/"), QString()},
        {QStringLiteral("http://site.test/?q=1"), QString()},
    };
    EXPECT_EQ(app::SiteBaseAddress(), QString());  // no settings file
    for (const auto& [value, expected] : cases) {
        data.Write(QStringLiteral("kvpmtIniFile.INI"), QStringLiteral("[update]\r\naddress=%1\r\n").arg(value).toUtf8());
        EXPECT_EQ(app::SiteBaseAddress(), expected) << value.toStdString();
    }
}

}  // namespace
