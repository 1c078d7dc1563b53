#pragma once
#include "widgets/theme.h"
#include "widgets/ink.h"
#include "widgets/text.h"

#include <QColor>
#include <QMargins>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QHBoxLayout;
class QVBoxLayout;

// The blocks that fill pages. Colours come from the applied theme at paint time (or through
// the style sheet's textColor variants), so every piece follows a switch of brightness.

// A count on a capsule: `fill` behind, `ink` text, a given text size and weight, and the
// given space at left/right and above/below the text.
class CountBadge : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QColor fill = Brand::yellow;
        QColor ink = Brand::ink;
        qreal fontPx = 12;
        int weight = 700;
        int padH = 8;
        int padV = 1;
        int minWidth = 0; // a round badge for one digit
        QColor outline;   // a 1 px outline when valid
    };
    // The small badge on an icon (the bell, the shell's collapsed items).
    static Look onIcon()
    {
        Look look;
        look.fontPx = 10;
        look.padH = 4;
        return look;
    }
    explicit CountBadge(Look look, QWidget *parent = nullptr);
    explicit CountBadge(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Draws a badge with `look` and `text` into `rect` (for widgets that paint their own).
    static void paint(QPainter &painter, const QRectF &rect, const Look &look, const QString &text);
    static QSizeF sizeFor(const Look &look, const QString &text);
    static QFont fontFor(const Look &look);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
    QString m_text;
};

// The card that frames almost every block: `surface` (or the given fill), a 1 px `border` (or
// the given border colour), radius 16, the child inside `padding` (16 unless given). With a
// tap action the whole card is clickable and shows the press ripple inside its shape.
class AppCard : public InkWell {
    Q_OBJECT
public:
    static constexpr qreal kRadius = 16;
    static constexpr int kPadding = 16;

    explicit AppCard(QWidget *child = nullptr, QWidget *parent = nullptr);

    // Replaces the child (the old one is deleted).
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }
    void setPadding(int padding) { setPadding(QMargins(padding, padding, padding, padding)); }
    void setPadding(const QMargins &padding);
    void setColor(std::optional<QColor> color);
    void setBorderColor(std::optional<QColor> color);
    // A border in a theme colour, looked up when painting, so a theme switch recolours it.
    void setBorderRole(QColor AppColors::*role);

    // What is painted now.
    QColor shownFill() const;
    QColor shownBorder() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_layout;
    QWidget *m_child = nullptr;
    std::optional<QColor> m_color;
    std::optional<QColor> m_border;
    QColor AppColors::*m_borderRole = nullptr;
};

// A list or a section with nothing to show: an EmptyState on its own card, named `name`.
AppCard *emptyCard(char32_t icon, const QString &title, const QString &message, const QString &name);

// A heading row: the title (medium title style) with the optional subtitle (small body style)
// below it, filling the row, and the optional trailing component at the right.
class SectionHeader : public QWidget {
    Q_OBJECT
public:
    explicit SectionHeader(const QString &title, const QString &subtitle = {}, QWidget *trailing = nullptr,
                           QWidget *parent = nullptr);
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }

private:
    QLabel *m_title;
    QLabel *m_subtitle;
};

// The heading of a section of a list, named `name`.
SectionHeader *sectionHeading(const QString &title, const QString &subtitle, const QString &name);

// A figure on a card: the label (and an optional icon at the right), the figure at size 25
// with an optional unit after it, and an optional caption. Each line is cut with an ellipsis.
class StatTile : public AppCard {
    Q_OBJECT
public:
    StatTile(const QString &label, const QString &value, std::optional<char32_t> icon = std::nullopt,
             const QString &caption = {}, const QString &unit = {}, QWidget *parent = nullptr);

    void setValue(const QString &value, const QString &unit = {});
    void setCaption(const QString &caption);

    // The figure line as drawn at the current width: the figure's part and the unit's part
    // (the unit's part starts with the blank); either may end with the ellipsis.
    QPair<QString, QString> shownFigure() const;
    TextLabel *labelLine() const { return m_label; }
    TextLabel *captionLine() const { return m_caption; }

private:
    class FigureLine;
    TextLabel *m_label;
    FigureLine *m_figure;
    TextLabel *m_caption;
};

