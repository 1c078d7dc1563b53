#pragma once
#include "core/json_value.h"

#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

class QLabel;
class QWidget;

// Small pieces shared by the today screen's cards.
namespace CardParts {

using Action = std::function<QCoro::Task<JsonValue>()>;

// guard() for the cards' actions: on success shows `success` (when given) and gives the reply;
// an ApiException is shown as an error message and gives none. Other errors pass on.
// `action` must outlive the call: pass a named object (g++ 12 destroys temporaries of a
// co_await expression twice, so nothing with a destructor of its own is made inside one).
QCoro::Task<std::optional<JsonValue>> run(QWidget *context, const Action &action, QString success = {});

// A label holding one icon glyph of `px` pixels.
QLabel *glyph(char32_t icon, qreal px, QWidget *parent);
// A plain-text label at `px` pixels and `weight`, wrapping.
QLabel *text(const QString &text, qreal px, int weight, QWidget *parent);
// A 1 px line in the border colour.
QWidget *divider(QWidget *parent);

// Marks an action as running on `owner` (a dynamic property named `flag`) while alive, so
// controls rebuilt meanwhile still refuse a second press.
class BusyMark {
public:
    BusyMark(QObject &owner, const char *flag);
    ~BusyMark();
    BusyMark(const BusyMark &) = delete;
    BusyMark &operator=(const BusyMark &) = delete;
    static bool isSet(const QObject &owner, const char *flag);

private:
    QPointer<QObject> m_owner;
    const char *m_flag;
};

} // namespace CardParts

// Lays its children out in rows that wrap, 8 apart and 6 between rows; centred or from the left.
class WrapRow : public QWidget {
public:
    explicit WrapRow(bool centred, QWidget *parent = nullptr, int hGap = 8, int vGap = 6);
    void add(QWidget *w);
    void clear();
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return place(w, false); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int place(int width, bool apply) const;

    bool m_centred;
    int m_hGap;
    int m_vGap;
    QList<QWidget *> m_items;
};
