/*
 * Makes a plain frame marked by a property; no colour is set here.
 */
#include "screens/employee/card_parts.h"

#include <QFrame>

namespace CardParts {

QWidget *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setProperty("divider", true);
    line->setFixedHeight(1);
    return line;
}

} // namespace CardParts
