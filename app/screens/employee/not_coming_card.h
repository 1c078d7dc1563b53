#pragma once
#include "screens/employee/today_card.h"

#include <QString>

class QLabel;

// Telling the admin about not coming in today, or the reason already sent; a tap opens the
// sheet to send or change it.
class NotComingCard : public TodayCard {
    Q_OBJECT
public:
    explicit NotComingCard(TodayScreen &screen, QWidget *parent = nullptr);
    void refresh() override;

    QString title() const;
    QString line() const;
    QString action() const;
    // Runs the card's tap.
    void tap();

private:
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_line;
    QLabel *m_action;
};
