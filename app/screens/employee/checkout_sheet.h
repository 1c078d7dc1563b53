#pragma once
#include "core/check_out_day.h"
#include "core/json_value.h"

#include <QString>
#include <QWidget>
#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>

class ApiException;
class BusyButton;
class KvRow;
class Pill;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class TodayScreen;

// What the office day will count as, the early-leaving reason, a report writer's check that
// something is handed in, and "Confirm check-out". Its figures are taken when it opens.
class CheckOutSheet : public QWidget {
    Q_OBJECT
public:
    // The day's figures (whose rules are core's) and what confirming does.
    struct Values : CheckOutDay {
        // Sends the check-out with the trimmed reason ("" for none); failures pass on.
        std::function<QCoro::Task<>(QString reason)> onSubmit;
    };

    explicit CheckOutSheet(Values values, QWidget *parent = nullptr);

    bool offDay() const { return m_values.offDay(); }
    bool early() const { return m_values.early(); }
    QString result() const { return m_values.result(); }
    bool missingReport() const { return m_values.missingReport(); }
    qint64 extraMinutes() const { return m_values.extraMinutes(); }
    qint64 words() const { return m_values.words(); }
    qint64 subTotal() const { return m_values.subTotal(); }

    // "Confirm check-out".
    QCoro::Task<> submit();

    QLineEdit *reasonEdit() const { return m_reason; }
    // The reason field's error; "" for none.
    QString error() const { return m_error; }
    bool reasonShown() const;
    BusyButton *confirmButton() const { return m_confirm; }
    Pill *resultPill() const { return m_pill; }
    // Every text the sheet shows, top to bottom (rows as "name: value").
    QStringList texts() const;

private:
    void setError(const QString &error);
    // The service's refusal: some ask for more on the sheet, others close it.
    void refused(const ApiException &error);

    Values m_values;
    QString m_error;
    bool m_reasonAsked = false; // the service asked for a reason the sheet did not expect
    Pill *m_pill = nullptr;
    QWidget *m_reasonBox = nullptr;
    QLineEdit *m_reason = nullptr;
    QLabel *m_errorLabel = nullptr;
    BusyButton *m_confirm = nullptr;
};

namespace CheckOut {

// The hero card's "Check out": saves pending work, opens the sheet, confirms a check-out.
// Does nothing while one is already running for the screen.
QCoro::Task<> run(TodayScreen &screen);
bool running(const TodayScreen &screen);
// The sheet's values for the screen's day as it stands.
CheckOutSheet::Values values(TodayScreen &screen);
// Sends the check-out (position when the day asks for an office check, reason when given)
// and writes the reply into the day.
QCoro::Task<> send(TodayScreen &screen, QString reason);

// How long a position may take at check-out; tests shorten it.
inline constexpr std::chrono::milliseconds kPositionLimit{10000};
void setPositionLimit(std::chrono::milliseconds limit);

} // namespace CheckOut