// A person's initials on a circle of diameter `size`: `fill` with `text` initials, or yellow
// with ink initials when highlighted; the initials at 0.34 × size, weight 600.
class Avatar : public QWidget {
    Q_OBJECT
public:
    Avatar(const QString &name, qreal size, bool highlighted = false, QWidget *parent = nullptr);
    void setName(const QString &name);
    void setHighlighted(bool highlighted);
    QString initials() const { return m_initials; }
    qreal fontPixelSize() const { return m_size * 0.34; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_initials;
    qreal m_size;
    bool m_highlighted;
};

// Who a sheet, a form, a profile or a list row is about: the person's avatar beside their name
// and an optional line under it (secondary), each cut with an ellipsis, with any further pieces
// under those (a code, a pill), all centred on the avatar, and optional trailing pieces at the
// right end (a status pill, a figure). The default look is the sheets' (avatar 40, medium
// title, small body line); rows of lists pass their own.
//   auto *head = new PersonHeader(name, role, PersonHeader::row(36, 10, 600), card);
//   head->nameLine()->setObjectName(QStringLiteral("qv_live_name"));
//   head->addTrailing(statusPill);
class PersonHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAvatarSize = 40;
    struct Look {
        qreal avatar = kAvatarSize;
        bool highlighted = false; // the avatar in brand yellow
        int gap = 12;             // between the avatar, the texts and each trailing piece
        int lineGap = 2;          // between the name, the line and each piece under them
        TextStyle TextTheme::*nameStyle = &TextTheme::titleMedium;
        int nameWeight = 0; // 0: the style's own
        TextStyle TextTheme::*lineStyle = &TextTheme::bodySmall;
    };
    // A list row's look: the avatar at `avatar`, the name in the small title (at `nameWeight`
    // when given).
    static Look row(qreal avatar, int gap = 12, int nameWeight = 0);

    explicit PersonHeader(const QString &name, const QString &line = {}, QWidget *parent = nullptr);
    PersonHeader(const QString &name, const QString &line, const Look &look, QWidget *parent = nullptr);
    QString name() const { return m_name->text(); }
    // The name (and the avatar's initials); the line, shown only when not empty.
    void setName(const QString &name);
    void setLine(const QString &line);
    TextLabel *nameLine() const { return m_name; }
    TextLabel *line() const { return m_line; }
    Avatar *avatar() const { return m_avatar; }
    // Adds `widget` at the right end, after those added before.
    void addTrailing(QWidget *widget, Qt::Alignment alignment = Qt::AlignVCenter);
    // Adds `widget` under the line, after those added before.
    void addBelow(QWidget *widget, Qt::Alignment alignment = {});

private:
    static Text::Look nameLook(const Look &look);

    Avatar *m_avatar;
    TextLabel *m_name;
    TextLabel *m_line;
    QHBoxLayout *m_row;
    QVBoxLayout *m_texts;
};

// A name and a value on one row: the name muted in the left half, the value right-aligned in
// the right half (weight 700 when bold, else 500), 16 apart; both wrap when long.
class KvRow : public QWidget {
    Q_OBJECT
public:
    KvRow(const QString &name, const QString &value, bool bold = false, QWidget *parent = nullptr);
    void setValue(const QString &value);
    QLabel *nameLabel() const { return m_name; }
    QLabel *valueLabel() const { return m_value; }

private:
    QLabel *m_name;
    QLabel *m_value;
};

// A menu row: icon, title (and subtitle), an optional yellow count, and at the end the
// trailing component, or a chevron when the row has a tap action. Danger rows are drawn in
// the `bad` colour. Without a tap action the row ignores clicks.
class MenuRow : public InkWell {
    Q_OBJECT
public:
    MenuRow(char32_t icon, const QString &title, QWidget *parent = nullptr);

    void setSubtitle(const QString &subtitle);
    void setTap(std::function<void()> onTap);
    // Takes ownership; null removes it.
    void setTrailing(QWidget *trailing);
    void setBadge(int badge);
    void setDanger(bool danger);

    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    CountBadge *badge() const { return m_badge; }
    QLabel *chevron() const { return m_chevron; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QHBoxLayout *m_row;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_subtitle;
    CountBadge *m_badge;
    QLabel *m_chevron;
    QWidget *m_trailing = nullptr;
    bool m_danger = false;
};

// A titled group of rows: the title in capitals above a card that holds the rows with an
// indented divider between each two.
class MenuGroup : public QWidget {
    Q_OBJECT
public:
    explicit MenuGroup(const QString &title, const QList<QWidget *> &rows = {}, QWidget *parent = nullptr);
    void addRow(QWidget *row);
    int rowCount() const { return m_rows; }
    QLabel *titleLabel() const { return m_title; }
    AppCard *card() const { return m_card; }

    static constexpr int kDividerIndent = 54;

private:
    QLabel *m_title;
    AppCard *m_card;
    QVBoxLayout *m_column;
    int m_rows = 0;
};
