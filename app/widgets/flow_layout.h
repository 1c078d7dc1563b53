#pragma once
#include "widgets/layout.h"

// Items in rows that wrap when the width runs out, `hGap` apart within a row and `vGap`
// between rows, each row from the left or centred. An item keeps its size hint (at least its
// minimum size), never wider than the row; items of a row are centred on its height.
//   auto *chips = new QWidget(parent);
//   auto *flow = new FlowLayout(chips, FlowLayout::centred, 8, 6);
//   flow->addWidget(makeChip(...));
class FlowLayout : public WidthLayout {
    Q_OBJECT
public:
    enum Alignment { left, centred };

    explicit FlowLayout(QWidget *parent = nullptr, Alignment alignment = left, int hGap = 8, int vGap = 6);

    // Deletes every item and its widget.
    void clear();

protected:
    int arrange(const QRect &rect, bool apply) const override;
    // One row of everything: a flow asks for the room to show on one line.
    int preferredWidth() const override;

private:
    Alignment m_alignment;
    int m_hGap;
    int m_vGap;
};
