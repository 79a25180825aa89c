#pragma once

#include <QString>

// A picture inserted into a message being composed.
struct TImageItem {
    QString Md5;     // lowercase hexadecimal MD5 of the file's content
    QString ImgFile; // full local path
};
