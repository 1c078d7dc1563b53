#pragma once
#include <QWidget>
#include <optional>

class AppContext;

// The company's work and reach targets; administrators also set, change and remove them.
// `highlightId` marks that target and moves to its tab once.
class TargetsScreen : public QWidget {
    Q_OBJECT
public:
    explicit TargetsScreen(AppContext &ctx, std::optional<qint64> highlightId = std::nullopt, QWidget *parent = nullptr);
};
