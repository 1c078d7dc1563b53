#pragma once
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <chrono>

class QScrollArea;
class QTimer;
class QVBoxLayout;

// The app's logo, `size` wide, its height following the image; the image for dark
// backgrounds while the dark theme is applied. Holding the left button on it, without
// moving away, emits longPressed() once the hold time has passed.
class BrandMark : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultHoldTime{500};

    explicit BrandMark(double size, QWidget *parent = nullptr);
    ~BrandMark() override;

    double markSize() const { return m_size; }
    // The resource shown for the theme applied now.
    static QString imagePath();
    // Starts decoding that picture on a worker, for the start-up's first mark (the splash's or
    // the sign-in screen's), which takes it when it first paints. Call it just before a mark
    // is made: the decode is dropped with the last mark.
    static void prefetchLogo();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Tests shorten it.
    void setHoldTime(std::chrono::milliseconds time);

signals:
    void longPressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    double m_size;
    // The logo scaled to the size and resolution drawn, for this mark only.
    QPixmap m_picture;
    QString m_picturePath;
    QTimer *m_hold;
    QPoint m_pressAt;
};

// The sign-in's frame, shared by the screens that stand in its place (the password change):
// a scroll area holding one column at most kWidth wide, centred both ways, with 24 at the
// sides and 40 at the bottom, that starts with the brand mark. Screens add their content to
// `form` under the mark; `name` prefixes the object names ("_body", "_column").
struct BrandColumn {
    static constexpr int kWidth = 400;
    static constexpr double kMarkSize = 180;
    static constexpr int kMarkGap = 28;

    BrandColumn(QWidget *owner, const QString &name);

    QScrollArea *scroll;
    QWidget *column;
    QVBoxLayout *form;
    BrandMark *mark;
};
