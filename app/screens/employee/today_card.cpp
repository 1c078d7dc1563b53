#include "screens/employee/today_card.h"

#include <array>

namespace {

std::array<TodayCardFactory, 5> &factories()
{
    static std::array<TodayCardFactory, 5> table;
    return table;
}

PromotionActions &promotions()
{
    static PromotionActions actions;
    return actions;
}

} // namespace

namespace TodayCards {

bool add(TodaySlot slot, TodayCardFactory factory)
{
    factories()[size_t(slot)] = std::move(factory);
    return true;
}

TodayCardFactory factory(TodaySlot slot) { return factories()[size_t(slot)]; }

bool setPromotionActions(PromotionActions actions)
{
    promotions() = std::move(actions);
    return true;
}

const PromotionActions &promotionActions() { return promotions(); }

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
