#pragma once
#include <QObject>
#include <QPointer>

class QWidget;

// The app's lifecycle as the main window shows it: shown and active is resumed, shown but not
// active is inactive, minimised or hidden (to the tray) is hidden and then paused. States are
// passed through in order, one changed() each, so going from resumed to paused announces
// inactive, hidden and paused, and coming back announces hidden, inactive and resumed.
class AppLifecycle : public QObject {
    Q_OBJECT
public:
    enum class State { resumed, inactive, hidden, paused };
    Q_ENUM(State)

    explicit AppLifecycle(QObject *parent = nullptr);

    State state() const { return m_state; }

    // Follows `window` from now on; its current look sets the state without an announcement.
    void watch(QWidget *window);
    // What the window looks like now; tests drive the object through this.
    void update(bool shown, bool minimized, bool active);

signals:
    void changed(AppLifecycle::State state);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static State target(bool shown, bool minimized, bool active);
    void evaluate();

    QPointer<QWidget> m_window;
    State m_state = State::resumed;
};
