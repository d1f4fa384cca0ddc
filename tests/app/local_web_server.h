// A small HTTP server of the tests' own on 127.0.0.1: fixed replies by
// path, errors, replies too large, and replies that never come. It runs on
// the test's thread, so the test must let events run while it waits.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>

namespace apptest {

// Lets events run until `done` holds; false when the time ran out.
inline bool WaitFor(const std::function<bool()>& done, int milliseconds = 30000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class LocalWebServer {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/plain";
        bool stall = false;       // read the request, answer nothing, keep the line open
        bool sendLength = true;   // false: the body ends when the line closes
        QByteArray location;      // a Location header (redirects)
    };

    LocalWebServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] { Accept(); });
    }
    ~LocalWebServer()
    {
        for (const QPointer<QTcpSocket>& socket : open_)
            if (socket)
                socket->abort();
    }

    // "http://127.0.0.1:<port>/"
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort()); }
    QString Url(const QString& path) const { return Base() + path; }

    void Serve(const QString& path, const QByteArray& body, const QByteArray& contentType = "text/plain")
    {
        Reply reply;
        reply.body = body;
        reply.contentType = contentType;
        replies_.insert(Normal(path), reply);
    }
    void Serve(const QString& path, const Reply& reply) { replies_.insert(Normal(path), reply); }
    void Stall(const QString& path)
    {
        Reply reply;
        reply.stall = true;
        replies_.insert(Normal(path), reply);
    }

    // Paths asked for, in order, with runs of slashes made one.
    QStringList Requests() const { return requests_; }
    int Count(const QString& path) const { return requests_.count(Normal(path)); }

private:
    static QString Normal(QString path)
    {
        if (!path.startsWith(u'/'))
            path.prepend(u'/');
        return path.replace(QRegularExpression(QStringLiteral("/{2,}")), QStringLiteral("/"));
    }

    void Accept()
    {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            open_.append(socket);
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
                buffer->remove(0, end + 4);
                const QString path = Normal(first.size() > 1 ? QString::fromUtf8(first.at(1)) : QString());
                requests_.append(path);
                Answer(socket, replies_.value(path, Missing()));
            });
        }
    }

    static Reply Missing()
    {
        Reply reply;
        reply.status = 404;
        reply.body = "not here";
        return reply;
    }

    static void Answer(QTcpSocket* socket, const Reply& reply)
    {
        if (reply.stall)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
        head += "Content-Type: " + reply.contentType + "\r\n";
        if (reply.sendLength)
            head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        if (!reply.location.isEmpty())
            head += "Location: " + reply.location + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head + reply.body);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QString, Reply> replies_;
    QStringList requests_;
    QList<QPointer<QTcpSocket>> open_;
};

}  // namespace apptest
