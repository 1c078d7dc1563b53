#include "screens/employee/card_parts.h"

#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QFrame>
#include <QLabel>

namespace CardParts {

QLabel *glyph(char32_t icon, qreal px, QWidget *parent)
{
    auto *label = new QLabel(Icons::glyph(icon), parent);
    label->setFont(Icons::font(px));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(int(px + 0.5), int(px + 0.5));
    return label;
}

QWidget *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setProperty("divider", true);
    line->setFixedHeight(1);
    return line;
}

} // namespace CardParts
