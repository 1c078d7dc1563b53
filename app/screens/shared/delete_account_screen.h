#pragma once
#include <QWidget>

class AppContext;

// Asks for the signed-in user's account and data to be deleted, shows an open request and
// takes it back.
class DeleteAccountScreen : public QWidget {
    Q_OBJECT
public:
    explicit DeleteAccountScreen(AppContext &ctx, QWidget *parent = nullptr);
};
