#pragma once
#include "widgets/selectors.h"

#include <QString>
#include <QWidget>
#include <chrono>

class QHBoxLayout;
class QLineEdit;
class QTimer;
class QVBoxLayout;

// The filters at the top of a list page: a search field (its text reported once typing
// pauses), a slot at its right for a period picker, and the filter chips under them (the
// keyed FilterRow). Any part may be left out; the bar holds only what was added.
//   auto *filters = new FilterBar(this);
//   filters->addSearch(QStringLiteral("Search people"));
//   connect(filters, &FilterBar::searchChanged, this, [this](const QString &q) { m_query = q; reload(); });
//   filters->addChips<QString>({{"", "All"}, {"pending", "Pending"}}, m_status,
//                              [this](const QString &k) { m_status = k; reload(); });
//   filters->setPeriodPicker(new MonthNav(...));
class FilterBar : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSearchPause{300};

    explicit FilterBar(QWidget *parent = nullptr);

    QLineEdit *addSearch(const QString &placeholder);
    QLineEdit *search() const { return m_search; }
    QString query() const;
    // Tests shorten the pause.
    void setSearchPause(std::chrono::milliseconds pause);

    // Replaces the period picker (the old one is deleted).
    void setPeriodPicker(QWidget *picker);
    QWidget *periodPicker() const { return m_period; }

    template <typename K>
    FilterRow<K> *addChips(typename FilterRow<K>::Options options, K selected, std::function<void(K)> onChanged)
    {
        auto *row = new FilterRow<K>(std::move(options), std::move(selected), std::move(onChanged));
        setChips(row);
        return row;
    }
    // Replaces the chips (the old ones are deleted).
    void setChips(QWidget *chips);
    QWidget *chips() const { return m_chips; }

signals:
    // The trimmed search text, once typing has paused (at once for Return or clearing).
    void searchChanged(const QString &query);

private:
    void emitSearch();

    QVBoxLayout *m_column;
    QHBoxLayout *m_top;
    QLineEdit *m_search = nullptr;
    QWidget *m_period = nullptr;
    QWidget *m_chips = nullptr;
    QTimer *m_pause;
    QString m_lastQuery;
};
