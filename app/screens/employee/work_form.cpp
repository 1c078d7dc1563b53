/*
 * Holds the day's work as plain values and shows it as a card of count rows, a total and two text
 * fields. A step or a typed number goes from a CounterRow through its actions to WorkForm, which
 * checks the value, stores it and signals the change. The way back is WorkCard::refresh(), which
 * copies the form into the widgets, so a row never raises its own number. sync() is the other way
 * in: it fills the form from a session and signals changed() without edited(). Typed counts pass
 * through the askCount() dialog, a coroutine that resumes when its overlay closes.
 */
#include "screens/employee/work_form.h"

#include "core/content_types.h"
#include "widgets/icons.h"
#include "widgets/ink.h"
#include "core/tasks.h"
#include "widgets/theme.h"
#include "screens/employee/today_screen.h"
#include "widgets/button_row.h"
#include "widgets/cards.h"
#include "core/json.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"
#include "widgets/text.h"
#include "widgets/text_editor.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTextBlock>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

const QString kPromotions = QStringLiteral("promotions");
constexpr int kTextLimit = 2000;

// Gives each key an entry from the start, so counts() and promoSplit() are complete objects even
// before the first fill.
JsonValue zeros(const QStringList &keys)
{
    JsonValue out = JsonValue::object();
    for (const QString &key : keys)
        out[key.toStdString()] = 0;
    return out;
}

qint64 entry(const JsonValue &map, const QString &key) { return Json::i(map, key.toStdString()); }



} // namespace

// ---------------------------------------------------------------------------------------
// WorkForm

WorkForm::WorkForm(QObject *parent)
    : QObject(parent), m_counts(zeros(ContentTypes::keys())), m_promoSplit(zeros(ContentTypes::promoKeys()))
{
}

qint64 WorkForm::count(const QString &type) const { return entry(m_counts, type); }

qint64 WorkForm::promo(const QString &promoType) const { return entry(m_promoSplit, promoType); }

// Promotions is one of the keys, so the split must not be added as well. Counts of 2, 1, 0 and 0
// with 3 promotions, split 2 and 1, give 6, not 9.
qint64 WorkForm::subTotal() const
{
    qint64 total = 0;
    for (const QString &type : ContentTypes::keys())
        total += count(type);
    return total;
}

// The one exit of every employee edit. changed() goes first, so its listeners have run before
// those of edited(), as long as the connections are direct.
void WorkForm::edit()
{
    emit changed();
    emit edited();
}

void WorkForm::changeCount(const QString &type, qint64 value)
{
    // A promotions count set here would no longer match its split, so it is refused along with
    // unknown types, and nothing is signalled.
    if (type == kPromotions || !ContentTypes::keys().contains(type))
        return;
    // Out-of-range input is pulled in rather than refused: 999 typed in the dialog becomes 500,
    // and -1 becomes 0.
    m_counts[type.toStdString()] = std::clamp<qint64>(value, 0, kMaxCount);
    edit();
}

bool WorkForm::changePromo(const QString &promoType, int delta)
{
    if (!ContentTypes::promoKeys().contains(promoType))
        return false;
    // Both results are worked out before either is stored, so a refusal leaves split and total as
    // they were. With 500 promotions, +1 gives 501 and is refused; with 0 of this type, -1 is
    // refused even if other types have some.
    const qint64 newType = promo(promoType) + delta;
    const qint64 newTotal = count(kPromotions) + delta;
    if (newType < 0 || newTotal > kMaxCount)
        return false;
    m_promoSplit[promoType.toStdString()] = newType;
    m_counts[kPromotions.toStdString()] = newTotal;
    edit();
    return true;
}

