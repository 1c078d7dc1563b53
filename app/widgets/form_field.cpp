/*
 * Builds a labelled input with a line below it for help or an error and an optional counter. The
 * kind decides whether a TextEditor or a QLineEdit sits inside, and the other methods branch on
 * which one exists. User edits refresh the counter, drop a shown error and are then passed on as
 * edited(). Errors come from validate() or straight through setError(), which also switches the
 * help line and the input's styling.
 */
#include "widgets/form_field.h"

#include "widgets/icons.h"
#include "widgets/text.h"
#include "widgets/text_editor.h"
#include "widgets/theme.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
// Stands in as the editor's limit until setLimit() gives a real one.
constexpr int kNoLimit = 1 << 24;
}

FormField::FormField(const QString &label, Kind kind, QWidget *parent)
    : QWidget(parent), m_kind(kind),
      m_label(new TextLabel(label, Text::style(ThemeX::t().bodyMedium).secondary().noWrap(), this)),
      m_help(new TextLabel(QString(), Text::style(ThemeX::t().bodySmall).muted(), this)),
      m_errorLabel(new TextLabel(QString(), Text::style(ThemeX::t().bodySmall).bad().named(QStringLiteral("qv_field_error")),
                               this)),
      m_foot(new QHBoxLayout)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_label);
    column->addSpacing(6);

    if (kind == multiLine) {
        m_editor = new TextEditor(kNoLimit, 2, 4, this);
        connect(m_editor, &TextEditor::edited, this, [this](const QString &text) {
            updateCounter();
            clearErrorOnEdit();
            emit edited(text);
        });
    } else {
        m_edit = new QLineEdit(this);
        // The old error goes before edited() is emitted, so an error that a listener sets in
        // response stays visible.
        connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
            updateCounter();
            clearErrorOnEdit();
            emit edited(text);
        });
        // Return is the field's own when someone listens to submitted(); otherwise it goes
        // on to the dialog or sheet around it, which presses its primary action.
        m_edit->installEventFilter(this);
        if (kind == password) {
            m_edit->setEchoMode(QLineEdit::Password);
            m_edit->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
        } else if (kind == number) {
            // The pattern also matches an empty text but no sign, so negative numbers cannot be
            // typed.
            m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_edit));
            m_edit->setInputMethodHints(Qt::ImhDigitsOnly);
        }
    }
    QWidget *in = input();
    in->setAccessibleName(label);
    m_label->setBuddy(in);
    column->addWidget(in);

    m_foot->setContentsMargins(0, 0, 0, 0);
    m_foot->setSpacing(8);
    auto *lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    // Both start hidden; setHelp() and setError() show at most one of them at a time.
    for (QLabel *line : {m_help, m_errorLabel}) {
        line->setContentsMargins(14, 5, 14, 0);
        line->hide();
        lines->addWidget(line);
    }
    m_foot->addLayout(lines, 1);
    column->addLayout(m_foot);
}

// The constructor creates exactly one of the two, so the result is not null.
QWidget *FormField::input() const { return m_editor ? static_cast<QWidget *>(m_editor) : m_edit; }

QString FormField::text() const { return m_editor ? m_editor->text() : m_edit->text(); }

void FormField::setText(const QString &text)
{
    if (m_editor)
        m_editor->setText(text);
    else
        m_edit->setText(text);
    // QLineEdit does not emit textEdited for text set from code, so the counter has to be
    // refreshed here.
    updateCounter();
}

