#include "widgets/text.h"

#include "widgets/theme.h"

#include <QLabel>
#include <QPixmap>

#include <array>

namespace Text {

Look &Look::weight(int cssWeight)
{
    font.setWeight(QFont::Weight(cssWeight));
    return *this;
}

Look style(const TextStyle &textStyle)
{
    Look look;
    look.font = textStyle.font;
    return look;
}

Look px(qreal px, int weight)
{
    Look look;
    look.font = ThemeX::t().bodyMedium.font;
    look.font.setPointSizeF(px * 0.75);
    look.font.setWeight(QFont::Weight(weight));
    return look;
}

Look caption() { return style(ThemeX::t().bodySmall).secondary(); }

QString roleName(Role role)
{
    switch (role) {
    case Role::normal: return {};
    case Role::secondary: return QStringLiteral("secondary");
    case Role::muted: return QStringLiteral("muted");
    case Role::good: return QStringLiteral("good");
    case Role::warn: return QStringLiteral("warn");
    case Role::bad: return QStringLiteral("bad");
    case Role::info: return QStringLiteral("info");
    }
    return {};
}

namespace {

// A label that remembers its last few heights for a width. Layouts ask for them over and over
// while a page of many cards is laid out (each grid pass, each size hint), and a wrapped
// label lays its whole text out anew for each answer. Everything the answer depends on is
// part of the key, so a new text, font, margin or alignment is measured again.
class MeasuredLabel : public QLabel {
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override
    {
        const Key key{width, text(), font(), contentsMargins(), frameWidth(), margin(), indent(), alignment(),
                      wordWrap(), textFormat(), pixmap().cacheKey()};
        for (const Entry &e : m_cache)
            if (e.height >= 0 && e.key == key)
                return e.height;
        const int height = QLabel::heightForWidth(width);
        m_cache[m_next] = {key, height};
        m_next = (m_next + 1) % m_cache.size();
        return height;
    }

private:
    struct Key {
        int width = -1;
        QString text;
        QFont font;
        QMargins margins;
        int frame = 0, margin = 0, indent = 0;
        Qt::Alignment alignment;
        bool wraps = false;
        Qt::TextFormat format = Qt::PlainText;
        qint64 pixmap = 0;
        bool operator==(const Key &o) const
        {
            return width == o.width && frame == o.frame && margin == o.margin && indent == o.indent && wraps == o.wraps
                && format == o.format && alignment == o.alignment && pixmap == o.pixmap && margins == o.margins
                && text == o.text && font == o.font;
        }
    };
    struct Entry {
        Key key;
        int height = -1;
    };
    mutable std::array<Entry, 4> m_cache;
    mutable std::size_t m_next = 0;
};

void applyRole(QLabel *label, Role role)
{
    const QString name = roleName(role);
    label->setProperty("textColor", name.isEmpty() ? QVariant() : QVariant(name));
}
} // namespace

QLabel *label(const QString &text, const Look &look, QWidget *parent)
{
    auto *l = new MeasuredLabel(text, parent);
    if (!look.objectName.isEmpty())
        l->setObjectName(look.objectName);
    l->setFont(look.font);
    l->setTextFormat(look.rich ? Qt::RichText : Qt::PlainText);
    l->setWordWrap(look.wraps);
    if (look.align)
        l->setAlignment(look.align);
    if (look.selects)
        l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (look.fixed.isValid())
        l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(look.fixed.name(QColor::HexArgb)));
    else
        applyRole(l, look.role);
    return l;
}

void setRole(QLabel *label, Role role)
{
    applyRole(label, role);
    repolish(label);
}

} // namespace Text
