#include "screens/employee/today_card.h"

#include "screens/employee/promo_breakdown.h"

namespace TodayCards {

const PromotionActions &promotionActions()
{
    static const PromotionActions actions{PromoBreakdown::addPromotion, PromoBreakdown::removePromotion,
                                          PromoBreakdown::editPromotions};
    return actions;
}

} // namespace TodayCards

void KeyedTodayCard::refresh()
{
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    const QString key = structureKey();
    if (key != m_key)
        rebuild(key);
    tick();
}

void KeyedTodayCard::showEvent(QShowEvent *event)
{
    TodayCard::showEvent(event);
    if (m_stale)
        refresh();
}
