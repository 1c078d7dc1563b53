#pragma once
#include "widgets/ink.h"
#include "widgets/layout.h"

#include <QList>
#include <QPair>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QHBoxLayout;

// The two selectors at the top of pages. Both are generic over the key type: the templates
// below map keys to the positions of a Qt base class that does the drawing. A click on an
// option always reports it, also when it is the selected one; the owner sets the selection.

// Segmented tabs: one box, at most 140 per option wide (less when the page is narrower), at
// the left of the 1200-wide page frame; the selected segment filled with the text colour.
class SegTabsBase : public HeaderControl {
    Q_OBJECT
public:
    static constexpr int kOptionWidth = 140;
    SegTabsBase(const QStringList &labels, int selected, QWidget *parent = nullptr);

    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }
    int count() const { return int(m_segments.size()); }
    QAbstractButton *segment(int index) const;
    // The box that holds the segments.
    QWidget *box() const { return child(); }

signals:
    void activated(int index);

private:
    QList<QAbstractButton *> m_segments;
    int m_selected;
};


// One filter chip on its own: a capsule 38 high, filled with the text colour when checked.
// Like every InkWell it never toggles itself: the owner sets the check in its tap action.
//   auto *chip = new ChoiceChip(name, row);
//   chip->setOnTap([chip] { chip->setChecked(!chip->isChecked()); });
class ChoiceChip : public InkWell {
    Q_OBJECT
public:
    explicit ChoiceChip(const QString &label, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A filter in force as a chip: its label and, at the right end, a round remove control
// ("Remove " + label) that runs `onRemove`. Laid out at its own width; align it in the parent.
//   auto *chip = new RemovableChip(name, [this] { m_person.reset(); reload(); });
class RemovableChip : public QWidget {
    Q_OBJECT
public:
    RemovableChip(const QString &label, std::function<void()> onRemove, QWidget *parent = nullptr);
    QString text() const { return m_label; }
    QAbstractButton *removeButton() const { return m_remove; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_label;
    QAbstractButton *m_remove;
};

// Filter chips: a row 38 high that scrolls sideways (the wheel scrolls it too), one capsule
// per option, each followed by 6 of space; the selected one filled with the text colour.
// Where chips are cut off, that edge fades out under an arrow that scrolls the row on.
class FilterRowBase : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kHeight = 38;
    static constexpr int kFadeWidth = 40;
    FilterRowBase(const QStringList &labels, int selected, QWidget *parent = nullptr);

    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }
    int count() const { return int(m_chips.size()); }
    QAbstractButton *chip(int index) const;
    // The fades over the left and right edges, shown while chips lie beyond them.
    QAbstractButton *startFade() const { return m_startFade; }
    QAbstractButton *endFade() const { return m_endFade; }

signals:
    void activated(int index);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateFades();

    QList<QAbstractButton *> m_chips;
    int m_selected;
    QAbstractButton *m_startFade;
    QAbstractButton *m_endFade;
};

// Maps keys to the positions of a selector base (SegTabsBase or FilterRowBase).
template <typename Base, typename K>
class KeyedSelector : public Base {
public:
    using Options = QList<QPair<K, QString>>;

    KeyedSelector(Options options, K selected, std::function<void(K)> onChanged, QWidget *parent = nullptr)
        : Base(labels(options), indexIn(options, selected), parent), m_options(std::move(options)),
          m_onChanged(std::move(onChanged))
    {
        QObject::connect(this, &Base::activated, this, [this](int index) {
            if (m_onChanged && index >= 0 && index < m_options.size())
                m_onChanged(m_options.at(index).first);
        });
    }

    void setSelected(const K &key) { this->setSelectedIndex(indexIn(m_options, key)); }

private:
    static QStringList labels(const Options &options)
    {
        QStringList out;
        for (const auto &option : options)
            out << option.second;
        return out;
    }
    static int indexIn(const Options &options, const K &key)
    {
        for (qsizetype i = 0; i < options.size(); ++i)
            if (options.at(i).first == key)
                return int(i);
        return -1;
    }

    Options m_options;
    std::function<void(K)> m_onChanged;
};

template <typename K>
using SegTabs = KeyedSelector<SegTabsBase, K>;
template <typename K>
using FilterRow = KeyedSelector<FilterRowBase, K>;
