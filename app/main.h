#pragma once
#include "core/session.h"

#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

class AppContext;
class Navigator;
class QMainWindow;
class QVBoxLayout;

// The app's entry: builds the shared objects and puts the root gate into `window`, which the
// host created hidden. `args` are the command-line arguments after the program name.
void appMain(QMainWindow *window, const QStringList &args);
// A later start of the program asked for the window: shows it, restored, in front. Before
// the desktop shell has the window, the start-up shows it even when started hidden.
void appBringForward(QMainWindow *window);

// Decides the whole screen from the session, and starts or stops the work that belongs to a
// signed-in user once per change of session state.
//
// The screen is replaced only when its kind changes: a notification that keeps the kind
// (a refreshed record, an unread count) keeps the same instance and its live pages. The
// start/stop job is queued after the event that changed the state, coalesced, and reads the
// state when it runs.
class RootGate : public QWidget {
    Q_OBJECT
public:
    enum class Kind { splash, login, changePassword, admin, employee };

    explicit RootGate(AppContext &ctx, QWidget *parent = nullptr);

    static Kind kindFor(const Session &session);
    Kind kind() const { return m_kind; }
    QWidget *screen() const { return m_screen; }

private:
    void onSessionChanged();
    void showKind(Kind kind);
    void runJob();
    // Desktop tracking follows the record: it starts once a non-administrator's record with
    // an id is held, and stops if the record becomes an administrator's.
    void followRecord();

    AppContext &m_ctx;
    QVBoxLayout *m_layout;
    std::optional<SessionState> m_builtState;
    bool m_jobQueued = false;
    bool m_signedInJobRan = false;
    qint64 m_trackedUserId = 0;
    Kind m_kind = Kind::splash;
    QWidget *m_screen = nullptr;
};

// The root component: owns the shared objects and the root navigator, whose first page is
// the root gate.
class QuorvaneApp : public QWidget {
    Q_OBJECT
public:
    QuorvaneApp(std::unique_ptr<AppContext> ctx, QWidget *parent = nullptr);
    // Every screen goes before the shared objects they hold.
    ~QuorvaneApp() override;

    AppContext &context() const { return *m_ctx; }
    Navigator *navigator() const { return m_navigator; }
    RootGate *gate() const { return m_gate; }

private:
    std::unique_ptr<AppContext> m_ctx;
    Navigator *m_navigator;
    RootGate *m_gate;
};
