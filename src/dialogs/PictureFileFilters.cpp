#include "PictureFileFilters.h"

QStringList PictureFileFilters() {
    // Patterns are separated by blanks, as Qt reads them.
    return {QStringLiteral("All (*.png *.gif *.png *.jpg *.jpeg *.bmp *.tif *.tiff *.ico *.emf "
                           "*.wmf)"),
            QStringLiteral("Portable Network Graphics (*.png)"),
            QStringLiteral("GIF Image (*.gif)"),
            QStringLiteral("Portable Network Graphics (*.png)"),
            QStringLiteral("JPEG Image File (*.jpg)"),
            QStringLiteral("JPEG Image File (*.jpeg)"),
            QStringLiteral("Bitmaps (*.bmp)"),
            QStringLiteral("TIFF Images (*.tif)"),
            QStringLiteral("TIFF Images (*.tiff)"),
            QStringLiteral("Icons (*.ico)"),
            QStringLiteral("Enhanced Metafiles (*.emf)"),
            QStringLiteral("Metafiles (*.wmf)"),
            QStringLiteral("Gif(*.Gif)")};
}
