// Placeholder until the HTTP layer lands.
#include "http_server.h"

#include <QTcpServer>
#include <QTcpSocket>

QByteArray HttpRequest::header(const QByteArray &) const { return {}; }
bool HttpRequest::hasHeader(const QByteArray &) const { return false; }
QList<QPair<QString, QString>> HttpRequest::queryItems() const { return {}; }
QList<HttpPart> HttpRequest::parts() const { return {}; }
HttpResponder::HttpResponder(QTcpSocket *s) : m_socket(s) {}
HttpResponder::~HttpResponder() = default;
void HttpResponder::respond(int, const QByteArray &, const QByteArray &, const HttpHeaders &) {}
void HttpResponder::writeHead(int, const HttpHeaders &, qint64) {}
void HttpResponder::writeBody(const QByteArray &) {}
void HttpResponder::abort() {}
bool HttpResponder::isOpen() const { return false; }
HttpServer::HttpServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this)) {}
HttpServer::~HttpServer() = default;
bool HttpServer::listen(quint16 port, const QHostAddress &a) { return m_server->listen(a, port); }
quint16 HttpServer::port() const { return m_server->serverPort(); }
void HttpServer::close() { m_server->close(); }
void HttpServer::onConnection() {}
