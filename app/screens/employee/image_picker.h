#pragma once
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>

class QWidget;

// Where report photos come from. On the desktop: the system's open-file dialog, several files
// at once, images only; it applies no count or size limit, and the chosen files are sent as
// they are on disk. Tests install a fake.
class ImagePicker {
public:
    virtual ~ImagePicker() = default;
    // The chosen files' paths in the order given; empty when cancelled. Throws when the
    // picker cannot open.
    virtual QCoro::Task<QStringList> pickImages(QWidget *context) = 0;

    // The picker in use: the installed one, else the open-file dialog.
    static ImagePicker &instance();
    // Not owned; null restores the open-file dialog.
    static void install(ImagePicker *picker);

    // The dialog's one filter group.
    static QString filter();
};

// The open-file dialog, shown without blocking and awaited through its signal.
class FileDialogPicker : public ImagePicker {
public:
    QCoro::Task<QStringList> pickImages(QWidget *context) override;
};
