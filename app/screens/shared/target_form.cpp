/*
 * Builds the form that sets, edits or removes a target, checks what was entered and sends it
 * through the targets service. Text fields are read when the form is checked and sent, while the
 * period, the days and the audience are mirrored into members as they change. Saving runs check(),
 * takes a snapshot with body(), sends it and closes the sheet with true, which showTargetForm()
 * hands back to its caller. The sheet can go away during any wait, so the coroutines hold guarded
 * pointers and test them again before touching the form.
 */
#include "screens/shared/target_form.h"

#include "core/app_context.h"
#include "core/services/services.h"
#include "core/format.h"
#include "core/json.h"
#include "core/tasks.h"
#include "widgets/action.h"
#include "widgets/audience_picker.h"
#include "widgets/button_row.h"
#include "widgets/flow_layout.h"
#include "widgets/form_field.h"
#include "widgets/icons.h"
#include "widgets/loader.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/pickers.h"
#include "widgets/selectors.h"
#include "widgets/text.h"
#include "widgets/text_editor.h"
#include "widgets/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// Two separate keys, so that a removal in progress is not mistaken for a save in progress.
constexpr const char *kTargetSaveBusy = "qv_target_save_busy";
constexpr const char *kRemoveBusy = "qv_target_remove_busy";

// A date button: "Week of: Mon, 5 May" on one line, cut with an ellipsis when narrow.
class DateButton : public QPushButton {
public:
    // The full text also goes into the tooltip and the accessible name, so it stays available when
    // the visible label is cut.
    DateButton(QString text, QWidget *parent) : QPushButton(parent), m_full(std::move(text))
    {
        setObjectName(QStringLiteral("qv_target_date"));
        setAccessibleName(m_full);
        setToolTip(m_full);
        setIcon(Icons::icon(Icons::calendarToday, ThemeX::c().textSecondary, 18));
        setMinimumHeight(44);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        setText(m_full);
    }
    QString fullText() const { return m_full; }
    // A push button normally asks for at least the width of its text, which would keep the layout
    // from ever making it narrow enough to need an ellipsis. The fixed 60 lets it shrink; the
    // height stays the style's own.
    QSize minimumSizeHint() const override { return {60, QPushButton::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QPushButton::resizeEvent(event);
        // Room for the icon and the padding the style gives a button.
        const int room = qMax(0, event->size().width() - iconSize().width() - 40);
        // Cut afresh from m_full and not from the current text, so a button that grows again gets
        // its whole label back. A width of 200 with a 16-pixel icon leaves 144 for the text; qMax
        // keeps very narrow widths from going negative.
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, room));
    }

private:
    QString m_full;
};

QDate dayOf(const JsonValue &target, const char *key) { return Fmt::date(Json::s(target, key)).date(); }

// A free coroutine that takes the pointer by value keeps it in its own frame. Had the button's
// lambda been the coroutine, its captures would live in the lambda object, which can be destroyed
// during a wait.
QCoro::Task<> submitTargetForm(QPointer<TargetForm> form)
{
    if (form)
        co_await form->submit();
}

QCoro::Task<> removeTarget(QPointer<TargetForm> form)
{
    if (form)
        co_await form->remove();
}

// Asks for one day and stores it in the given slot. The choice runs from 1 January of last year to
// 31 December two years ahead, so in 2025 from 1 January 2024 to 31 December 2027, with today
// taken in Indian time.
QCoro::Task<> pickTargetDay(QPointer<TargetForm> form, TargetForm::Slot slot)
{
    if (!form)
        co_return;
    const QDate today = Fmt::nowIst().date();
    const QDate first(today.year() - 1, 1, 1);
    const QDate last(today.year() + 2, 12, 31);
    const QDate current = form->day(slot);
    const std::optional<QDate> chosen = co_await pickDate(form, current, first, last);
    // The form may have been destroyed while the picker was open, and an empty result means no day
    // was chosen; either way the stored day stays as it was.
    if (!alive(form) || !chosen)
        co_return;
    form->setDay(slot, *chosen);
}

QLabel *timelineHeading(const QString &text, QWidget *parent)
{
    return new TextLabel(text, Text::style(ThemeX::t().titleSmall).noWrap(), parent);
}

} // namespace

