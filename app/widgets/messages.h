#pragma once
#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <chrono>

class QLabel;
class QTimer;
class QWidget;

// The window's message bar: one short message at a time, floating at the bottom of the host
// widget (the root navigator, which installs it), above its pages and dialogs. A new message
// takes the place of the one showing; each closes by itself after the display time.
class MessageHost : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDisplayTime{4000};

    // Attaches a host to `widget` (a child object of it) and returns it; an existing one is
    // returned as is.
    static MessageHost *install(QWidget *widget);
    // The host attached to `widget` itself, or null.
    static MessageHost *find(const QWidget *widget);
    // The host of the nearest widget holding `context` (`context` included), or null.
    static MessageHost *lookup(const QWidget *context);

    void show(const QString &message, bool error);
    // Tests shorten it.
    void setDisplayTime(std::chrono::milliseconds time) { m_displayTime = time; }

    // The bar showing now (null when none), its text and kind.
    QFrame *bar() const { return m_bar; }
    QString text() const;
    bool isError() const { return m_error; }

    // Keeps the bar above overlays opened on the host after it.
    void raiseBar();

    // The part of the host that the bar stays inside while `area` is shown (a shell's page
    // area, so the bar never covers the sidebar's account row or the bottom bar); the whole
    // host without one, or while it is hidden. The bar is still the host's child, above its
    // dialogs.
    void setArea(QWidget *area);
    QWidget *area() const { return m_area; }
    // Where the bar goes now, in the host's coordinates.
    QRect barArea() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit MessageHost(QWidget *host);
    void dismiss();
    void place();

    QWidget *m_host;
    QPointer<QWidget> m_area;
    QPointer<QFrame> m_bar;
    QLabel *m_text = nullptr;
    QTimer *m_timer;
    std::chrono::milliseconds m_displayTime = kDisplayTime;
    bool m_error = false;
};

// Shows `message` at the bottom of the window holding `context`: a check mark in a circle, or
// a warning sign when `error` is true (the only difference). Does nothing when no message host
// holds `context`.
void showMessage(const QWidget *context, const QString &message, bool error = false);
