#pragma once
#include "core/json_value.h"

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QPushButton;

// The foot of a dialog or a sheet: buttons at the right end, 8 apart, in the order added
// (the dismissive one first, the one that goes on last).
//   auto *buttons = new ButtonRow(panel);
//   buttons->addClose(QStringLiteral("Cancel"), false, ButtonRow::text, QStringLiteral("qv_x_cancel"));
//   QPushButton *ok = buttons->add(QStringLiteral("Save"), ButtonRow::primary);
//   connect(ok, &QPushButton::clicked, ...);
//   column->addWidget(buttons);
class ButtonRow : public QWidget {
    Q_OBJECT
public:
    enum Kind { text, primary, outlined, danger };

    explicit ButtonRow(QWidget *parent = nullptr);

    QPushButton *add(const QString &label, Kind kind = text, const QString &objectName = QString());
    // A button that closes the overlay holding the row with `result` (null: no result).
    QPushButton *addClose(const QString &label, JsonValue result = JsonValue(), Kind kind = text,
                          const QString &objectName = QString());
    // The width of the buttons and their gaps, for dialogs that size to their content.
    int naturalWidth() const;

private:
    QHBoxLayout *m_row;
};
