/*
 * Changes how many promotions of each type the day's work holds, through sheets opened over the
 * screen. Each coroutine reads the split from the screen's form, waits for a sheet where one is
 * needed, and writes to the form after checking that the screen is still there. Adding and
 * removing go through changePromo() one step at a time, while the editor hands back a whole split.
 * PromoPicker closes its sheet with a type as a string and PromoEditor with an object; any other
 * answer counts as a dismissal and changes nothing.
 */
#include "screens/employee/promo_breakdown.h"

#include "core/content_types.h"
#include "core/tasks.h"
#include "widgets/icons.h"
#include "widgets/text.h"
#include "widgets/theme.h"
#include "screens/employee/today_screen.h"
#include "screens/employee/work_form.h"
#include "core/json.h"
#include "widgets/messages.h"
#include "widgets/navigator.h"
#include "widgets/overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The types the add sheet offers. "promo_other" is not among them, so its count cannot be raised
// from there.
const QStringList kAddTypes{QStringLiteral("promo_static_posts"), QStringLiteral("promo_reels"),
                            QStringLiteral("promo_carousel_posts")};

// A type from a picker sheet; empty when it was closed otherwise.
QCoro::Task<QString> pick(QWidget *context, QString title, QString subtitle, JsonValue counts, QStringList types,
                          bool adding)
{
    // The builder holds its own copies of the texts, counts and types, so it does not matter when
    // the sheet calls it.
    const ContentBuilder build = [=] { return new PromoPicker(title, subtitle, counts, types, adding); };
    const JsonValue chosen = co_await showSheet(context, build);
    co_return chosen.is_string() ? QString::fromStdString(chosen.get<std::string>()) : QString();
}

} // namespace

