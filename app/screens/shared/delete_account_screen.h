#pragma once
#include "core/json_value.h"
#include "widgets/page_header.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

class AppContext;
class FormField;
class Loader;

// Asks for the signed-in user's account and data to be deleted, shows an open request and
// takes it back. The typed texts, the tick and the password's visibility belong to the page,
// so a reload (which rebuilds the cards) keeps them.
class DeleteAccountScreen : public Page {
    Q_OBJECT
public:
    explicit DeleteAccountScreen(AppContext &ctx, QWidget *parent = nullptr);
    ~DeleteAccountScreen() override;

    Loader *loader() const { return m_loader; }

private:
    QWidget *build(const JsonValue &status);
    QWidget *requestCard();
    QCoro::Task<> ask();
    QCoro::Task<> cancel();

    AppContext &m_ctx;
    Loader *m_loader;
    QPointer<FormField> m_passwordField;
    QString m_password;
    QString m_reason;
    bool m_understood = false;
    bool m_obscured = true;
    int m_days = 30;
};
