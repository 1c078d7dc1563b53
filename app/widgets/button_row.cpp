/*
 * Lays buttons out at the right end of a row and can tie one to closing the overlay around it.
 * add() makes and styles a button, and addClose() builds on it. naturalWidth() adds up the size
 * hints with the same gap the layout uses.
 */
#include "widgets/button_row.h"

#include "widgets/overlay.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <algorithm>

namespace {
constexpr int kButtonGap = 8;
}

ButtonRow::ButtonRow(QWidget *parent) : QWidget(parent), m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(kButtonGap);
    // The stretch comes first and takes the spare width, which pushes every button added later to
    // the right.
    m_row->addStretch(1);
}

QPushButton *ButtonRow::add(const QString &label, Kind kind, const QString &objectName)
{
    auto *button = new QPushButton(label, this);
    if (!objectName.isEmpty())
        button->setObjectName(objectName);
    switch (kind) {
    case text:
        button->setProperty("kind", QStringLiteral("text"));
        break;
    case primary:
        button->setProperty("kind", QStringLiteral("primary"));
        break;
    // Sets no property, so the button keeps the default look.
    case outlined:
        break;
    case danger:
        // A text button whose label warns.
        button->setProperty("kind", QStringLiteral("text"));
        button->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeX::c().bad.name()));
        break;
    }
    m_row->addWidget(button);
    return button;
}

QPushButton *ButtonRow::addClose(const QString &label, JsonValue result, Kind kind, const QString &objectName)
{
    QPushButton *button = add(label, kind, objectName);
    // The overlay is looked up at the click, so the row may be put into it later. Outside an
    // overlay the click does nothing.
    connect(button, &QPushButton::clicked, button, [button, result] {
        if (Overlay *overlay = Overlay::of(button))
            overlay->close(result);
    });
    return button;
}

int ButtonRow::naturalWidth() const
{
    int width = 0;
    int shown = 0;
    for (const QPushButton *button : findChildren<QPushButton *>(Qt::FindDirectChildrenOnly)) {
        width += button->sizeHint().width();
        ++shown;
    }
    // Three buttons have two gaps, 16 in all; with no buttons the max() keeps the result at 0
    // instead of -8.
    return width + std::max(0, shown - 1) * kButtonGap;
}
