#pragma once

#include <ImageItem.h>
#include <QStringList>
#include <functional>

class QWidget;

// The picture dialog's filters: every picture kind first, then one per kind.
QStringList PictureFileFilters();

// Opens the picture dialog without blocking; a chosen file becomes an item
// (its MD5 read off the GUI thread) handed to `chosen`. Nothing is called
// when the user cancels or the file cannot be read.
void ChoosePictureFile(QWidget* parent, std::function<void(const TImageItem&)> chosen);