void WorkForm::setPromoSplit(const JsonValue &split)
{
    // The total is added up afresh from the known promotion types, so other keys in the given
    // object count for nothing. A split of 3, 0, 1 and 0 makes promotions 4.
    qint64 total = 0;
    for (const QString &key : ContentTypes::promoKeys()) {
        const qint64 v = entry(split, key);
        m_promoSplit[key.toStdString()] = v;
        total += v;
    }
    m_counts[kPromotions.toStdString()] = total;
    edit();
}

void WorkForm::editSummary(const QString &text)
{
    m_summary = text;
    edit();
}

void WorkForm::editNotes(const QString &text)
{
    m_notes = text;
    edit();
}

void WorkForm::sync(const JsonValue *session, const std::optional<QString> &key, bool holdsUnsaved, bool focused)
{
    if (!session) {
        // The values stay, only the link to their session goes. When a session with a key appears
        // again, even the same one, its texts are filled in whether or not a field has the focus.
        // This comes before the unsaved check, so the key is dropped even while unsaved values are
        // held.
        m_formKey.reset();
        return;
    }
    // Leaves m_formKey alone too, so it goes on naming the session the values were filled from.
    if (holdsUnsaved)
        return;
    const JsonValue &counts = Json::obj(*session, "counts");
    for (const QString &type : ContentTypes::keys())
        m_counts[type.toStdString()] = Json::i(counts, type.toStdString());
    // The loop above also read a promotions count from the session. It is replaced below by the
    // sum of the split, which keeps the two equal whatever the session said.
    const JsonValue split = ContentTypes::promoCounts(counts);
    qint64 total = 0;
    for (const QString &promoType : ContentTypes::promoKeys()) {
        const qint64 v = entry(split, promoType);
        m_promoSplit[promoType.toStdString()] = v;
        total += v;
    }
    m_counts[kPromotions.toStdString()] = total;
    // Counts are refilled in any case, but texts under the employee's cursor are kept. With the
    // key still "o7" and a field focused, summary and notes stay; if the key turns to "x3", both
    // are replaced despite the focus.
    if (!(key == m_formKey && focused)) {
        m_summary = Json::s(*session, "summary");
        m_notes = Json::s(*session, "notes");
    }
    m_formKey = key;
    emit changed();
}

JsonValue WorkForm::payload(bool report) const
{
    JsonValue body = JsonValue::object();
    if (!report) {
        // Counts and split go side by side in one flat object. The promotions total is left out,
        // as the split already carries it.
        for (const QString &type : ContentTypes::keys()) {
            if (type != kPromotions)
                body[type.toStdString()] = count(type);
        }
        for (const QString &promoType : ContentTypes::promoKeys())
            body[promoType.toStdString()] = promo(promoType);
    }
    body["summary"] = m_summary.toStdString();
    body["notes"] = m_notes.toStdString();
    return body;
}

bool WorkForm::isFocused()
{
    // Without a focused widget this is null, each cast below gives null and the answer is false.
    // QTextEdit and QPlainTextEdit share no text-editing base class, so each needs its own test. A
    // read-only field does not count, since nobody can be typing in it.
    QWidget *w = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return !line->isReadOnly();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        return !plain->isReadOnly();
    if (auto *rich = qobject_cast<QTextEdit *>(w))
        return !rich->isReadOnly();
    return false;
}

// ---------------------------------------------------------------------------------------
// StepButton

