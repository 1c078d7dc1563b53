#include "screens/employee/image_picker.h"

#include "core/app_context.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QPointer>
#include <QTimer>
#include <QCoro/QCoroSignal>
#include <utility>

namespace {

// Ends a pick with the dialog's result, or with "nothing picked" once the dialog (with the
// window holding it) or the asking widget is destroyed: a destroyed dialog never sends
// finished, and a wait on it alone would never resume. The pick is kept in the awaiting
// frame, so it outlives both. A destruction ends the wait on the next turn of the event
// loop, not inside the destructor of a window that is half taken down.
class DialogOutcome : public QObject {
    Q_OBJECT
public:
    DialogOutcome(QDialog *dialog, QWidget *context)
    {
        connect(dialog, &QDialog::finished, this, &DialogOutcome::end);
        connect(dialog, &QObject::destroyed, this, &DialogOutcome::abandon);
        if (context)
            connect(context, &QObject::destroyed, this, &DialogOutcome::abandon);
    }

signals:
    void ended(int result);

private:
    void end(int result)
    {
        if (std::exchange(m_done, true))
            return;
        emit ended(result);
    }
    void abandon()
    {
        QTimer::singleShot(0, this, [this] { end(QDialog::Rejected); });
    }

    bool m_done = false;
};

} // namespace

QCoro::Task<QStringList> ImagePicker::pick(AppContext &ctx, QWidget *context)
{
    if (ctx.pickImages())
        return ctx.pickImages()(context);
    // Holds no state: one serves every call.
    static FileDialogPicker dialog;
    return dialog.pickImages(context);
}

QString ImagePicker::filter()
{
    return QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng)");
}

QString FileDialogPicker::startFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QDir(pictures).exists())
        return pictures;
    return QDir::homePath();
}

QCoro::Task<QStringList> FileDialogPicker::pickImages(QWidget *context)
{
    QPointer<QFileDialog> dialog = new QFileDialog(context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilter(filter());
    dialog->setDirectory(startFolder());
    dialog->setWindowModality(Qt::WindowModal);
    DialogOutcome outcome(dialog, context);
    dialog->open();
    const int result = co_await qCoro(&outcome, &DialogOutcome::ended);
    if (!dialog)
        co_return QStringList();
    const QStringList files = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    dialog->deleteLater();
    co_return files;
}

#include "image_picker.moc"
