#pragma once
#include "core/legal.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class AppContext;
class QLabel;
class QPushButton;
class QUrl;

namespace Legal {

// Opens the page under the server address in use through the context's `openLink`. Only
// http and https addresses are handed on; anything else, an address the system does not
// open, and no opener, shows "Could not open " and the address as an error message while
// `context` is still mounted. Never fails.
QCoro::Task<> open(QWidget *context, const AppContext &ctx, QString page);

} // namespace Legal

// "Privacy policy · Terms of service": a centred line of small text buttons that wraps onto
// further lines when too narrow.
class LegalLinks : public QWidget {
    Q_OBJECT
public:
    explicit LegalLinks(AppContext &ctx, QWidget *parent = nullptr);

    QPushButton *privacyButton() const { return m_privacy; }
    QPushButton *termsButton() const { return m_terms; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Places the pieces in rows for `width`; returns the height used.
    int arrange(int width, bool apply) const;
    void restyle();

    AppContext &m_ctx;
    QPushButton *m_privacy;
    QLabel *m_separator;
    QPushButton *m_terms;
    QList<QWidget *> m_pieces;
    QString m_styledFor;
};
