#pragma once
#include "core/json_value.h"
#include "widgets/cards.h"

#include <QString>
#include <functional>

// One target as GET /targets gives it: its timeline and timing, then a reach target's
// platform, figures, bar and caption or a work target's title and details, and for
// administrators who it is for. An ended target is drawn faded; a highlighted one has a
// yellow border.
class TargetCard : public AppCard {
    Q_OBJECT
public:
    TargetCard(const JsonValue &target, bool admin, bool highlighted, std::function<void()> onTap = {},
               QWidget *parent = nullptr);

    bool isHighlighted() const { return m_highlighted; }

    // The short text of a whole number: 2.4M, 123K, 12.4K, else Indian-grouped digits. The
    // one decimal and the whole thousands round halves away from zero on the exact decimal
    // value (12,450 is 12.5K, not whatever 12.45 rounds to as a double).
    static QString compact(qint64 n);

private:
    bool m_highlighted;
};
