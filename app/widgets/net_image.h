#pragma once
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// An image from an address the web service gave, in a box clipped to `radius`.
//
// The image is fetched with a plain request of this widget's own network manager, never the
// web-service client's: it carries none of the client's headers (no Authorization, no
// X-App-*), no cookies, and only http and https addresses are fetched (anything else fails
// at once, without a request). Loaded images are kept in a process-wide cache in memory, so
// a second widget with the same address shows it at once.
//
// While loading, and without an address, a placeholder shows (`fill`, the image icon at 22 in
// `textMuted`); after a failure the placeholder shows the broken-image icon.
class NetImage : public QWidget {
    Q_OBJECT
public:
    enum class Fit { cover, contain, fill, scaleDown };
    enum class State { empty, loading, loaded, failed };

    static constexpr char32_t kImageIcon = 0xE3F4;       // "image"
    static constexpr char32_t kBrokenImageIcon = 0xE3AD; // "broken_image"

    explicit NetImage(const QString &url = {}, std::optional<int> width = std::nullopt,
                      std::optional<int> height = std::nullopt, Fit fit = Fit::scaleDown, qreal radius = 0,
                      QWidget *parent = nullptr);
    ~NetImage() override;

    void setUrl(const QString &url);
    QString url() const { return m_url; }
    void setFit(Fit fit);
    void setRadius(qreal radius);

    State state() const { return m_state; }
    QImage image() const { return m_image; }
    // The icon the placeholder shows now (none once the image is shown).
    std::optional<char32_t> placeholderIcon() const;

    // Only http and https addresses with a host are fetched.
    static bool isFetchable(const QString &url);
    // Forgets every cached image (tests).
    static void clearCache();

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

signals:
    // The state changed (loaded or failed).
    void stateChanged(NetImage::State state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> load(QString url, quint64 generation);
    void setState(State state);
    static QNetworkAccessManager *network();

    QString m_url;
    std::optional<int> m_width;
    std::optional<int> m_height;
    Fit m_fit;
    qreal m_radius;
    State m_state = State::empty;
    QImage m_image;
    quint64 m_generation = 0;
    QPointer<QNetworkReply> m_reply;
};

// A photo as a tappable square: the image cropped to `side` with corners of `radius`, under a
// flat button named `objectName` (for tests and accessibility) that runs `onOpen`.
QWidget *photoThumb(const QString &url, int side, const QString &objectName, const QString &accessibleName,
                    std::function<void()> onOpen, QWidget *parent, qreal radius = 10);
