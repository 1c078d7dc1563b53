#include "widgets/picker_field.h"

#include "widgets/icons.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    return Text::label(text, Text::style(ThemeX::t().bodyMedium).secondary().noWrap(), parent);
}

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
    m_icon = m_box->addAction(QIcon(), QLineEdit::LeadingPosition);
    paintIcon();
    m_box->installEventFilter(this);
    column->addWidget(m_box);
}

void PickerField::setValue(const QString &value)
{
    m_box->setText(value);
    m_box->setCursorPosition(0);
}

QString PickerField::value() const { return m_box->text(); }

void PickerField::paintIcon() { m_icon->setIcon(Icons::icon(m_glyph, ThemeX::c().textSecondary, 20)); }

bool PickerField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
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
    for (const auto &[key, text] : options)
        m_combo->addItem(text, key);
    setKey(selected);
    m_combo->setAccessibleName(label);
    m_combo->setMinimumHeight(48);
    title->setBuddy(m_combo);
    connect(m_combo, &QComboBox::activated, this, [this] { emit chosen(key()); });
    column->addWidget(m_combo);
}

QString ChoiceField::key() const { return m_combo->currentData().toString(); }

void ChoiceField::setKey(const QString &key) { m_combo->setCurrentIndex(m_combo->findData(key)); }
