#pragma once
// End-to-end pieces: the stand-in program in a child process, and the real client started
// through its entry on a window of its own, in a profile folder of its own. Both are reusable
// for longer walks through the app; everything waits by polling with the event loop running.
#include "core/preferences.h"
#include "core/secure_store.h"
#include "desktop/desktop_shell.h"
#include "main.h"
#include "widgets/page_header.h"
#include "widgets/form_field.h"
#include "screens/shared/login_screen.h"
#include "support/tasks.h"
#include "widgets/loader.h"
#include "widgets/navigator.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QSaveFile>
#include <QTest>
#include <memory>
#include <optional>

namespace e2e {

constexpr int kStartMs = 15000; // the stand-in or the client coming up
constexpr int kStepMs = 10000;  // one request and the screen change after it

// The token as the system's secure store holds it now (what a later start would find).
inline std::optional<QString> storedToken()
{
    const auto store = SecureStore::createDefault();
    return finish(store->read(QStringLiteral("auth_token")), kStepMs).value.value_or(std::nullopt);
}

inline bool clearStoredToken()
{
    const auto store = SecureStore::createDefault();
    return finish(store->remove(QStringLiteral("auth_token")), kStepMs).value.value_or(false);
}

struct StandinOptions {
    QString now;                // "--now": an ISO-8601 moment; empty: the real time
    bool officeCheck = false;   // keep the company's office-network check
    // The demo's head count: the named five and a few more are all the suites use, and the
    // full company takes several seconds to build under the sanitizers.
    int people = 12;
};

// The stand-in program (QV_STANDIN_BIN) on a free loopback port, its state in `dataFile`.
class Standin {
public:
    ~Standin() { stop(); }

    bool start(const QString &dataFile, const StandinOptions &options = {})
    {
        const QString program = qEnvironmentVariable("QV_STANDIN_BIN");
        if (program.isEmpty()) {
            qWarning("QV_STANDIN_BIN is not set");
            return false;
        }
        QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dataFile,
                         QStringLiteral("--quiet")};
        if (!options.now.isEmpty())
            args << QStringLiteral("--now") << options.now;
        if (!options.officeCheck)
            args << QStringLiteral("--no-location-check");
        args << QStringLiteral("--people") << QString::number(options.people);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, args);
        if (!m_process.waitForStarted(kStartMs))
            return false;
        if (!QTest::qWaitFor([this] { return m_process.canReadLine() || m_process.state() != QProcess::Running; },
                             kStartMs))
            return false;
        const QByteArray line = m_process.readLine().trimmed();
        const QByteArray prefix = "listening on ";
        if (!line.startsWith(prefix)) {
            qWarning("stand-in said: %s", line.constData());
            return false;
        }
        m_base = QString::fromUtf8(line.mid(prefix.size()));
        return true;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    // Such as http://127.0.0.1:40123/app/api
    QString base() const { return m_base; }

private:
    QProcess m_process;
    QString m_base;
};

// Points this process's data and config folders at `profile`. Windows takes them from the
// shell's known folders, never from the environment: there the application's name carries
// the profile, so each profile still has a storage folder (and secure store file) of its own.
inline void useProfile(const QString &profile)
{
    qputenv("XDG_DATA_HOME", QDir(profile).filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(profile).filePath(QStringLiteral("config")).toUtf8());
#ifdef Q_OS_WIN
    const QByteArray key = QDir::cleanPath(QFileInfo(profile).absoluteFilePath()).toUtf8();
    QCoreApplication::setApplicationName(
        QStringLiteral("Quorvane-") + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(12)));
#endif
}

// One start of the client: a window of its own, the entry run on it, and the profile's
// folders in the environment while it lives. Ending it tears every object of the run down,
// so a second Client on the same profile is a second start of the program.
class Client {
public:
    // `profile` holds the data (preferences) and config (autostart) folders; `base` is
    // written into the preferences before the entry reads them.
    bool start(const QString &profile, const QString &base, const QStringList &args = {})
    {
        useProfile(profile);
        if (!base.isEmpty()) {
            Preferences prefs(Preferences::defaultFilePath());
            if (!prefs.setString(QStringLiteral("api_base"), base))
                return false;
        }
        m_window = std::make_unique<QMainWindow>();
        appMain(m_window.get(), args);
        return QTest::qWaitFor([this] { return gate() != nullptr; }, kStartMs);
    }

    ~Client() { end(); }

    void end()
    {
        if (!m_window)
            return;
        // The run's desktop services go with its window.
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    QMainWindow *window() const { return m_window.get(); }
    QuorvaneApp *app() const { return m_window ? qobject_cast<QuorvaneApp *>(m_window->centralWidget()) : nullptr; }
    RootGate *gate() const { return app() ? app()->gate() : nullptr; }
    std::optional<RootGate::Kind> kind() const
    {
        return gate() ? std::optional<RootGate::Kind>(gate()->kind()) : std::nullopt;
    }
    // The gate's current screen as T, or null.
    template <typename T>
    T *screen() const { return gate() ? qobject_cast<T *>(gate()->screen()) : nullptr; }

    // Waits for the gate to show `kind`.
    bool waitFor(RootGate::Kind kind, int timeoutMs = kStepMs) const
    {
        return QTest::qWaitFor([&] { return this->kind() == kind; }, timeoutMs);
    }

    // Types into the sign-in page and presses "Sign in"; the sign-in page must be showing.
    bool submitSignIn(const QString &login, const QString &password)
    {
        LoginScreen *page = nullptr;
        if (!QTest::qWaitFor([&] { return (page = screen<LoginScreen>()) && page->isVisible(); }, kStartMs)) {
            qWarning("the sign-in page is not showing");
            return false;
        }
        type(page->emailField(), login);
        type(page->passwordField(), password);
        QPushButton *button = page->signInButton();
        if (!button->isEnabled() || button->text() != QLatin1String("Sign in")) {
            qWarning() << "the sign-in button is not ready:" << button->isEnabled() << button->text();
            return false;
        }
        button->click();
        return true;
    }

    // Signs in and waits for the screen the gate puts up next.
    bool signIn(const QString &login, const QString &password, RootGate::Kind expected = RootGate::Kind::employee)
    {
        return submitSignIn(login, password) && waitFor(expected);
    }

    static void type(FormField *field, const QString &text)
    {
        field->edit()->clear();
        QTest::keyClicks(field->edit(), text);
    }

private:
    std::unique_ptr<QMainWindow> m_window;
};

} // namespace e2e
