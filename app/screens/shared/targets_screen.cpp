#include "screens/shared/targets_screen.h"

#include "widgets/unavailable_page.h"

#include <QVBoxLayout>

TargetsScreen::TargetsScreen(AppContext &, std::optional<qint64>, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(unavailablePage(0xE8E1, QStringLiteral("Targets")));
}
