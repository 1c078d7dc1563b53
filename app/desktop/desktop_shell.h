#pragma once
#include "core/app_context.h"

#include <QObject>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

class Preferences;
class QAction;
class QMenu;
class QSystemTrayIcon;
class QThreadPool;
class QTimer;

namespace platform {
class Autostart;
}

// Makes the app a tray application: prepares the main window the host created hidden and
// shows it unless started hidden, keeps an icon with a menu in the notification area, turns
// the window's close button into hiding it, quits in order (asking first, stopping the
// tracker, removing the icon, closing the window, ending the event loop), and keeps the
// current user's start-with-the-system entry.
//
// Closing hides the window only while the app itself decides: once the system's session is
// ending (log-off, shut-down) or the application is asked to quit, close requests go
// through, so the session is never held up by the tray.
//
// Without a system tray nothing could bring a hidden window back: closing the window then
// quits (asking first, as the tray's Quit does), a hidden start shows the window, and a tray
// that goes away while the window is hidden brings the window back.
class DesktopShell : public QObject, public DesktopWindow {
    Q_OBJECT
public:
    static constexpr const char *kAutostartSetKey = "autostart_set";
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 820;
    static constexpr int kMinWidth = 420;
    static constexpr int kMinHeight = 600;
    static constexpr std::chrono::milliseconds kAttentionTime{600};
    // How often a hidden window looks whether the tray is still there.
    static constexpr std::chrono::milliseconds kTrayWatchTime{3000};

    explicit DesktopShell(QObject *parent = nullptr);
    ~DesktopShell() override;

    // Set once by the entry; a hook that is not set is skipped. confirmQuit answering
    // anything but true keeps the app running; a failing beforeQuit does not stop the quit.
    std::function<QCoro::Task<bool>()> confirmQuit;
    std::function<QCoro::Task<>()> beforeQuit;
    // Called synchronously each time the system's session ends, the application is asked to
    // quit from outside or is about to quit: saves what must survive the process, and must
    // not wait for anything.
    std::function<void()> onSessionEnd;

    // Prepares `window` (not owned) and the tray; shows the window unless `hidden`.
    QCoro::Task<> init(QWidget *window, bool hidden);
    // Called before init by a start-up that builds the first screen after it: init then
    // prepares the window but leaves the showing it would do to releaseFirstShow(), so that
    // no empty window is ever on screen.
    void holdFirstShow() { m_holdFirstShow = true; }
    void releaseFirstShow();
    // Shows the window, restored when minimised, and gives it the focus.
    QCoro::Task<> show() override;
    // show(), then keeps the window on top for a moment.
    QCoro::Task<> attention();
    // Completes only when quitting was refused (or a quit is already on its way); otherwise
    // the event loop ends with exit code 0.
    QCoro::Task<> quit();
    // The tracker's tray hook: the on or off icon, then the tooltip. Never fails.
    QCoro::Task<> setTracking(bool active, QString tooltip);
    // The window's close request: hides it while there is a tray (the process and the tray go
    // on); quits otherwise.
    void onWindowClose();
    // Whether the desktop has a system tray now (QSystemTrayIcon's answer unless set).
    bool trayAvailable() const;
    void setTrayAvailable(std::function<bool()> available) { m_trayAvailable = std::move(available); }
    void setTrayWatchTime(std::chrono::milliseconds time);

    // The window's frame rectangle for a wanted client size on a screen's available area:
    // the client as large as wanted, no larger than the area leaves once the frame is
    // counted nor smaller than `minimum`, the frame centred in the area and its top left
    // never outside it.
    static QRect fitInArea(const QRect &area, const QMargins &frame, QSize wanted, QSize minimum);
    // The system's session is ending: close requests go through from now on, and
    // onSessionEnd runs.
    void endSession();

    // The entry's reads and changes run one at a time, in call order, so the last change
    // asked for is the one the system keeps, and a read sees every change asked before it.
    // Never fails: any problem reads as not set.
    QCoro::Task<bool> startsWithWindows() override;
    // Throws when the entry cannot be written, or is still there after turning it off.
    QCoro::Task<> setStartWithWindows(bool on) override;
    // The first successful add per user profile sets `autostart_set`; failures are debug
    // lines, and the next call tries again.
    QCoro::Task<> addStartWithSystemOnce() override;

    // The preference store for `autostart_set` (not owned).
    void setPreferences(Preferences *prefs) { m_prefs = prefs; }
    // Where the start-with-the-system entry lives, and the program it starts.
    void setAutostart(std::string programPath, std::string place = {});
    // Ends the event loop at the end of a quit (QCoreApplication::exit unless set).
    void setExit(std::function<void(int)> exit) { m_exit = std::move(exit); }
    // The folder holding tray/tray_on.ico and tray/tray_off.ico (":/assets" unless set).
    void setIconFolder(QString folder) { m_iconFolder = std::move(folder); }
    void setAttentionTime(std::chrono::milliseconds time) { m_attentionTime = time; }
    // Runs on the worker just before each change of the entry (suites hold a change there).
    void setBeforeChange(std::function<void(bool on)> hook) { m_beforeChange = std::move(hook); }

    QWidget *window() const { return m_window; }
    QSystemTrayIcon *trayIcon() const { return m_tray; }
    QMenu *trayMenu() const { return m_menu.get(); }
    bool trayReady() const { return m_trayReady; }
    bool isQuitting() const { return m_quitting; }
    // The icon file shown now (relative to the icon folder); empty before the first set.
    QString trayIconFile() const { return m_iconFile; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyWindowOptions();
    // Moves and shrinks the window so its frame lies within its screen's available area.
    void keepOnScreen();
    void watchTray();
    QCoro::Task<> moveOldStartEntry();
    const platform::Autostart &autostart();

    QPointer<QWidget> m_window;
    QSystemTrayIcon *m_tray = nullptr;
    std::unique_ptr<QMenu> m_menu;
    QAction *m_openAction = nullptr;
    QAction *m_quitAction = nullptr;
    Preferences *m_prefs = nullptr;
    std::unique_ptr<platform::Autostart> m_autostart;
    // The entry's one worker; going, it waits for a job still running (jobs hold copies only).
    std::unique_ptr<QThreadPool> m_autostartPool;
    std::function<void(bool)> m_beforeChange;
    std::function<void(int)> m_exit;
    QString m_iconFolder = QStringLiteral(":/assets");
    QString m_iconFile;
    std::chrono::milliseconds m_attentionTime = kAttentionTime;
    std::function<bool()> m_trayAvailable;
    QTimer *m_trayWatch = nullptr;
    std::chrono::milliseconds m_trayWatchTime = kTrayWatchTime;
    // The first show still has to check the frame the window manager gave it.
    bool m_framePending = true;
    bool m_trayReady = false;
    bool m_holdFirstShow = false;
    bool m_firstShowHeld = false;
    bool m_quitting = false;
    // Close requests reach the window (the session ends, or the app quits).
    bool m_letClose = false;
};
