#pragma once
#include "core/json_value.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <QCoro/QCoroTask>

class CounterRow;
class QLabel;
class QPushButton;
class TodayScreen;

// What each promotion promoted. The promotions row of the work card adds one of a chosen type,
// removes one, or edits the whole split here; every change keeps the promotions count equal to
// the split's sum and queues a save.
namespace PromoBreakdown {

QCoro::Task<> addPromotion(TodayScreen &screen);
QCoro::Task<> removePromotion(TodayScreen &screen);
QCoro::Task<> editPromotions(TodayScreen &screen);
// One step of one type; false (nothing changed, nothing saved) when refused.
bool changePromo(TodayScreen &screen, const QString &type, int delta);

} // namespace PromoBreakdown

// The sheet that picks a promotion type: one tile per type, with its count so far (or now).
class PromoPicker : public QWidget {
    Q_OBJECT
public:
    PromoPicker(const QString &title, const QString &subtitle, const JsonValue &counts, const QStringList &types,
                bool adding, QWidget *parent = nullptr);
    // The tile of `type` (its object name is "promo-add-<type>" or "promo-remove-<type>").
    QPushButton *tile(const QString &type) const;
};

// The editor of the whole split, on its own copy until "Done".
class PromoEditor : public QWidget {
    Q_OBJECT
public:
    explicit PromoEditor(const JsonValue &values, QWidget *parent = nullptr);
    const JsonValue &values() const { return m_values; }
    qint64 total() const;
    CounterRow *row(const QString &type) const;
    QPushButton *doneButton() const { return m_done; }

private:
    void update();

    JsonValue m_values;
    QList<QPair<QString, CounterRow *>> m_rows;
    QLabel *m_totalLine;
    QPushButton *m_done;
};
