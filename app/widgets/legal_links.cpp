/*
 * Opens the privacy and terms pages in the system's browser and lays out the small line of links
 * that leads to them. A click on either button starts the `Legal::open` coroutine, which checks
 * the address and reports failure as a message on the widget. No layout object is involved:
 * `arrange` does the row breaking both for measuring and for placing, so the size hints and the
 * real geometry agree. `restyle` runs at construction and again on a palette change.
 */
#include "widgets/legal_links.h"

#include "core/app_context.h"
#include "core/services/services.h"
#include "core/tasks.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/text.h"
#include "widgets/theme.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <algorithm>

namespace Legal {

QCoro::Task<> open(QWidget *context, const AppContext &ctx, QString page)
{
    // Goes null if the widget is deleted, so the error message below is skipped instead of
    // reaching a dead pointer.
    const QPointer<QWidget> guard(context);
    const QString address = url(ctx.services->account.serverAddress(), page);
    // Strict parsing makes a malformed address invalid instead of quietly repairing it.
    const QUrl link(address, QUrl::StrictMode);
    // Only web pages go to the system's handler: a stored address is the user's own text,
    // and a file: or custom-scheme link would start whatever program claims it.
    const bool web = link.scheme() == QLatin1String("https") || link.scheme() == QLatin1String("http");
    const bool opened = link.isValid() && web && !link.host().isEmpty()
                        && ctx.openLink(link);
    if (!opened && guard && isMounted(guard))
        showMessage(guard, QStringLiteral("Could not open ") + address, true);
    co_return;
}

} // namespace Legal

namespace {
constexpr int kPieceGap = 4; // between pieces on a row
} // namespace

LegalLinks::LegalLinks(AppContext &ctx, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_privacy(new QPushButton(QStringLiteral("Privacy policy"), this)),
      m_separator(new TextLabel(QStringLiteral("·"), Text::style(ThemeX::t().bodySmall).muted().noWrap().centred(), this)),
      m_terms(new QPushButton(QStringLiteral("Terms of service"), this))
{
    m_privacy->setObjectName(QStringLiteral("qv_legal_privacy"));
    m_terms->setObjectName(QStringLiteral("qv_legal_terms"));
    for (QPushButton *button : {m_privacy, m_terms}) {
        button->setProperty("kind", QStringLiteral("text"));
        button->setCursor(Qt::PointingHandCursor);
    }
    // Reading order, and also the order in which `arrange` fills the rows.
    m_pieces = {m_privacy, m_separator, m_terms};
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    restyle();

    // The coroutine receives `m_ctx` by reference, so the context has to outlive this widget.
    const auto openPage = [this](const char *page) {
        startDetached(Legal::open(this, m_ctx, QString::fromLatin1(page)),
                      QStringLiteral("Legal page: "));
    };
    connect(m_privacy, &QPushButton::clicked, this, [openPage] { openPage(Legal::kPrivacyPage); });
    connect(m_terms, &QPushButton::clicked, this, [openPage] { openPage(Legal::kTermsPage); });
}

void LegalLinks::restyle()
{
    // The small body style (size, weight and its muted colour) on both buttons, as the
    // separator has it; the colour is re-read when the theme changes.
    const TextStyle &style = ThemeX::t().bodySmall;
    // Sizes are held in pixels and written in points, at 72 points to 96 pixels: 12 px gives 9pt.
    const QString sheet = QStringLiteral("font-size: %1pt; font-weight: %2; color: %3;")
                              .arg(style.pixelSize * 0.75)
                              .arg(style.weight)
                              .arg(ThemeX::c().textMuted.name());
    // Setting a style sheet makes Qt polish the button again, so a palette change that leaves the
    // text of the sheet as it was stops here.
    if (sheet == m_styledFor)
        return;
    m_styledFor = sheet;
    // Focused, the ring's 2 px come out of the padding, so the link keeps its size.
    m_privacy->setStyleSheet(
        QStringLiteral("QPushButton { %1 padding: 0 6px; min-width: 0; } QPushButton:focus { padding: 0 4px; }").arg(sheet));
    m_terms->setStyleSheet(m_privacy->styleSheet());
    updateGeometry();
}

// Breaks rows first, then walks them to add up the height and, with `apply`, to move the widgets.
// With pieces 80, 5 and 90 wide, a width of 183 holds all in one row (80+4+5+4+90); at 100 the
// first row takes 80+4+5=89 and the 90 goes to a second.
int LegalLinks::arrange(int width, bool apply) const
{
    // Rows as a wrap would make them, each row centred.
    struct Row {
        QList<QWidget *> pieces;
        int width = 0;
        int height = 0;
    };
    QList<Row> rows(1);
    for (QWidget *piece : m_pieces) {
        const QSize hint = piece->sizeHint();
        Row &row = rows.last();
        const int needed = row.pieces.isEmpty() ? hint.width() : row.width + kPieceGap + hint.width();
        // An empty row accepts its piece whatever the width, so no row stays empty and a very
        // narrow widget still terminates with one piece per row.
        if (!row.pieces.isEmpty() && needed > width) {
            // Appending may move the list's storage, which leaves `row` dangling; from here on the
            // new row is reached through `rows.last()`.
            rows.append(Row());
            rows.last().pieces = {piece};
            rows.last().width = hint.width();
            rows.last().height = hint.height();
            continue;
        }
        row.pieces.append(piece);
        row.width = needed;
        row.height = std::max(row.height, hint.height());
    }
    int y = 0;
    for (const Row &row : rows) {
        if (apply) {
            int x = std::max(0, (width - row.width) / 2);
            for (QWidget *piece : row.pieces) {
                const QSize hint = piece->sizeHint();
                // Shorter pieces are centred in the row's height, and a piece wider than the whole
                // widget is cut to its width.
                piece->setGeometry(x, y + (row.height - hint.height()) / 2, std::min(hint.width(), width), hint.height());
                x += hint.width() + kPieceGap;
            }
        }
        y += row.height;
    }
    return y;
}

QSize LegalLinks::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (QWidget *piece : m_pieces) {
        width += piece->sizeHint().width();
        height = std::max(height, piece->sizeHint().height());
    }
    // The width of a single row, with one gap fewer than there are pieces: 80+5+90+2*4=183.
    return {width + kPieceGap * int(m_pieces.size() - 1), height};
}

QSize LegalLinks::minimumSizeHint() const
{
    int width = 0;
    for (QWidget *piece : m_pieces)
        width = std::max(width, piece->sizeHint().width());
    // The narrowest useful width is that of the widest piece, and the height is what the wrapped
    // rows need there.
    return {width, arrange(width, false)};
}

int LegalLinks::heightForWidth(int width) const { return arrange(width, false); }

void LegalLinks::resizeEvent(QResizeEvent *event)
{
    arrange(width(), true);
    QWidget::resizeEvent(event);
}

void LegalLinks::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QWidget::changeEvent(event);
}
