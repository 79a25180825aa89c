#include "PictureChooser.h"

#include <CaptureFile.h>
#include <QApplication>
#include <QFileDialog>
#include <QPointer>

QStringList PictureFileFilters() {
    return {
        QStringLiteral("All (*.png *.gif *.jpg *.jpeg *.bmp *.tif *.tiff *.ico *.emf *.wmf)"),
        QStringLiteral("Portable Network Graphics (*.png)"),
        QStringLiteral("GIF Image (*.gif)"),
        QStringLiteral("JPEG Image File (*.jpg)"),
        QStringLiteral("JPEG Image File (*.jpeg)"),
        QStringLiteral("Bitmaps (*.bmp)"),
        QStringLiteral("TIFF Images (*.tif)"),
        QStringLiteral("TIFF Images (*.tiff)"),
        QStringLiteral("Icons (*.ico)"),
        QStringLiteral("Enhanced Metafiles (*.emf)"),
        QStringLiteral("Metafiles (*.wmf)"),
        QStringLiteral("Gif(*.Gif)"),
    };
}

void ChoosePictureFile(QWidget* parent, std::function<void(const TImageItem&)> chosen) {
    auto* dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilters(PictureFileFilters());
    QObject* context = parent ? static_cast<QObject*>(parent) : qApp;
    QObject::connect(dialog, &QFileDialog::fileSelected, context,
                     [context, chosen = std::move(chosen)](const QString& file) {
                         PictureFileItemInBackground(file).then(
                             context, [chosen](const TImageItem& item) {
                                 if (!item.ImgFile.isEmpty() && chosen)
                                     chosen(item);
                             });
                     });
    dialog->open();
}
