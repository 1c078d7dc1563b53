#pragma once
#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>

class QLineEdit;
class TextEditor;
class TodayScreen;

// The places of the today screen's page that cards fill.
enum class TodaySlot {
    hero,      // the office day (check-in, breaks, check-out)
    extra,     // extra time and work from home
    notComing, // telling the admin about not coming in
    work,      // the day's work form, beside the cards while a session runs (counts mode)
    report,    // the written report with photos, in its place in report mode
};

// A card of the today screen. The screen makes each card once, the first time its slot
// shows, keeps it (hidden while its slot is not shown) and tells it when to update; a card
// keeps no copy of the day: it reads the screen's getters in refresh() and tick(), and runs
// the screen's actions.
class TodayCard : public QWidget {
    Q_OBJECT
public:
    explicit TodayCard(TodayScreen &screen, QWidget *parent = nullptr) : QWidget(parent), m_screen(screen) {}

    TodayScreen &screen() const { return m_screen; }

    // The day, the form or its save state changed: update in place (keep widgets that hold
    // input or focus; rebuild only parts whose structure changed).
    virtual void refresh() = 0;
    // Every second while office time or an extra session runs: move the clocks; texts only.
    virtual void tick() {}

protected:
    // The user's edits of the summary and the notes go to the form; none while `updating`
    // (the card writing the form's texts in).
    void sendEdits(TextEditor *summary, QLineEdit *notes, const bool &updating);

private:
    TodayScreen &m_screen;
};

// A card whose layout follows a key of what it shows: refresh() rebuilds only when the key
// changed, and a card refreshed while hidden (the window may be going) catches up when shown.
class KeyedTodayCard : public TodayCard {
    Q_OBJECT
public:
    using TodayCard::TodayCard;
    void refresh() final;

protected:
    void showEvent(QShowEvent *event) override;
    // Describes the card's structure; equal keys mean the widgets can be kept.
    virtual QString structureKey() const = 0;
    // Builds the widgets for `key` (and stores it in m_key).
    virtual void rebuild(const QString &key) = 0;

    bool m_stale = true;
    QString m_key;
};

using TodayCardFactory = std::function<TodayCard *(TodayScreen &)>;

// The promotions row of the work form runs these three actions (a promotion of a chosen type
// added, one removed, the whole breakdown edited).
struct PromotionActions {
    std::function<QCoro::Task<>(TodayScreen &)> add;
    std::function<QCoro::Task<>(TodayScreen &)> remove;
    std::function<QCoro::Task<>(TodayScreen &)> edit;
};

// The today screen's cards are listed in makeTodayCards() (today_screen.h).
namespace TodayCards {

// The promotion breakdown's steps.
const PromotionActions &promotionActions();

} // namespace TodayCards