PromoPicker::PromoPicker(const QString &title, const QString &subtitle, const JsonValue &counts,
                         const QStringList &types, bool adding, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("qv_promo_picker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(4);
    column->addWidget(new TextLabel(title, Text::style(ThemeX::t().titleLarge).noWrap(), this));
    column->addWidget(new TextLabel(subtitle, Text::style(ThemeX::t().bodySmall).secondary().noWrap(), this));
    column->addSpacing(12);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    for (const QString &type : types) {
        auto *tile = new QPushButton(this);
        // tile() finds a button by this name, such as "promo-add-promo_reels", so the two must
        // change together.
        tile->setObjectName(QStringLiteral("promo-") + (adding ? QStringLiteral("add") : QStringLiteral("remove")) +
                            QStringLiteral("-") + type);
        tile->setMinimumHeight(104);
        tile->setCursor(Qt::PointingHandCursor);
        tile->setAccessibleName(ContentTypes::promoLabel(type));
        tile->setProperty("kind", QStringLiteral("tile"));
        if (adding)
            tile->setProperty("tone", QStringLiteral("yellow"));
        auto *inner = new QVBoxLayout(tile);
        inner->setContentsMargins(8, 12, 8, 12);
        inner->setSpacing(4);
        QLabel *icon = Icons::label(ContentTypes::promoIcon(type).unicode(), 28, tile);
        QLabel *label = new TextLabel(ContentTypes::promoLabel(type), Text::style(ThemeX::t().labelLarge).aligned(Qt::AlignCenter), tile);
        QLabel *count = new TextLabel(QString::number(Json::i(counts, type.toStdString())) +
                                        (adding ? QStringLiteral(" so far") : QStringLiteral(" now")),
                                    Text::style(ThemeX::t().bodySmall).secondary().noWrap().aligned(Qt::AlignCenter), tile);
        for (QLabel *l : {icon, label, count}) {
            // The labels lie on top of the button and would otherwise take the clicks meant for
            // it.
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
            inner->addWidget(l, 0, l == icon ? Qt::AlignHCenter : Qt::Alignment());
        }
        // The overlay is looked up at the click, because the picker is not yet inside one while it
        // is being built. The type given to close() is the string pick() waits for.
        connect(tile, &QPushButton::clicked, this, [tile, type] {
            if (Overlay *o = Overlay::of(tile))
                o->close(JsonValue(type.toStdString()));
        });
        row->addWidget(tile, 1);
    }
    column->addLayout(row);
}

QPushButton *PromoPicker::tile(const QString &type) const
{
    // A picker has tiles of one mode, so one of the two names can match; the result is null for a
    // type it was not given.
    return findChild<QPushButton *>(QStringLiteral("promo-add-") + type)
               ? findChild<QPushButton *>(QStringLiteral("promo-add-") + type)
               : findChild<QPushButton *>(QStringLiteral("promo-remove-") + type);
}

PromoEditor::PromoEditor(const JsonValue &values, QWidget *parent) : QWidget(parent), m_values(JsonValue::object())
{
    setObjectName(QStringLiteral("qv_promo_editor"));
    // Each known key gets an entry even if it has no row below, so total() and the object handed
    // back cover it. Keys outside promoKeys() are left out.
    for (const QString &key : ContentTypes::promoKeys())
        m_values[key.toStdString()] = Json::i(values, key.toStdString());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(4);
    column->addWidget(new TextLabel(QStringLiteral("Promotions"), Text::style(ThemeX::t().titleLarge).noWrap(), this));
    m_totalLine = new TextLabel(QString(), Text::style(ThemeX::t().bodySmall).secondary().noWrap()
                                             .named(QStringLiteral("qv_promo_total")), this);
    column->addWidget(m_totalLine);
    column->addSpacing(8);
    for (const QString &type : ContentTypes::promoKeys()) {
        // Decided once, from the saved count: with 2 saved the row is there and stays when it is
        // stepped down to 0, and with 0 saved it is not built.
        if (type == QLatin1String("promo_other") && Json::i(values, "promo_other") <= 0)
            continue;
        auto *row = new CounterRow(ContentTypes::promoIcon(type).unicode(), ContentTypes::promoLabel(type), this);
        row->setObjectName(QStringLiteral("qv_promo_row_") + type);
        CounterRow::Actions actions;
        // The copy is changed first and update() then writes it back to the rows, so a value of -1
        // is stored and shown as 0.
        actions.onChanged = [this, type](qint64 v) {
            m_values[type.toStdString()] = std::max<qint64>(0, v);
            update();
        };
        actions.onTap = [] {};
        row->setActions(std::move(actions));
        m_rows.append({type, row});
        column->addWidget(row);
    }
    column->addSpacing(12);
    m_done = new QPushButton(this);
    m_done->setObjectName(QStringLiteral("qv_promo_done"));
    m_done->setProperty("kind", QStringLiteral("primary"));
    m_done->setMinimumHeight(44);
    connect(m_done, &QPushButton::clicked, this, [this] {
        // The same limit that disables the button in update(); a sum of exactly kMaxCount passes.
        if (total() > WorkForm::kMaxCount)
            return;
        if (Overlay *o = Overlay::of(this))
            o->close(m_values);
    });
    column->addWidget(m_done);
    update();
}

qint64 PromoEditor::total() const
{
    qint64 sum = 0;
    // The constructor and onChanged store whole numbers here, so get() finds the type it asks for.
    // Counts of 2, 3 and 1 give 6.
    for (const auto &[k, v] : m_values.items())
        sum += v.get<qint64>();
    return sum;
}

CounterRow *PromoEditor::row(const QString &type) const
{
    for (const auto &[t, r] : m_rows) {
        if (t == type)
            return r;
    }
    // A type without a row ends here, such as "promo_other" when none was saved.
    return nullptr;
}

// Hides QWidget::update(): a plain update() in this class refreshes the texts and the button
// instead of asking for a repaint.
void PromoEditor::update()
{
    const qint64 sum = total();
    m_totalLine->setText(QString::number(sum) + QStringLiteral(" in all, by what was promoted."));
    for (const auto &[type, row] : m_rows)
        row->setValue(Json::i(m_values, type.toStdString()),
                      type == QLatin1String("promo_other") ? QStringLiteral("Saved before the type was asked")
                                                           : QString());
    // A row may take the sum over the limit; the step is kept and "Done" is blocked until some
    // count is lowered. With a limit of 500, going from 499 to 501 disables the button.
    const bool ok = sum <= WorkForm::kMaxCount;
    m_done->setEnabled(ok);
    m_done->setText(ok ? QStringLiteral("Done") : QStringLiteral("At most 500 in all"));
}

namespace PromoBreakdown {

bool changePromo(TodayScreen &screen, const QString &type, int delta)
{
    // The form refuses a step below 0 or above 500 in all, and queues the save on success.
    return screen.form().changePromo(type, delta);
}

QCoro::Task<> addPromotion(TodayScreen &screen)
{
    // The reference may dangle once the coroutine has waited, so after a co_await the screen is
    // reached through this pointer, and after alive() has confirmed it.
    const auto self = watch(&screen);
    const QString title = QStringLiteral("What did you promote?");
    const QString subtitle = QStringLiteral("Tap one to add it.");
    // These counts are for display on the tiles. The change itself is a step of +1 on what the
    // form holds when the sheet closes.
    const JsonValue counts = screen.form().promoSplit();
    const QString type = co_await pick(self, title, subtitle, counts, kAddTypes, true);
    if (type.isEmpty() || !alive(self))
        co_return;
    changePromo(*self, type, +1);
}

QCoro::Task<> removePromotion(TodayScreen &screen)
{
    const auto self = watch(&screen);
    QStringList candidates;
    for (const QString &key : ContentTypes::promoKeys()) {
        // Types at 0 are not offered, as there is nothing to take away.
        if (screen.form().promo(key) > 0)
            candidates.append(key);
    }
    if (candidates.isEmpty())
        co_return;
    // With a single candidate there is no question: reels at 2 and the rest at 0 removes one reel
    // at once. With reels at 2 and carousel posts at 1 the sheet asks which.
    QString type = candidates.first();
    if (candidates.size() > 1) {
        const QString title = QStringLiteral("Which promotion to remove?");
        const QString subtitle = QStringLiteral("Tap one to remove it.");
        const JsonValue counts = screen.form().promoSplit();
        type = co_await pick(self, title, subtitle, counts, candidates, false);
        if (type.isEmpty() || !alive(self))
            co_return;
    }
    // Only a step that applied is reported as a removal.
    if (changePromo(*self, type, -1))
        showMessage(self, QStringLiteral("Removed 1 ") + ContentTypes::promoLabel(type).toLower() +
                              QStringLiteral(" promotion"));
}

QCoro::Task<> editPromotions(TodayScreen &screen)
{
    const auto self = watch(&screen);
    const JsonValue split = screen.form().promoSplit();
    SheetOptions options;
    options.isScrollControlled = true;
    const ContentBuilder build = [split] { return new PromoEditor(split); };
    const JsonValue result = co_await showSheet(self, build, options);
    // "Done" closes the sheet with an object, so any other value means the edits are dropped with
    // the editor's copy.
    if (!result.is_object() || !alive(self))
        co_return;
    self->form().setPromoSplit(result);
}

} // namespace PromoBreakdown
