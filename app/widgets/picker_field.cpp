/*
 * Builds two form fields whose value is chosen rather than typed. PickerField wraps a read-only
 * line edit and turns clicks and keys on it into opened() through an event filter; the owner
 * answers with setValue. ChoiceField wraps a combo box in a row that a spinner and extra buttons
 * can join, with a help or an error line beneath it. Its chosen() follows the user's action alone,
 * so setting a key from code stays silent. Both share the label and the spacing of fieldLabel and
 * fieldColumn.
 */
#include "widgets/picker_field.h"

#include "widgets/icons.h"
#include "widgets/loader.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    return new TextLabel(text, Text::style(ThemeX::t().bodyMedium).secondary().noWrap(), parent);
}

// Becomes the field's layout with the label already in it, so what the caller adds next lands
// under the label.
QVBoxLayout *fieldColumn(QWidget *field, QLabel *label)
{
    auto *column = new QVBoxLayout(field);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(label);
    column->addSpacing(6);
    return column;
}

} // namespace

PickerField::PickerField(const QString &label, char32_t icon, QWidget *parent)
    : QWidget(parent), m_label(fieldLabel(label, this)), m_box(new QLineEdit(this)), m_glyph(icon)
{
    QVBoxLayout *column = fieldColumn(this, m_label);
    // Read only, so the text is the picker's alone; the field still takes the focus for the keys.
    m_box->setReadOnly(true);
    m_box->setCursor(Qt::PointingHandCursor);
    m_box->setAccessibleName(label);
    m_box->setContextMenuPolicy(Qt::NoContextMenu);
    m_label->setBuddy(m_box);
    // The action starts without a picture, and paintIcon fills it here and again whenever the
    // theme changes.
    m_icon = m_box->addAction(QIcon(), QLineEdit::LeadingPosition);
    paintIcon();
    m_box->installEventFilter(this);
    column->addWidget(m_box);
}

void PickerField::setValue(const QString &value)
{
    m_box->setText(value);
    // setText leaves the cursor at the end, which would scroll a long value and hide its
    // beginning.
    m_box->setCursorPosition(0);
}

QString PickerField::value() const { return m_box->text(); }

// The colour is fixed in the icon when it is made, so a change of theme needs a new one;
// changeEvent calls this for that.
void PickerField::paintIcon() { m_icon->setIcon(Icons::icon(m_glyph, ThemeX::c().textSecondary, 20)); }

bool PickerField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            // Opening waits for the release inside the box, so a press can be called off by
            // sliding away from it.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
                && m_box->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
                emit opened();
                return true;
            }
            break;
        case QEvent::MouseButtonDblClick:
            // No word selection in a value nobody types.
            return true;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Returning true ends the key here, so Enter does not also reach the form around the
            // field. Other keys, Tab among them, go on to the line edit.
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                emit opened();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PickerField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        paintIcon();
}

ChoiceField::ChoiceField(const QString &label, const Options &options, const QString &selected, QWidget *parent)
    : QWidget(parent), m_combo(new QComboBox(this))
{
    QLabel *title = fieldLabel(label, this);
    QVBoxLayout *column = fieldColumn(this, title);
    // The key is stored as the item's data beside the visible text; key() and setKey() work on
    // that data, so two options may share a text but not a key.
    for (const auto &[key, text] : options)
        m_combo->addItem(text, key);
    setKey(selected);
    m_combo->setAccessibleName(label);
    m_combo->setMinimumHeight(48);
    title->setBuddy(m_combo);
    // activated comes from the user's choice only, not from setCurrentIndex, and also when the
    // current option is picked again.
    connect(m_combo, &QComboBox::activated, this, [this] { emit chosen(key()); });
    // The row keeps the drop-down's height while the spinner stands in for it.
    m_row = new QWidget(this);
    m_row->setMinimumHeight(48);
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_combo, 1);
    column->addWidget(m_row);
    m_help = new TextLabel(QString(), Text::style(ThemeX::t().bodySmall).muted().named(QStringLiteral("qv_choice_help")), this);
    m_errorLabel = new TextLabel(QString(), Text::style(ThemeX::t().bodySmall).bad().named(QStringLiteral("qv_choice_error")), this);
    for (QLabel *line : {m_help, m_errorLabel}) {
        line->setContentsMargins(14, 5, 14, 0);
        line->hide();
        column->addWidget(line);
    }
}

QString ChoiceField::key() const { return m_combo->currentData().toString(); }

// An unknown key is found at -1, which clears the selection, and key() then returns an empty
// string.
void ChoiceField::setKey(const QString &key) { m_combo->setCurrentIndex(m_combo->findData(key)); }

void ChoiceField::setOptions(const Options &options, const QString &selected)
{
    // Refilling moves the current index several times: clear() drops it and the first added item
    // takes it. Blocking the signals hides these steps from listeners on combo(). The busy state
    // is not touched here.
    const QSignalBlocker quiet(m_combo);
    m_combo->clear();
    for (const auto &[key, text] : options)
        m_combo->addItem(text, key);
    setKey(selected);
}

void ChoiceField::setBusy(bool busy)
{
    // The spinner is made at the first busy call and then only shown or hidden. It goes in at
    // position 0, ahead of the drop-down and the added buttons.
    if (busy && !m_spinner) {
        m_spinner = new Spinner(20, 2.5, QColor(), m_row);
        m_spinner->setObjectName(QStringLiteral("qv_choice_spinner"));
        static_cast<QHBoxLayout *>(m_row->layout())->insertWidget(0, m_spinner, 0, Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (m_spinner)
        m_spinner->setVisible(busy);
    m_combo->setVisible(!busy);
}

// Asks isHidden, not isVisible, because a spinner switched on in a form that is not on screen yet
// counts as busy too.
bool ChoiceField::isBusy() const { return m_spinner && !m_spinner->isHidden(); }

void ChoiceField::setHelp(const QString &help)
{
    m_help->setText(help);
    updateFoot();
}

void ChoiceField::setError(const std::optional<QString> &message)
{
    m_error = message;
    m_errorLabel->setText(message.value_or(QString()));
    // Style rules that select on a property are not evaluated again when it changes, so the combo
    // box is repolished after it.
    m_combo->setProperty("error", message.has_value());
    repolish(m_combo);
    updateFoot();
}

QPushButton *ChoiceField::addButton(const QString &label, const QString &objectName)
{
    auto *button = new QPushButton(label, m_row);
    button->setProperty("kind", QStringLiteral("text"));
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->hide();
    // Buttons join the end of the row in the order of the calls.
    m_row->layout()->addWidget(button);
    return button;
}

void ChoiceField::updateFoot()
{
    // An error wins over the help, whose text is kept and returns once the error is cleared. An
    // error with empty text still counts as one and hides the help.
    m_errorLabel->setVisible(m_error.has_value());
    m_help->setVisible(!m_error && !m_help->text().isEmpty());
}
