#include "screens/employee/image_picker.h"

#include <QFileDialog>
#include <QPointer>
#include <QCoro/QCoroSignal>

namespace {
ImagePicker *g_installed = nullptr;
} // namespace

ImagePicker &ImagePicker::instance()
{
    static FileDialogPicker dialog;
    return g_installed ? *g_installed : dialog;
}

void ImagePicker::install(ImagePicker *picker) { g_installed = picker; }

QString ImagePicker::filter()
{
    return QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng)");
}

QCoro::Task<QStringList> FileDialogPicker::pickImages(QWidget *context)
{
    QPointer<QFileDialog> dialog = new QFileDialog(context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilter(filter());
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return QStringList();
    const QStringList files = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    dialog->deleteLater();
    co_return files;
}
