#pragma once
#include <QWidget>
#include <QCoro/QCoroTask>

class AppContext;
class FormField;
class PageHeader;
class BusyButton;
class QPushButton;

// Choosing a new password. `forced`: the root gate shows it because the account holds a
// temporary password; it then has no way back, only "Sign out", and stays until the session's
// record no longer asks for a change (the gate replaces it). Otherwise it is a page pushed
// from a menu, which closes itself after a successful change.
class ChangePasswordScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinLength = 8;

    ChangePasswordScreen(AppContext &ctx, bool forced, QWidget *parent = nullptr);
    ~ChangePasswordScreen() override;

    bool forced() const { return m_forced; }

    PageHeader *topBar() const { return m_bar; }
    FormField *currentField() const { return m_current; }
    FormField *newField() const { return m_new; }
    FormField *confirmField() const { return m_confirm; }
    BusyButton *saveButton() const { return m_save; }
    // Only on the forced screen.
    QPushButton *signOutButton() const { return m_signOut; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool validate();
    QCoro::Task<> submit();

    AppContext &m_ctx;
    bool m_forced;
    PageHeader *m_bar;
    FormField *m_current;
    FormField *m_new;
    FormField *m_confirm;
    BusyButton *m_save;
    QPushButton *m_signOut = nullptr;
};
