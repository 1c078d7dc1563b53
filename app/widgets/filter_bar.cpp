/*
 * Arranges a search field, a picker and chips, and turns typing into searchChanged(). Typing
 * restarts a single-shot timer, while Return and clearing skip it; these paths meet in
 * emitSearch(), which compares the query with the last one reported.
 */
#include "widgets/filter_bar.h"

#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Material Icons "search"; the icon table has no entry for it yet.
} // namespace

FilterBar::FilterBar(QWidget *parent)
    : QWidget(parent), m_column(new QVBoxLayout(this)), m_top(new QHBoxLayout), m_pause(new QTimer(this))
{
    setObjectName(QStringLiteral("qv_filter_bar"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    m_top->setContentsMargins(0, 0, 0, 0);
    m_top->setSpacing(10);
    m_column->addLayout(m_top);
    m_pause->setSingleShot(true);
    m_pause->setInterval(kSearchPause);
    connect(m_pause, &QTimer::timeout, this, &FilterBar::emitSearch);
}

// A second call returns the existing field and ignores the new placeholder.
QLineEdit *FilterBar::addSearch(const QString &placeholder)
{
    if (m_search)
        return m_search;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("qv_filter_search"));
    m_search->setPlaceholderText(placeholder);
    m_search->setAccessibleName(placeholder);
    m_search->setClearButtonEnabled(true);
    m_search->addAction(Icons::icon(Icons::search, ThemeX::c().textMuted, 20), QLineEdit::LeadingPosition);
    // textEdited is not emitted for text set from code, so filling the field that way starts no
    // search.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text.isEmpty())
            emitSearch();
        else
            m_pause->start();
    });
    connect(m_search, &QLineEdit::returnPressed, this, &FilterBar::emitSearch);
    // Index 0 keeps the field left of a picker that was added earlier.
    m_top->insertWidget(0, m_search, 1);
    return m_search;
}

QString FilterBar::query() const { return m_search ? m_search->text().trimmed() : QString(); }

void FilterBar::setSearchPause(std::chrono::milliseconds pause) { m_pause->setInterval(pause); }

void FilterBar::emitSearch()
{
    // Stopping the timer keeps Return from being followed by a late timeout. Going from "ann" to
    // "ann " reports nothing, as the trimmed query is the same.
    m_pause->stop();
    const QString q = query();
    if (q == m_lastQuery)
        return;
    m_lastQuery = q;
    emit searchChanged(q);
}

void FilterBar::setPeriodPicker(QWidget *picker)
{
    // deleteLater() lets the old picker finish a signal that led to this call.
    if (m_period)
        m_period->deleteLater();
    m_period = picker;
    if (picker)
        m_top->addWidget(picker, 0, Qt::AlignVCenter);
}

void FilterBar::setChips(QWidget *chips)
{
    if (m_chips)
        m_chips->deleteLater();
    m_chips = chips;
    if (chips)
        m_column->addWidget(chips);
}
