#include "PictureFileFilters.h"

#include <gtest/gtest.h>

// The open-picture dialog's filters, in the program's order: every kind,
// then one per kind (the PNG entry twice, a "Gif" entry last).
TEST(PictureFileFilters, AsTheProgramListsThem) {
    const QStringList expected = {
        "All (*.png *.gif *.png *.jpg *.jpeg *.bmp *.tif *.tiff *.ico *.emf *.wmf)",
        "Portable Network Graphics (*.png)",
        "GIF Image (*.gif)",
        "Portable Network Graphics (*.png)",
        "JPEG Image File (*.jpg)",
        "JPEG Image File (*.jpeg)",
        "Bitmaps (*.bmp)",
        "TIFF Images (*.tif)",
        "TIFF Images (*.tiff)",
        "Icons (*.ico)",
        "Enhanced Metafiles (*.emf)",
        "Metafiles (*.wmf)",
        "Gif(*.Gif)",
    };
    EXPECT_EQ(PictureFileFilters(), expected);
}