// Reads a whole number as people type it, dropping commas and spaces first: "12,400" and "12 400"
// both give 12400. Empty text, "12.5" and "12k" give nullopt.
std::optional<qint64> TargetForm::readWhole(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (c != QLatin1Char(',') && !c.isSpace())
            digits.append(c);
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (!whole.match(digits).hasMatch())
        return std::nullopt;
    // The pattern does not limit the length, so twenty nines pass it and fail here, where the
    // value no longer fits in 64 bits.
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

TargetForm::TargetForm(AppContext &ctx, TargetFormInput input, QWidget *messages, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_input(std::move(input)), m_messages(messages)
{
    setObjectName(QStringLiteral("qv_target_form"));
    const QDate today = Fmt::nowIst().date();
    // Three days are kept side by side: m_date serves the day, week and month periods, m_from and
    // m_to the custom one. Switching the period back and forth therefore loses none of them.
    m_date = m_from = m_to = today;
    const JsonValue &t = m_input.target;
    // Must come before the widgets are built: the tabs, the date buttons and the audience picker
    // all take their first state from these members. An edited target puts its start date into
    // m_date too, so changing the period begins from that day.
    if (isEditing()) {
        m_period = Json::s(t, "period");
        m_date = m_from = dayOf(t, "start_date");
        m_to = dayOf(t, "end_date");
        m_audience = Json::s(t, "audience");
        m_values = Json::strings(t, "audience_values");
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    // Just one of the two sets of fields is created, so other methods must test isReach() before
    // using m_title and m_details or m_platform, m_current and m_goal.
    if (!isReach()) {
        m_title = new FormField(QStringLiteral("Target"), FormField::line, this);
        m_title->setObjectName(QStringLiteral("qv_target_title"));
        m_title->setPlaceholder(QStringLiteral("Post 5 reels for the new campaign"));
        m_title->setLimit(160);
        m_title->edit()->setInputMethodHints(Qt::ImhNone);
        m_title->setText(Json::s(t, "title"));
        column->addWidget(m_title);
        m_details = new FormField(QStringLiteral("Details (optional)"), FormField::multiLine, this);
        m_details->setObjectName(QStringLiteral("qv_target_details"));
        m_details->setLines(2, 5);
        m_details->setLimit(1000);
        m_details->setText(Json::s(t, "details"));
        column->addWidget(m_details);
    } else {
        m_platform = new FormField(QStringLiteral("Platform"), FormField::line, this);
        m_platform->setObjectName(QStringLiteral("qv_target_platform"));
        m_platform->setLimit(60);
        m_platform->setText(Json::s(t, "platform"));
        connect(m_platform, &FormField::edited, this, [this] { updateChips(); });
        column->addWidget(m_platform);
        if (!m_input.platforms.isEmpty()) {
            auto *chips = new QWidget(this);
            chips->setObjectName(QStringLiteral("qv_target_platforms"));
            auto *flow = new FlowLayout(chips, FlowLayout::left, 6, 6);
            for (const QString &name : m_input.platforms) {
                auto *chip = new ChoiceChip(name, chips);
                // `name` is captured by copy because the loop's reference is gone when the tap
                // comes. The chips are refreshed directly, so they match the field whether or not
                // setText() emits `edited`.
                chip->setOnTap([this, name] {
                    m_platform->setText(name);
                    updateChips();
                });
                flow->addWidget(chip);
                m_chips.append(chip);
            }
            column->addWidget(chips);
        }
        auto *reach = new QHBoxLayout;
        reach->setSpacing(10);
        m_current = new FormField(QStringLiteral("Current reach"), FormField::line, this);
        m_current->setObjectName(QStringLiteral("qv_target_current"));
        m_current->setPlaceholder(QStringLiteral("12400"));
        m_goal = new FormField(QStringLiteral("Target reach"), FormField::line, this);
        m_goal->setObjectName(QStringLiteral("qv_target_goal"));
        m_goal->setPlaceholder(QStringLiteral("20000"));
        for (FormField *f : {m_current, m_goal}) {
            f->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            reach->addWidget(f, 1);
        }
        // Filled in as bare digits, which readWhole() reads back unchanged. A new target leaves
        // both fields blank, so check() refuses it until figures are typed.
        if (isEditing()) {
            m_current->setText(QString::number(Json::i(t, "current_reach")));
            m_goal->setText(QString::number(Json::i(t, "target_reach")));
        }
        column->addLayout(reach);
        // Marks the chip for a platform loaded from the target, since that text was set before
        // `edited` was connected.
        updateChips();
    }

    auto *timeline = new QVBoxLayout;
    timeline->setSpacing(8);
    timeline->addWidget(timelineHeading(QStringLiteral("Timeline"), this));
    const SegTabs<QString>::Options periods = {{QStringLiteral("day"), QStringLiteral("Day")},
                                               {QStringLiteral("week"), QStringLiteral("Week")},
                                               {QStringLiteral("month"), QStringLiteral("Month")},
                                               {QStringLiteral("custom"), QStringLiteral("Dates")}};
    auto *tabs = new SegTabs<QString>(periods, m_period, [this](QString p) { setPeriod(p); }, this);
    tabs->setObjectName(QStringLiteral("qv_target_period"));
    m_periodTabs = tabs;
    timeline->addWidget(tabs);
    m_datesRow = new QHBoxLayout;
    m_datesRow->setSpacing(10);
    timeline->addLayout(m_datesRow);
    column->addLayout(timeline);
    // Needs m_datesRow and m_period to be in place, as it fills that row for the current period.
    buildDates();

    AudiencePicker::Options who{QStringLiteral("Who it is for"), m_input.departments, m_input.designations,
                                m_input.people, m_audience, m_values, QString()};
    m_picker = new AudiencePicker(std::move(who), this);
    // check() and body() read these members, not the picker, so this callback is what carries a
    // changed audience into the request.
    m_picker->setOnChanged([this](const QString &kind, const QStringList &values) {
        m_audience = kind;
        m_values = values;
    });
    column->addWidget(m_picker);

    // The box exists when editing and not otherwise; body() makes the same test before reading it.
    if (isEditing()) {
        m_notify = new QCheckBox(QStringLiteral("Tell them about this change"), this);
        m_notify->setObjectName(QStringLiteral("qv_target_notify"));
        column->addWidget(m_notify);
    }

    m_errorLabel = new TextLabel(QString(), Text::px(13).bad().named(QStringLiteral("qv_target_error")), this);
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);

    const auto self = watch(this);
    m_save = new BusyButton(isEditing() ? QStringLiteral("Save") : QStringLiteral("Set target"),
                            [self] { return submitTargetForm(self); }, std::nullopt, false, this);
    m_save->setObjectName(QStringLiteral("qv_target_save"));
    column->addWidget(m_save);

    if (isEditing()) {
        auto *foot = new ButtonRow(this);
        m_remove = foot->add(QStringLiteral("Remove target"), ButtonRow::danger, QStringLiteral("qv_target_remove"));
        m_remove->setIcon(Icons::icon(Icons::deleteIcon, ThemeX::c().bad, 18));
        // remove() holds the mark through both its question and its request, so a second click in
        // that time starts nothing.
        connect(m_remove, &QPushButton::clicked, this, [self] {
            if (self && !Action::Mark::isSet(*self, kRemoveBusy))
                startDetached(removeTarget(self), QStringLiteral("Remove target: "));
        });
        column->addWidget(foot);
    }
}

// 0 stands for a new target. submit(), when editing, and remove() refuse ids below 1 before
// anything is sent.
qint64 TargetForm::targetId() const { return isEditing() ? Json::i(m_input.target, "id") : 0; }

// An invalid day is ignored and the old one kept. A valid one needs the buttons rebuilt, because
// their labels contain the date.
void TargetForm::setDay(Slot slot, QDate day)
{
    if (!day.isValid())
        return;
    (slot == Slot::date ? m_date : slot == Slot::from ? m_from : m_to) = day;
    buildDates();
}

QDate TargetForm::day(Slot slot) const { return slot == Slot::date ? m_date : slot == Slot::from ? m_from : m_to; }

void TargetForm::setPeriod(const QString &period)
{
    m_period = period;
    // The cast is unchecked, so m_periodTabs must keep pointing to a SegTabs<QString>. Setting the
    // selection here keeps the tabs right when setPeriod() is not called by the tabs themselves.
    static_cast<SegTabs<QString> *>(m_periodTabs)->setSelected(period);
    buildDates();
}

// Replaces the date buttons with those the current period needs, each labelled with its stored
// day.
void TargetForm::buildDates()
{
    // Hiding takes an old button out of the row at once, while deleteLater() keeps the object
    // alive until control is back in the event loop, so a rebuild reached from its own handler
    // does not destroy it mid-call.
    for (QPushButton *b : std::as_const(m_dateButtons)) {
        b->hide();
        b->deleteLater();
    }
    m_dateButtons.clear();
    // "custom" gets two buttons; other periods share one, and a period that is not day, month or
    // custom is labelled "Week of". The picked day is stored as it is, not moved to the start of
    // its week or month.
    QList<QPair<QString, Slot>> shown;
    if (m_period == QLatin1String("custom"))
        shown = {{QStringLiteral("From"), Slot::from}, {QStringLiteral("To"), Slot::to}};
    else
        shown = {{m_period == QLatin1String("day")     ? QStringLiteral("Date")
                  : m_period == QLatin1String("month") ? QStringLiteral("Month of")
                                                       : QStringLiteral("Week of"),
                  Slot::date}};
    const auto self = watch(this);
    for (const auto &[label, slot] : shown) {
        const QString text = label + QStringLiteral(": ") + Fmt::dayMedium(day(slot).toString(Qt::ISODate));
        auto *button = new DateButton(text, this);
        // A lambda cannot capture a structured binding before C++20, hence the plain copy.
        const Slot bound = slot;
        connect(button, &QPushButton::clicked, this,
                [self, bound] { startDetached(pickTargetDay(self, bound), QStringLiteral("Date picker: ")); });
        m_datesRow->addWidget(button, 1);
        m_dateButtons.append(button);
    }
}

void TargetForm::updateChips()
{
    // The comparison ignores surrounding spaces but not case: " Blog " marks the chip "Blog",
    // while "blog" marks none.
    const QString typed = m_platform ? m_platform->text().trimmed() : QString();
    for (QAbstractButton *chip : std::as_const(m_chips))
        chip->setChecked(chip->text() == typed);
}

void TargetForm::setError(const QString &message)
{
    m_error = message;
    m_errorLabel->setText(message);
    m_errorLabel->show();
}

// Returns the first problem found as the message to show, or nullopt when the form can be sent.
std::optional<QString> TargetForm::check() const
{
    if (!isReach() && m_title->text().trimmed().isEmpty())
        return QStringLiteral("Write the target");
    if (isReach()) {
        if (m_platform->text().trimmed().isEmpty())
            return QStringLiteral("Choose or type the platform");
        const std::optional<qint64> current = readWhole(m_current->text());
        const std::optional<qint64> goal = readWhole(m_goal->text());
        if (!current || !goal || *goal < 1)
            return QStringLiteral("Enter the current and target reach as numbers");
    }
    // "all" needs no list; any other audience must name at least one value.
    if (m_audience != QLatin1String("all") && m_values.isEmpty())
        return QStringLiteral("Choose who it is for");
    // The order of the two days matters for custom dates alone, and the same day twice is a valid
    // one-day range.
    if (m_period == QLatin1String("custom") && m_to < m_from)
        return QStringLiteral("The end date cannot be before the start date");
    return std::nullopt;
}

// Meant to follow a passed check(): without it, a figure that cannot be read would go out as 0.
// All three days are sent whatever the period, with "period" beside them.
JsonValue TargetForm::body() const
{
    JsonValue out = JsonValue::object();
    out["kind"] = m_input.kind.toStdString();
    if (!isReach()) {
        out["title"] = m_title->text().trimmed().toStdString();
        out["details"] = m_details->text().trimmed().toStdString();
    } else {
        out["platform"] = m_platform->text().trimmed().toStdString();
        out["current_reach"] = readWhole(m_current->text()).value_or(0);
        out["target_reach"] = readWhole(m_goal->text()).value_or(0);
    }
    out["period"] = m_period.toStdString();
    out["date"] = m_date.toString(Qt::ISODate).toStdString();
    out["start_date"] = m_from.toString(Qt::ISODate).toStdString();
    out["end_date"] = m_to.toString(Qt::ISODate).toStdString();
    out["audience"] = m_audience.toStdString();
    JsonValue values = JsonValue::array();
    for (const QString &v : m_values)
        values.push_back(v.toStdString());
    out["values"] = values;
    if (isEditing())
        out["notify"] = m_notify->isChecked();
    return out;
}

QCoro::Task<> TargetForm::submit()
{
    if (const std::optional<QString> failed = check()) {
        setError(*failed);
        co_return;
    }
    // A target without an id would be written to the wrong address.
    if (isEditing() && targetId() < 1) {
        setError(QStringLiteral("This target has no id, so it cannot be saved. Reload the targets and try again."));
        co_return;
    }
    // Taken before the first wait, like the copies below, because `this` may be gone once the
    // coroutine resumes.
    const auto self = watch(this);
    const bool editing = isEditing();
    // An empty id marks a new target for save().
    const std::optional<JsonValue> id = editing ? std::optional<JsonValue>(JsonValue(targetId())) : std::nullopt;
    // The body is built now and held by the lambda, so the request carries what was checked and
    // never reads the form's fields while it is under way.
    const std::function<QCoro::Task<>()> send = [targets = m_ctx.services->targets, id, b = body()]() {
        return targets.save(id, b);
    };
    const GuardErrorSink toForm = [self](const ApiException &e) {
        if (alive(self))
            self->setError(e.message);
    };
    // A copy in the coroutine's frame, since m_messages cannot be read once the form is destroyed.
    const QPointer<QWidget> messages = m_messages;
    auto run = Action::run(this, Action::Busy{this, kTargetSaveBusy}, send, QString(), toForm);
    // On failure the sheet stays open with the entries intact and the error shown in the form.
    const bool sent = co_await std::move(run);
    if (!sent)
        co_return;
    // Told under the sheet, so the message stays once the sheet has gone.
    QWidget *teller = messages ? messages.data() : (alive(self) ? Navigator::outermost(self) : nullptr);
    // Comes before the alive test below, so a save that finishes after the sheet was closed is
    // still announced. If neither the page under it nor the form is left, nothing is shown.
    if (teller)
        showMessage(teller, editing ? QStringLiteral("Target saved")
                                    : QStringLiteral("Target set. Everyone it is for has been told."));
    if (!alive(self))
        co_return;
    // The true passed here becomes the result of showTargetForm(), telling the opener that
    // something changed.
    if (Overlay *o = Overlay::of(self))
        o->close(true);
}

QCoro::Task<> TargetForm::remove()
{
    const auto self = watch(this);
    if (targetId() < 1) {
        setError(QStringLiteral("This target has no id, so it cannot be removed. Reload the targets and try again."));
        co_return;
    }
    // Lives in the coroutine's frame, so it covers the confirmation and the request and ends on
    // every way out.
    Action::Mark asking(*this, kRemoveBusy);
    const bool confirmed = co_await confirmDialog(this, QStringLiteral("Remove this target?"),
                                                  QStringLiteral("It disappears for everyone."),
                                                  QStringLiteral("Remove"), true);
    // The form can vanish behind the question, so a yes alone is not enough to go on.
    if (!confirmed || !alive(self))
        co_return;
    const Action::Job drop = [targets = m_ctx.services->targets, id = JsonValue(targetId())]() { return targets.remove(id); };
    // Runs unmarked because `asking` already marks the whole removal.
    auto run = Action::run(self, Action::unmarked, drop, QStringLiteral("Target removed"));
    const std::optional<JsonValue> removed = co_await std::move(run);
    // An empty result means the removal did not go through, so the sheet stays open.
    if (!removed || !alive(self))
        co_return;
    if (Overlay *o = Overlay::of(self))
        o->close(true);
}

// Opens the form in a sheet and waits for it to close. `ctx` is held by reference and must outlive
// the sheet; the input is copied into the builder, and the page beneath is guarded, so the form
// gets null if that page has gone.
QCoro::Task<bool> showTargetForm(QWidget *context, AppContext &ctx, TargetFormInput input)
{
    const QPointer<QWidget> under(context);
    const QString title = input.title;
    const ContentBuilder build = [&ctx, input, under]() -> QWidget * {
        return new TargetForm(ctx, input, under.data());
    };
    const JsonValue result = co_await showFormSheet(context, build, title);
    // True after a save or a removal; a sheet closed with a value that is not a boolean counts as
    // no change.
    co_return result.is_boolean() && result.get<bool>();
}
