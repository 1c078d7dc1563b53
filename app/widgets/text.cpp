#include "widgets/text.h"

#include "widgets/theme.h"

#include <QLabel>

namespace Text {

Look &Look::weight(int cssWeight)
{
    font.setWeight(QFont::Weight(cssWeight));
    return *this;
}

Look style(const TextStyle &textStyle)
{
    Look look;
    look.font = textStyle.font;
    return look;
}

Look px(qreal px, int weight)
{
    Look look;
    look.font = ThemeX::t().bodyMedium.font;
    look.font.setPointSizeF(px * 0.75);
    look.font.setWeight(QFont::Weight(weight));
    return look;
}

QString roleName(Role role)
{
    switch (role) {
    case Role::normal: return {};
    case Role::secondary: return QStringLiteral("secondary");
    case Role::muted: return QStringLiteral("muted");
    case Role::good: return QStringLiteral("good");
    case Role::warn: return QStringLiteral("warn");
    case Role::bad: return QStringLiteral("bad");
    case Role::info: return QStringLiteral("info");
    }
    return {};
}

namespace {
void applyRole(QLabel *label, Role role)
{
    const QString name = roleName(role);
    label->setProperty("textColor", name.isEmpty() ? QVariant() : QVariant(name));
}
} // namespace

QLabel *label(const QString &text, const Look &look, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    if (!look.objectName.isEmpty())
        l->setObjectName(look.objectName);
    l->setFont(look.font);
    l->setTextFormat(look.rich ? Qt::RichText : Qt::PlainText);
    l->setWordWrap(look.wraps);
    if (look.align)
        l->setAlignment(look.align);
    if (look.selects)
        l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (look.fixed.isValid())
        l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(look.fixed.name(QColor::HexArgb)));
    else
        applyRole(l, look.role);
    return l;
}

void setRole(QLabel *label, Role role)
{
    applyRole(label, role);
    repolish(label);
}

} // namespace Text
