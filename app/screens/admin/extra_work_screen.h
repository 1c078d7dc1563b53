#pragma once
#include <QString>
#include <QWidget>
#include <optional>

class AppContext;

// The extra-time and work-from-home sessions of a period: totals, a summary per person and a
// card per session, ended or removed here.
class ExtraWorkScreen : public QWidget {
    Q_OBJECT
public:
    explicit ExtraWorkScreen(AppContext &ctx, std::optional<QString> date = std::nullopt, QWidget *parent = nullptr);

    // The day it was opened for, "yyyy-MM-dd"; none for the period up to today.
    std::optional<QString> date() const { return m_date; }

private:
    AppContext &m_ctx;
    std::optional<QString> m_date;
};
