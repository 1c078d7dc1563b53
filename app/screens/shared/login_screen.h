#pragma once
#include "screens/shared/brand_mark.h"
#include <QString>
#include <QWidget>
#include <QCoro/QCoroTask>
#include <optional>

class AppContext;
class BrandMark;
class BusyButton;
class FormField;
class LegalLinks;
class QFrame;
class QLabel;
class QLineEdit;

// The sign-in page, shown while nobody is signed in. It never navigates: a successful
// sign-in changes the session, and the root gate replaces the page. A long press on the
// brand mark opens the one place where the server address can be changed.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMarkSize = BrandColumn::kMarkSize;
    static constexpr const char *kDevice = "windows";
    static constexpr const char *kServerHint = "https://example.com/backend/api";

    explicit LoginScreen(AppContext &ctx, QWidget *parent = nullptr);
    ~LoginScreen() override;

    BrandMark *brandMark() const { return m_mark; }
    FormField *emailField() const { return m_email; }
    FormField *passwordField() const { return m_password; }
    BusyButton *signInButton() const { return m_signIn; }
    // The box above the fields; shown only while an error text is set.
    QFrame *errorBox() const { return m_errorBox; }
    std::optional<QString> errorText() const { return m_error; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Both field checks, each field showing its own message; true when both pass.
    bool validate();
    QCoro::Task<> submit();
    QCoro::Task<> editServer();
    void setErrorText(std::optional<QString> text);
    void styleErrorBox();

    AppContext &m_ctx;
    BrandMark *m_mark;
    QFrame *m_errorBox;
    QWidget *m_errorGap;
    QLabel *m_errorIcon;
    QLabel *m_errorLabel;
    FormField *m_email;
    FormField *m_password;
    BusyButton *m_signIn;
    LegalLinks *m_legal;
    std::optional<QString> m_error;
};