StepButton::StepButton(char32_t icon, const QString &tooltip, bool filled, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_filled(filled)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(44, 44);
    // setAction() does not enable the button; the owner does. In a CounterRow that is
    // updateSteps(), once actions or a value are set.
    setEnabled(false);
    // Looks the action up at the click, so setAction() may come later or replace an earlier
    // action.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

void StepButton::setAction(std::function<void()> action) { m_action = std::move(action); }

void StepButton::paintEvent(QPaintEvent *)
{
    const AppColors &c = ThemeX::c();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on every side, so the 1-pixel outline falls on whole pixels and is not cut
    // off at the widget's edge. The 44-pixel square is drawn 43 wide.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor ink;
    if (m_filled && isEnabled()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Brand::yellow);
        p.drawRoundedRect(box, 12, 12);
        ink = Brand::ink;
    } else {
        p.setPen(QPen(c.border, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 12, 12);
        ink = isEnabled() ? c.text : c.outline;
    }
    // Laid over the box but under the ring and the glyph, so the icon keeps its full colour. The
    // tint is 6 % under the mouse and 12 % while pressed.
    if (isEnabled() && (underMouse() || isDown())) {
        QColor shade = m_filled ? Brand::ink : c.text;
        shade.setAlphaF(isDown() ? 0.12 : 0.06);
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawRoundedRect(box, 12, 12);
    }
    if (hasFocus())
        paintFocusRing(p, QRectF(rect()), 12, m_filled && isEnabled() ? Brand::ink : QColor());
    p.setPen(ink);
    p.setFont(Icons::font(20));
    p.drawText(rect(), Qt::AlignCenter, Icons::glyph(m_icon));
}

// ---------------------------------------------------------------------------------------
// CounterRow

CounterRow::CounterRow(char32_t icon, const QString &label, QWidget *parent)
    : QWidget(parent),
      m_subtitle(new TextLabel(QString(), Text::style(ThemeX::t().bodySmall).secondary(), this)),
      m_minus(new StepButton(Icons::remove, QStringLiteral("Fewer ") + label, false, this)),
      m_valueButton(new QPushButton(QStringLiteral("0"), this)),
      m_plus(new StepButton(Icons::add, QStringLiteral("More ") + label, true, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(10);

    QLabel *glyph = Icons::label(icon, 22, this);
    Text::setRole(glyph, Text::Role::secondary);
    row->addWidget(glyph, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    texts->addWidget(new TextLabel(label, Text::style(ThemeX::t().bodyLarge).noWrap(), this));
    m_subtitle->hide();
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);

    row->addWidget(m_minus, 0, Qt::AlignVCenter);
    m_valueButton->setProperty("kind", QStringLiteral("text"));
    m_valueButton->setFixedSize(46, 44);
    m_valueButton->setFont(ThemeX::t().titleMedium.font);
    m_valueButton->setCursor(Qt::PointingHandCursor);
    m_valueButton->setAccessibleName(label);
    row->addWidget(m_valueButton, 0, Qt::AlignVCenter);
    row->addWidget(m_plus, 0, Qt::AlignVCenter);

    // The step only reports the wanted value. At 3 it asks for 2 and m_value stays 3 until the
    // owner calls setValue(), so a refused change leaves the row correct.
    m_minus->setAction([this] {
        if (m_actions.onMinus)
            m_actions.onMinus();
        else if (m_actions.onChanged)
            m_actions.onChanged(m_value - 1);
    });
    m_plus->setAction([this] {
        if (m_actions.onPlus)
            m_actions.onPlus();
        else if (m_actions.onChanged)
            m_actions.onChanged(m_value + 1);
    });
    connect(m_valueButton, &QPushButton::clicked, this, [this] {
        if (m_actions.onTap)
            m_actions.onTap();
        m_typed.clear();
    });
    // The button gets the key events while it has the focus, so the row has to watch it to see
    // typed digits.
    m_valueButton->installEventFilter(this);
}

bool CounterRow::eventFilter(QObject *watched, QEvent *event)
{
    // A digit typed on the focused value starts the count's editor with it, as a field would.
    if (watched == m_valueButton && event->type() == QEvent::KeyPress && m_actions.onTap) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // isDigit() also accepts digits of other scripts, which the dialog's validator would not,
        // hence the limit to ASCII. Shortcuts such as Ctrl+5 pass through to the button.
        if (text.size() == 1 && text.at(0).isDigit() && text.at(0).unicode() < 128 &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            // Set before the tap, as onTap has to fetch it with takeTyped() while it runs. It is
            // cleared straight after, so a handler that ignores the digit does not leave it for a
            // later click.
            m_typed = text;
            m_actions.onTap();
            m_typed.clear();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CounterRow::setActions(Actions actions)
{
    m_actions = std::move(actions);
    updateSteps();
}

// The flags are kept apart from the value: a step is enabled only when both allow it, and either
// setter can be called first.
void CounterRow::setStepsAvailable(bool minus, bool plus)
{
    m_minusAvailable = minus;
    m_plusAvailable = plus;
    updateSteps();
}

void CounterRow::setValue(qint64 value, const QString &subtitle)
{
    m_value = value;
    m_valueButton->setText(QString::number(value));
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    updateSteps();
}

void CounterRow::updateSteps()
{
    // At 0 only plus is on, from 1 to 499 both are, at 500 only minus. A larger value, which
    // sync() can bring in since it does not clamp, keeps plus off as well.
    m_minus->setEnabled(m_minusAvailable && m_value >= 1);
    m_plus->setEnabled(m_plusAvailable && m_value <= WorkForm::kMaxCount - 1);
}

// ---------------------------------------------------------------------------------------
// The typed-count dialog

QCoro::Task<std::optional<int>> askCount(QWidget *context, const QString &title, qint64 current, QString typed)
{
    if (!context)
        co_return std::nullopt;
    auto *panel = new QFrame;
    panel->setProperty("overlay", QStringLiteral("dialog"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(16);

    column->addWidget(new TextLabel(title, Text::style(ThemeX::t().titleLarge).noWrap(), panel));

    auto *field = new QLineEdit(typed.isEmpty() ? QString::number(current) : typed, panel);
    field->setObjectName(QStringLiteral("qv_count_field"));
    field->setMaxLength(3);
    // Zero digits must be allowed: QLineEdit emits returnPressed only for input its validator
    // accepts, so Enter on an emptied field would otherwise do nothing. The field owns the
    // validator.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), field));
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    // A selected old value is replaced by the first key. A digit already typed must stay instead:
    // "1" on the row, then "2" here, gives 12.
    if (typed.isEmpty())
        field->selectAll();
    else
        field->end(false);
    column->addWidget(field);

    auto *buttons = new ButtonRow(panel);
    buttons->addClose(QStringLiteral("Cancel"), JsonValue(), ButtonRow::text, QStringLiteral("qv_count_cancel"));
    QPushButton *done = buttons->add(QStringLiteral("Done"), ButtonRow::text, QStringLiteral("qv_count_done"));
    column->addWidget(buttons);

    // Shared by the button and the Enter key. An empty field closes with a null value, which ends
    // as no answer, just like Cancel, and not as a count of 0.
    const auto finish = [field] {
        if (Overlay *o = Overlay::of(field)) {
            const QString text = field->text();
            o->close(text.isEmpty() ? JsonValue() : JsonValue(text.toInt()));
        }
    };
    QObject::connect(done, &QPushButton::clicked, done, finish);
    QObject::connect(field, &QLineEdit::returnPressed, field, finish);

    Overlay::Layout layout;
    layout.maxWidth = 360;
    layout.minWidth = 280;
    layout.insetH = 40;
    Navigator *nav = Navigator::outermost(context);
    // Without a navigator around the context, the dialog is hosted by its top-level window.
    QWidget *host = nav ? static_cast<QWidget *>(nav) : context->window();
    Overlay *overlay = Overlay::open(host, nav, panel, std::move(layout));
    // The focus reason matters: arriving by Tab makes a QLineEdit select all its text, and the
    // next digit would then replace the one already typed.
    field->setFocus(Qt::OtherFocusReason);
    const JsonValue result = co_await overlay->result();
    // Only an integer is an answer; the null from Cancel or an empty field gives none. The context
    // is not touched after the wait, so it need not outlive the dialog.
    if (!result.is_number_integer())
        co_return std::nullopt;
    co_return result.get<int>();
}

// ---------------------------------------------------------------------------------------
// WorkCard

WorkCard::WorkCard(TodayScreen &screen, QWidget *parent) : TodayCard(screen, parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget;
    auto *card = new AppCard(body, this);
    outer->addWidget(card);

    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_saveIcon = Icons::label(Icons::checkCircle, 20, body);
    m_saveIcon->hide();
    m_header = new SectionHeader(QStringLiteral("Today's work"), WorkAutosave::label(SaveState::idle), m_saveIcon, body);
    column->addWidget(m_header);
    column->addSpacing(8);

    const QStringList &types = ContentTypes::keys();
    for (qsizetype i = 0; i < types.size(); ++i) {
        const QString type = types.at(i);
        const bool promotions = type == kPromotions;
        auto *row = new CounterRow(ContentTypes::icon(type).unicode(),
                                   promotions ? QStringLiteral("Promotions") : ContentTypes::labels().at(i), body);
        row->setObjectName(QStringLiteral("qv_count_") + type);
        CounterRow::Actions actions;
        if (promotions) {
            // Starts a registered promotion action on the screen, or does nothing when none is
            // registered.
            const auto run = [this](const std::function<QCoro::Task<>(TodayScreen &)> &action) {
                if (action)
                    startDetached(action(this->screen()), QStringLiteral("Promotions: "));
            };
            // The count follows the split, so the row itself has nothing to set; onMinus and
            // onPlus take the place of this for the steps.
            actions.onChanged = [](qint64) {};
            // The actions are looked up at the tap, not copied now, so one registered after the
            // card was built still runs. A digit typed on this row opens the editor too, but the
            // digit itself is not used.
            actions.onTap = [run] { run(TodayCards::promotionActions().edit); };
            actions.onMinus = [run] { run(TodayCards::promotionActions().remove); };
            actions.onPlus = [run] { run(TodayCards::promotionActions().add); };
            const PromotionActions &registered = TodayCards::promotionActions();
            row->setStepsAvailable(bool(registered.remove), bool(registered.add));
        } else {
            actions.onChanged = [this, type](qint64 v) { this->screen().form().changeCount(type, v); };
            // takeTyped() is evaluated before editCount() starts, while the row still holds the
            // digit.
            actions.onTap = [this, type, row] {
                startDetached(editCount(type, row->takeTyped()), QStringLiteral("Count: "));
            };
        }
        row->setActions(std::move(actions));
        // Appended in the order of ContentTypes::keys(), which row() relies on to turn a type's
        // index into its widget.
        m_rows.append(row);
        column->addWidget(row);
    }
    column->addSpacing(8);

    auto *totalBox = new QFrame(body);
    totalBox->setProperty("card", QStringLiteral("alt"));
    auto *totalRow = new QHBoxLayout(totalBox);
    totalRow->setContentsMargins(14, 10, 14, 10);
    totalRow->addWidget(new TextLabel(QStringLiteral("Sub total"), Text::style(ThemeX::t().titleSmall).noWrap(), totalBox), 1);
    m_subTotal = new TextLabel(QStringLiteral("0"), Text::style(ThemeX::t().headlineSmall).noWrap().named(QStringLiteral("qv_sub_total")),
                             totalBox);
    totalRow->addWidget(m_subTotal);
    column->addWidget(totalBox);
    column->addSpacing(16);

    m_summaryLabel = new TextLabel(QStringLiteral("Today's work summary"), Text::style(ThemeX::t().bodySmall).secondary().noWrap(), body);
    column->addWidget(m_summaryLabel);
    column->addSpacing(6);
    // Two to four lines, then it scrolls; typing or pasting past the limit keeps the first 2000.
    m_summary = new TextEditor(kTextLimit, 2, 4, body);
    m_summary->setObjectName(QStringLiteral("qv_work_summary"));
    m_summary->setPlaceholderText(QStringLiteral("What did you work on?"));
    column->addWidget(m_summary);
    column->addSpacing(12);

    column->addWidget(new TextLabel(QStringLiteral("Notes (optional)"), Text::style(ThemeX::t().bodySmall).secondary().noWrap(), body));
    column->addSpacing(6);
    m_notes = new QLineEdit(body);
    m_notes->setObjectName(QStringLiteral("qv_work_notes"));
    m_notes->setPlaceholderText(QStringLiteral("Need assets, laptop problem..."));
    m_notes->setMaxLength(kTextLimit);
    column->addWidget(m_notes);

    // Handed m_updating as well, the flag refresh() raises while it writes to these two fields
    // itself.
    sendEdits(m_summary, m_notes, m_updating);
}

CounterRow *WorkCard::row(const QString &type) const
{
    const qsizetype at = ContentTypes::keys().indexOf(type);
    // Null for an unknown type. refresh() need not check, since it asks only for the types the
    // constructor made rows for.
    return at < 0 ? nullptr : m_rows.at(at);
}

// The strings are taken by value so that they live in the coroutine while the dialog is open;
// references could outlast the caller's strings.
QCoro::Task<> WorkCard::editCount(QString type, QString typedStart)
{
    const auto self = watch(this);
    const std::optional<int> typed =
        co_await askCount(this, ContentTypes::label(type), screen().form().count(type), std::move(typedStart));
    // The card may have been destroyed while the dialog was open, so this is tested before
    // screen() is used again.
    if (!alive(self) || !typed)
        co_return;
    screen().form().changeCount(type, *typed);
}

// Copies from the form to the widgets and changes nothing in the form, so it can run after any
// change, however often.
void WorkCard::refresh()
{
    const WorkForm &form = screen().form();
    const bool extra = screen().sessionIsExtra();
    m_header->titleLabel()->setText(extra ? QStringLiteral("Extra time work") : QStringLiteral("Today's work"));
    m_header->subtitleLabel()->setText(screen().autosave().label());
    m_header->subtitleLabel()->setVisible(true);
    showSaveIcon(m_saveIcon, screen().saveState());
    m_summaryLabel->setText(extra ? QStringLiteral("What you worked on") : QStringLiteral("Today's work summary"));

    const PromotionActions &registered = TodayCards::promotionActions();
    for (const QString &type : ContentTypes::keys()) {
        CounterRow *r = row(type);
        if (type == kPromotions) {
            // Works on a copy: promoText() is given the split together with the total, and the
            // form's own split must not gain a promotions key.
            JsonValue counts = form.promoSplit();
            counts[kPromotions.toStdString()] = form.count(kPromotions);
            // Asked again on each refresh, so the steps come on once their actions have been
            // registered.
            r->setStepsAvailable(bool(registered.remove), bool(registered.add));
            r->setValue(form.count(type), ContentTypes::promoText(counts));
        } else {
            r->setValue(form.count(type));
        }
    }
    m_subTotal->setText(QString::number(form.subTotal()));

    // Only a text that differs is put in, so the cursor of the employee's own typing stays.
    m_updating = true;
    if (m_summary->toPlainText() != form.summary())
        m_summary->setText(form.summary());
    if (m_notes->text() != form.notes())
        m_notes->setText(form.notes());
    m_updating = false;
}

void showSaveIcon(QLabel *label, SaveState state)
{
    if (state == SaveState::saved) {
        // One label serves both outcomes, so glyph and role are set each time; a check left from
        // an earlier save would otherwise stay after a failure.
        label->setText(Icons::glyph(Icons::checkCircle));
        Text::setRole(label, Text::Role::good);
        label->show();
    } else if (state == SaveState::failed) {
        label->setText(Icons::glyph(Icons::warning));
        Text::setRole(label, Text::Role::bad);
        label->show();
    } else {
        label->hide();
    }
}
