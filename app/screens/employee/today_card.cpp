#include "screens/employee/today_card.h"

#include "screens/employee/promo_breakdown.h"
#include "screens/employee/today_screen.h"
#include "widgets/text_editor.h"

#include <QLineEdit>

namespace TodayCards {

const PromotionActions &promotionActions()
{
    static const PromotionActions actions{PromoBreakdown::addPromotion, PromoBreakdown::removePromotion,
                                          PromoBreakdown::editPromotions};
    return actions;
}

} // namespace TodayCards

void TodayCard::sendEdits(TextEditor *summary, QLineEdit *notes, const bool &updating)
{
    connect(summary, &TextEditor::edited, this, [this, &updating](const QString &text) {
        if (!updating)
            screen().form().editSummary(text);
    });
    connect(notes, &QLineEdit::textEdited, this, [this, &updating](const QString &text) {
        if (!updating)
            screen().form().editNotes(text);
    });
}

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
