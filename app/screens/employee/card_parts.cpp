#include "screens/employee/card_parts.h"

#include "core/api.h"
#include "core/icons.h"
#include "core/tasks.h"
#include "core/theme.h"
#include "widgets/guard.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <algorithm>

namespace CardParts {

QCoro::Task<std::optional<JsonValue>> run(QWidget *context, const Action &action, QString success)
{
    // The wrapper holds only a reference, so its copies in guard's frame need no destruction.
    co_return co_await guard(context, [&action]() { return action(); }, std::move(success));
}

QLabel *glyph(char32_t icon, qreal px, QWidget *parent)
{
    auto *label = new QLabel(Icons::glyph(icon), parent);
    label->setFont(Icons::font(px));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(int(px + 0.5), int(px + 0.5));
    return label;
}

QLabel *text(const QString &content, qreal px, int weight, QWidget *parent)
{
    auto *label = new QLabel(content, parent);
    QFont f = ThemeX::t().bodyMedium.font;
    f.setPointSizeF(px * 0.75);
    f.setWeight(QFont::Weight(weight));
    label->setFont(f);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QWidget *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setProperty("divider", true);
    line->setFixedHeight(1);
    return line;
}

BusyMark::BusyMark(QObject &owner, const char *flag) : m_owner(&owner), m_flag(flag) { owner.setProperty(flag, true); }

BusyMark::~BusyMark()
{
    if (m_owner)
        m_owner->setProperty(m_flag, false);
}

bool BusyMark::isSet(const QObject &owner, const char *flag) { return owner.property(flag).toBool(); }

} // namespace CardParts

WrapRow::WrapRow(bool centred, QWidget *parent, int hGap, int vGap)
    : QWidget(parent), m_centred(centred), m_hGap(hGap), m_vGap(vGap)
{
}

void WrapRow::add(QWidget *w)
{
    w->setParent(this);
    w->show();
    m_items.append(w);
    updateGeometry();
    place(width(), true);
}

void WrapRow::clear()
{
    qDeleteAll(m_items);
    m_items.clear();
    updateGeometry();
}

QSize WrapRow::sizeHint() const { return {200, heightForWidth(width() > 0 ? width() : 380)}; }
QSize WrapRow::minimumSizeHint() const { return {0, heightForWidth(width() > 0 ? width() : 380)}; }

void WrapRow::resizeEvent(QResizeEvent *) { place(width(), true); }

namespace {
// Fixed-size children have no size hint of their own.
QSize itemSize(const QWidget *w) { return w->sizeHint().expandedTo(w->minimumSize()); }
} // namespace

int WrapRow::place(int width, bool apply) const
{
    int y = 0;
    qsizetype i = 0;
    while (i < m_items.size()) {
        int rowW = 0, rowH = 0;
        qsizetype j = i;
        while (j < m_items.size()) {
            const QSize s = itemSize(m_items[j]);
            const int add = (j == i ? 0 : m_hGap) + std::min(s.width(), width);
            if (j > i && rowW + add > width)
                break;
            rowW += add;
            rowH = std::max(rowH, s.height());
            ++j;
        }
        if (apply) {
            int x = m_centred ? (width - rowW) / 2 : 0;
            for (qsizetype k = i; k < j; ++k) {
                const QSize s = itemSize(m_items[k]);
                const int w = std::min(s.width(), width);
                m_items[k]->setGeometry(x, y + (rowH - s.height()) / 2, w, s.height());
                x += w + m_hGap;
            }
        }
        y += rowH + m_vGap;
        i = j;
    }
    return y > 0 ? y - m_vGap : 0;
}
