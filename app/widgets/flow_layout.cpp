/*
 * Fills rows greedily from the visible items, starting a new row when the next item no longer
 * fits. One pass in arrange() serves both measuring and placing, so the height it returns matches
 * the geometry it sets.
 */
#include "widgets/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace {
// Fixed-size widgets report no size hint of their own.
QSize itemSize(QLayoutItem *item)
{
    return item->sizeHint().expandedTo(item->minimumSize());
}
} // namespace

FlowLayout::FlowLayout(QWidget *parent, Alignment alignment, int hGap, int vGap)
    : WidthLayout(parent), m_alignment(alignment), m_hGap(hGap), m_vGap(vGap)
{
}

void FlowLayout::clear()
{
    clearLayout(this);
}

int FlowLayout::preferredWidth() const
{
    int width = 0;
    const QList<QLayoutItem *> items = visibleItems();
    for (QLayoutItem *item : items)
        width += itemSize(item).width();
    // n items have n - 1 gaps; the max keeps an empty layout at 0.
    return width + std::max<int>(0, int(items.size()) - 1) * m_hGap;
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QList<QLayoutItem *> items = visibleItems();
    const int width = rect.width();
    int y = 0;
    qsizetype i = 0;
    while (i < items.size()) {
        int rowWidth = 0;
        int rowHeight = 0;
        qsizetype j = i;
        while (j < items.size()) {
            const QSize s = itemSize(items[j]);
            const int add = (j == i ? 0 : m_hGap) + std::min(s.width(), width);
            // The first item of a row is taken whatever its width, so each pass moves on. With a
            // width of 100, gaps of 8 and items 40 wide, two take 88 and the third would need 136,
            // so it wraps.
            if (j > i && rowWidth + add > width)
                break;
            rowWidth += add;
            rowHeight = std::max(rowHeight, s.height());
            ++j;
        }
        if (apply) {
            int x = rect.x() + (m_alignment == centred ? (width - rowWidth) / 2 : 0);
            for (qsizetype k = i; k < j; ++k) {
                const QSize s = itemSize(items[k]);
                const int w = std::min(s.width(), width);
                items[k]->setGeometry(QRect(x, rect.y() + y + (rowHeight - s.height()) / 2, w, s.height()));
                x += w + m_hGap;
            }
        }
        y += rowHeight + m_vGap;
        i = j;
    }
    // Each row added a gap after itself, and the last one is taken off: two rows 20 high with gaps
    // of 6 give 52 - 6 = 46.
    return y > 0 ? y - m_vGap : 0;
}
