#include "screens/admin/admin_attendance_forms.h"

#include "core/format.h"
#include "core/json.h"
#include "core/record.h"
#include "core/tasks.h"
#include "widgets/action.h"
#include "widgets/form_field.h"
#include "widgets/icons.h"
#include "widgets/layout.h"
#include "widgets/loader.h"
#include "widgets/overlay.h"
#include "widgets/picker_field.h"
#include "widgets/pickers.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <functional>

namespace {

constexpr int kAttendanceNoteLimit = 255;
const QString kRightNow = QStringLiteral("Right now");

PickerField *timePicker(const QString &label, QWidget *form)
{
    auto *field = new PickerField(label, Icons::schedule, form);
    field->setObjectName(QStringLiteral("qv_admin_time"));
    field->setValue(kRightNow);
    return field;
}

BusyButton *makeSubmit(const QString &label, QWidget *form)
{
    auto *button = new BusyButton(label, {}, std::nullopt, false, form);
    button->setObjectName(QStringLiteral("qv_admin_submit"));
    return button;
}

QString shown(const std::optional<QTime> &time) { return time ? Pickers::clockText(*time) : kRightNow; }

// Runs one request under guard and closes the form's sheet with true when it was taken.
// The replies carry nothing the board reads: success is the absence of a refusal.
QCoro::Task<> submitAttendance(QPointer<QWidget> form, Action::Send job, QString success)
{
    auto run = Action::run(form, Action::Busy{form.data(), "qv_admin_attendance_busy"}, job, success);
    const bool sent = co_await std::move(run);
    if (!alive(form) || !sent)
        co_return;
    if (Overlay *sheet = Overlay::of(form))
        sheet->close(JsonValue(true));
}

} // namespace

AdminCheckInForm::AdminCheckInForm(AdminAttendanceService service, JsonValue person, QWidget *parent)
    : QWidget(parent), m_service(service), m_person(std::move(person))
{
    setObjectName(QStringLiteral("qv_admin_check_in_form"));
    QVBoxLayout *layout = Box::columnLayout(this, 14);
    layout->addWidget(new TextLabel(QStringLiteral("Use this when someone is at work but could not check in, for example a flat "
                                                 "phone. Late is worked out from the time you enter."),
                                  Text::style(ThemeX::t().bodyMedium).secondary().named(QStringLiteral("qv_admin_intro")), this));
    m_field = timePicker(QStringLiteral("Arrived at"), this);
    connect(m_field, &PickerField::opened, this, [this] { startDetached(chooseTime(), QStringLiteral("Check-in time: ")); });
    layout->addWidget(m_field);
    m_submit = makeSubmit(QStringLiteral("Check in"), this);
    m_submit->setOnPressed([this] { return submit(); });
    layout->addSpacing(4);
    layout->addWidget(m_submit);
}

void AdminCheckInForm::setTime(const std::optional<QTime> &time)
{
    m_time = time;
    m_field->setValue(shown(m_time));
}

QCoro::Task<> AdminCheckInForm::chooseTime()
{
    const auto self = watch(this);
    const QDateTime now = Fmt::nowIst();
    const QTime start = m_time.value_or(QTime(now.time().hour(), now.time().minute()));
    auto pick = pickTime(this, start);
    const std::optional<QTime> chosen = co_await std::move(pick);
    if (!alive(self) || !chosen)
        co_return;
    setTime(QTime(chosen->hour(), chosen->minute()));
}

QCoro::Task<> AdminCheckInForm::submit()
{
    const QString name = Json::s(m_person, "name");
    const AdminAttendanceService service = m_service;
    const qint64 userId = Json::i(m_person, "user_id");
    const std::optional<QTime> time = m_time;
    const Action::Send job = [service, userId, time] { return service.checkIn(userId, time); };
    auto run = submitAttendance(this, job, QStringLiteral("Checked in. ") + name + QStringLiteral(" has been notified."));
    co_await std::move(run);
}

AdminCheckOutForm::AdminCheckOutForm(AdminAttendanceService service, JsonValue attendance, QWidget *parent)
    : QWidget(parent), m_service(service), m_attendance(std::move(attendance))
{
    setObjectName(QStringLiteral("qv_admin_check_out_form"));
    QVBoxLayout *layout = Box::columnLayout(this, 14);
    layout->addWidget(new TextLabel(QStringLiteral("Checked in at ") + Fmt::time(Json::s(m_attendance, "check_in"))
                                      + QStringLiteral(". If they forgot and left earlier, enter when they actually left so "
                                                       "their hours are right."),
                                  Text::style(ThemeX::t().bodyMedium).secondary().named(QStringLiteral("qv_admin_intro")), this));
    m_field = timePicker(QStringLiteral("Actual check-out time"), this);
    connect(m_field, &PickerField::opened, this, [this] { startDetached(chooseTime(), QStringLiteral("Check-out time: ")); });
    layout->addWidget(m_field);
    m_note = new FormField(QStringLiteral("Note (optional)"), FormField::line, this);
    m_note->setObjectName(QStringLiteral("qv_admin_note"));
    m_note->setPlaceholder(QStringLiteral("Forgot to check out"));
    m_note->setLimit(kAttendanceNoteLimit, false);
    layout->addWidget(m_note);
    m_submit = makeSubmit(QStringLiteral("Check out"), this);
    m_submit->setOnPressed([this] { return submit(); });
    layout->addSpacing(4);
    layout->addWidget(m_submit);
}

void AdminCheckOutForm::setTime(const std::optional<QTime> &time)
{
    m_time = time;
    m_field->setValue(shown(m_time));
}

QCoro::Task<> AdminCheckOutForm::chooseTime()
{
    const auto self = watch(this);
    auto pick = pickTime(this, m_time.value_or(QTime(17, 20)));
    const std::optional<QTime> chosen = co_await std::move(pick);
    if (!alive(self) || !chosen)
        co_return;
    setTime(QTime(chosen->hour(), chosen->minute()));
}

QCoro::Task<> AdminCheckOutForm::submit()
{
    // The board offers no check-out without an attendance id; a form opened anyway sends nothing.
    const JsonValue id = Record::id(m_attendance);
    if (!AdminAttendanceService::canAddress(id))
        co_return;
    const AdminAttendanceService service = m_service;
    const std::optional<QTime> time = m_time;
    const QString note = m_note->text();
    const Action::Send job = [service, id, time, note] { return service.checkOut(id, time, note); };
    auto run = submitAttendance(this, job, QStringLiteral("Checked out. The employee has been notified."));
    co_await std::move(run);
}
