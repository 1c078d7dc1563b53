#pragma once
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>

class AppContext;
class QWidget;

// Where report photos come from. On the desktop: the system's open-file dialog, several files
// at once, images only; it applies no count or size limit, and the chosen files are sent as
// they are on disk. Tests put a fake on their context.
class ImagePicker {
public:
    virtual ~ImagePicker() = default;
    // The chosen files' paths in the order given; empty when cancelled. Throws when the
    // picker cannot open.
    virtual QCoro::Task<QStringList> pickImages(QWidget *context) = 0;

    // Through the context's picker (AppContext::pickImages), else the open-file dialog.
    static QCoro::Task<QStringList> pick(AppContext &ctx, QWidget *context);

    // The dialog's one filter group.
    static QString filter();
};

// The open-file dialog, shown without blocking and awaited through its signal. A dialog
// destroyed before it finishes (with its window, say), or a context destroyed meanwhile,
// ends the pick with nothing picked.
class FileDialogPicker : public ImagePicker {
public:
    QCoro::Task<QStringList> pickImages(QWidget *context) override;

    // Where the dialog opens: the user's pictures folder, or their home folder when there is
    // none (never the program's working folder).
    static QString startFolder();
};
