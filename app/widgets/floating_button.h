#pragma once
#include <QPointer>
#include <QPushButton>
#include <QString>

// A page's main action, floating over its bottom right corner: brand yellow with ink, no
// shadow; extended (icon and label, 56 high) or round (the icon alone, 56 across, with the
// label as its tooltip). anchorTo() puts it on a page and keeps it 16 from the page's right
// and bottom edges whatever the page's size; every PageList on that page leaves room for it
// below its last row (reserveFor), so the button covers nothing once the list is at its end.
//   auto *add = FloatingButton::extended(Icons::add, QStringLiteral("New target"));
//   add->anchorTo(page);
//   connect(add, &QPushButton::clicked, page, [page] { ... });
class FloatingButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;
    static constexpr int kMargin = 16;
    static constexpr int kRadius = 16;
    // Space between the end of a list's last row and the button's top edge.
    static constexpr int kClearance = 8;

    static FloatingButton *extended(char32_t icon, const QString &label, QWidget *parent = nullptr);
    static FloatingButton *round(char32_t icon, const QString &tooltip, QWidget *parent = nullptr);

    bool isExtended() const { return m_extended; }
    char32_t icon() const { return m_icon; }

    // Makes the button a child of `page`, above its content, at the bottom right corner.
    void anchorTo(QWidget *page, int margin = kMargin);
    QWidget *anchor() const { return m_page; }
    // The room a list inside `widget` leaves at its end for a shown button anchored to one of
    // the list's ancestors (0 without one): the button, its margin below it and the clearance.
    static int reserveFor(const QWidget *widget);

    void setVisible(bool visible) override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    FloatingButton(char32_t icon, const QString &label, bool extended, QWidget *parent);
    void place();

    char32_t m_icon;
    bool m_extended;
    bool m_hovered = false;
    int m_margin = kMargin;
    QPointer<QWidget> m_page;
};