// Gives nothing for an empty text, for one that is not a whole number and for digits beyond the
// range of qint64, so a field that holds only digits can still have no value.
std::optional<qint64> FormField::value() const
{
    bool ok = false;
    const qint64 v = text().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

void FormField::setPlaceholder(const QString &placeholder)
{
    if (m_editor)
        m_editor->setPlaceholderText(placeholder);
    else
        m_edit->setPlaceholderText(placeholder);
}

void FormField::setHelp(const QString &help)
{
    m_help->setText(help);
    // Help set while an error is shown stays hidden until setError() clears that error.
    m_help->setVisible(!help.isEmpty() && !m_error);
}

// The counter is created once. A later call without `counter` keeps it and shows the new limit.
// The update comes last because setMaxLength() cuts a longer text down.
void FormField::setLimit(int limit, bool counter)
{
    m_limit = limit;
    if (m_editor)
        m_editor->setLimit(limit);
    else
        m_edit->setMaxLength(limit);
    if (counter && !m_counter) {
        m_counter = new TextLabel(QString(), Text::style(ThemeX::t().bodySmall).muted().noWrap(), this);
        m_counter->setObjectName(QStringLiteral("qv_field_counter"));
        m_counter->setContentsMargins(0, 5, 0, 0);
        m_foot->addWidget(m_counter, 0, Qt::AlignTop | Qt::AlignRight);
    }
    updateCounter();
}

void FormField::setLines(int minLines, int maxLines)
{
    if (m_editor)
        m_editor->setLines(minLines, maxLines);
}

void FormField::updateCounter()
{
    // 12 characters with a limit of 200 show "12/200". size() counts UTF-16 units, so an emoji
    // outside the basic plane counts as 2.
    if (m_counter)
        m_counter->setText(QStringLiteral("%1/%2").arg(text().size()).arg(m_limit));
}

bool FormField::validate()
{
    // A field without a check is valid, and passing on the empty result also clears an error shown
    // earlier.
    const std::optional<QString> message = m_check ? m_check(text()) : std::nullopt;
    setError(message);
    return !message;
}

bool FormField::validateAll(std::initializer_list<FormField *> fields)
{
    bool ok = true;
    // validate() stands on the left of && so that it runs for every field and each shows its own
    // message; the other way round, the first failure would skip the rest.
    for (FormField *field : fields)
        ok = field->validate() && ok;
    return ok;
}

bool FormField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && isSignalConnected(QMetaMethod::fromSignal(&FormField::submitted))) {
            emit submitted();
            // Returning true keeps the key from the line edit too, so its returnPressed is not
            // emitted.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Leaves the focus alone if a usable field in the list already has it, even when an earlier one is
// empty. Otherwise the first empty usable field gets it, or the first usable one when none is
// empty. isVisible() is false until the window is shown, so an earlier call moves nothing.
void FormField::focusFirstEmpty(std::initializer_list<FormField *> fields)
{
    FormField *target = nullptr;
    for (FormField *field : fields) {
        QWidget *input = field->input();
        if (!input || !input->isVisible() || !input->isEnabled())
            continue;
        if (input->hasFocus())
            return;
        if (!target && field->text().isEmpty())
            target = field;
    }
    if (!target) {
        for (FormField *field : fields) {
            if (field->input() && field->input()->isVisible() && field->input()->isEnabled()) {
                target = field;
                break;
            }
        }
    }
    if (target)
        target->input()->setFocus(Qt::OtherFocusReason);
}

// No value means no error, whereas an empty string still counts as one: it marks the input and
// hides the help.
void FormField::setError(const std::optional<QString> &message)
{
    m_error = message;
    m_errorLabel->setText(message.value_or(QString()));
    m_errorLabel->setVisible(message.has_value());
    m_help->setVisible(!m_help->text().isEmpty() && !message);
    QWidget *in = input();
    // Style sheet rules that select on a property are not evaluated again when it changes, hence
    // the repolish.
    in->setProperty("error", message ? QStringLiteral("true") : QStringLiteral("false"));
    repolish(in);
}

// A message is about the text it was given for: once the user changes that text it no longer
// applies (the next submission checks again).
void FormField::clearErrorOnEdit()
{
    // The test spares the input a restyle at each keystroke when no error is shown.
    if (m_error)
        setError(std::nullopt);
}

void FormField::addVisibilityToggle()
{
    // A second call or a multi-line field is left as it is. The action starts with an empty icon,
    // which updateToggle() fills in below.
    if (m_toggle || !m_edit)
        return;
    m_toggle = m_edit->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_toggle->setObjectName(QStringLiteral("qv_visibility_toggle"));
    connect(m_toggle, &QAction::triggered, this, [this] {
        m_edit->setEchoMode(isTextHidden() ? QLineEdit::Normal : QLineEdit::Password);
        updateToggle();
    });
    updateToggle();
}

// Read from the echo mode itself, so no separate flag can drift from what the field shows.
bool FormField::isTextHidden() const { return m_edit && m_edit->echoMode() != QLineEdit::Normal; }

void FormField::updateToggle()
{
    if (!m_toggle)
        return;
    const bool hidden = isTextHidden();
    // Icon and tip name what a click will do, not the present state: a hidden text offers "Show
    // password".
    m_toggle->setIcon(Icons::icon(hidden ? Icons::visibility : Icons::visibilityOff, ThemeX::c().textSecondary, 22));
    const QString tip = hidden ? QStringLiteral("Show password") : QStringLiteral("Hide password");
    m_toggle->setToolTip(tip);
    m_toggle->setText(tip);
}

void FormField::changeEvent(QEvent *event)
{
    // The icon is made with the theme's colour at that moment, so it has to be built again for new
    // colours. updateToggle() returns early for fields without a toggle.
    if (event->type() == QEvent::PaletteChange)
        updateToggle();
    QWidget::changeEvent(event);
}
