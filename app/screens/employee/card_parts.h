#pragma once
#include "core/json_value.h"

#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

class QLabel;
class QWidget;

// Small pieces shared by the today screen's cards.
namespace CardParts {

// A 1 px line in the border colour.
QWidget *divider(QWidget *parent);

} // namespace CardParts
